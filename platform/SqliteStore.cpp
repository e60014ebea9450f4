#include "platform/SqliteStore.h"

#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

namespace mv {

namespace {

namespace fs = std::filesystem;

// What opening found: usable, damaged (move it aside and start again), or a failure that a
// fresh file would not mend either (no rights, file busy, disk error).
constexpr int kBusyMilliseconds = 500;

enum class Verdict { Ok, Damaged, Fatal };

struct Check {
    Verdict verdict = Verdict::Ok;
    std::string reason;
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text.empty() ? std::string(sqlite3_errstr(rc)) : text;
}

// Runs a statement that yields rows of text and hands each row to `row`.
template <class F>
int Query(sqlite3* db, const char* sql, F&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

bool SameWord(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Reads an existing file without touching it, so a damaged one is kept exactly as found.
Check Inspect(const fs::path& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        // The folder is writable (checked before), so a file we cannot open is unreadable.
        return {Verdict::Damaged, "cannot be read: " + std::string(sqlite3_errstr(rc))};
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    sqlite3_extended_result_codes(db, 1);

    auto finish = [&](Verdict v, std::string reason) {
        sqlite3_close_v2(db);
        return Check{v, std::move(reason)};
    };
    auto failed = [&](int code) {
        return finish(IsDamage(code) ? Verdict::Damaged : Verdict::Fatal, Describe(db, code));
    };

    std::string integrity;
    rc = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        if (integrity.empty())
            integrity = Text(s, 0);
    });
    if (rc != SQLITE_OK)
        return failed(rc);
    if (integrity != "ok")
        return finish(Verdict::Damaged, "integrity check: " + integrity);

    struct Column {
        std::string name, type;
        int pk, notNull;
    };
    std::vector<Column> columns;
    rc =
        Query(db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('prefs') ORDER BY cid",
              [&](sqlite3_stmt* s) {
                  columns.push_back(
                      {Text(s, 0), Text(s, 1), sqlite3_column_int(s, 2), sqlite3_column_int(s, 3)});
              });
    if (rc != SQLITE_OK)
        return failed(rc);
    if (columns.empty()) {
        // An empty database becomes ours; one that holds other things is someone else's file.
        int tables = 0;
        rc = Query(db, "SELECT count(*) FROM sqlite_schema",
                   [&](sqlite3_stmt* s) { tables = sqlite3_column_int(s, 0); });
        if (rc != SQLITE_OK)
            return failed(rc);
        if (tables > 0)
            return finish(Verdict::Damaged, "it holds no settings table");
        return finish(Verdict::Ok, {});
    }
    const bool shaped = columns.size() == 2 && columns[0].name == "key" &&
                        SameWord(columns[0].type, "TEXT") && columns[0].pk == 1 &&
                        columns[1].name == "value" && SameWord(columns[1].type, "INTEGER") &&
                        columns[1].pk == 0 && columns[1].notNull == 1;
    if (!shaped)
        return finish(Verdict::Damaged, "its settings table has another shape");
    return finish(Verdict::Ok, {});
}

// "<name>.corrupt-<unix time>", with a counter when that name is taken.
fs::path AsideName(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    return aside;
}

// Moves the file and its journal companions together: a write-ahead log left behind would
// be replayed into the fresh file.
bool MoveAside(const fs::path& path, const fs::path& aside, std::string* why) {
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = path.string() + suffix;
        if (fs::exists(companion, ec))
            fs::rename(companion, aside.string() + suffix, ec);
    }
    return true;
}

// Opens (creating) the file for reading and writing in write-ahead-log mode.
Check OpenForWriting(const fs::path& path, sqlite3** out) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = Describe(db, rc);
        sqlite3_close_v2(db);
        return {Verdict::Fatal, "cannot open the settings file " + path.string() + ": " + reason};
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        return {Verdict::Fatal, "the settings file " + path.string() + " is read-only"};
    }
    // Our own transactions last a moment; a lock held longer belongs to another program,
    // and the frame that waits for it should not wait long.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    sqlite3_extended_result_codes(db, 1);
    // NORMAL in WAL mode: a commit is in the log (the kernel's, not yet the disk's) before
    // Set returns, so a killed process loses nothing; only a power cut can cost the last
    // commits, never the file. FULL would sync on every frame's progress write.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    char* message = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string reason = message ? message : Describe(db, rc);
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return {IsDamage(rc) ? Verdict::Damaged : Verdict::Fatal,
                "cannot prepare the settings file " + path.string() + ": " + reason};
    }
    *out = db;
    return {};
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& path,
                                               std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SqliteStore> {
        if (error)
            *error = std::move(message);
        return nullptr;
    };
    if (path.empty())
        return fail("no settings file given");

    std::error_code ec;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    if (ec) {
        return fail("cannot create the settings folder " + folder.string() + ": " + ec.message());
    }
    if (!fs::is_directory(folder, ec)) {
        return fail("the settings folder " + folder.string() + " is not a folder");
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return fail("cannot write to the settings folder " + folder.string() + ": " +
                    std::strerror(errno));
    }
    if (fs::is_directory(path, ec)) {
        return fail("the settings file " + path.string() + " is a folder");
    }

    if (fs::exists(path, ec)) {
        Check found = Inspect(path);
        if (found.verdict == Verdict::Fatal) {
            return fail("cannot read the settings file " + path.string() + ": " + found.reason);
        }
        if (found.verdict == Verdict::Damaged) {
            const fs::path aside = AsideName(path);
            std::string why;
            if (!MoveAside(path, aside, &why)) {
                return fail("the settings file " + path.string() + " is damaged (" + found.reason +
                            ") and cannot be moved aside: " + why);
            }
            std::fprintf(stderr,
                         "mirvane: the settings file %s is damaged (%s); it is kept as %s and "
                         "the game starts with default settings\n",
                         path.c_str(), found.reason.c_str(), aside.c_str());
        }
    }

    sqlite3* db = nullptr;
    Check opened = OpenForWriting(path, &db);
    if (opened.verdict != Verdict::Ok)
        return fail(opened.reason);
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, db));
    std::string reason;
    if (!store->Prepare(&reason))
        return fail(reason);
    return store;
}

SqliteStore::SqliteStore(std::filesystem::path path, sqlite3* db)
    : path_(std::move(path)), db_(db) {}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_close_v2(db_);
}

bool SqliteStore::Prepare(std::string* error) {
    const char* get = "SELECT value FROM prefs WHERE key = ?1";
    const char* set =
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    if (sqlite3_prepare_v3(db_, get, -1, SQLITE_PREPARE_PERSISTENT, &get_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, set, -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK) {
        *error = "cannot use the settings file " + path_.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

namespace {

// An empty view may carry a null pointer, which SQLite would bind as NULL, not as "".
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
}

}  // namespace

bool SqliteStore::Has(std::string_view key) const {
    return Get(key).has_value();
}

std::optional<std::int32_t> SqliteStore::Get(std::string_view key) const {
    if (auto it = unsaved_.find(key); it != unsaved_.end())
        return it->second;
    BindKey(get_, key);
    std::optional<std::int32_t> result;
    if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(get_, 0);
        // Anything else was not written by the game; the caller's default applies.
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max()) {
            result = static_cast<std::int32_t>(v);
        }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

bool SqliteStore::Write(std::string_view key, std::int32_t value) {
    BindKey(set_, key);
    sqlite3_bind_int64(set_, 2, value);
    const int rc = sqlite3_step(set_);
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
    return rc == SQLITE_DONE;
}

void SqliteStore::Set(std::string_view key, std::int32_t value) {
    if (!Write(key, value)) {
        auto it = unsaved_.find(key);
        if (it == unsaved_.end()) {
            unsaved_.emplace(std::string(key), value);
        } else {
            it->second = value;
        }
        if (!reportedFailure_) {
            std::fprintf(stderr,
                         "mirvane: cannot save the setting %.*s to %s (%s); it is kept until "
                         "the game ends and saved again with the next change\n",
                         static_cast<int>(key.size()), key.data(), path_.c_str(),
                         sqlite3_errmsg(db_));
            reportedFailure_ = true;
        }
        return;
    }
    if (unsaved_.empty())
        return;
    if (auto it = unsaved_.find(key); it != unsaved_.end())
        unsaved_.erase(it);
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        it = Write(it->first, it->second) ? unsaved_.erase(it) : std::next(it);
    }
    if (unsaved_.empty())
        reportedFailure_ = false;
}

}  // namespace mv
