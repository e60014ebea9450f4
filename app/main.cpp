// mirvane: the game. It opens a window; with --headless it runs without one, and with
// --autoplay the pilot plays levels by tapping and dragging as a player would. The options
// and their --help are in app/Options.cpp.
#include "core/Main.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/WindowMain.h"
#include "core/DayRecord.h"
#include "core/TextLines.h"
#include "platform/base/Calendar.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/system/DataHome.h"

namespace {

// The signal that asked the game to end, 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

// Ends the game as its window's close button does: the frame loop stops at the next frame and
// the run ends as it always does, saving what waits. A second signal ends it at once.
extern "C" void AskToStop(int signal) {
    if (stopSignal != 0) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);  // delivered when this handler returns
        return;
    }
    stopSignal = signal;
}

// The signals a player's session sends to end a program: a closed terminal, Ctrl-C, the
// desktop logging out. One that was ignored when the game started (nohup) stays ignored.
void StopOnSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = AskToStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

bool StopAsked();

// After the game has saved what it could, a stop by signal ends the process by that signal,
// so that whoever sent it sees it obeyed (a shell running the game in a loop stops on Ctrl-C).
void EndBySignalIfAsked() {
    const int signal = stopSignal;
    if (signal == 0)
        return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mirvane: %s (mirvane --help lists the options)\n", message.c_str());
    std::exit(2);
}

// Where settings and progress live unless --store says otherwise.
std::filesystem::path DefaultStoreFile() {
    std::filesystem::path base = mv::DataHome();
    if (base.empty())
        base = ".";
    return base / "mirvane" / "settings.sqlite3";
}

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

// A clock that always says `day`, for --today.
std::function<int()> FixedDay(const std::optional<int>& day) {
    if (!day)
        return nullptr;
    return [d = *day] { return d; };
}

// `--stats`: the record of the learned language the store names, as the game reads it, one
// line per number that was heard, with what it was taken for (the three most frequent) when
// it was; then one line per day kept of that language, oldest first, up to `today`. The file
// is read where it lies, read-only (through a copy only when a journal beside it must be
// played back), and never changed.
int PrintStats(const std::filesystem::path& file, int today) {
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
        if (r.heard <= 0)
            continue;
        std::printf("{\"lang\":%d,\"number\":%d,\"heard\":%d,\"wrong\":%d", lang, n, r.heard,
                    r.wrong);
        // What it was taken for, the most frequent first, only where it was.
        const char* sep = ",\"taken_for\":[";
        for (const mv::NumberConfusion& c : r.takenFor) {
            if (c.number < 0)
                break;
            std::printf("%s{\"number\":%d,\"count\":%d}", sep, c.number, c.count);
            sep = ",";
        }
        std::printf("%s}\n", r.takenFor[0].number >= 0 ? "]" : "");
    }
    for (const mv::DayCounts& d : mv::LoadDays(*store, kPlayer, lang, today)) {
        std::printf("{\"lang\":%d,\"day\":\"%s\",\"heard\":%d,\"wrong\":%d}\n", lang,
                    mv::IsoDay(d.day).c_str(), d.heard, d.wrong);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The player's store in a window, opened the first time the game writes to it or reads from
// a file that is there, which for a new player is once the window is open: a start that fails
// for want of a display leaves no file and no folder behind. A file that is not ours is refused
// before the window opens (SqliteStore::Refusal); one refused here all the same (swapped in
// meanwhile, unreadable) ends the run as a refusal at the start would: the reason in one line, the
// game stops at the next frame (StopAsked), and the run's status is 1; until then values are kept
// in memory.
class StoreOnFirstUse final : public mv::Store {
public:
    explicit StoreOnFirstUse(std::filesystem::path file) : file_(std::move(file)) {}

    bool Has(std::string_view key) const override { return ForReading().Has(key); }
    std::optional<std::int32_t> Get(std::string_view key) const override {
        return ForReading().Get(key);
    }
    void Set(std::string_view key, std::int32_t value) override { Opened().Set(key, value); }
    void SetMany(std::span<const std::pair<std::string, std::int32_t>> values) override {
        Opened().SetMany(values);
    }
    std::int32_t Add(std::string_view key, std::int32_t delta) override {
        return Opened().Add(key, delta);
    }
    std::int32_t Raise(std::string_view key, std::int32_t value) override {
        return Opened().Raise(key, value);
    }
    std::vector<std::int32_t> AddMany(
        std::span<const std::pair<std::string, std::int32_t>> deltas) override {
        return Opened().AddMany(deltas);
    }
    void BeginGroup() override { Opened().BeginGroup(); }
    void EndGroup() override { Opened().EndGroup(); }
    bool Saving() const override { return ForReading().Saving(); }
    void OnFrame() override { Opened().OnFrame(); }
    bool Flush() override { return Opened().Flush(); }

    bool refused() const { return refused_; }
    // The end of the run: false when the file was refused or values were lost
    // (SqliteStore::Close); a store never asked for was never opened and loses nothing.
    bool Close() { return !refused_ && (!saved_ || saved_->Close()); }

private:
    // A read while there is no file needs none: nothing is there to read. Making the file
    // waits for the first write or frame, which come once the window is open (the window's
    // placement is read before it opens).
    const mv::Store& ForReading() const {
        if (!saved_ && !refused_) {
            std::error_code ec;
            const std::filesystem::file_status status = std::filesystem::symlink_status(file_, ec);
            if (status.type() == std::filesystem::file_type::not_found)
                return nothing_;
        }
        return Opened();
    }

    mv::Store& Opened() const {
        if (!saved_ && !refused_) {
            std::string error;
            saved_ = mv::SqliteStore::Open(file_, &error);
            if (!saved_) {
                std::fprintf(stderr, "mirvane: %s\n", error.c_str());
                refused_ = true;
            }
        }
        if (saved_)
            return *saved_;
        return meanwhile_;
    }

    std::filesystem::path file_;
    mutable std::unique_ptr<mv::SqliteStore> saved_;
    mutable mv::MemoryStore meanwhile_;
    const mv::MemoryStore nothing_;
    mutable bool refused_ = false;
};

// The windowed run's store, for StopAsked.
const StoreOnFirstUse* windowStore = nullptr;

// A signal, or a store refused once the window was open, ends the play at the next frame.
bool StopAsked() {
    return stopSignal != 0 || (windowStore && windowStore->refused());
}

// What a run plays with besides its options.
struct Setup {
    std::uint64_t seed = 0;  // the game's: the one given, else from the clock, read once
    std::filesystem::path data;
    // The pilot's levels, stars and clothes are not the player's: unless a store is named,
    // it plays on one that is gone when the program ends.
    mv::MemoryStore throwaway;
    // Headless, the store is opened before play; in a window, once the window is open.
    std::unique_ptr<mv::SqliteStore> saved;
    std::unique_ptr<StoreOnFirstUse> deferred;
    mv::Store* store() {
        if (saved)
            return saved.get();
        if (deferred)
            return deferred.get();
        return &throwaway;
    }
    // False when values were lost or the store was refused.
    bool Close() {
        if (saved)
            return saved->Close();
        return !deferred || deferred->Close();
    }
};

// The data folder named, else the one found. Empty when it is ready, else why not.
std::string ChooseDataFolder(const mv::Options& options, std::filesystem::path* data) {
    std::string error;
    if (!options.data) {
        *data = FindDataFolder(&error);
    } else if (IsDataFolder(*options.data)) {
        *data = *options.data;
    } else {
        error =
            "the data folder " + options.data->string() + " cannot be read (it has no Languages)";
    }
    return error;
}

// The player's store, unless the pilot plays without one named. Empty when it is open (or
// not needed), else why not.
std::string OpenStore(const mv::Options& options, Setup& setup) {
    const bool pilotPlays = options.headless || options.autoplay.has_value();
    if (pilotPlays && options.storeFile.empty())
        return {};
    // The default store's folder is made the first time; a named one's is not.
    std::filesystem::path file = options.storeFile;
    if (file.empty()) {
        file = DefaultStoreFile();
    } else if (std::string problem = StoreFolderProblem(file); !problem.empty()) {
        return problem;
    }
    // In a window the file is opened once the window is (StoreOnFirstUse); one that is not
    // ours to take ends the run now, as a headless one does.
    if (!options.headless) {
        if (std::string refusal = mv::SqliteStore::Refusal(file); !refusal.empty())
            return refusal;
        setup.deferred = std::make_unique<StoreOnFirstUse>(file);
        windowStore = setup.deferred.get();
        return {};
    }
    // No store only when the file is not ours to take (someone else's, a folder, a newer
    // version's): it is left alone and the player names another. One that cannot be
    // written still plays, unsaved, and writes what it can when it is destroyed at the end.
    std::string error;
    setup.saved = mv::SqliteStore::Open(file, &error);
    return setup.saved ? std::string() : error;
}

// The seed, then the data folder, the capture folder and the store, in that order, so that
// a run that cannot keep its screenshots ends before the store is touched. Empty when all
// are ready, else the first that is not, and why.
std::string Prepare(const mv::Options& options, Setup& setup) {
    setup.seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
    if (std::string problem = ChooseDataFolder(options, &setup.data); !problem.empty())
        return problem;
    if (!options.captureDir.empty()) {
        if (std::string problem = PrepareCaptureFolder(options.captureDir); !problem.empty())
            return problem;
    }
    return OpenStore(options, setup);
}

// The pilot's dice are its own, made from the game's seed.
mv::PilotOptions Pilot(const mv::Options& options, const Setup& setup) {
    return {.missProbability = options.miss,
            .missDigitGate = -1,
            .seed = setup.seed ^ 0x9E3779B97F4A7C15ull,
            .wrongLaneShare = options.wrongLane,
            .practice = options.practice,
            .drill = options.drill.value_or(mv::Drill{})};
}

// Prints each finished level as it ends, and counts them in `played`.
std::function<void(const mv::LevelResult&)> LevelPrinter(bool json, int* played) {
    return [json, played](const mv::LevelResult& r) {
        ++*played;
        if (json) {
            std::printf("%s\n", r.Json().c_str());
        } else {
            std::printf("level %d: %d of %d frames right, %d stars\n", r.level + 1, r.framesOk,
                        r.size, r.stars);
        }
        std::fflush(stdout);
    };
}

int RunInWindow(const mv::Options& options, Setup& setup) {
    mv::WindowOptions w;
    if (options.screen) {
        std::tie(w.width, w.height) = *options.screen;
    } else {
        w.fitMonitor = true;
    }
    w.seed = setup.seed;
    w.data = setup.data;
    w.store = setup.store();
    if (options.autoplay) {
        w.pilot = Pilot(options, setup);
        w.autoplay = *options.autoplay;
    }
    w.maxFrames = options.frames;
    w.captureDir = options.captureDir;
    w.captureEvery = options.captureEvery;
    int played = 0;
    w.onLevel = LevelPrinter(options.json, &played);
    w.diagnostics = options.diagnostics;
    w.stopWhen = StopAsked;
    w.today = FixedDay(options.today);
    return mv::RunWindow(w);
}

int RunHeadless(const mv::Options& options, Setup& setup) {
    mv::FolderResources resources(setup.data);
    // The pilot finds the buttons by the text laid out on them: without a font the game
    // cannot be played as a player sees it, so it ends here, as the window does.
    std::string fontError;
    std::unique_ptr<mv::FontTextMetrics> fonts =
        mv::LoadGameFonts(resources, mv::InterfaceCodePoints(resources), &fontError);
    if (!fonts) {
        std::fprintf(stderr, "mirvane: %s\n", fontError.c_str());
        return 1;
    }
    mv::SessionDesc desc;
    if (options.screen)
        std::tie(desc.width, desc.height) = *options.screen;
    desc.seed = setup.seed;
    desc.resources = &resources;
    desc.text = fonts.get();
    desc.store = setup.store();
    desc.pilot = Pilot(options, setup);
    desc.stop = StopAsked;
    desc.today = FixedDay(options.today);
    mv::Session session(desc);

    // Headless, the pilot always plays: three levels, or as many as the frames allow.
    const int levels = options.autoplay ? *options.autoplay : options.frames > 0 ? -1 : 3;
    int played = 0;
    if (!session.RunAutoplay(levels, LevelPrinter(options.json, &played), options.frames)) {
        std::fprintf(stderr, "mirvane: the game got stuck before level %d finished\n", played + 1);
        return 1;
    }
    return 0;
}

}  // namespace

// Reads the command line, checks it, readies the folders and the store, then plays in a
// window or headless.
int main(int argc, char** argv) {
    const mv::CommandLine line = mv::ReadCommandLine(argc, argv);
    if (!line.error.empty())
        Fail(line.error);
    if (line.answer == mv::CommandLine::Answer::help) {
        std::fputs(mv::HelpText().c_str(), stdout);
        return 0;
    }
    if (line.answer == mv::CommandLine::Answer::version) {
        std::printf("mirvane %s\n", MIRVANE_VERSION);
        return 0;
    }
    const mv::Options& options = line.options;
    if (const std::string conflict = mv::Conflict(options); !conflict.empty())
        Fail(conflict);
    if (options.stats) {
        return PrintStats(options.storeFile.empty() ? DefaultStoreFile() : options.storeFile,
                          options.today ? *options.today : mv::LocalToday());
    }

    StopOnSignals();
    int code = 0;
    {
        Setup setup;
        if (const std::string problem = Prepare(options, setup); !problem.empty()) {
            std::fprintf(stderr, "mirvane: %s\n", problem.c_str());
            return 1;
        }
        code = options.headless ? RunHeadless(options, setup) : RunInWindow(options, setup);
        // A run that played well but lost values it could not save (the disk still full, the
        // file never writable), or whose store was refused, has not succeeded: the store has
        // said why.
        if (!setup.Close() && code == 0)
            code = 1;
        windowStore = nullptr;
    }
    EndBySignalIfAsked();
    return code;
}
