// The settings file on disk and what the controller reads back from it: values survive a
// reopen and a killed process, a damaged file is kept aside and replaced, and stored values
// outside their ranges or naming absent languages read as the defaults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "platform/SqliteStore.h"
#include "tests/support/FakeResources.h"
#include "world/Player.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // Shared by all instances in the process, so two folders made in one test still get
        // different names; the process id separates test programs running side by side.
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("mirvane-store-") + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + (info ? info->name() : "x");
        for (char& c : name) {
            // Names of parameterised tests contain a slash, as in
            // "IsKeptAsideAndAFreshStoreStarts/CutShort", which would otherwise turn the one
            // folder into two nested ones.
            if (c == '/')
                c = '_';
        }
        path_ = fs::temp_directory_path() / name;
        // Process ids are reused, so a run that was killed may have left a folder of this very
        // name. Its files must not be taken for this test's.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Records a failure and still returns the null pointer, since the ASSERT macros cannot be used in
// a function that returns a value. Callers therefore assert on the result before using it.
std::unique_ptr<SqliteStore> OpenOrFail(const fs::path& file) {
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    EXPECT_TRUE(store) << "opening " << file << ": " << error;
    return store;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes have been handed
    // to the file before the caller goes on to open it.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs SQL on a file directly, as another program (or an old version) would have left it.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Finds files by the marker in their names, in whatever order the folder lists them, so callers
// rely on the count or on there being exactly one.
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

}  // namespace

// --- The file itself ---

TEST(SqliteStore, CreatesItsFolderAndKeepsValuesAcrossReopening) {
    TempDir dir;
    const fs::path file = dir / "a/b/settings.sqlite3";
    // Pasted into SQL text, this key would close the string literal and run the DROP. It has to
    // come back as an ordinary key instead.
    const std::string hostile = "0_x'); DROP TABLE prefs; --";
    {
        // The inner scope closes the store, so what the second one returns has been read from the
        // file and not from memory.
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->Has("0_src"));
        EXPECT_EQ(store->Get("0_src"), std::nullopt);
        store->Set("0_src", 3);
        store->Set("0_src", 4);  // the later value wins
        store->Set("0_low", std::numeric_limits<std::int32_t>::min());
        store->Set("0_high", std::numeric_limits<std::int32_t>::max());
        store->Set(hostile, 7);
        store->Set("", 9);
        EXPECT_EQ(store->Get("0_src"), 4);
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Has("0_src"));
    EXPECT_EQ(store->Get("0_src"), 4);
    EXPECT_EQ(store->Get("0_low"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->Get("0_high"), std::numeric_limits<std::int32_t>::max());
    // Keys are bound as data: the quote neither breaks the statement nor drops the table.
    EXPECT_EQ(store->Get(hostile), 7);
    EXPECT_EQ(store->Get(""), 9);
    EXPECT_FALSE(store->Has("0_dest"));
    // Looks in a/b, the folder of the settings file itself: reopening a good file must not set it
    // aside.
    EXPECT_TRUE(AsideFiles(file.parent_path()).empty());
}

TEST(SqliteStore, ValuesThatAreNotThirtyTwoBitIntegersReadAsMissing) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    // An INTEGER column in SQLite still keeps 'abc' as text and 2.5 as a real. 4294967296 is 2 to
    // the 32nd, whose low 32 bits are 0, so a read that merely truncated would return a believable
    // 0; -2147483649 is one below the smallest 32-bit value.
    RunSql(file,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('0_text', 'abc'), ('0_real', 2.5),"
           "('0_big', 4294967296), ('0_small', -2147483649), ('0_ok', -12);");
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    for (const char* key : {"0_text", "0_real", "0_big", "0_small"}) {
        EXPECT_EQ(store->Get(key), std::nullopt) << key;
        EXPECT_FALSE(store->Has(key)) << key;
    }
    // A good row in the same table still reads, so the bad ones are refused one by one and not by
    // giving up the file.
    EXPECT_EQ(store->Get("0_ok"), -12);
}

// A Set that has returned is on disk, even if the process dies the next instant.
TEST(SqliteStore, KilledWriterLosesNothingThatWasSet) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    // Made before the fork so that both processes hold it. The child sends one byte for each Set
    // that has returned, and the parent counts them.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends by _exit or by the kill and never returns from the test body; otherwise its
    // copy of the TempDir would delete the folder the parent is about to check.
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string error;
        auto store = SqliteStore::Open(file, &error);
        if (!store)
            ::_exit(2);
        for (int i = 0; i < 100000; ++i) {
            // The byte goes out after Set returns, so n bytes mean that keys 0 to n-1 were
            // acknowledged. The value follows from the index (0 gives -500, 100 gives 200), which
            // lets the parent work out what to expect without being told.
            store->Set("0_key_" + std::to_string(i), i * 7 - 500);
            const char done = 1;
            if (::write(pipeFds[1], &done, 1) != 1)
                ::_exit(3);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Let a good number of writes return, then kill the writer in the middle of its stream.
    int returned = 0;
    char buffer[256];
    while (returned < 300) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        // The parent has closed its own write end, so a child that ends early shows up here as end
        // of file and not as an endless wait.
        if (n <= 0)
            break;
        returned += static_cast<int>(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells death by the signal from the child's own exits: 2 when the store did not open, 3 when
    // the pipe could not be written.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    // Writes acknowledged just before the kill are still in the pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        returned += static_cast<int>(n);
    }
    ::close(pipeFds[0]);
    ASSERT_GE(returned, 300);

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    int lost = 0;
    // The Set under way at the moment of the kill was not acknowledged and may have landed or not,
    // so checking stops at the last counted one. A missing key yields an empty optional, which is
    // unequal to any number and counts as lost.
    for (int i = 0; i < returned; ++i) {
        if (store->Get("0_key_" + std::to_string(i)) != i * 7 - 500)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << returned << " acknowledged writes";
    EXPECT_TRUE(AsideFiles(dir.path()).empty()) << "a killed writer must not leave damage";
}

// One way of spoiling a settings file. The name becomes part of the test's name, so it is limited
// to letters, digits and underscores; make gets a path where no file exists yet.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSettingsFile, IsKeptAsideAndAFreshStoreStarts) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    GetParam().make(file);
    // Has to be read before Open, which moves the damaged file away and starts a new one under the
    // same path.
    const std::string original = ReadFile(file);

    ::testing::internal::CaptureStderr();
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(store) << error;
    EXPECT_FALSE(store->Has("0_src")) << "the fresh store starts empty";
    const auto aside = AsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is renamed, never deleted";
    EXPECT_EQ(ReadFile(aside[0]), original) << "the kept copy is the file as it was found";
    // Searching backwards from position 0 can match at the very start alone, so this checks a
    // prefix.
    EXPECT_EQ(aside[0].filename().string().rfind("settings.sqlite3.corrupt-", 0), 0u) << aside[0];
    // One line that names both files.
    EXPECT_NE(printed.find(file.string()), std::string::npos) << printed;
    EXPECT_NE(printed.find(aside[0].string()), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;

    store->Set("0_src", 2);
    // Closes the file first, so that the value read below comes from disk.
    store.reset();
    auto again = OpenOrFail(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get("0_src"), 2) << "the fresh file works";
    // Still the one from before: the replacement file is accepted as it is when reopened.
    EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
}

// Two of these are sound SQLite files whose tables are not the expected ones, so opening without
// an SQLite error is not enough for a file to be accepted.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedSettingsFile,
    ::testing::Values(
        DamageCase{"NotADatabase",
                   [](const fs::path& f) { WriteFile(f, "src=3\nthis is no database\n"); }},
        DamageCase{"TableOfAnotherShape",
                   [](const fs::path& f) {
                       RunSql(f,
                              "CREATE TABLE prefs(key TEXT, value TEXT);"
                              "INSERT INTO prefs VALUES('0_src', 'x');");
                   }},
        DamageCase{"SomeoneElsesDatabase",
                   [](const fs::path& f) { RunSql(f, "CREATE TABLE notes(body TEXT);"); }},
        DamageCase{"CutShort",
                   [](const fs::path& f) {
                       // With the DELETE journal the committed rows sit in the main file and not
                       // in a separate log, so halving that file really loses data. One
                       // transaction spares 2000 separate commits.
                       std::string sql =
                           "PRAGMA journal_mode=DELETE; BEGIN;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
                       for (int i = 0; i < 2000; ++i) {
                           sql += "INSERT INTO prefs VALUES('0_padding_key_" + std::to_string(i) +
                                  "', " + std::to_string(i) + ");";
                       }
                       RunSql(f, sql + "COMMIT;");
                       // The front half stays, so the file still starts with a valid SQLite header
                       // while later pages that it counts on are gone.
                       fs::resize_file(f, fs::file_size(f) / 2);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite treats a file of zero length as a new database, so unlike the damaged files above it is
// used in place, with nothing printed and nothing set aside.
TEST(SqliteStore, EmptyFileIsTakenAsANewStore) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    WriteFile(file, "");
    ::testing::internal::CaptureStderr();
    auto store = OpenOrFail(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(store);
    store->Set("0_voice", 3);
    EXPECT_EQ(store->Get("0_voice"), 3);
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
}

TEST(SqliteStore, UnusablePlaceGivesNoStoreAndSaysWhy) {
    TempDir dir;
    WriteFile(dir / "plain-file", "x");
    fs::create_directories(dir / "folder-in-the-way");
    struct Case {
        fs::path file;
        const char* mentions;
    };
    // In order: a plain file where the parent folder should be, the same one level higher up, a
    // folder at the path of the file itself, and no path at all.
    const Case cases[] = {
        {dir / "plain-file/settings.sqlite3", "plain-file"},
        {dir / "plain-file/deeper/settings.sqlite3", "plain-file"},
        {dir / "folder-in-the-way", "folder-in-the-way"},
        {fs::path(), "no settings file"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto store = SqliteStore::Open(c.file, &error);
        EXPECT_FALSE(store) << c.file;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.file << ": " << error;
    }
    EXPECT_EQ(ReadFile(dir / "plain-file"), "x") << "nothing in the way is touched";
}

// While another program holds the file's write lock a Set cannot be committed: the game
// keeps the value, says so once, and saves it with the next Set that gets through.
TEST(SqliteStore, FailedWriteIsKeptAndSavedLater) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    // Commits 0 first, so if the later write of 2 were lost the reopened store would show 0.
    store->Set("0_size", 0);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would not take it before its first
    // write, and the Sets below would get through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    store->Set("0_size", 2);
    store->Set("0_voice", 1);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Two Sets failed but one line is printed, and it names the key of the first.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("0_size"), std::string::npos) << printed;
    EXPECT_EQ(store->Get("0_size"), 2) << "this run still sees what it set";
    EXPECT_EQ(store->Get("0_voice"), 1);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Uses a third key, so the two values held back cannot reach the file by being set again; they
    // have to be saved along with this one.
    store->Set("0_fps", 0);
    store.reset();
    auto again = OpenOrFail(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get("0_size"), 2);
    EXPECT_EQ(again->Get("0_voice"), 1);
    EXPECT_EQ(again->Get("0_fps"), 0);
}

// --- What the controller reads back ---

namespace {

// A whole game on a given store: learnable languages 0 and 2, and 1 for the interface only.
struct StoredGame {
    // Language 1 gets copies of language 0's interface and name texts and nothing to learn from,
    // so it is valid for gameLangSrc but not for gameLangDest. The store is passed by address and
    // must outlive this object, so tests declare it first.
    explicit StoredGame(Store& store) {
        resources.AddLanguage(0);
        resources.AddLanguage(2);
        resources.texts["Languages/1/interface"] = resources.texts["Languages/0/interface"];
        resources.texts["Languages/1/name"] = resources.texts["Languages/0/name"];
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }

    FakeResources resources;
    // Declared after resources and so destroyed before them, because the session was given a
    // pointer to them.
    std::unique_ptr<Session> session;
};

}  // namespace

TEST(SavedSettings, FreshStoreGivesEveryDefaultAndWritesNothing) {
    MemoryStore store;
    StoredGame g(store);
    Main& m = g.main();
    EXPECT_EQ(m.gameLangSrc, 0);
    EXPECT_EQ(m.gameLangDest, 0);
    // gameLevelSize and gameFPS are indices into arrays, so the checks go through the arrays to
    // the values meant: 20 here and 61 below.
    EXPECT_EQ(m.gameLevelSizeArray[m.gameLevelSize], 20);
    EXPECT_EQ(m.gameVoiceVolume, 5);
    EXPECT_EQ(m.gameControlSensitivity, 5);
    EXPECT_EQ(m.gameGraphics, 1);
    EXPECT_EQ(m.gameFPSArray[m.gameFPS], 61);
    EXPECT_EQ(m.gamePart, 0);
    EXPECT_EQ(m.gameLevel, 0);
    EXPECT_EQ(m.progressAdded, 0);
    EXPECT_EQ(m.progressMaster, 0);
    EXPECT_TRUE(store.values().empty()) << "reading a missing key must not write it";
}

TEST(SavedSettings, KeysCarryTheUserSlot) {
    MemoryStore store;
    StoredGame g(store);
    Main& m = g.main();
    // The last argument decides the key: true puts "0_" in front, false stores the name as it
    // stands.
    m.SavesSave("src", 2, true);
    m.SavesSave("review", 10, false);
    EXPECT_EQ(store.Get("0_src"), 2);
    EXPECT_EQ(store.Get("review"), 10);
    EXPECT_FALSE(store.Has("src"));
    EXPECT_EQ(m.SavesLoad("src", -1, true), 2);
    // The value exists under "0_src" alone, so asking without the slot has to give the fallback
    // -1.
    EXPECT_EQ(m.SavesLoad("src", -1, false), -1);
}

struct StoredValue {
    const char* key;  // as stored, with the user slot
    int value;
    // A pointer to member, so that a single test body can check whichever setting the row names.
    int Main::*field;
    int expected;
};

void PrintTo(const StoredValue& c, std::ostream* os) {
    *os << c.key << " = " << c.value;
}

class SavedValueReadBack : public ::testing::TestWithParam<StoredValue> {};

TEST_P(SavedValueReadBack, IsKeptInRangeAndDefaultOutside) {
    const StoredValue& c = GetParam();
    MemoryStore store;
    // Must come before the game is built, since the saved values are read while the session is
    // being constructed. Every other key is absent and takes its default.
    store.Set(c.key, c.value);
    StoredGame g(store);
    EXPECT_EQ(g.main().*c.field, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Store, SavedValueReadBack,
    ::testing::Values(
        // Kept: every value the settings screens can choose, at the ends of their ranges.
        StoredValue{"0_src", 1, &Main::gameLangSrc, 1},
        StoredValue{"0_src", 2, &Main::gameLangSrc, 2},
        StoredValue{"0_dest", 2, &Main::gameLangDest, 2},
        StoredValue{"0_size", 0, &Main::gameLevelSize, 0},
        StoredValue{"0_size", 2, &Main::gameLevelSize, 2},
        StoredValue{"0_voice", 0, &Main::gameVoiceVolume, 0},
        StoredValue{"0_control", 0, &Main::gameControlSensitivity, 0},
        StoredValue{"0_control", 10, &Main::gameControlSensitivity, 10},
        StoredValue{"0_video", 3, &Main::gameGraphics, 3},
        StoredValue{"0_fps", 0, &Main::gameFPS, 0}, StoredValue{"0_part_0", 1, &Main::gamePart, 1},
        StoredValue{"0_level_0", 20, &Main::gameLevel, 20},
        StoredValue{"0_progress_added_0", 123456, &Main::progressAdded, 123456},
        StoredValue{"0_progress_master_0_0", 4, &Main::progressMaster, 4},
        // Defaults: outside the ranges, or languages that do not exist or cannot be learned.
        StoredValue{"0_size", 7, &Main::gameLevelSize, 1},
        StoredValue{"0_size", -1, &Main::gameLevelSize, 1},
        StoredValue{"0_voice", 6, &Main::gameVoiceVolume, 5},
        StoredValue{"0_control", 11, &Main::gameControlSensitivity, 5},
        StoredValue{"0_control", -3, &Main::gameControlSensitivity, 5},
        StoredValue{"0_video", 4, &Main::gameGraphics, 1},
        StoredValue{"0_fps", 2, &Main::gameFPS, 1}, StoredValue{"0_src", 9, &Main::gameLangSrc, 0},
        StoredValue{"0_src", 3, &Main::gameLangSrc, 0},  // a slot without interface texts
        StoredValue{"0_src", -1, &Main::gameLangSrc, 0},
        StoredValue{"0_dest", 1, &Main::gameLangDest, 0},  // interface only
        StoredValue{"0_dest", 9, &Main::gameLangDest, 0},
        StoredValue{"0_part_0", 2, &Main::gamePart, 0},
        StoredValue{"0_level_0", -1, &Main::gameLevel, 0},
        // English part 0 offers 10 + 18 levels while no master level is unlocked.
        StoredValue{"0_level_0", 27, &Main::gameLevel, 27},
        StoredValue{"0_level_0", 28, &Main::gameLevel, 0},
        StoredValue{"0_progress_added_0", -5, &Main::progressAdded, 0},
        StoredValue{"0_progress_master_0_0", -1, &Main::progressMaster, 0},
        StoredValue{"0_progress_master_0_0", 2000000000, &Main::progressMaster, 0}),
    [](const auto& info) {
        // Test names may not contain a minus sign, so -3 is written "minus3". Names must also be
        // unique, so two rows may not share both key and value.
        std::string name = std::string(info.param.key) + "_" +
                           (info.param.value < 0 ? "minus" + std::to_string(-info.param.value)
                                                 : std::to_string(info.param.value));
        return name;
    });

TEST(SavedSettings, UnlockedMasterLevelsWidenTheLevelsThatReadBack) {
    // English part 0: levels 0 to 26 before the master stage, then one per unlocked level.
    const struct { int level, master, expected; } cases[] = {{29, 2, 29}, {30, 2, 0}, {30, 3, 30}};
    // The highest level kept is 27 plus the unlocked master levels: with 2 unlocked 29 stays and
    // 30 falls back to 0, and with 3 unlocked 30 stays.
    for (const auto& c : cases) {
        MemoryStore store;
        store.Set("0_level_0", c.level);
        store.Set("0_progress_master_0_0", c.master);
        StoredGame g(store);
        EXPECT_EQ(g.main().gameLevel, c.expected)
            << "level " << c.level << " with " << c.master << " master levels unlocked";
    }
}

// The runner checks the colour indices where it reads them (world/).
TEST(SavedSettings, RunnerColourOutsideItsListIsTheDefault) {
    MemoryStore store;
    store.Set("0_player_shirt", 40);
    store.Set("0_player_shorts", 3);
    StoredGame g(store);
    const Player& p = *g.main().sPlayer;
    // The shirt is colour 0 and the shorts colour 1. One index out of range falls back alone and
    // leaves its neighbour as stored.
    EXPECT_EQ(p.colors[0], 0);
    EXPECT_EQ(p.colors[1], 3);
}

TEST(SavedSettings, EachLearnedLanguageHasItsOwnProgress) {
    TempDir dir;
    auto store = OpenOrFail(dir / "settings.sqlite3");
    ASSERT_TRUE(store);
    // Language 0 plays part 1; language 2 part 0. The other part's master progress differs,
    // so reading it with the wrong part shows.
    const std::pair<const char*, int> saved[] = {
        {"0_part_0", 1},
        {"0_level_0", 3},
        {"0_progress_added_0", 150},
        {"0_progress_master_0_1", 2},
        {"0_progress_master_0_0", 6},
        {"0_part_2", 0},
        {"0_level_2", 5},
        {"0_progress_added_2", 40},
        {"0_progress_master_2_0", 1},
        {"0_progress_master_2_1", 7},
    };
    for (const auto& [key, value] : saved)
        store->Set(key, value);
    StoredGame g(*store);
    Main& m = g.main();

    struct Expect {
        int dest, part, level, added, master;
    };
    // Goes back to language 0 at the end, to show that loading language 2 neither left values
    // behind nor changed what was saved for the first.
    const Expect rounds[] = {{0, 1, 3, 150, 2}, {2, 0, 5, 40, 1}, {0, 1, 3, 150, 2}};
    for (const Expect& e : rounds) {
        m.gameLangDest = e.dest;
        // Reads the part first in effect: the master key carries language and part, so language 0
        // with part 1 must give 2 from "0_progress_master_0_1", and not the 6 saved for part 0.
        m.SavesLoadProgress();
        EXPECT_EQ(m.gamePart, e.part) << "language " << e.dest;
        EXPECT_EQ(m.gameLevel, e.level) << "language " << e.dest;
        EXPECT_EQ(m.progressAdded, e.added) << "language " << e.dest;
        EXPECT_EQ(m.progressMaster, e.master) << "language " << e.dest;
    }
}

TEST(SavedSettings, ChoicesSurviveARestart) {
    TempDir dir;
    const fs::path file = dir / "mirvane/settings.sqlite3";
    {
        // The folder "mirvane" does not exist yet, so Open has to create it. At the end of this
        // scope the game goes before the store it uses, and the file is closed before it is opened
        // again.
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        StoredGame g(*store);
        Main& m = g.main();
        m.SavesSave("src", 1, true);
        m.SavesSave("dest", 2, true);
        m.SavesSave("voice", 2, true);
        // The suffix is the learned language. The 4 comes back as gameLevel because "dest" was
        // saved as 2 as well; with language 0 the level would be looked up under "0_level_0".
        m.SavesSave("level_2", 4, true);
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    StoredGame g(*store);
    Main& m = g.main();
    EXPECT_EQ(m.gameLangSrc, 1);
    EXPECT_EQ(m.gameLangDest, 2);
    EXPECT_EQ(m.gameVoiceVolume, 2);
    EXPECT_EQ(m.gameLevel, 4);
}

}  // namespace mv::test
