// A program started without a shell and left running, for tests that act on it meanwhile:
// read its output line by line, send it signals, then wait for its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace mv::test {

class RunningProgram {
public:
    // Starts `args` (args[0] the program), its stderr into `errFile`.
    RunningProgram(const std::vector<std::string>& args, const std::filesystem::path& errFile)
        : errFile_(errFile) {
        // Everything the child needs is made before it exists: it only calls what is safe
        // between fork and exec.
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int out[2];
        if (err < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            if (err >= 0)
                ::close(err);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err, 2);
            // A test run in the background of a script ignores Ctrl-C; the program must not.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                ::signal(signal, SIG_DFL);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(err);
        ::close(out[1]);
        if (pid_ < 0) {
            ::close(out[0]);
            return;
        }
        ::close(out[1]);
        out_ = ::fdopen(out[0], "r");
    }
    ~RunningProgram() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_)
            std::fclose(out_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0 && out_; }

    // The next line of stdout, also kept in lines(); false at its end.
    bool ReadLine() {
        char line[1024];
        if (!out_ || !std::fgets(line, sizeof line, out_))
            return false;
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        lines_.push_back(s);
        return true;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // Reads stdout to its end and waits; the wait status.
    int Wait() {
        while (ReadLine()) {
        }
        if (status_ < 0) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_)
                status_ = status;
        }
        return status_;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string err() const { return ReadAll(errFile_); }

private:
    std::filesystem::path errFile_;
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    std::vector<std::string> lines_;
    int status_ = -1;
};

// "exited 0", "killed by signal 15": a wait status for a failure message.
inline std::string DescribeStatus(int status) {
    if (WIFEXITED(status))
        return "exited " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace mv::test
