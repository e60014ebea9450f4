// mirvane: the game. For now it runs headless: the pilot plays levels and reports them.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/Runner.h"
#include "core/Main.h"

namespace {

const char* kUsage =
    "usage: mirvane [options]\n"
    "  --headless            no window and no sound device (the only mode so far)\n"
    "  --autoplay N          the pilot plays N levels, then the program exits (default 3)\n"
    "  --miss P              the pilot steers wrong at a digit gate with probability P\n"
    "  --seed S              seed of the game's random numbers (default: from the clock)\n"
    "  --screen WxH          screen size in pixels (default 1080x1920)\n"
    "  --data DIR            resources folder (default: the source tree's assets)\n"
    "  --json                print one JSON line per finished level\n"
    "  --help                this text\n";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mirvane: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

template <class T>
T Number(std::string_view option, const char* text) {
    T value{};
    std::string_view s(text);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        Fail("option " + std::string(option) + " needs a number, not \"" + std::string(s) + "\"");
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    int autoplay = 3;
    float miss = 0.0f;
    std::optional<std::uint64_t> seed;
    int width = 1080, height = 1920;
    bool json = false;
    std::filesystem::path data = std::filesystem::path(MIRVANE_SOURCE_DIR) / "assets";

    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail("option " + std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
        } else if (a == "--autoplay") {
            autoplay = Number<int>(a, value());
        } else if (a == "--miss") {
            miss = Number<float>(a, value());
            if (miss < 0.0f || miss > 1.0f) Fail("--miss takes a probability from 0 to 1");
        } else if (a == "--seed") {
            seed = Number<std::uint64_t>(a, value());
        } else if (a == "--screen") {
            std::string_view s = value();
            std::size_t x = s.find('x');
            if (x == std::string_view::npos) Fail("--screen takes WIDTHxHEIGHT, e.g. 1080x1920");
            std::string w(s.substr(0, x)), h(s.substr(x + 1));
            width = Number<int>(a, w.c_str());
            height = Number<int>(a, h.c_str());
            if (width < 16 || height < 16) Fail("--screen is too small");
        } else if (a == "--data") {
            data = value();
        } else if (a == "--json") {
            json = true;
        } else {
            Fail("unknown option " + std::string(a));
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(data, ec)) {
        std::fprintf(stderr, "mirvane: the data folder %s cannot be read\n", data.c_str());
        return 1;
    }

    mv::FolderResources resources(data);
    mv::SessionDesc desc;
    desc.width = width;
    desc.height = height;
    desc.seed = seed ? *seed : static_cast<std::uint64_t>(std::time(nullptr));
    desc.resources = &resources;
    desc.pilot = mv::PilotOptions{miss, -1, desc.seed ^ 0x9E3779B97F4A7C15ull};
    mv::Session session(desc);

    for (int level = 0; level < autoplay; ++level) {
        auto result = session.PlayLevel();
        if (!result) {
            std::fprintf(stderr, "mirvane: level %d did not finish\n", level + 1);
            return 1;
        }
        if (json) {
            std::printf("%s\n", result->Json().c_str());
        } else {
            std::printf("level %d: %d of %d frames right\n", result->level + 1, result->framesOk,
                        result->size);
        }
        std::fflush(stdout);
        session.main().gameLevel += 1;
    }
    return 0;
}
