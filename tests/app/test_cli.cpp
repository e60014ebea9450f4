// The program as a user starts it: headless autoplay on a fresh store, ended by itself or by a
// signal, and the errors of a bad command line, each one clear line on stderr and a non-zero
// exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/desktop/SqliteStore.h"
#include "tests/support/Files.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StoredRun.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

using Outcome = ProgramRun;

class CommandLine : public ::testing::Test {
protected:
    Outcome Start(const std::string& args) {
        return RunProgram(std::string(MIRVANE_BINARY) + " " + args, dir_.path());
    }
    TempDir dir_{"mirvane-cli-"};
};

int Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = json.find(key);
    if (at == std::string::npos)
        return -999;
    return std::stoi(json.substr(at + key.size()));
}

TEST_F(CommandLine, AutoplayOnAFreshStorePlaysThreePerfectLevelsAndSavesThem) {
    fs::create_directories(dir_ / "new");
    const fs::path store = dir_ / "new" / "settings.sqlite3";
    const Outcome r = Start("--headless --autoplay 3 --seed 1 --json --store " + store.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u);
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        SCOPED_TRACE(r.out[i]);
        EXPECT_EQ(Field(r.out[i], "frames_ok"), Field(r.out[i], "size"));
        EXPECT_EQ(Field(r.out[i], "stars"), 3);
        EXPECT_EQ(Field(r.out[i], "level"), static_cast<int>(i)) << "next leads on";
    }

    std::string error;
    auto s = SqliteStore::Open(store, &error);
    ASSERT_TRUE(s) << error;
    const int dest = Field(r.out[0], "lang");
    // The first start's languages screen chose both languages.
    EXPECT_TRUE(s->Get("0_src").has_value());
    EXPECT_EQ(s->Get("0_dest"), dest);
    int frames = 0;
    for (const std::string& line : r.out)
        frames += Field(line, "size");
    EXPECT_EQ(s->Get("0_progress_added_" + std::to_string(dest)), frames);
    EXPECT_EQ(s->Get("0_stars"), 3);
}

// `mirvane --autoplay 20` is how one watches the pilot; its levels, stars and clothes must
// not land in the player's save. A save already there is left byte for byte as it was.
TEST_F(CommandLine, ThePilotWithoutAStoreLeavesThePlayersSaveAlone) {
    const fs::path home = dir_ / "home";
    const fs::path save = home / "mirvane" / "settings.sqlite3";
    const std::string env = "env XDG_DATA_HOME=" + home.string() + " ";
    for (const bool saveExists : {false, true}) {
        SCOPED_TRACE(saveExists ? "a save exists" : "no save yet");
        fs::remove_all(home);
        fs::create_directories(home);
        if (saveExists) {
            std::string error;
            auto s = SqliteStore::Open(save, &error);
            ASSERT_TRUE(s) << error;
            s->Set("0_level_0", 4);
        }
        const std::string before = saveExists ? ReadAll(save) : "";
        const Outcome r = RunProgram(
            env + MIRVANE_BINARY + " --headless --autoplay 2 --seed 1 --json", dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.size(), 2u);
        if (saveExists) {
            EXPECT_EQ(ReadAll(save), before);
        } else {
            EXPECT_FALSE(fs::exists(home / "mirvane")) << "the pilot made a save";
        }
    }
}

TEST_F(CommandLine, APilotThatMissesGetsFewerFramesRight) {
    const Outcome r = Start("--headless --autoplay 3 --seed 1 --miss 0.3 --json --store " +
                            (dir_ / "s.sqlite3").string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u);
    int ok = 0, size = 0;
    for (const std::string& line : r.out) {
        ok += Field(line, "frames_ok");
        size += Field(line, "size");
    }
    EXPECT_LT(ok, size);
}

// The numbers of `"lost":[{"number":N,"took":M},...]` in a --json line, took -1 for null.
std::vector<std::pair<int, int>> Lost(const std::string& json) {
    std::vector<std::pair<int, int>> lost;
    const std::regex entry(R"(\{"number":(\d+),"took":(\d+|null)\})");
    const auto list = json.find("\"lost\":[");
    if (list == std::string::npos)
        return lost;
    for (std::sregex_iterator it(json.begin() + static_cast<long>(list), json.end(), entry), end;
         it != end; ++it) {
        lost.emplace_back(std::stoi((*it)[1]), (*it)[2] == "null" ? -1 : std::stoi((*it)[2]));
    }
    return lost;
}

// The pilot's wrong lanes run through decoys, so numbers are taken for others in play: each
// lost frame of --json is one the level lost, and the taken-for counts in the store and in
// --stats are the lost frames' "took", pair by pair. Without --wrong-lane the pilot only
// misses, and nothing is taken for anything.
TEST_F(CommandLine, WrongLanesTakeNumbersForOthersAndJsonListsTheLostFrames) {
    for (const bool wrongLanes : {true, false}) {
        SCOPED_TRACE(wrongLanes ? "--wrong-lane 0.7" : "misses only");
        const fs::path store = dir_ / (wrongLanes ? "wrong.sqlite3" : "miss.sqlite3");
        const Outcome r = Start("--headless --autoplay 6 --miss 0.3 --seed 3 --json" +
                                std::string(wrongLanes ? " --wrong-lane 0.7" : "") + " --store " +
                                store.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out.size(), 6u);
        std::map<std::pair<int, int>, int> took;  // number, taken for: times
        for (const std::string& level : r.out) {
            SCOPED_TRACE(level);
            EXPECT_TRUE(level.ends_with("]}"));
            const auto lost = Lost(level);
            ASSERT_LT(Field(level, "master"), 0);
            EXPECT_EQ(static_cast<int>(lost.size()),
                      Field(level, "size") - Field(level, "frames_ok"));
            for (const auto& [number, taken] : lost) {
                if (taken >= 0)
                    took[{number, taken}] += 1;
            }
        }
        const int lang = Field(r.out[0], "lang");
        std::map<std::pair<int, int>, int> stored;
        const std::string prefix = "0_record_taken_for_" + std::to_string(lang) + "_";
        for (const auto& [key, value] : RowsOnDisk(store)) {
            if (key.starts_with(prefix)) {
                const std::string pair = key.substr(prefix.size());
                stored[{std::stoi(pair), std::stoi(pair.substr(pair.find('_') + 1))}] =
                    static_cast<int>(value);
            }
        }
        EXPECT_EQ(stored, took);
        EXPECT_EQ(took.empty(), !wrongLanes);

        // --stats names what each number was taken for most, as the lost frames show it.
        const Outcome stats = Start("--stats --store " + store.string());
        ASSERT_EQ(stats.exitCode, 0) << stats.err;
        int named = 0;
        for (const std::string& line : stats.out) {
            const std::regex first(R"(,"taken_for":\[\{"number":(\d+),"count":(\d+)\})");
            std::smatch m;
            if (!std::regex_search(line, m, first))
                continue;
            ++named;
            const int number = Field(line, "number");
            int most = 0;
            for (const auto& [pair, count] : took) {
                if (pair.first == number)
                    most = std::max(most, count);
            }
            EXPECT_EQ(std::stoi(m[2]), most) << line;
            EXPECT_EQ((took[{number, std::stoi(m[1])}]), most) << line;
        }
        EXPECT_EQ(named > 0, wrongLanes);
    }
}

// With --practice the pilot plays "Tricky numbers" rounds once the record offers them, round
// after round; without it, none.
TEST_F(CommandLine, PracticeRoundsArePlayedOnceOffered) {
    for (const bool practice : {true, false}) {
        SCOPED_TRACE(practice ? "--practice" : "levels");
        const fs::path store = dir_ / (practice ? "practice.sqlite3" : "levels.sqlite3");
        const Outcome r =
            Start("--headless --autoplay 8 --miss 0.3 --seed 3 --json" +
                  std::string(practice ? " --practice" : "") + " --store " + store.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out.size(), 8u);
        const auto rows = RowsOnDisk(store);
        const std::string rounds = "0_practice_rounds_" + std::to_string(Field(r.out[0], "lang")) +
                                   "_" + std::to_string(Field(r.out[0], "part"));
        if (!practice) {
            EXPECT_EQ(rows.count(rounds), 0u);
            continue;
        }
        ASSERT_EQ(rows.count(rounds), 1u);
        // The levels up to the one that made the record ready lead on; every later one is
        // a round, paced as a free level and played at the level last chosen.
        const int played = static_cast<int>(rows.at(rounds));
        ASSERT_GE(played, 3);
        for (int i = 8 - played; i < 8; ++i) {
            SCOPED_TRACE(r.out[static_cast<std::size_t>(i)]);
            EXPECT_GE(Field(r.out[static_cast<std::size_t>(i)], "master"), -18);
            EXPECT_LE(Field(r.out[static_cast<std::size_t>(i)], "master"), -1);
        }
        for (int i = 1; i < 8 - played; ++i) {
            EXPECT_EQ(Field(r.out[static_cast<std::size_t>(i)], "level"),
                      Field(r.out[static_cast<std::size_t>(i - 1)], "level") + 1);
        }
    }
}

// With --drill the pilot plays that drill level after level: only its numbers go into the
// record, each line names it, and the level progress stays; a list the parser cannot take
// ends the run with one line and status 2, before anything is written.
TEST_F(CommandLine, DrillsArePlayedAgainAndBadSpecsAreRefused) {
    const struct {
        const char* given;
        const char* name;
        std::vector<int> numbers;
    } good[] = {
        {"13,30,14,40", "13\u00b714\u00b730\u00b740", {13, 14, 30, 40}},
        {"5,60-69", "5 60-69", {5, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69}},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.given);
        const fs::path store = dir_ / (std::string("drill") + g.given[0] + ".sqlite3");
        const Outcome r = Start(std::string("--headless --autoplay 2 --miss 0.2 --seed 4 --json") +
                                " --drill " + g.given + " --store " + store.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out.size(), 2u);
        for (const std::string& line : r.out) {
            EXPECT_NE(line.find(std::string("\"drill\":\"") + g.name + "\""), std::string::npos)
                << line;
            EXPECT_EQ(Field(line, "level"), 0) << line;
            EXPECT_LE(Field(line, "master"), -1) << line;
        }
        const auto rows = RowsOnDisk(store);
        int heard = 0;
        for (const auto& [key, value] : rows) {
            const std::string prefix = "0_record_" + std::to_string(Field(r.out[0], "lang")) + "_";
            if (key.rfind(prefix, 0) != 0 || key.find('_', prefix.size()) != std::string::npos)
                continue;
            const int number = std::stoi(key.substr(prefix.size()));
            EXPECT_NE(std::find(g.numbers.begin(), g.numbers.end(), number), g.numbers.end())
                << number << " is not the drill's";
            heard += static_cast<int>(value / 100000);
        }
        EXPECT_EQ(heard, Field(r.out[0], "size") + Field(r.out[1], "size"));
        EXPECT_EQ(rows.count("0_progress_master_0_0"), 0u);
    }

    const std::string store = " --store " + (dir_ / "refused.sqlite3").string();
    const struct {
        std::string args;
        const char* says;
    } bad[] = {
        {"--drill ''", "--drill needs numbers from 0 to 99"},
        {"--drill 7", "--drill needs at least 2 different numbers"},
        {"--drill 100,3", "--drill: \"100\" is not a number"},
        {"--drill 13,x", "--drill: \"x\" is not a number"},
        {"--drill 79-60", "--drill: the range \"79-60\" runs backwards"},
        {"--drill 13,,30", "--drill: an empty item"},
        {"--drill 60-79 --practice", "--drill and --practice"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.args);
        const Outcome r = Start("--headless " + b.args + store);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.rfind(std::string("mirvane: ") + b.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // In a window the player plays: a drill there is the pilot's, and asks for it.
    const Outcome window = Start("--drill 60-79" + store);
    EXPECT_EQ(window.exitCode, 2);
    EXPECT_NE(window.err.find("--autoplay N or --headless"), std::string::npos) << window.err;
    EXPECT_FALSE(fs::exists(dir_ / "refused.sqlite3"));
}

TEST_F(CommandLine, ErrorsSayWhatIsWrongInOneLineAndExitNonZero) {
    const std::string store = " --store " + (dir_ / "s.sqlite3").string();
    const fs::path file = dir_ / "file";
    WriteAll(file, "not a folder");
    const fs::path missing = dir_ / "missing";
    // Without --headless the program would open a window: each of these ends before.
    const std::string window = "--autoplay 0" + store;
    struct Case {
        std::string args;
        std::string says;
        fs::path absent;  // must not exist afterwards
    } cases[] = {
        {"--headless --bogus" + store, "--bogus", {}},
        {"--headless --autoplay many" + store, "--autoplay", {}},
        {"--headless --miss 2" + store, "--miss", {}},
        {"--headless --miss -0.1" + store, "--miss", {}},
        {"--headless --miss nan" + store, "--miss", {}},
        {"--headless --miss inf" + store, "--miss", {}},
        {"--headless --miss -inf" + store, "--miss", {}},
        {"--headless --miss 0.5x" + store, "--miss", {}},
        {"--headless --miss ''" + store, "--miss", {}},
        {"--headless --miss ' 0.5'" + store, "--miss", {}},
        {"--headless --miss 0.3 --wrong-lane 1.5" + store, "--wrong-lane takes a share", {}},
        {"--headless --miss 0.3 --wrong-lane nan" + store, "--wrong-lane takes a share", {}},
        {"--headless --wrong-lane 0.5" + store, "there are none without --miss", {}},
        {"--headless --frames 0" + store, "--frames", {}},
        {"--headless --frames -5" + store, "--frames", {}},
        {"--headless --screen 10" + store, "--screen", {}},
        {"--headless --screen 540x960x2" + store, "--screen", {}},
        {"--headless --screen x960" + store, "--screen", {}},
        {"--headless --screen 100000x960" + store, "--screen is too large", {}},
        {"--headless --screen 540x16385" + store, "--screen is too large", {}},
        {"--screen 4294967836x960 " + window, "--screen", {}},
        {"--headless --today 2026-02-29" + store, "--today takes a date YYYY-MM-DD", {}},
        {"--headless --today 2026-12-1" + store, "--today takes a date YYYY-MM-DD", {}},
        {"--headless --today 26.12.2026" + store, "--today takes a date YYYY-MM-DD", {}},
        {"--headless --today ''" + store, "--today takes a date YYYY-MM-DD", {}},
        {"--stats --today tomorrow" + store, "--today takes a date YYYY-MM-DD", {}},
        {"--headless --data " + (dir_ / "nothing").string() + store, "data folder", {}},
        {"--headless --data ''" + store, "--data", {}},
        {"--headless --store ''", "--store", {}},
        {"--headless --store " + (missing / "s.sqlite3").string(), "does not exist", missing},
        {"--headless --store " + (file / "s.sqlite3").string(), "is not a folder", {}},
        {"--headless --capture " + (dir_ / "shots").string() + store, "--headless", dir_ / "shots"},
        {"--headless --capture-every 1" + store, "--headless", {}},
        {"--capture-every 1 " + window, "--capture DIR", {}},
        {"--capture " + (dir_ / "s").string() + " --capture-every nan " + window,
         "--capture-every",
         {}},
        {"--capture " + (dir_ / "s").string() + " --capture-every inf " + window,
         "--capture-every",
         {}},
        // Below a frame the window would capture without end; the range is in the message.
        {"--capture " + (dir_ / "s").string() + " --capture-every 1e-45 " + window,
         "--capture-every takes seconds from 0.0163934 (one frame) to 86400",
         {}},
        {"--capture " + (dir_ / "s").string() + " --capture-every 0.01 " + window,
         "--capture-every takes seconds from",
         {}},
        {"--capture " + (dir_ / "s").string() + " --capture-every 86401 " + window,
         "--capture-every takes seconds from",
         {}},
        {"--capture '' " + window, "--capture", {}},
        {"--capture " + (missing / "shots").string() + " " + window, "does not exist", missing},
        {"--capture " + (file / "shots").string() + " " + window, "is not a folder", {}},
        {"--capture " + file.string() + " " + window, "capture folder", {}},
        // getopt_long's forms: a value after "=", "--", and what is refused around them.
        {"--headless --miss=2" + store, "--miss takes a probability", {}},
        {"--headless --autoplay=" + store, "--autoplay needs a number, not \"\"", {}},
        {"--headless --store=", "--store needs a file name", {}},
        {"--headless --json=1" + store, "option --json takes no value", {}},
        {"--headless --json=" + store, "option --json takes no value", {}},
        {"--headless --bogus=x" + store, "unknown option --bogus (", {}},  // named, not its value
        {"--headless --head" + store, "unknown option --head (", {}},      // no abbreviations
        {"--headless -x" + store, "unknown option -x", {}},
        {"--headless" + store + " --autoplay", "option --autoplay needs a value", {}},
        {"--headless stray" + store, "\"stray\" is not an option", {}},
        {"--headless" + store + " -- --json", "\"--json\" is not an option", {}},
        {"--headless" + store + " -- stray", "\"stray\" is not an option", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = Start(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(c.absent)) << c.absent;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "s.sqlite3")) << "a refused command line touched the store";
    EXPECT_EQ(ReadAll(file), "not a folder");
}

// The edges of what is taken: a probability of exactly 0 or 1, the largest screen.
TEST_F(CommandLine, ValuesAtTheEdgesAreTaken) {
    const std::string base = "--headless --autoplay 0 --store " + (dir_ / "s.sqlite3").string();
    for (const std::string args : {"--miss 0", "--miss 1", "--miss 1e-1", "--miss -0",
                                   "--miss 0.2 --wrong-lane 1", "--miss 0.2 --wrong-lane 0",
                                   "--wrong-lane 0", "--screen 16x16", "--screen 16384x16384"}) {
        SCOPED_TRACE(args);
        const Outcome r = Start(base + " " + args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// The player's store is opened once the window is: a start that fails for want of a display
// makes no store file and no folder, neither the default one (whose folder would be made the
// first time) nor one named with --store. The first start in a window is the installed
// tree's check (tests/install/check_install.sh).
TEST_F(CommandLine, WithoutADisplayNothingIsWritten) {
    const fs::path home = dir_ / "home";
    const fs::path named = dir_ / "named";
    fs::create_directories(home);
    fs::create_directories(named);
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + home.string() + " " + MIRVANE_BINARY;
    const std::string cases[] = {"", " --frames 1", " --store " + (named / "s.sqlite3").string()};
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const Outcome r = RunProgram(noDisplay + args, dir_.path());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("window system"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(home)) << "the default store's folder was made";
        EXPECT_TRUE(fs::is_empty(named)) << "the named store was made";
    }
}

// A capture folder is made (one level, inside a folder that exists) and written to before
// the window is asked for; here there is no display, and the window is where it ends.
TEST_F(CommandLine, TheCaptureFolderIsReadyBeforeTheWindowOpens) {
    for (const std::string name : {"shots", "shots-slash/"}) {
        SCOPED_TRACE(name);
        const fs::path shots = dir_ / name;
        const Outcome r =
            RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(MIRVANE_BINARY) +
                           " --autoplay 0 --capture " + shots.string() + " --store " +
                           (dir_ / "s.sqlite3").string(),
                       dir_.path());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("window system"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_directory(shots));
        EXPECT_TRUE(fs::is_empty(shots)) << "the check of the folder leaves nothing behind";
    }
}

// A signal that asks the game to end (a closed terminal, Ctrl-C, the session logging out)
// ends its play at the next frame and the run as a normal exit does, saving what waits. The
// store's lock is held by another game while a level finishes and the signal comes, so that
// values wait to be saved; the other game lets go a moment later.
TEST_F(CommandLine, SignalEndsTheRunAndTheStoreKeepsWhatANormalRunKeeps) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        TempDir dir("mirvane-cli-signal-");
        const fs::path store = dir / "settings.sqlite3";
        RunningProgram game({MIRVANE_BINARY, "--headless", "--autoplay", "1000", "--miss", "0.3",
                             "--seed", "5", "--json", "--store", store.string()},
                            dir / "stderr-game.txt");
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.ReadLine()) << game.err();
        HeldLock other(store);
        ASSERT_TRUE(other.held());
        // A level finished while the lock is held: its values wait.
        ASSERT_TRUE(game.ReadLine()) << game.err();
        game.Signal(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.Release();

        const int status = game.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << DescribeStatus(status);
        EXPECT_EQ(game.err(), "");
        EXPECT_FALSE(fs::exists(store.string() + "-journal"));
        EXPECT_EQ(DifferenceFromANormalRun(RowsOnDisk(store), "--miss 0.3 --seed 5 --json",
                                           static_cast<int>(game.lines().size()), dir.path()),
                  "");
    }
}

// Killed outright (nothing of the game's own end runs) at random moments, again and again on
// one store: the record has counted every frame judged before the kill, so each kill widens
// the gap between the frames counted when laid ahead (progress_added) and the record's heard
// by no more than the frames that lay ahead of the runner then. The pilot plays free levels
// of one-digit numbers, which judge every frame they lay: only a kill leaves frames behind.
TEST_F(CommandLine, EachKillLeavesTheRecordAtMostTheFramesAheadBehind) {
    const fs::path store = dir_ / "settings.sqlite3";
    {
        std::string error;
        auto s = SqliteStore::Open(store, &error);
        ASSERT_TRUE(s) << error;
        // Spanish, 50 frames a level, from the first free level on: a run of about a second
        // plays fewer than the 18 free levels.
        for (const auto& [key, value] : {std::pair<const char*, int>{"0_src", 2},
                                         {"0_dest", 2},
                                         {"0_size", 2},
                                         {"0_level_2", 9}})
            s->Set(key, value);
    }
    const auto lag = [&] {
        std::string error;
        auto s = SqliteStore::Open(store, &error);  // plays back what a kill left half-written
        EXPECT_TRUE(s) << error;
        if (!s)
            return -1;
        int heard = 0;
        for (int n = 0; n < 10; ++n)
            heard += s->Get("0_record_2_" + std::to_string(n)).value_or(0) / 100000;
        return s->Get("0_progress_added_2").value_or(0) - heard;
    };
    std::mt19937 random(22);
    std::uniform_int_distribution<int> after(150, 1000);  // milliseconds
    int before = lag(), killedInPlay = 0;
    ASSERT_EQ(before, 0);
    for (int run = 0; run < 8; ++run) {
        const int wait = after(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after " << wait << " ms");
        RunningProgram game(
            {MIRVANE_BINARY, "--headless", "--autoplay", "1000", "--miss", "0.3", "--seed",
             std::to_string(run + 1), "--json", "--store", store.string()},
            dir_ / "stderr.txt");
        ASSERT_TRUE(game.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        game.Signal(SIGKILL);
        const int status = game.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << DescribeStatus(status);
        for (const std::string& level : game.lines()) {
            ASSERT_EQ(Field(level, "lang"), 2) << level;
            ASSERT_EQ(Field(level, "part"), 0) << level;
            ASSERT_LT(Field(level, "master"), 0) << level << ": a master level leaves frames";
        }
        const int now = lag();
        EXPECT_GE(now - before, 0);
        EXPECT_LE(now - before, kFramesAheadOneDigit);
        killedInPlay += now > before ? 1 : 0;
        before = now;
    }
    EXPECT_GE(killedInPlay, 1) << "no kill came during a level";
}

// --frames bounds a run by frames: the pilot stops wherever it is, and that is a success.
TEST_F(CommandLine, FramesEndTheRunWhicheverComesFirst) {
    const std::string base = "--headless --seed 1 --json --store " + (dir_ / "s.sqlite3").string();
    struct Case {
        std::string args;
        std::size_t levels;
    } cases[] = {
        // The intro and the first level take about 2000 frames.
        {"--frames 100 --autoplay 3", 0},
        {"--frames 100000 --autoplay 1", 1},
        {"--frames 6000", 2},  // without --autoplay the pilot plays on until the frames end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = Start(base + " " + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.size(), c.levels);
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

TEST_F(CommandLine, VersionPrintsTheProjectsVersionAndHelpListsIt) {
    const Outcome v = Start("--version");
    EXPECT_EQ(v.exitCode, 0) << v.err;
    EXPECT_EQ(v.out, std::vector<std::string>{"mirvane " MIRVANE_VERSION});
    const Outcome h = Start("--help");
    EXPECT_EQ(h.exitCode, 0) << h.err;
    EXPECT_TRUE(std::any_of(h.out.begin(), h.out.end(), [](const std::string& line) {
        return line.find("--version") != std::string::npos;
    }));
}

// A value joined by "=" is the same value, and "--" only ends the options: the same seed, misses
// and level count play the same levels.
TEST_F(CommandLine, ValuesAfterEqualsAndADoubleDashPlayAsBefore) {
    const auto store = [&](const std::string& name) { return (dir_ / name).string(); };
    const Outcome spaced =
        Start("--headless --autoplay 2 --seed 3 --miss 0.5 --json --store " + store("a.sqlite3"));
    ASSERT_EQ(spaced.exitCode, 0) << spaced.err;
    ASSERT_EQ(spaced.out.size(), 2u);
    for (const std::string& args : {
             "--headless --autoplay=2 --seed=3 --miss=0.5 --json --store=" + store("b.sqlite3"),
             "--headless --autoplay 2 --seed=3 --miss 0.5 --json --store " + store("c.sqlite3") +
                 " --",
         }) {
        SCOPED_TRACE(args);
        const Outcome r = Start(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, spaced.out);
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// Every option --help lists (and so the manual page) is one the parser takes, as listed: one
// with a value refuses to go without it, one without refuses a value. The list itself is
// pinned, so that an option dropped from the table is seen.
TEST_F(CommandLine, HelpListsEveryOptionAndTheParserTakesEachAsListed) {
    const Outcome help = Start("--help");
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::regex entry("^  --([a-z-]+)(?: ([^ ]+))?  ");
    std::vector<std::pair<std::string, std::string>> listed;  // name, value
    for (const std::string& line : help.out) {
        if (std::smatch m; std::regex_search(line, m, entry))
            listed.emplace_back(m[1], m[2]);
    }
    const std::vector<std::pair<std::string, std::string>> options = {
        {"headless", ""},        {"autoplay", "N"},   {"frames", "N"},      {"miss", "P"},
        {"wrong-lane", "P"},     {"practice", ""},    {"drill", "NUMBERS"}, {"seed", "S"},
        {"screen", "WxH"},       {"data", "DIR"},     {"store", "FILE"},    {"capture", "DIR"},
        {"capture-every", "S"},  {"diagnostics", ""}, {"json", ""},         {"stats", ""},
        {"today", "YYYY-MM-DD"}, {"version", ""},     {"help", ""},
    };
    EXPECT_EQ(listed, options);
    for (const auto& [name, value] : listed) {
        SCOPED_TRACE(name);
        const bool takesValue = !value.empty();
        const Outcome r = Start(takesValue ? "--" + name : "--" + name + "=1");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "mirvane: option --" + name +
                             (takesValue ? " needs a value" : " takes no value") +
                             " (mirvane --help lists the options)\n");
    }
    EXPECT_EQ(Start("-h").out, help.out);
}

// The program placed as an installation places it, <prefix>/bin/mirvane, so that it looks
// for <prefix>/share/mirvane and, being outside its build folder, never at the source tree.
class DataLookup : public CommandLine {
protected:
    void SetUp() override {
        fs::create_directories(prefix_ / "bin");
        std::error_code ec;
        fs::create_hard_link(MIRVANE_BINARY, program_, ec);
        if (ec)
            fs::copy_file(MIRVANE_BINARY, program_);
    }
    Outcome Run(const std::string& env, const std::string& args) {
        return RunProgram("env -u MIRVANE_DATA " + env + " " + program_.string() + " " + args +
                              " --headless --autoplay 0 --store " + (dir_ / "s.sqlite3").string(),
                          dir_.path());
    }
    const fs::path prefix_ = dir_ / "prefix";
    const fs::path program_ = prefix_ / "bin" / "mirvane";
    const fs::path installed_ = prefix_ / "share" / "mirvane";
    const fs::path assets_ = fs::path(MIRVANE_SOURCE_DIR) / "assets";
};

TEST_F(DataLookup, WithoutAnyFolderTheErrorSaysWhereItLooked) {
    const Outcome r = Run("", "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("MIRVANE_DATA"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--data"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(installed_.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(assets_.string()), std::string::npos) << "not a build folder: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(DataLookup, DataBeatsTheEnvironmentWhichBeatsTheInstalledFolder) {
    fs::create_directories(installed_.parent_path());
    fs::create_directory_symlink(assets_, installed_);
    const fs::path bad = dir_ / "empty";
    fs::create_directories(bad);
    const std::string badEnv = "MIRVANE_DATA=" + bad.string();
    struct Case {
        std::string env, args;
        int exitCode;
        std::string says;  // on stderr
    } cases[] = {
        {"", "", 0, ""},                                         // the installed folder
        {badEnv, "", 1, bad.string() + " (from MIRVANE_DATA)"},  // chosen before it
        {badEnv, "--data " + assets_.string(), 0, ""},           // --data before both
        {"", "--data " + bad.string(), 1, bad.string()},         // no falling back from --data
        {"", "--data ''", 2, "--data"},
        {"MIRVANE_DATA=" + assets_.string(), "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " " + c.args);
        const Outcome r = Run(c.env, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (!c.says.empty()) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
    }
    fs::remove(installed_);
    EXPECT_EQ(Run("MIRVANE_DATA=" + assets_.string(), "").exitCode, 0) << "the environment alone";
}

TEST_F(CommandLine, InItsBuildFolderTheProgramFindsTheSourceTreesAssets) {
    const Outcome r =
        RunProgram(std::string("env -u MIRVANE_DATA ") + MIRVANE_BINARY +
                       " --headless --autoplay 0 --store " + (dir_ / "s.sqlite3").string(),
                   dir_.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace mv::test
