#include "platform/OpenUrl.h"

#include <cctype>
#include <cerrno>

#include "platform/Services.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;
#endif

namespace mv {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool UrlAcceptable(std::string_view url) {
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    // Each scheme with what must follow it before anything counts as an address.
    static constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "market://"};
    for (std::string_view scheme : kSchemes) {
        if (!StartsWithNoCase(url, scheme))
            continue;
        const std::string_view rest = url.substr(scheme.size());
        if (rest.empty() || rest.front() == '/')
            return false;
        // A store link formed from an empty identifier would open a blank store search.
        if (scheme == "market://") {
            const std::size_t id = rest.find("id=");
            if (id != std::string_view::npos && (id + 3 == rest.size() || rest[id + 3] == '&')) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool OpenUrl(std::string_view url, const Spawner& spawn) {
    if (!UrlAcceptable(url) || !spawn)
        return false;
    return spawn({"xdg-open", std::string(url)});
}

#if defined(__EMSCRIPTEN__)

bool SpawnDetached(const std::vector<std::string>&) {
    return false;
}

void UseSystemUrlOpener(System& system) {
    system.openUrl = [](std::string_view url) {
        if (!UrlAcceptable(url))
            return false;
        const std::string copy(url);
        // The address reaches the page as a string argument, never as script text.
        EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, copy.c_str());
        return true;
    };
}

#else

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty())
        return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The opener may chatter on stdout, which carries the runner's JSON lines.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // Reap the child whenever it ends, so no zombie stays behind; the game never waits.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void UseSystemUrlOpener(System& system) {
    system.openUrl = [](std::string_view url) { return OpenUrl(url, SpawnDetached); };
}

#endif

}  // namespace mv
