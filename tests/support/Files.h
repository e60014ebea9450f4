// Files and programs for tests: a temporary folder per test, whole-file reads and writes, and
// a run of a command line with its output caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mv::test {

// A folder of its own per test, named after the test, removed afterwards.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "mirvane-test-") {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                           "-" + (info ? info->name() : "x");
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The whole file; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file (making its folders) with `bytes`.
inline void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct ProgramRun {
    int exitCode = -1;             // -1 when it did not exit normally
    std::vector<std::string> out;  // stdout lines
    std::string err;
};

// Runs `commandLine` through the shell, its stderr caught in a file under `logs`.
inline ProgramRun RunProgram(const std::string& commandLine, const std::filesystem::path& logs) {
    const std::filesystem::path errFile = logs / "stderr.txt";
    const std::string cmd = commandLine + " 2>" + errFile.string();
    ProgramRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        r.out.push_back(s);
    }
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(errFile);
    return r;
}

}  // namespace mv::test
