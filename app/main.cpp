// mirvane: the game. It opens a window; with --headless it runs without one, and with
// --autoplay the pilot plays levels by tapping and dragging as a player would.
#include "core/Main.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/Runner.h"
#include "app/WindowMain.h"
#include "platform/base/Math.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/SystemFonts.h"

namespace {

const char* kUsage =
    "usage: mirvane [options]\n"
    "  --headless            no window and no sound device; the pilot plays (see --autoplay)\n"
    "  --autoplay N          the pilot plays N levels, then the program exits (headless: 3)\n"
    "  --frames N            the program exits after N frames (with --autoplay: whichever\n"
    "                        comes first; headless without --autoplay: the pilot plays on)\n"
    "  --miss P              the pilot steers wrong at a digit gate with probability P\n"
    "  --seed S              seed of the game's random numbers (default: from the clock)\n"
    "  --screen WxH          window size (default 540x960) or headless screen (1080x1920);\n"
    "                        a window fits the screen and the GL's limits\n"
    "  --data DIR            data folder; without it: $MIRVANE_DATA, else ../share/mirvane\n"
    "                        beside the program, else, in a build folder, the source\n"
    "                        tree's assets\n"
    "  --store FILE          settings store (default:\n"
    "                        $XDG_DATA_HOME/mirvane/settings.sqlite3); when the pilot\n"
    "                        plays (--autoplay, --headless) without --store, it plays on\n"
    "                        a throwaway store and the player's save is left alone; the\n"
    "                        folder of a named store must exist\n"
    "  --capture DIR         write screenshots of the window into DIR (made if missing,\n"
    "                        inside a folder that exists; not with --headless) ...\n"
    "  --capture-every S     ... every S seconds of game time\n"
    "  --diagnostics         show the frame-rate graph and counter in the window\n"
    "  --json                print one JSON line per finished level\n"
    "  --stats               print the record of the store's learned language, one JSON\n"
    "                        line per number heard, and exit; the store is only read\n"
    "  --version             the program's version\n"
    "  --help                this text\n";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mirvane: %s (mirvane --help lists the options)\n", message.c_str());
    std::exit(2);
}

template <class T>
T Number(std::string_view option, const char* text) {
    T value{};
    std::string_view s(text);
    if (!mv::ParseNumber(s, value)) {
        Fail("option " + std::string(option) + " needs a number, not \"" + std::string(s) + "\"");
    }
    return value;
}

// Where settings and progress live unless --store says otherwise.
std::filesystem::path DefaultStoreFile() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::filesystem::path(h) / ".local" / "share";
    } else {
        base = ".";
    }
    return base / "mirvane" / "settings.sqlite3";
}

// The largest screen side --screen takes, headless or not: no display or GL here goes
// beyond it, and the window system's own limit (32767 on X) is never reached.
constexpr int kMaxScreenSide = 16384;

// A store named with --store goes into a folder that exists: a mistyped path must not leave
// new folders behind. Empty when it does, else why not.
std::string StoreFolderProblem(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return {};
    const bool exists = fs::exists(folder, ec);
    return "the folder " + folder.string() + " of the store " + file.string() +
           (exists ? " is not a folder" : " does not exist (it is not made for you)");
}

// The --capture folder, made if missing (its parent must exist) and written to once, so
// that a folder the screenshots cannot go to is one error at the start, not one per
// screenshot. Empty when it is ready, else why not.
std::string PrepareCaptureFolder(const std::filesystem::path& named) {
    namespace fs = std::filesystem;
    // "shots/" names the folder "shots".
    const fs::path dir = named.has_filename() ? named : named.parent_path();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
        if (!fs::is_directory(parent, ec)) {
            return "cannot make the capture folder " + dir.string() + ": " + parent.string() +
                   (fs::exists(parent, ec) ? " is not a folder" : " does not exist");
        }
        fs::create_directory(dir, ec);
        if (ec) {
            return "cannot make the capture folder " + dir.string() + ": " + ec.message();
        }
    }
    // A file of its own ("x": never one that is there already), removed again.
    const fs::path probe = dir / (".mirvane-capture-check-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wbx");
    const bool written = f && std::fputc('\n', f) != EOF;
    const bool closed = f && std::fclose(f) == 0;
    if (f)
        fs::remove(probe, ec);
    if (!written || !closed)
        return "cannot write into the capture folder " + dir.string();
    return {};
}

bool IsDataFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "Languages", ec);
}

// The data folder when none is named: MIRVANE_DATA, else the installed one beside the
// program (<prefix>/bin/mirvane reads <prefix>/share/mirvane), else, for the program in its
// own build folder only, the source tree's. A folder named by the environment must be
// readable; the others are tried in turn. An empty result with `error` set when none is.
std::filesystem::path FindDataFolder(std::string* error) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("MIRVANE_DATA"); env && *env) {
        if (IsDataFolder(env))
            return env;
        *error = "the data folder " + std::string(env) +
                 " (from MIRVANE_DATA) cannot be read (it has no Languages)";
        return {};
    }
    std::string looked = "--data and MIRVANE_DATA are not set";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = (exe.parent_path() / MIRVANE_INSTALLED_DATA).lexically_normal();
        if (IsDataFolder(installed))
            return installed;
        looked += ", not in " + installed.string();
        if (fs::equivalent(exe.parent_path(), MIRVANE_BUILD_DIR, ec)) {
            const fs::path source = fs::path(MIRVANE_SOURCE_DIR) / "assets";
            if (IsDataFolder(source))
                return source;
            looked += ", not in " + source.string();
        }
    } else {
        looked += ", the program's own folder is unknown";
    }
    *error = "no data folder found (" + looked + "); name one with --data DIR";
    return {};
}

// `--stats`: the record of the learned language the store names, as the game reads it, one
// line per number that was heard. The file is read through a copy and never changed.
int PrintStats(const std::filesystem::path& file) {
    std::string error;
    const std::unique_ptr<mv::SqliteStore> store = mv::SqliteStore::OpenReadOnly(file, &error);
    if (!store) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }
    // The player's values carry user slot 0. A language outside the game's seven slots is
    // read as the game reads it, as the first.
    constexpr std::string_view kPlayer = "0_";
    constexpr int kLanguageSlots = 7;
    int lang = store->Get(std::string(kPlayer) + "dest").value_or(0);
    if (lang < 0 || lang >= kLanguageSlots)
        lang = 0;
    const mv::NumberRecords records = mv::LoadNumberRecords(*store, kPlayer, lang);
    for (int n = 0; n < mv::kRecordNumbers; ++n) {
        const mv::NumberRecord& r = records[n];
        if (r.heard > 0) {
            std::printf("{\"lang\":%d,\"number\":%d,\"heard\":%d,\"wrong\":%d}\n", lang, n, r.heard,
                        r.wrong);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::optional<int> autoplay;
    std::uint64_t frames = 0;
    float miss = 0.0f;
    std::optional<std::uint64_t> seed;
    std::optional<std::pair<int, int>> screen;
    bool json = false;
    bool stats = false;
    bool diagnostics = false;
    std::filesystem::path captureDir;
    float captureEvery = 0.0f;
    std::optional<std::filesystem::path> data;
    std::filesystem::path storeFile;

    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                Fail("option " + std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("mirvane %s\n", MIRVANE_VERSION);
            return 0;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--autoplay") {
            autoplay = Number<int>(a, value());
            if (*autoplay < 0)
                Fail("--autoplay takes a number of levels, 0 or more");
        } else if (a == "--frames") {
            frames = Number<std::uint64_t>(a, value());
            if (frames == 0)
                Fail("--frames takes a number of frames, 1 or more");
        } else if (a == "--miss") {
            miss = Number<float>(a, value());
            // Written so that "nan" fails it too.
            if (!(miss >= 0.0f && miss <= 1.0f))
                Fail("--miss takes a probability from 0 to 1");
        } else if (a == "--seed") {
            seed = Number<std::uint64_t>(a, value());
        } else if (a == "--screen") {
            std::string_view s = value();
            std::size_t x = s.find('x');
            if (x == std::string_view::npos)
                Fail("--screen takes WIDTHxHEIGHT, e.g. 1080x1920");
            std::string w(s.substr(0, x)), h(s.substr(x + 1));
            const int width = Number<int>(a, w.c_str());
            const int height = Number<int>(a, h.c_str());
            if (width < 16 || height < 16)
                Fail("--screen is too small");
            if (width > kMaxScreenSide || height > kMaxScreenSide)
                Fail("--screen is too large (at most " + std::to_string(kMaxScreenSide) +
                     " a side)");
            screen = std::pair(width, height);
        } else if (a == "--data") {
            data = value();
            if (data->empty())
                Fail("--data needs a folder name");
        } else if (a == "--store") {
            storeFile = value();
            if (storeFile.empty())
                Fail("--store needs a file name");
        } else if (a == "--capture") {
            captureDir = value();
            if (captureDir.empty())
                Fail("--capture needs a folder name");
        } else if (a == "--capture-every") {
            captureEvery = Number<float>(a, value());
            if (!(captureEvery > 0.0f) || !std::isfinite(captureEvery))
                Fail("--capture-every takes a positive number of seconds");
        } else if (a == "--diagnostics") {
            diagnostics = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--stats") {
            stats = true;
        } else {
            Fail("unknown option " + std::string(a));
        }
    }
    if (headless && (!captureDir.empty() || captureEvery > 0.0f))
        Fail("--capture takes screenshots of the window, and --headless has none");
    if (captureEvery > 0.0f && captureDir.empty())
        Fail("--capture-every needs --capture DIR");
    if (stats)
        return PrintStats(storeFile.empty() ? DefaultStoreFile() : storeFile);
    if (!data) {
        std::string error;
        data = FindDataFolder(&error);
        if (data->empty()) {
            std::fprintf(stderr, "mirvane: %s\n", error.c_str());
            return 1;
        }
    } else if (!IsDataFolder(*data)) {
        std::fprintf(stderr, "mirvane: the data folder %s cannot be read (it has no Languages)\n",
                     data->c_str());
        return 1;
    }

    // Before the store is touched: a run that cannot keep its screenshots does not start.
    if (!captureDir.empty()) {
        if (const std::string problem = PrepareCaptureFolder(captureDir); !problem.empty()) {
            std::fprintf(stderr, "mirvane: %s\n", problem.c_str());
            return 1;
        }
    }

    // The pilot's levels, stars and clothes are not the player's: unless a store is named,
    // it plays on one that is gone when the program ends.
    const bool pilotPlays = headless || autoplay.has_value();
    mv::MemoryStore throwaway;
    std::unique_ptr<mv::SqliteStore> saved;
    mv::Store* store = &throwaway;
    if (!pilotPlays || !storeFile.empty()) {
        // The default store's folder is made the first time; a named one's is not.
        if (storeFile.empty()) {
            storeFile = DefaultStoreFile();
        } else if (const std::string problem = StoreFolderProblem(storeFile); !problem.empty()) {
            std::fprintf(stderr, "mirvane: %s\n", problem.c_str());
            return 1;
        }
        // No store only when the file is not ours to take (someone else's, a folder, a newer
        // version's): it is left alone and the player names another. One that cannot be
        // written still plays, unsaved, and writes what it can when it is destroyed at the end.
        std::string storeError;
        saved = mv::SqliteStore::Open(storeFile, &storeError);
        if (!saved) {
            std::fprintf(stderr, "mirvane: %s\n", storeError.c_str());
            return 1;
        }
        store = saved.get();
    }

    const std::uint64_t gameSeed = seed ? *seed : static_cast<std::uint64_t>(std::time(nullptr));
    const mv::PilotOptions pilot{miss, -1, gameSeed ^ 0x9E3779B97F4A7C15ull};
    int played = 0;
    auto report = [&](const mv::LevelResult& r) {
        ++played;
        if (json) {
            std::printf("%s\n", r.Json().c_str());
        } else {
            std::printf("level %d: %d of %d frames right, %d stars\n", r.level + 1, r.framesOk,
                        r.size, r.stars);
        }
        std::fflush(stdout);
    };

    if (!headless) {
        mv::WindowOptions w;
        if (screen) {
            std::tie(w.width, w.height) = *screen;
        } else {
            w.fitMonitor = true;
        }
        w.seed = gameSeed;
        w.data = *data;
        w.store = store;
        if (autoplay) {
            w.pilot = pilot;
            w.autoplay = *autoplay;
        }
        w.maxFrames = frames;
        w.captureDir = captureDir;
        w.captureEvery = captureEvery;
        w.onLevel = report;
        w.diagnostics = diagnostics;
        return mv::RunWindow(w);
    }

    mv::FolderResources resources(*data);
    // The pilot finds the buttons by the text laid out on them: without a font the game
    // cannot be played as a player sees it, so it ends here, as the window does.
    std::string fontError;
    std::unique_ptr<mv::FontTextMetrics> fonts = mv::LoadGameFonts(resources, &fontError);
    if (!fonts) {
        std::fprintf(stderr, "mirvane: %s\n", fontError.c_str());
        return 1;
    }
    mv::SessionDesc desc;
    if (screen)
        std::tie(desc.width, desc.height) = *screen;
    desc.seed = gameSeed;
    desc.resources = &resources;
    desc.text = fonts.get();
    desc.store = store;
    desc.pilot = pilot;
    mv::Session session(desc);

    // Headless, the pilot always plays: three levels, or as many as the frames allow.
    const int levels = autoplay ? *autoplay : frames > 0 ? -1 : 3;
    const bool finished = session.RunAutoplay(levels, report, frames);
    if (!finished) {
        std::fprintf(stderr, "mirvane: the game got stuck before level %d finished\n", played + 1);
        return 1;
    }
    return 0;
}
