// The settings file on disk and what the controller reads back from it: values survive a
// reopen and a killed process; counters added by two processes at once all count; files
// that are not ours are refused and left untouched; our own damaged file (as SQLite meets it
// in normal use, in its header, or in what it holds besides our table) gives up every value a
// plain read still gives and is kept aside, once however many games open it together; what
// lies beside it under a journal's name and is not its journal is left alone; a store that
// cannot be written lets the game play on and tries again; stored values outside their ranges
// or naming absent languages read as the defaults.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "platform/desktop/SqliteStore.h"
#include "tests/support/FakeResources.h"
#include "tests/support/Files.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/StoredRun.h"
#include "world/Player.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<SqliteStore> OpenOrFail(const fs::path& file) {
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    EXPECT_TRUE(store) << "opening " << file << ": " << error;
    return store;
}

// Runs SQL on a file directly, as another program (or an old version) would have left it.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Everything below a folder with its bytes (or its kind, for what is not a regular file):
// equal before and after means nothing there was written, made or removed.
std::map<std::string, std::string> Listing(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_regular_file()) {
            out[name] = ReadAll(e.path());
        } else {
            out[name] = e.is_directory() ? "<folder>" : "<other>";
        }
    }
    return out;
}

std::uint32_t HeaderField(const fs::path& file, std::size_t offset) {
    const std::string bytes = ReadAll(file);
    if (bytes.size() < offset + 4)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

bool IsMarked(const fs::path& file) {
    return HeaderField(file, 68) == SqliteStore::kApplicationId &&
           HeaderField(file, 60) == SqliteStore::kFormat;
}

bool HasCompanions(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (fs::exists(file.string() + suffix))
            return true;
    }
    return false;
}

// The rows on disk, read by a plain SQLite reader (as a later run of the game would read
// them), so that values kept only in this process's memory do not count.
std::map<std::string, std::int64_t> StoredRows(const fs::path& file) {
    return RowsOnDisk(file);
}

std::string IntegrityOf(const fs::path& file) {
    std::string verdict = "<cannot open>";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        verdict = "<cannot check>";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

// Value number i of the stores the damage tests make; any value read back can be checked.
std::string Key(int i) {
    return "0_value_" + std::to_string(i);
}
int ValueOf(int i) {
    return i * 3 - 7;
}

// A store as this version makes it: marked, with `count` numbered values and `extra` ones.
void MakeStore(const fs::path& file, int count,
               const std::vector<std::pair<std::string, int>>& extra = {}) {
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    ASSERT_TRUE(store) << error;
    std::vector<std::pair<std::string, std::int32_t>> values;
    for (int i = 0; i < count; ++i)
        values.emplace_back(Key(i), ValueOf(i));
    values.insert(values.end(), extra.begin(), extra.end());
    store->SetMany(values);
}

// A store as versions before the mark left it when the game was killed: our table in
// write-ahead-log mode, its rows still in the log beside the file.
void MakeOldStoreWithLog(
    const fs::path& file, int count, const std::vector<std::pair<std::string, int>>& extra = {},
    const char* table = "prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)") {
    const fs::path work = file.string() + ".making";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(work.c_str(), &db), SQLITE_OK);
    const std::string shape(table), name = shape.substr(0, shape.find('('));
    std::string sql =
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE " + shape + ";";
    for (int i = 0; i < count; ++i) {
        sql += "INSERT INTO " + name + " VALUES('" + Key(i) + "', " + std::to_string(ValueOf(i)) +
               ");";
    }
    for (const auto& [key, value] : extra)
        sql += "INSERT INTO " + name + " VALUES('" + key + "', " + std::to_string(value) + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Copied while the writer still has them open: the log is not yet checkpointed.
    fs::copy_file(work, file);
    fs::copy_file(work.string() + "-wal", file.string() + "-wal");
    sqlite3_close(db);
    fs::remove(work);
    fs::remove(work.string() + "-wal");
    fs::remove(work.string() + "-shm");
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

// Overwrites all but the header of the key index's page with garbage, as a torn write or a
// bad sector would, and checks that the fault is the one meant: the file fails its check
// while a scan of the table still reads every row.
void DamageIndex(const fs::path& file, int rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::int64_t root = 0, pageSize = 0;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                                 "FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    root = sqlite3_column_int64(stmt, 0);
    pageSize = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_GT(root, 1);
    ASSERT_GE(pageSize, 512);

    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((root - 1) * pageSize + 8);
    std::string garbage(static_cast<std::size_t>(pageSize - 8), '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(0xA5 ^ (i * 37));
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    f.close();

    ASSERT_NE(IntegrityOf(file), "ok");
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs NOT INDEXED", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), rows) << "the table itself must still be whole";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Garbage over the whole table page that holds value `row`: its rows are lost, those on the
// pages before and after it are not.
void DamageTablePageOf(const fs::path& file, int row) {
    std::string bytes = ReadAll(file);
    const std::size_t pageSize = 4096;
    ASSERT_EQ(HeaderField(file, 16) >> 16, pageSize);
    const std::string key = Key(row);
    std::size_t page = 0;
    for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        // A table leaf page (type 13), not the index page that holds the same key.
        if (at >= pageSize && bytes[at / pageSize * pageSize] == 13)
            page = at / pageSize;
    }
    ASSERT_GT(page, 0u) << "no table page holds " << key;
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(page * pageSize));
    const std::string garbage(pageSize, '\x3c');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Garbage over all of the first page but its 100-byte header: the mark still says the file
// is ours, but not even the list of tables can be read.
void DamageSchema(const fs::path& file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string garbage(4096 - 100, '\x5a');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// The stored choices of a player who has been through the first start, with short levels.
const std::vector<std::pair<std::string, int>> kChosen = {
    {"0_src", 0}, {"0_dest", 0}, {"0_size", 0}};

using GameRun = ProgramRun;

// Starts the game itself (as user nobody when asked), its stderr caught in `logs`.
GameRun RunGame(const std::string& args, const fs::path& logs, bool asNobody = false,
                const std::string& environment = "") {
    return RunProgram(
        environment + (environment.empty() ? "" : " ") +
            std::string(asNobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
            MIRVANE_BINARY + " " + args,
        logs);
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int JsonField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = json.find(key);
    return at == std::string::npos ? -999 : std::stoi(json.substr(at + key.size()));
}

}  // namespace

// --- The file itself ---

TEST(SqliteStore, CreatesItsFolderAndKeepsValuesAcrossReopening) {
    TempDir dir;
    const fs::path file = dir / "a/b/settings.sqlite3";
    const std::string hostile = "0_x'); DROP TABLE prefs; --";
    {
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
    EXPECT_TRUE(AsideFiles(file.parent_path()).empty());
}

TEST(SqliteStore, ValuesThatAreNotThirtyTwoBitIntegersReadAsMissing) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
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
    EXPECT_EQ(store->Get("0_ok"), -12);
}

// A Set that has returned is on disk, even if the process dies the next instant.
TEST(SqliteStore, KilledWriterLosesNothingThatWasSet) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string error;
        auto store = SqliteStore::Open(file, &error);
        if (!store)
            ::_exit(2);
        for (int i = 0; i < 100000; ++i) {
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
        if (n <= 0)
            break;
        returned += static_cast<int>(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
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
    for (int i = 0; i < returned; ++i) {
        if (store->Get("0_key_" + std::to_string(i)) != i * 7 - 500)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << returned << " acknowledged writes";
    EXPECT_TRUE(AsideFiles(dir.path()).empty()) << "a killed writer must not leave damage";
}

// --- Counters: added in the file, so that two games on one store both count ---

TEST(SqliteStore, AddSumsInTheFileAndStopsAtTheEndsOfTheRange) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kBottom = std::numeric_limits<std::int32_t>::min();
    // Values Get does not give count from 0, as a missing key does.
    RunSql(file,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('0_held', 40), ('0_near_top', 2147483640),"
           "('0_near_bottom', -2147483640), ('0_text', 'abc'), ('0_real', 2.5),"
           "('0_big', 4294967296);");
    const struct {
        const char* key;
        std::int32_t delta, sum;
    } cases[] = {
        {"0_missing", 3, 3},
        {"0_held", 2, 42},
        {"0_held", -50, -8},
        {"0_near_top", 100, kTop},
        {"0_near_bottom", -100, kBottom},
        {"0_text", 5, 5},
        {"0_real", 5, 5},
        {"0_big", 5, 5},
    };
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        for (const auto& c : cases) {
            EXPECT_EQ(store->Add(c.key, c.delta), c.sum) << c.key << " + " << c.delta;
            EXPECT_EQ(store->Get(c.key), c.sum) << c.key;
        }
        const std::vector<std::pair<std::string, std::int32_t>> many = {
            {"0_held", 10}, {"0_missing", 1}, {"0_fresh", 7}};
        EXPECT_EQ(store->AddMany(many), (std::vector<std::int32_t>{2, 4, 7}));
        EXPECT_TRUE(store->Saving());
        // A Set replaces the count; the next add goes on from it.
        store->Set("0_held", 100);
        EXPECT_EQ(store->Add("0_held", 1), 101);
    }
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_held"), 101);
    EXPECT_EQ(rows.at("0_missing"), 4);
    EXPECT_EQ(rows.at("0_fresh"), 7);
    EXPECT_EQ(rows.at("0_near_top"), kTop);
    EXPECT_EQ(rows.at("0_near_bottom"), kBottom);
    EXPECT_EQ(rows.at("0_text"), 5);
    EXPECT_EQ(rows.at("0_big"), 5);
    EXPECT_EQ(IntegrityOf(file), "ok");

    // A store kept in memory adds there as well.
    MemoryStore memory;
    EXPECT_EQ(memory.Add("0_stars", 2), 2);
    memory.Set("0_top", kTop);
    const std::vector<std::pair<std::string, std::int32_t>> many = {{"0_stars", 3}, {"0_top", 1}};
    EXPECT_EQ(memory.AddMany(many), (std::vector<std::int32_t>{5, kTop}));
}

// Two games at once, each a process with its own connection to `file`, started together:
// `play(game, store)` runs in each (game 0 and 1) and gives its exit code, 0 when all went
// well. Checks that both exited with 0.
namespace {

void PlayTwoGamesAtOnce(const fs::path& file, const std::function<int(int, SqliteStore&)>& play) {
    // Made first, so that neither game finds the file half made.
    OpenOrFail(file).reset();
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] != 0)
            continue;
        ::close(start[1]);
        std::string error;
        auto store = SqliteStore::Open(file, &error);
        if (!store) {
            std::fprintf(stderr, "child %d: %s\n", c, error.c_str());
            ::_exit(2);
        }
        // Both wait here until the parent lets them go together.
        char go = 0;
        if (::read(start[0], &go, 1) != 0)
            ::_exit(3);
        const int code = play(c, *store);
        ::_exit(code != 0 ? code : store->Flush() ? 0 : 5);
    }
    ::close(start[0]);
    ::close(start[1]);  // both read the end of the pipe: go
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace

// Two games adding to the same counters as fast as they can: every add counts, none
// overwrites the other's.
TEST(SqliteStore, TwoProcessesAddingAtOnceLoseNothing) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    constexpr int kRounds = 150;
    PlayTwoGamesAtOnce(file, [&](int c, SqliteStore& store) {
        std::int32_t last = 0;
        for (int i = 0; i < kRounds; ++i) {
            // One game adds ones, the other twos, so that the totals tell them apart.
            const std::int32_t now = store.Add("0_progress_added_0", c + 1);
            if (now <= last)
                return 4;  // a count went back
            last = now;
            if (i % 10 == 0) {
                const std::vector<std::pair<std::string, std::int32_t>> record = {
                    {"0_record_0_7", 100000 + c}, {"0_stars", 1}};
                store.AddMany(record);
            }
        }
        return 0;
    });
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_progress_added_0"), kRounds * 1 + kRounds * 2);
    const int records = kRounds / 10;
    EXPECT_EQ(rows.at("0_record_0_7"), 2 * records * 100000 + records);
    EXPECT_EQ(rows.at("0_stars"), 2 * records);
    EXPECT_EQ(IntegrityOf(file), "ok");
}

// An add that meets a locked file is kept in memory; when it is written it is added to what
// the file holds by then, with what another game added meanwhile.
TEST(SqliteStore, AddThatCannotBeWrittenNowIsAddedToTheFileLater) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Add("0_progress_added_0", 10), 10);
    store->Set("0_size", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE;"
                           "UPDATE prefs SET value = value + 100 WHERE key = '0_progress_added_0'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->Add("0_progress_added_0", 1), 11) << "this run counts on in memory";
    EXPECT_EQ(store->Add("0_progress_added_0", 1), 12);
    store->Set("0_size", 2);
    EXPECT_EQ(store->Add("0_size", 3), 5) << "an add to a value waiting to be set";
    EXPECT_EQ(store->AddMany(std::vector<std::pair<std::string, std::int32_t>>{{"0_stars", 4}}),
              (std::vector<std::int32_t>{4}));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "") << "another game's lock is no news";
    EXPECT_TRUE(store->Saving()) << "waiting only for a lock";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    store->OnFrame();
    EXPECT_EQ(store->Add("0_progress_added_0", 1), 113) << "the other game's 100 with ours";
    EXPECT_TRUE(store->Saving());
    store.reset();
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_progress_added_0"), 113);
    EXPECT_EQ(rows.at("0_size"), 5);
    EXPECT_EQ(rows.at("0_stars"), 4);

    // A store only read adds in memory and leaves the file alone.
    std::string error;
    auto reader = SqliteStore::OpenReadOnly(file, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Add("0_progress_added_0", 2), 115);
    EXPECT_EQ(reader->Get("0_progress_added_0"), 115);
    EXPECT_FALSE(reader->Saving());
    reader.reset();
    EXPECT_EQ(StoredRows(file).at("0_progress_added_0"), 113);
}

// Values that only grow (the highest master level unlocked, a best result) are raised in the
// file: a game that went less far never writes over one that went further.
TEST(SqliteStore, RaiseKeepsTheLargerValueInTheFile) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    RunSql(file,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('0_master', 4), ('0_text', 'abc'), ('0_big', 4294967296);");
    const struct {
        const char* key;
        std::int32_t value, kept;
    } cases[] = {
        {"0_missing", 2, 2}, {"0_master", 3, 4}, {"0_master", 4, 4}, {"0_master", 6, 6},
        {"0_master", 5, 6},  {"0_text", 1, 1},   {"0_big", 1, 1},
    };
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        for (const auto& c : cases) {
            EXPECT_EQ(store->Raise(c.key, c.value), c.kept) << c.key << " to " << c.value;
            EXPECT_EQ(store->Get(c.key), c.kept) << c.key;
        }
    }
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_master"), 6);
    EXPECT_EQ(rows.at("0_missing"), 2);
    EXPECT_EQ(rows.at("0_text"), 1);
    EXPECT_EQ(rows.at("0_big"), 1);

    MemoryStore memory;
    EXPECT_EQ(memory.Raise("0_master", 3), 3);
    EXPECT_EQ(memory.Raise("0_master", 1), 3);
    EXPECT_EQ(memory.Raise("0_master", 5), 5);
}

// A group's writes reach the file together when the last group ends: a judged frame of play
// writes its counts and values in one commit.
TEST(SqliteStore, WritesOfAGroupReachTheFileTogetherWhenTheLastGroupEnds) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    RunSql(file,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('0_heard', 5);");
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    {
        const StoreGroup outer(*store);
        store->Set("0_right", 3);
        EXPECT_EQ(store->Add("0_heard", 2), 7) << "the sum the store holds meanwhile";
        {
            const StoreGroup inner(*store);
            store->SetMany(std::vector<std::pair<std::string, std::int32_t>>{{"0_streak", 1}});
            EXPECT_EQ(
                store->AddMany(std::vector<std::pair<std::string, std::int32_t>>{{"0_taken", 1}}),
                std::vector<std::int32_t>{1});
            EXPECT_EQ(store->Raise("0_best", 2), 2);
        }
        const auto during = StoredRows(file);
        EXPECT_EQ(during.size(), 1u) << "nothing written before the last group ends";
        EXPECT_EQ(during.at("0_heard"), 5);
        EXPECT_EQ(store->Get("0_streak"), 1);
    }
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_right"), 3);
    EXPECT_EQ(rows.at("0_heard"), 7);
    EXPECT_EQ(rows.at("0_streak"), 1);
    EXPECT_EQ(rows.at("0_taken"), 1);
    EXPECT_EQ(rows.at("0_best"), 2);
    // Outside a group, a write goes at once as before.
    store->Set("0_after", 1);
    EXPECT_EQ(StoredRows(file).at("0_after"), 1);
}

// Raised while the file is locked, and another game raises further meanwhile: the file ends
// with the larger, and this run learns it.
TEST(SqliteStore, RaiseThatCannotBeWrittenNowIsDecidedInTheFileLater) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Raise("0_master", 2), 2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 7 WHERE key = '0_master'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->Raise("0_master", 3), 3) << "kept in memory meanwhile";
    EXPECT_EQ(store->Raise("0_best", 2), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->Get("0_master"), 7) << "the other game went further";
    store.reset();
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_master"), 7);
    EXPECT_EQ(rows.at("0_best"), 2);
}

// Two games unlocking levels at once, one going to 60 by ones, the other to 40 by ones: the
// file ends at 60, whichever wrote last.
TEST(SqliteStore, TwoProcessesRaisingAtOnceKeepTheLarger) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    PlayTwoGamesAtOnce(file, [](int c, SqliteStore& store) {
        const int top = c == 0 ? 60 : 40;
        for (int level = 1; level <= top; ++level) {
            if (store.Raise("0_progress_master_0_0", level) < level)
                return 4;
        }
        return 0;
    });
    EXPECT_EQ(StoredRows(file).at("0_progress_master_0_0"), 60);
}

// --- Files that are not ours: refused, and left exactly as they were ---

struct ForeignCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, IsRefusedWithOneLineAndLeftByteForByte) {
    TempDir dir, logs;
    const fs::path file = dir / "settings.sqlite3";
    GetParam().make(file);
    const auto before = Listing(dir.path());

    const GameRun r = RunGame("--headless --autoplay 0 --store " + file.string(), logs.path());
    EXPECT_NE(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--store"), std::string::npos) << "says how to choose another: " << r.err;
    EXPECT_EQ(Listing(dir.path()), before) << "no byte changed and no journal appeared";
}

INSTANTIATE_TEST_SUITE_P(
    Store, ForeignFile,
    ::testing::Values(
        ForeignCase{"TextFile", [](const fs::path& f) { WriteAll(f, "src=3\nno database\n"); },
                    "not a Mirvane settings file"},
        ForeignCase{"AnotherProgramsDatabase",
                    [](const fs::path& f) {
                        RunSql(f, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x');");
                    },
                    "not a Mirvane settings file"},
        // Our table's very shape, but the file says whose it is.
        ForeignCase{"AnotherProgramsMark",
                    [](const fs::path& f) {
                        RunSql(f,
                               "PRAGMA application_id=1234;"
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                               "INSERT INTO prefs VALUES('0_src', 1);");
                    },
                    "not a Mirvane settings file"},
        ForeignCase{"OurTableAmongOthers",
                    [](const fs::path& f) {
                        RunSql(f,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                               "CREATE TABLE notes(body TEXT);");
                    },
                    "not a Mirvane settings file"},
        ForeignCase{"TableOfAnotherShape",
                    [](const fs::path& f) {
                        RunSql(f,
                               "CREATE TABLE prefs(key TEXT, value TEXT);"
                               "INSERT INTO prefs VALUES('0_src', 'x');");
                    },
                    "not a Mirvane settings file"},
        // A reader of a database in this mode would make a shared-memory file beside it.
        ForeignCase{"AnotherProgramsDatabaseWithItsLog",
                    [](const fs::path& f) {
                        MakeOldStoreWithLog(f, 3, {}, "notes(key TEXT, value INTEGER)");
                    },
                    "not a Mirvane settings file"},
        // Our table's shape, but something more that older versions never made.
        ForeignCase{"OldStoreWithATrigger",
                    [](const fs::path& f) {
                        RunSql(f,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                               "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; "
                               "END;");
                    },
                    "trigger \"wipe\""},
        // Our mark where it would be, on a file that is no database at all.
        ForeignCase{"OurMarkOnAFileThatIsNoDatabase",
                    [](const fs::path& f) {
                        std::string bytes(4096, 'x');
                        bytes.replace(60, 12, std::string("\0\0\0\x01\0\0\0\0MIRV", 12));
                        WriteAll(f, bytes);
                    },
                    "not an SQLite database"},
        ForeignCase{"StoreOfANewerVersion",
                    [](const fs::path& f) {
                        MakeStore(f, 2);
                        RunSql(f, "PRAGMA user_version=2;");
                    },
                    "newer version"},
        ForeignCase{"Folder",
                    [](const fs::path& f) {
                        fs::create_directories(f);
                        WriteAll(f / "inside", "x");
                    },
                    "is a folder"},
        ForeignCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                    "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --store the game's own place is checked the same way.
TEST(SqliteStore, DefaultPlaceTakenByAnotherFileIsLeftAlone) {
    TempDir data, logs;
    const fs::path file = data / "mirvane/settings.sqlite3";
    fs::create_directories(file.parent_path());
    RunSql(file, "CREATE TABLE notes(body TEXT);");
    const auto before = Listing(data.path());
    // The player's own start (the pilot would play on a throwaway store): the store is
    // checked before a window is asked for, so no display is needed.
    const GameRun r =
        RunGame("", logs.path(), false,
                "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + data.path().string());
    EXPECT_NE(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--store"), std::string::npos) << r.err;
    EXPECT_EQ(Listing(data.path()), before);
}

// --- Our own file, damaged: what can be read is kept, the file itself is kept aside ---

struct SalvageCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    int written;  // values Key(0) ... Key(written - 1)
    int keptAtLeast, keptAtMost;
};

void PrintTo(const SalvageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedOwnStore : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(DamagedOwnStore, KeepsWhatCanBeReadInAFreshFileAndTheDamagedOneAside) {
    const SalvageCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    c.make(file);
    const std::string damaged = ReadAll(file);

    ::testing::internal::CaptureStderr();
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->Saving());

    int kept = 0;
    for (int i = 0; i < c.written; ++i) {
        if (auto v = store->Get(Key(i))) {
            ++kept;
            EXPECT_EQ(*v, ValueOf(i)) << Key(i) << ": a kept value is the one written";
        }
    }
    EXPECT_GE(kept, c.keptAtLeast);
    EXPECT_LE(kept, c.keptAtMost);
    const auto aside = AsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is renamed, never deleted";
    EXPECT_EQ(ReadAll(aside[0]), damaged) << "the kept copy is the file as it was found";
    EXPECT_EQ(aside[0].filename().string().rfind("settings.sqlite3.corrupt-", 0), 0u) << aside[0];
    // One line that names both files and says how much was kept.
    EXPECT_EQ(Lines(printed), 1) << printed;
    EXPECT_NE(printed.find(file.string()), std::string::npos) << printed;
    EXPECT_NE(printed.find(aside[0].string()), std::string::npos) << printed;
    EXPECT_NE(printed.find(" " + std::to_string(kept) + " values"), std::string::npos) << printed;

    // A restart finds them in the fresh file, which is sound and ours.
    store->Set("0_src", 2);
    store.reset();
    EXPECT_EQ(IntegrityOf(file), "ok");
    EXPECT_TRUE(IsMarked(file));
    ::testing::internal::CaptureStderr();
    auto again = OpenOrFail(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get("0_src"), 2);
    int keptAfter = 0;
    for (int i = 0; i < c.written; ++i)
        keptAfter += again->Get(Key(i)) == ValueOf(i);
    EXPECT_EQ(keptAfter, kept);
    EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Store, DamagedOwnStore,
    ::testing::Values(
        // The index is only a copy of the keys: every value is still in the table.
        SalvageCase{"DamagedIndex",
                    [](const fs::path& f) {
                        MakeStore(f, 60);
                        DamageIndex(f, 60);
                    },
                    60, 60, 60},
        // A table page in the middle: the walk steps past it to the pages after.
        SalvageCase{"DamagedTablePage",
                    [](const fs::path& f) {
                        MakeStore(f, 800);
                        DamageTablePageOf(f, 400);
                    },
                    800, 800 - 250, 799},
        // An old store (no mark) whose second half is gone: the rows on the pages left are
        // kept.
        SalvageCase{"OldStoreCutShort",
                    [](const fs::path& f) {
                        std::string sql =
                            "BEGIN; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT "
                            "NULL);";
                        for (int i = 0; i < 2000; ++i) {
                            sql += "INSERT INTO prefs VALUES('" + Key(i) + "', " +
                                   std::to_string(ValueOf(i)) + ");";
                        }
                        RunSql(f, sql + "COMMIT;");
                        fs::resize_file(f, fs::file_size(f) / 2);
                    },
                    2000, 100, 1999},
        SalvageCase{"UnreadableSchema",
                    [](const fs::path& f) {
                        MakeStore(f, 5);
                        DamageSchema(f);
                    },
                    5, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The game itself on a store with a damaged index: the stored level size applies in this
// run, and the values are on disk for the next.
TEST(SqliteStore, GameKeepsTheValuesOfAStoreWithADamagedIndex) {
    TempDir dir, logs;
    const fs::path file = dir / "settings.sqlite3";
    MakeStore(file, 40, {{"0_src", 0}, {"0_dest", 0}, {"0_size", 0}});
    DamageIndex(file, 43);

    const GameRun r =
        RunGame("--headless --autoplay 1 --seed 1 --json --store " + file.string(), logs.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(JsonField(r.out[0], "size"), 10) << "the stored short level was read";
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("43 values"), std::string::npos) << r.err;
    ASSERT_EQ(AsideFiles(dir.path()).size(), 1u);

    const auto rows = StoredRows(file);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rows.count(Key(i))) << Key(i);
        EXPECT_EQ(rows.at(Key(i)), ValueOf(i)) << Key(i);
    }
    EXPECT_EQ(rows.at("0_size"), 0);
    EXPECT_EQ(IntegrityOf(file), "ok");
    EXPECT_FALSE(HasCompanions(file));
}

// --- Damage as SQLite meets it in normal use, and a salvage that keeps what it reads ---

namespace {

constexpr std::size_t kPage = 4096;

// key -> every value a plain reader gets for it: a scan of the table past its index, as far
// as it goes, of the rows the game could have written (a text key, a 32-bit value). Read
// from a copy, so that nothing SQLite does on opening reaches the file.
using PlainRead = std::map<std::string, std::vector<std::int64_t>>;

PlainRead PlainScan(const fs::path& file) {
    TempDir look("mirvane-plain-");
    const fs::path copy = look / "copy";
    fs::copy_file(file, copy);
    PlainRead rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::int64_t v = sqlite3_column_int64(stmt, 1);
                if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT &&
                    sqlite3_column_type(stmt, 1) == SQLITE_INTEGER &&
                    v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max()) {
                    rows[std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)))]
                        .push_back(v);
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// The keys of `plain` whose value `store` does not hold (a key read twice may hold either).
std::vector<std::string> MissingFrom(const SqliteStore& store, const PlainRead& plain) {
    std::vector<std::string> missing;
    for (const auto& [key, values] : plain) {
        const auto kept = store.Get(key);
        if (!kept || std::find(values.begin(), values.end(), *kept) == values.end())
            missing.push_back(key);
    }
    return missing;
}

void Overwrite(const fs::path& file, std::size_t offset, const std::string& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BigEndianBytes(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The pages (numbered from 1) that are leaves of the settings table.
std::vector<std::size_t> TableLeaves(const fs::path& file) {
    const std::string bytes = ReadAll(file);
    std::vector<std::size_t> leaves;
    for (std::size_t page = 2; page * kPage <= bytes.size(); ++page) {
        if (bytes[(page - 1) * kPage] == 13)
            leaves.push_back(page);
    }
    return leaves;
}

void SwapPages(const fs::path& file, std::size_t a, std::size_t b) {
    const std::string bytes = ReadAll(file);
    Overwrite(file, (a - 1) * kPage, bytes.substr((b - 1) * kPage, kPage));
    Overwrite(file, (b - 1) * kPage, bytes.substr((a - 1) * kPage, kPage));
}

// The header claims `more` pages beyond those the file holds, as one bad byte at 28-31 does.
void ClaimMorePages(const fs::path& file, std::uint32_t more) {
    Overwrite(file, 28, BigEndianBytes(HeaderField(file, 28) + more));
    ASSERT_GT(HeaderField(file, 28) * kPage, fs::file_size(file));
}

// What `open` prints on stderr while it opens `file`.
std::string OpenPrinting(const fs::path& file, std::unique_ptr<SqliteStore>* store) {
    ::testing::internal::CaptureStderr();
    std::string error;
    *store = SqliteStore::Open(file, &error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(*store) << error;
    return printed;
}

}  // namespace

// Damage a plain SQLite reader would meet, in the table or in the header, is salvaged, and
// the salvage keeps every row that reader still gets: the rows it reads past the damage
// besides those the salvage finds further on.
TEST(SqliteStore, SalvageKeepsEveryRowAPlainReadGives) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"two table leaves swapped",
         [](const fs::path& f) {
             const auto leaves = TableLeaves(f);
             ASSERT_GE(leaves.size(), 3u);
             SwapPages(f, leaves[0], leaves[2]);
         }},
        {"one cell pointer off its page",
         [](const fs::path& f) {
             const auto leaves = TableLeaves(f);
             ASSERT_GE(leaves.size(), 2u);
             // A leaf's cell pointers follow its 8-byte header; the tenth points past the page.
             Overwrite(f, (leaves[1] - 1) * kPage + 8 + 2 * 10, "\xff\xf0");
         }},
        {"header claims more pages than the file holds",
         [](const fs::path& f) { ClaimMorePages(f, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        MakeStore(file, 624);
        c.damage(file);
        ASSERT_NE(IntegrityOf(file), "ok");
        const PlainRead plain = PlainScan(file);

        std::unique_ptr<SqliteStore> store;
        const std::string printed = OpenPrinting(file, &store);
        ASSERT_TRUE(store);
        EXPECT_NE(printed.find("damaged"), std::string::npos) << printed;
        EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
        const auto missing = MissingFrom(*store, plain);
        EXPECT_TRUE(missing.empty()) << missing.size() << " of the " << plain.size()
                                     << " rows a plain read gives are lost, such as "
                                     << (missing.empty() ? "" : missing.front());
        int kept = 0;
        for (int i = 0; i < 624; ++i) {
            if (const auto v = store->Get(Key(i))) {
                ++kept;
                EXPECT_EQ(*v, ValueOf(i)) << Key(i);
            }
        }
        EXPECT_GE(kept, static_cast<int>(plain.size()));

        // The fresh file takes writes again, and holds what was kept.
        store->Set("0_src", 2);
        EXPECT_TRUE(store->Saving());
        store.reset();
        EXPECT_EQ(IntegrityOf(file), "ok");
        const auto rows = StoredRows(file);
        EXPECT_EQ(rows.at("0_src"), 2);
        EXPECT_EQ(static_cast<int>(rows.size()), kept + 1);
    }
}

// Damage that comes while the game holds the store is met by its next write, which salvages
// the file as the start would have, and saves.
TEST(SqliteStore, StoreDamagedUnderARunningGameIsSalvagedAtItsNextWrite) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    MakeStore(file, 100);
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->Set("0_src", 1);
    // Another change count, so that the game reads the header again, which claims pages the
    // file does not have.
    const std::uint32_t changes = HeaderField(file, 24) + 1;
    Overwrite(file, 24, BigEndianBytes(changes));
    Overwrite(file, 92, BigEndianBytes(changes));
    ClaimMorePages(file, 3);

    ::testing::internal::CaptureStderr();
    store->Set("0_src", 2);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(printed), 1) << printed;
    EXPECT_NE(printed.find("damaged"), std::string::npos) << printed;
    EXPECT_TRUE(store->Saving());
    store->Set("0_voice", 3);
    store.reset();
    EXPECT_EQ(IntegrityOf(file), "ok");
    EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_src"), 2);
    EXPECT_EQ(rows.at("0_voice"), 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rows.at(Key(i)), ValueOf(i)) << Key(i);
}

// Our own file holds our table and its key index only. Anything more was not made by the
// game: the file counts as damaged, the values are salvaged into a fresh file, and nothing of
// what was added ever runs.
TEST(SqliteStore, OwnStoreWithObjectsTheGameNeverMakesIsSalvagedAndNothingRuns) {
    const struct {
        const char* name;
        const char* sql;
        const char* says;
    } cases[] = {
        {"trigger",
         "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs WHERE key <> "
         "new.key; END;"
         "CREATE TRIGGER wipe_too AFTER UPDATE ON prefs BEGIN DELETE FROM prefs WHERE key <> "
         "new.key; END;",
         "trigger \"wipe\""},
        {"view", "CREATE VIEW prefs_seen AS SELECT * FROM prefs;", "view \"prefs_seen\""},
        {"index", "CREATE INDEX by_value ON prefs(value);", "index \"by_value\""},
        {"table", "CREATE TABLE notes(body TEXT);", "table \"notes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        MakeStore(file, 30);
        RunSql(file, c.sql);
        ASSERT_TRUE(IsMarked(file));

        std::unique_ptr<SqliteStore> store;
        const std::string printed = OpenPrinting(file, &store);
        ASSERT_TRUE(store);
        EXPECT_EQ(Lines(printed), 1) << printed;
        EXPECT_NE(printed.find("damaged"), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
        store->Set("0_src", 2);
        store->Set("0_src", 3);
        store.reset();
        const auto rows = StoredRows(file);
        EXPECT_EQ(rows.size(), 31u) << "no value was deleted";
        EXPECT_EQ(rows.at("0_src"), 3);
        EXPECT_EQ(rows.at(Key(29)), ValueOf(29));
        ASSERT_EQ(AsideFiles(dir.path()).size(), 1u);
        EXPECT_EQ(StoredRows(AsideFiles(dir.path())[0]).size(), 30u)
            << "the file kept aside was not written to either";
    }
}

// One damaged byte in the header of our own file, where the mark can still be read, is
// damage to salvage, not a reason to refuse the file.
TEST(SqliteStore, OwnStoreWithADamagedHeaderIsSalvagedNotRefused) {
    const struct {
        const char* field;
        std::size_t offset;
        char byte;
    } cases[] = {
        {"the format's name", 3, 'X'},
        {"the format name's last byte", 15, '\x01'},
        {"page size", 16, '\x11'},
        {"write version", 18, '\x41'},
        {"read version", 19, '\x41'},
        {"reserved bytes per page", 20, '\x20'},
        {"largest payload fraction", 21, '\x41'},
        {"schema format", 47, '\x09'},
        {"text encoding", 59, '\x03'},
        {"our format, far beyond any version's", 60, '\x40'},
        {"page count", 29, '\x40'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        MakeStore(file, 200);
        Overwrite(file, c.offset, std::string(1, c.byte));

        std::unique_ptr<SqliteStore> store;
        const std::string printed = OpenPrinting(file, &store);
        ASSERT_TRUE(store);
        EXPECT_EQ(Lines(printed), 1) << printed;
        EXPECT_NE(printed.find("damaged"), std::string::npos) << printed;
        int kept = 0;
        for (int i = 0; i < 200; ++i)
            kept += store->Get(Key(i)) == ValueOf(i);
        EXPECT_EQ(kept, 200);
        EXPECT_TRUE(store->Saving());
        store.reset();
        EXPECT_EQ(IntegrityOf(file), "ok");
        EXPECT_TRUE(IsMarked(file));
        EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
    }
}

// The store named through a symbolic link: the file it points to is salvaged and replaced,
// the link stays.
TEST(SqliteStore, DamagedStoreBehindALinkIsSalvagedWhereItLiesAndTheLinkKept) {
    TempDir dir;
    const fs::path real = dir / "saves/settings.sqlite3";
    const fs::path link = dir / "settings.sqlite3";
    fs::create_directories(real.parent_path());
    MakeStore(real, 60);
    DamageIndex(real, 60);
    fs::create_symlink("saves/settings.sqlite3", link);

    std::unique_ptr<SqliteStore> store;
    const std::string printed = OpenPrinting(link, &store);
    ASSERT_TRUE(store);
    EXPECT_NE(printed.find("damaged"), std::string::npos) << printed;
    store->Set("0_src", 2);
    store.reset();
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "saves/settings.sqlite3");
    EXPECT_EQ(IntegrityOf(real), "ok");
    EXPECT_EQ(StoredRows(real).size(), 61u);
    EXPECT_EQ(AsideFiles(real.parent_path()).size(), 1u)
        << "the damaged file is kept beside itself";
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
}

namespace {

// Starts the games of `commands` (shell command lines) at the same moment, each a process of
// its own with its output caught under `logs`, and waits for them all.
std::vector<GameRun> RunGamesTogether(const std::vector<std::string>& commands,
                                      const fs::path& logs) {
    int start[2];
    EXPECT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string out = (logs / ("out-" + std::to_string(i))).string();
        const std::string err = (logs / ("err-" + std::to_string(i))).string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
                ::_exit(126);
            // All wait here until the pipe is closed: then they go together.
            char go = 0;
            if (::read(start[0], &go, 1) != 0)
                ::_exit(126);
            ::execl("/bin/sh", "sh", "-c", commands[i].c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        EXPECT_GT(child, 0);
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    std::vector<GameRun> runs(commands.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        EXPECT_EQ(::waitpid(children[i], &status, 0), children[i]);
        runs[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(ReadAll(logs / ("out-" + std::to_string(i))));
        for (std::string line; std::getline(lines, line);)
            runs[i].out.push_back(line);
        runs[i].err = ReadAll(logs / ("err-" + std::to_string(i)));
    }
    return runs;
}

// Numbers heard in the store's record of its learned language, as --stats prints them.
int HeardInRecord(const fs::path& file, const fs::path& logs) {
    const GameRun stats = RunGame("--stats --store " + file.string(), logs);
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    int heard = 0;
    for (const std::string& line : stats.out) {
        if (line.find("\"number\":") != std::string::npos)  // not the days' lines
            heard += JsonField(line, "heard");
    }
    return heard;
}

}  // namespace

// Three games started at once on one damaged store: one repairs it, the others wait for it
// and take the fresh file, and every frame any of them reports is in the record.
TEST(SqliteStore, GamesStartingTogetherOnADamagedStoreLoseNoFrame) {
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempDir dir, logs;
        const fs::path file = dir / "settings.sqlite3";
        const GameRun first = RunGame(
            "--headless --autoplay 1 --seed 1 --json --store " + file.string(), logs.path());
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const int heardBefore = HeardInRecord(file, logs.path());
        ASSERT_GT(heardBefore, 0);
        DamageIndex(file, static_cast<int>(StoredRows(file).size()));

        std::vector<std::string> games;
        for (int g = 0; g < 3; ++g) {
            games.push_back(std::string(MIRVANE_BINARY) + " --headless --autoplay 2 --seed " +
                            std::to_string(2 + g) + " --json --store " + file.string());
        }
        int reported = 0, salvages = 0;
        for (const GameRun& r : RunGamesTogether(games, logs.path())) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out.size(), 2u) << r.err;
            for (const std::string& level : r.out)
                reported += JsonField(level, "size");
            salvages += r.err.find("damaged") != std::string::npos;
        }
        EXPECT_EQ(HeardInRecord(file, logs.path()), heardBefore + reported);
        EXPECT_EQ(salvages, 1) << "one game repairs the store, the others take the fresh one";
        EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
        EXPECT_EQ(IntegrityOf(file), "ok");
    }
}

// Under SQLite's names for its journals there is something that is not this store's
// journal: the game says so in one line, plays on with the stored values without saving,
// names what it could not save at the end, and leaves every byte there as it was.
struct BesideCase {
    const char* name;
    const char* suffix;
    std::function<void(const fs::path& thing)> make;
};

void PrintTo(const BesideCase& c, std::ostream* os) {
    *os << c.name;
}

class ThingBesideTheStore : public ::testing::TestWithParam<BesideCase> {};

TEST_P(ThingBesideTheStore, IsNamedAndLeftAsItIsWhileTheGamePlaysUnsaved) {
    TempDir dir, logs;
    const fs::path file = dir / "settings.sqlite3";
    MakeStore(file, 3, kChosen);
    const fs::path thing = file.string() + GetParam().suffix;
    GetParam().make(thing);
    const auto before = Listing(dir.path());

    const GameRun r =
        RunGame("--headless --autoplay 1 --seed 1 --json --store " + file.string(), logs.path());
    // The level is played; what it could not save is named at the end, and the run says so
    // by its exit status.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_EQ(JsonField(r.out[0], "size"), 10) << "the stored short level was read";
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find(thing.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("without saving"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
    EXPECT_EQ(Listing(dir.path()), before) << "nothing there was changed, made or deleted";
}

INSTANTIATE_TEST_SUITE_P(
    Store, ThingBesideTheStore,
    ::testing::Values(
        BesideCase{"JournalFolder", "-journal",
                   [](const fs::path& t) { WriteAll(t / "kept", "a player's file"); }},
        BesideCase{"LogFolder", "-wal", [](const fs::path& t) { fs::create_directories(t); }},
        BesideCase{"SharedMemoryFolder", "-shm",
                   [](const fs::path& t) { fs::create_directories(t); }},
        BesideCase{"StrayJournal", "-journal",
                   [](const fs::path& t) { WriteAll(t, std::string(600, 'j') + "\n"); }},
        BesideCase{"StrayLog", "-wal",
                   [](const fs::path& t) { WriteAll(t, std::string(4096 + 32, '\x17')); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal SQLite left because a writer was killed is the store's own: the game takes the
// store as SQLite would, without a word, and saves.
TEST(SqliteStore, JournalOfAKilledWriterIsTakenAsSQLiteTakesIt) {
    const struct {
        const char* name;
        const char* sql;
        bool synced;  // the journal was synced, so the file may hold half of the change
    } cases[] = {
        {"journal never synced",
         "BEGIN; UPDATE prefs SET value = value + 1000 WHERE key = '0_value_1';", false},
        {"journal synced, file half written",
         "PRAGMA cache_size=1; BEGIN; UPDATE prefs SET value = value + 1000;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, logs;
        const fs::path file = dir / "settings.sqlite3";
        // Large enough that a change of every value spills from SQLite's cache.
        MakeStore(file, 4000, kChosen);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        const std::string journal = ReadAll(file.string() + "-journal");
        ASSERT_GE(journal.size(), 28u);
        ASSERT_EQ(journal[0] != 0, c.synced) << "the journal is the one meant";

        const GameRun r = RunGame(
            "--headless --autoplay 1 --seed 1 --json --store " + file.string(), logs.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.out.size(), 1u);
        EXPECT_EQ(JsonField(r.out[0], "size"), 10);
        EXPECT_FALSE(HasCompanions(file));
        EXPECT_TRUE(AsideFiles(dir.path()).empty());
        const auto rows = StoredRows(file);
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ(rows.at(Key(i)), ValueOf(i)) << Key(i) << ": the killed change is undone";
    }
}

// --stats on a store of 2 GB, nearly all of it a hole: read where it lies, with no copy
// (there is no temporary folder to make one in) and no wait for gigabytes.
TEST(SqliteStore, StatsReadAHugeSparseStoreWhereItLies) {
    TempDir dir, logs;
    const fs::path file = dir / "settings.sqlite3";
    MakeStore(file, 3, {{"0_dest", 0}, {"0_record_0_7", 3 * 100000 + 1}});
    const std::uintmax_t huge = std::uintmax_t{2} << 30;
    fs::resize_file(file, huge);
    std::ifstream in(file, std::ios::binary);
    std::string head(2 * kPage, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));

    const GameRun r = RunGame("--stats --store " + file.string(), logs.path(), false,
                              "env TMPDIR=" + (dir / "no-temporary-folder").string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(JsonField(r.out[0], "number"), 7);
    EXPECT_EQ(JsonField(r.out[0], "heard"), 3);
    EXPECT_EQ(fs::file_size(file), huge);
    std::ifstream again(file, std::ios::binary);
    std::string headAfter(head.size(), '\0');
    again.read(headAfter.data(), static_cast<std::streamsize>(headAfter.size()));
    EXPECT_EQ(headAfter, head);
    EXPECT_FALSE(HasCompanions(file));
}

// --- Files this store takes: new, empty, and those of versions before the mark ---

TEST(SqliteStore, EmptyFileIsTakenAsANewStore) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    WriteAll(file, "");
    ::testing::internal::CaptureStderr();
    auto store = OpenOrFail(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(store);
    store->Set("0_voice", 3);
    EXPECT_EQ(store->Get("0_voice"), 3);
    store.reset();
    EXPECT_TRUE(IsMarked(file));
    EXPECT_EQ(StoredRows(file).at("0_voice"), 3);
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    EXPECT_FALSE(HasCompanions(file));
}

TEST(SqliteStore, OldStoreIsTakenMarkedAndLeftWithoutItsLog) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"rollback journal",
         [](const fs::path& f) {
             RunSql(f,
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                    "INSERT INTO prefs VALUES('0_value_0', -7), ('0_value_1', -4);");
         }},
        {"write-ahead log left by a killed game",
         [](const fs::path& f) { MakeOldStoreWithLog(f, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        c.make(file);
        ASSERT_FALSE(IsMarked(file));
        ::testing::internal::CaptureStderr();
        auto store = OpenOrFail(file);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->Saving());
        EXPECT_EQ(store->Get(Key(0)), ValueOf(0));
        EXPECT_EQ(store->Get(Key(1)), ValueOf(1));
        store.reset();
        EXPECT_TRUE(IsMarked(file));
        EXPECT_FALSE(HasCompanions(file)) << "the log is folded into the file and removed";
        EXPECT_EQ(StoredRows(file).size(), 2u);
        EXPECT_TRUE(AsideFiles(dir.path()).empty());
    }
}

// Between writes the store is one file, and a write leaves nothing beside it: the journal
// lives only during its transaction.
TEST(SqliteStore, WritesLeaveOneSmallFile) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    for (int round = 0; round < 300; ++round) {
        store->Set("0_progress_added_0", round);
        store->Set(Key(round % 40), round);
    }
    EXPECT_FALSE(HasCompanions(file));
    EXPECT_LE(fs::file_size(file), 16u * 1024u) << "a few dozen values fit in a few pages";
}

TEST(SqliteStore, UnusablePlaceGivesNoStoreAndSaysWhy) {
    TempDir dir;
    WriteAll(dir / "plain-file", "x");
    fs::create_directories(dir / "folder-in-the-way");
    struct Case {
        fs::path file;
        const char* mentions;
    };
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
    EXPECT_EQ(ReadAll(dir / "plain-file"), "x") << "nothing in the way is touched";
}

// While another game holds the file's write lock a Set cannot be committed: the game keeps
// the value, says nothing (the lock is gone in a moment) and saves it at the next frame.
TEST(SqliteStore, WriteThatMeetsALockIsKeptQuietlyAndSavedAtTheNextFrame) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->Set("0_size", 0);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    store->Set("0_size", 2);
    store->Set("0_voice", 1);
    EXPECT_EQ(store->Add("0_stars", 2), 2);
    EXPECT_EQ(store->Raise("0_progress_master_0_0", 3), 3);
    store->OnFrame();  // a frame later, still locked
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(store->Saving()) << "waiting only for a lock";
    EXPECT_EQ(store->Get("0_size"), 2) << "this run still sees what it set";
    EXPECT_EQ(store->Get("0_voice"), 1);
    EXPECT_EQ(store->UnsavedKeys(),
              (std::vector<std::string>{"0_progress_master_0_0", "0_size", "0_stars", "0_voice"}));
    EXPECT_EQ(StoredRows(file).at("0_size"), 0);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // A lock met twice in a row is tried again a frame later.
    store->OnFrame();
    store->OnFrame();
    EXPECT_TRUE(store->UnsavedKeys().empty());
    const auto rows = StoredRows(file);
    EXPECT_EQ(rows.at("0_size"), 2);
    EXPECT_EQ(rows.at("0_voice"), 1);
    EXPECT_EQ(rows.at("0_stars"), 2);
    EXPECT_EQ(rows.at("0_progress_master_0_0"), 3);
}

// --- A store that cannot be written: the game plays on, says so, and leaves no trace ---

namespace {

// setpriv is there, and user nobody can reach the program and its data (a checkout under a
// folder only root may enter cannot be run as anyone else).
bool HaveSetpriv() {
    static const bool usable =
        std::system("command -v setpriv >/dev/null 2>&1") == 0 &&
        std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups test -x " +
                     std::string(MIRVANE_BINARY) +
                     " -a -r " MIRVANE_SOURCE_DIR "/assets/Languages/0/phrases.txt")
                        .c_str()) == 0;
    return usable;
}

void GiveToNobody(const fs::path& p) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << p;
}

void ReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace

struct UnwritableCase {
    const char* name;
    // Arranges `folder` (root's, 0755, unless the case says otherwise) and `file` in it.
    std::function<void(const fs::path& folder, const fs::path& file)> make;
    int size;  // the level size played: 10 when the stored choice was read
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableStore : public ::testing::TestWithParam<UnwritableCase> {};

// Root writes any file whatever its mode, so the game runs as user nobody.
TEST_P(UnwritableStore, GamePlaysOnWithItsValuesSaysSoAndLeavesNoTrace) {
    if (::geteuid() != 0 || !HaveSetpriv())
        GTEST_SKIP() << "needs root, setpriv, and a program user nobody can reach";
    TempDir dir, logs;
    const fs::path folder = dir / "store";
    fs::create_directories(folder);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path file = folder / "settings.sqlite3";
    GetParam().make(folder, file);
    const auto before = Listing(folder);

    const GameRun r = RunGame("--headless --autoplay 1 --seed 1 --json --store " + file.string(),
                              logs.path(), true);
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_EQ(JsonField(r.out[0], "size"), GetParam().size) << r.out[0];
    // Told at the start, and at the end what that cost; a run that lost values is no success.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find("without saving"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0_progress_added_"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_EQ(Listing(folder), before) << "no byte changed and no journal appeared";
}

INSTANTIATE_TEST_SUITE_P(
    Store, UnwritableStore,
    ::testing::Values(UnwritableCase{"ReadOnlyFile",
                                     [](const fs::path& folder, const fs::path& file) {
                                         MakeStore(file, 3, kChosen);
                                         ReadOnly(file);
                                         GiveToNobody(folder);  // the folder could take a journal
                                     },
                                     10},
                      UnwritableCase{"ReadOnlyFolder",
                                     [](const fs::path&, const fs::path& file) {
                                         MakeStore(file, 3, kChosen);
                                         GiveToNobody(
                                             file);  // the file could be written, but no journal
                                     },
                                     10},
                      UnwritableCase{"ReadOnlyFileInAReadOnlyFolder",
                                     [](const fs::path&, const fs::path& file) {
                                         MakeStore(file, 3, kChosen);
                                         ReadOnly(file);
                                     },
                                     10},
                      // The values are in the log, and a reader would make a shared-memory file
                      // beside it in this folder, which the player may write to.
                      UnwritableCase{"OldStoreWithItsLogReadOnly",
                                     [](const fs::path& folder, const fs::path& file) {
                                         MakeOldStoreWithLog(file, 3, kChosen);
                                         ReadOnly(file);
                                         ReadOnly(file.string() + "-wal");
                                         GiveToNobody(folder);
                                     },
                                     10},
                      UnwritableCase{"NoFileInAReadOnlyFolder",
                                     [](const fs::path&, const fs::path&) {}, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// A small disk of its own, filled to the last byte and freed again.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small disk needs root";
        fs::create_directories(disk_);
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=512k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_)
            ::umount2(disk_.c_str(), MNT_DETACH);
    }
    void Fill() {
        const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) > 0) {
            }
        }
        ::close(fd);
    }
    void Free() { fs::remove(filler_); }

    TempDir dir_;
    fs::path disk_ = dir_ / "disk";
    fs::path filler_ = disk_ / "filler";
    fs::path file_ = disk_ / "settings.sqlite3";
    bool mounted_ = false;
};

TEST_F(FullDisk, ValuesThatFailedAreSavedWithTheNextWriteAndAtTheEnd) {
    auto store = OpenOrFail(file_);
    ASSERT_TRUE(store);
    store->Set("0_a", 1);
    EXPECT_TRUE(store->Saving());

    Fill();
    ::testing::internal::CaptureStderr();
    store->Set("0_b", 2);
    store->Set("0_c", 3);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->Saving());
    EXPECT_EQ(Lines(printed), 1) << printed;
    EXPECT_NE(printed.find(file_.string()), std::string::npos) << printed;
    EXPECT_EQ(store->Get("0_b"), 2) << "this run still sees what it set";
    EXPECT_FALSE(StoredRows(file_).count("0_b"));

    Free();
    store->Set("0_d", 4);
    EXPECT_TRUE(store->Saving());
    auto rows = StoredRows(file_);
    EXPECT_EQ(rows["0_b"], 2);
    EXPECT_EQ(rows["0_c"], 3);
    EXPECT_EQ(rows["0_d"], 4);

    // Failed last, just before the game ends: the end writes it.
    Fill();
    ::testing::internal::CaptureStderr();
    store->Set("0_e", 5);
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 1) << "a new failure is news";
    EXPECT_FALSE(StoredRows(file_).count("0_e"));
    Free();
    store.reset();
    rows = StoredRows(file_);
    EXPECT_EQ(rows["0_a"], 1);
    EXPECT_EQ(rows["0_e"], 5);
    EXPECT_EQ(IntegrityOf(file_), "ok");
    EXPECT_FALSE(HasCompanions(file_));
}

TEST_F(FullDisk, StoreBegunOnAFullDiskSavesOnceThereIsRoom) {
    Fill();
    ::testing::internal::CaptureStderr();
    auto store = OpenOrFail(file_);
    ASSERT_TRUE(store);
    store->Set("0_src", 2);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->Saving());
    EXPECT_EQ(Lines(printed), 1) << printed;
    EXPECT_EQ(store->Get("0_src"), 2);

    Free();
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(store->Saving());
    store.reset();
    EXPECT_TRUE(IsMarked(file_));
    EXPECT_EQ(StoredRows(file_)["0_src"], 2);
    EXPECT_FALSE(HasCompanions(file_));
}

// A damaged store on a full disk: no fresh file can be written, so nothing is moved. The game
// plays on with what it read, and the damaged file is still there, as it was, to be replaced
// once there is room.
TEST_F(FullDisk, DamagedStoreIsLeftInPlaceUntilAFreshOneCanBeWritten) {
    MakeStore(file_, 60);
    DamageIndex(file_, 60);
    const std::string damaged = ReadAll(file_);
    Fill();
    std::unique_ptr<SqliteStore> store;
    const std::string printed = OpenPrinting(file_, &store);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->Saving());
    EXPECT_EQ(Lines(printed), 1) << printed;
    EXPECT_NE(printed.find("without saving"), std::string::npos) << printed;
    int kept = 0;
    for (int i = 0; i < 60; ++i)
        kept += store->Get(Key(i)) == ValueOf(i);
    EXPECT_EQ(kept, 60) << "this run still plays with every value";
    store.reset();
    EXPECT_EQ(ReadAll(file_), damaged);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "settings.sqlite3"}))
        << "no fresh file, lock or journal is left";

    Free();
    const std::string again = OpenPrinting(file_, &store);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Saving());
    EXPECT_NE(again.find("60 values"), std::string::npos) << again;
    EXPECT_EQ(AsideFiles(disk_).size(), 1u);
}

// --- Writes during play: another game's lock, the end of a run, signals ---

// At the end no frame waits: a lock held longer than a frame's wait is waited out.
TEST(SqliteStore, TheEndOfARunWaitsOutALockAFrameWouldNot) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->Set("0_stars", 5);
    ASSERT_EQ(store->UnsavedKeys(), std::vector<std::string>{"0_stars"});
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(store->Close());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(StoredRows(file).at("0_stars"), 5);
}

// Two real games on one store, started together with the same seed so that they write at the
// same frames: neither says anything, both exit 0, and the file holds what both played.
TEST(SqliteStore, TwoGamesOnOneStorePlayQuietlyAndLoseNothing) {
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        OpenOrFail(file).reset();
        const std::vector<std::string> args = {
            MIRVANE_BINARY, "--headless",         "--autoplay", "3",       "--miss",     "0.3",
            "--seed",       std::to_string(seed), "--json",     "--store", file.string()};
        RunningProgram a(args, dir / "a.txt"), b(args, dir / "b.txt");
        ASSERT_TRUE(a.started() && b.started());
        int frames = 0, perfect = 0, lang = -1;
        for (RunningProgram* game : {&a, &b}) {
            const int status = game->Wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
            EXPECT_EQ(game->err(), "");
            EXPECT_EQ(game->lines().size(), 3u);
            for (const std::string& level : game->lines()) {
                frames += JsonField(level, "size");
                perfect += JsonField(level, "stars") == 3 ? 1 : 0;
                lang = JsonField(level, "lang");
            }
        }
        const auto rows = StoredRows(file);
        const std::string record = "0_record_" + std::to_string(lang) + "_";
        std::int64_t heard = 0;
        for (const auto& [key, value] : rows) {
            if (key.rfind(record, 0) == 0)
                heard += value / 100000;
        }
        EXPECT_EQ(heard, frames);
        EXPECT_EQ(rows.at("0_progress_added_" + std::to_string(lang)), frames);
        EXPECT_EQ(rows.count("0_stars") ? rows.at("0_stars") : 0, perfect);
        EXPECT_FALSE(HasCompanions(file));
    }
}

// A second signal ends the game at once, even while its end waits for a lock that stays.
TEST(SqliteStore, SecondSignalEndsTheGameAtOnce) {
    TempDir dir;
    const fs::path file = dir / "settings.sqlite3";
    OpenOrFail(file).reset();
    RunningProgram game({MIRVANE_BINARY, "--headless", "--autoplay", "1000", "--seed", "1",
                         "--json", "--store", file.string()},
                        dir / "stderr.txt");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.ReadLine()) << game.err();
    // Taken between two of the game's commits; it keeps the lock from then on, and the game
    // plays on with its values waiting.
    HeldLock other(file);
    ASSERT_TRUE(other.held());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.Signal(SIGTERM);
    // The first has ended the play and the game waits for the lock to save what it played.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    game.Signal(SIGINT);
    const int status = game.Wait();
    other.Release();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << DescribeStatus(status);
    EXPECT_EQ(game.err(), "") << "ended before its end could say anything";
}

TEST_F(FullDisk, ValuesStillUnsavedAtTheEndAreCountedAndNamedInOneLine) {
    auto store = OpenOrFail(file_);
    ASSERT_TRUE(store);
    store->Set("0_a", 1);
    Fill();
    ::testing::internal::CaptureStderr();
    for (const char* key : {"0_b", "0_c", "0_d", "0_e", "0_f"})
        store->Set(key, 2);
    store->Add("0_g", 1);
    const std::string during = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(during), 1) << "a full disk is told when it is met: " << during;

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->Close());
    store.reset();
    const std::string end = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(end), 1) << end;
    for (const std::string& part :
         {std::string("6 values could not be saved"), file_.string(), std::string("lost"),
          std::string("0_b, 0_c, 0_d, 0_e and 2 more")}) {
        EXPECT_NE(end.find(part), std::string::npos) << part << " in " << end;
    }
    Free();
    EXPECT_EQ(StoredRows(file_).count("0_b"), 0u);
    EXPECT_EQ(IntegrityOf(file_), "ok");

    // A store opened only to read saves nothing by design: there is nothing to tell.
    std::string error;
    auto reader = SqliteStore::OpenReadOnly(file_, &error);
    ASSERT_TRUE(reader) << error;
    reader->Set("0_z", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(reader->Close());
    reader.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Room that comes back while the game writes nothing (a menu left open) is used all the same:
// the frame loop tries again now and then.
TEST_F(FullDisk, RoomThatComesBackIsUsedWithoutAnotherWrite) {
    auto store = OpenOrFail(file_);
    ASSERT_TRUE(store);
    Fill();
    ::testing::internal::CaptureStderr();
    store->Set("0_b", 2);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->Saving());
    Free();
    // Past the pause between tries of a full disk.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    store->OnFrame();
    EXPECT_TRUE(store->Saving());
    EXPECT_EQ(StoredRows(file_)["0_b"], 2);
}

// The game itself on a disk that stays full: it plays, says so when it meets the full disk,
// and at its end says what it could not save, and fails.
TEST_F(FullDisk, GameThatEndsWithValuesUnsavedSaysWhichAndExitsNonZero) {
    OpenOrFail(file_).reset();
    Fill();
    TempDir logs;
    const GameRun r =
        RunGame("--headless --autoplay 1 --seed 1 --json --store " + file_.string(), logs.path());
    EXPECT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find("cannot save settings"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0_progress_added_"), std::string::npos) << r.err;
    Free();
    EXPECT_EQ(IntegrityOf(file_), "ok");
    EXPECT_FALSE(HasCompanions(file_));
}

// Terminated while the disk is full, with two levels played and not saved: the game ends its
// play, and once there is room again its end saves all of it, as a normal run would have.
TEST_F(FullDisk, TerminatedWhileTheDiskIsFullItSavesOnceThereIsRoom) {
    OpenOrFail(file_).reset();
    Fill();
    const std::string options = "--miss 0.3 --seed 4 --json";
    RunningProgram game({MIRVANE_BINARY, "--headless", "--autoplay", "1000", "--miss", "0.3",
                         "--seed", "4", "--json", "--store", file_.string()},
                        dir_ / "stderr.txt");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.ReadLine()) << game.err();
    ASSERT_TRUE(game.ReadLine()) << game.err();
    // Stopped, so that the room and the signal come together: no write of its play can take
    // the room before the signal is seen.
    game.Signal(SIGSTOP);
    Free();
    game.Signal(SIGTERM);
    game.Signal(SIGCONT);
    const int status = game.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << DescribeStatus(status);
    EXPECT_EQ(Lines(game.err()), 1) << game.err();
    EXPECT_NE(game.err().find("cannot save settings"), std::string::npos) << game.err();
    EXPECT_EQ(DifferenceFromANormalRun(StoredRows(file_), options,
                                       static_cast<int>(game.lines().size()), dir_.path()),
              "");
    EXPECT_FALSE(HasCompanions(file_));
}

// --- What the controller reads back ---

namespace {

// A whole game on a given store: learnable languages 0 and 2, and 1 for the interface only.
struct StoredGame {
    explicit StoredGame(Store& store) {
        resources.AddLanguage(0);
        resources.AddLanguage(2);
        resources.texts["Languages/0/interface"] += "text 47\n";
        resources.texts["Languages/1/interface"] = resources.texts["Languages/0/interface"];
        resources.texts["Languages/1/name"] = resources.texts["Languages/0/name"];
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }

    FakeResources resources;
    std::unique_ptr<Session> session;
};

}  // namespace

TEST(SavedSettings, FreshStoreGivesEveryDefaultAndWritesNothing) {
    MemoryStore store;
    StoredGame g(store);
    Main& m = g.main();
    EXPECT_EQ(m.gameLangSrc, 0);
    EXPECT_EQ(m.gameLangDest, 0);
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
    m.SavesSave("src", 2, true);
    m.SavesSave("review", 10, false);
    EXPECT_EQ(store.Get("0_src"), 2);
    EXPECT_EQ(store.Get("review"), 10);
    EXPECT_FALSE(store.Has("src"));
    EXPECT_EQ(m.SavesLoad("src", -1, true), 2);
    EXPECT_EQ(m.SavesLoad("src", -1, false), -1);
}

struct StoredValue {
    const char* key;  // as stored, with the user slot
    int value;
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
        std::string name = std::string(info.param.key) + "_" +
                           (info.param.value < 0 ? "minus" + std::to_string(-info.param.value)
                                                 : std::to_string(info.param.value));
        return name;
    });

TEST(SavedSettings, UnlockedMasterLevelsWidenTheLevelsThatReadBack) {
    // English part 0: levels 0 to 26 before the master stage, then one per unlocked level.
    const struct { int level, master, expected; } cases[] = {{29, 2, 29}, {30, 2, 0}, {30, 3, 30}};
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
    const Expect rounds[] = {{0, 1, 3, 150, 2}, {2, 0, 5, 40, 1}, {0, 1, 3, 150, 2}};
    for (const Expect& e : rounds) {
        m.gameLangDest = e.dest;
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
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        StoredGame g(*store);
        Main& m = g.main();
        m.SavesSave("src", 1, true);
        m.SavesSave("dest", 2, true);
        m.SavesSave("voice", 2, true);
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

namespace {

// A store whose file cannot be written, as the game sees it.
class UnsavedStore : public MemoryStore {
public:
    bool Saving() const override { return false; }
};

}  // namespace

TEST(SavedSettings, SettingsScreenSaysWhenProgressIsNotSaved) {
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "saving" : "not saving");
        MemoryStore saved;
        UnsavedStore unsaved;
        Store& store = saving ? static_cast<Store&>(saved) : unsaved;
        store.Set("0_src", 0);
        store.Set("0_dest", 0);
        StoredGame g(store);
        Main& m = g.main();
        ASSERT_TRUE(g.session->RunUntil(
            [&] {
                return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro &&
                       m.sMenu->GetLast() != 0;
            },
            61 * 10));
        m.MenuSettings();
        ASSERT_EQ(m.sMenu->GetLast(), kScreenSettings);
        const auto& items = *m.sMenu->items.back();
        const auto notices = std::count_if(items.begin(), items.end(),
                                           [](const menuItem& it) { return it.text == "text 47"; });
        EXPECT_EQ(notices, saving ? 0 : 1);
    }
}

// The count of perfect levels comes from the file, which may hold any 32-bit value.
TEST(SavedSettings, PerfectLevelCountStopsAtTheTopOfItsRange) {
    const struct {
        int stored, expected;
    } cases[] = {{5, 6}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"stars", c.stored}}});
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = 9;
        m.gameLevelSize = 1;
        m.levelData.master = -18;
        m.levelData.framesOk = m.LevelSize();
        m.MenuFinish();
        EXPECT_EQ(m.finishStars, 3);
        EXPECT_EQ(g.Saved("stars"), c.expected) << "stored " << c.stored;
    }
}

// A perfect master level unlocks the next; when another game on the store unlocked more
// meanwhile, the store keeps the more and this game goes on from there. A damaged value in
// the store is replaced.
TEST(SavedSettings, UnlockingAMasterLevelNeverLowersAnotherGamesProgress) {
    const struct {
        const char* name;
        int storedMeanwhile;  // by another game, after this one read 2; -1: none
        int expected;
    } cases[] = {{"alone", -1, 3}, {"the other went further", 5, 5}, {"damaged", 5000, 3}};
    for (const auto& c : cases) {
        ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"progress_master_0_0", 2}}});
        g.PastIntro();
        Main& m = g.main();
        ASSERT_EQ(m.progressMaster, 2) << c.name;
        if (c.storedMeanwhile >= 0)
            g.store.Set("0_progress_master_0_0", c.storedMeanwhile);
        m.gameLevelSize = 1;
        m.levelData.master = 2;
        m.levelData.framesOk = m.LevelSize();
        m.MenuFinish();
        EXPECT_EQ(m.finishStars, 3) << c.name;
        EXPECT_EQ(g.Saved("progress_master_0_0"), c.expected) << c.name;
        EXPECT_EQ(m.progressMaster, c.expected) << c.name;
    }
}

}  // namespace mv::test
