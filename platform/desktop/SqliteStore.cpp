#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace mv {

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t, std::less<>>;

// A write during play waits this long at most for another game's lock, once per frame: a
// longer wait stalls the frame, and a game committing at each of its number frames can keep a
// patient waiter out for half a second. What does not get in waits for the next frame.
constexpr int kBusyMilliseconds = 4;
// Reading the store at start is no frame's wait, and another game on it may be committing a
// value at each of its frames: its short locks can starve a reader that gives up early.
constexpr int kOpenBusyMilliseconds = 10000;
// A store holds a few hundred small values. An unmarked file much larger than that is not
// one of ours, and is not worth copying to find out.
constexpr std::uintmax_t kMaxUnmarkedBytes = 64u << 20;
// Rows a salvage steps over, one rowid at a time, past a damaged table page before giving up.
constexpr int kMaxMisses = 1024;
// A settings store holds a few dozen rows; a damaged tree that yields far more is not worth
// walking to its end.
constexpr long kMaxSalvagedRows = 100000;
// The largest string or blob a connection reads: far above any key and the schema's text.
constexpr int kMaxCellBytes = 64 << 10;

const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

std::string NotOurs(const fs::path& path, const std::string& what) {
    return path.string() + " is not a Mirvane settings file (" + what +
           "); it is left as it is; choose another with --store FILE";
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    // A cell larger than any the store writes is damage too.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_TOOBIG;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text.empty() ? std::string(sqlite3_errstr(rc)) : text;
}

// Runs a statement and hands each row to `row`.
template <class F>
int Query(sqlite3* db, const char* sql, F&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

bool SameWord(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

sqlite3* OpenDatabase(const fs::path& path, int flags, std::string* why) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *why = Describe(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    sqlite3_extended_result_codes(db, 1);
    // Keys are short words and values integers. A damaged cell can claim a payload of
    // gigabytes, which SQLite would allocate (and zero) on every read that meets it.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxCellBytes);
    return db;
}

// --- What the file is, from its first 100 bytes, before SQLite sees it ---

enum class Kind { Missing, Empty, Ours, Unmarked, Refused };

struct Found {
    Kind kind = Kind::Missing;
    std::string refusal;  // the message, for Refused
};

std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

Found LookAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {Kind::Missing, {}};
        return {Kind::Refused, "cannot read the settings file " + path.string() + ": " +
                                   std::strerror(errno) + "; choose another with --store FILE"};
    }
    if (S_ISDIR(st.st_mode))
        return {Kind::Refused, NotOurs(path, "it is a folder")};
    if (!S_ISREG(st.st_mode))
        return {Kind::Refused, NotOurs(path, "it is not a regular file")};
    if (st.st_size == 0)
        return {Kind::Empty, {}};

    // Non-blocking, so that a FIFO put there after the check cannot hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return {Kind::Refused, "cannot read the settings file " + path.string() + ": " +
                                   std::strerror(errno) + "; it is left as it is"};
    }
    unsigned char header[100];
    std::size_t got = 0;
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    while (regular && got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!regular)
        return {Kind::Refused, NotOurs(path, "it is not a regular file")};
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return {Kind::Refused, NotOurs(path, "it is not an SQLite database")};
    const std::uint32_t application = BigEndian(header + 68);
    const std::uint32_t format = BigEndian(header + 60);
    if (application == SqliteStore::kApplicationId) {
        if (format > SqliteStore::kFormat) {
            return {Kind::Refused, path.string() +
                                       " was written by a newer version of Mirvane; it is left "
                                       "as it is; choose another with --store FILE"};
        }
        return {Kind::Ours, {}};
    }
    if (application != 0)
        return {Kind::Refused, NotOurs(path, "another program's database")};
    return {Kind::Unmarked, {}};
}

// --- A private copy, for files that must not be touched: SQLite may write a journal or a
// shared-memory file beside any database it opens, even read-only ---

class Snapshot {
public:
    ~Snapshot() {
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    // Copies the file with its journals (a write-ahead log holds committed values the file
    // does not yet have; a hot rollback journal undoes a torn write).
    bool Make(const fs::path& path, std::string* why) {
        std::string pattern = (fs::temp_directory_path() / "mirvane-store-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            *why = std::string("no room for a copy: ") + std::strerror(errno);
            return false;
        }
        dir_ = pattern;
        file_ = dir_ / "store";
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-journal"}) {
            const fs::path from = path.string() + suffix;
            if (*suffix && !fs::is_regular_file(from, ec))
                continue;
            const fs::path to = file_.string() + suffix;
            fs::copy_file(from, to, ec);
            if (ec) {
                *why = ec.message();
                return false;
            }
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
        }
        return true;
    }
    sqlite3* Open(std::string* why) const {
        return OpenDatabase(file_, SQLITE_OPEN_READWRITE, why);
    }

private:
    fs::path dir_, file_;
};

// True when the database holds our table and nothing else, as versions before the mark made
// it; anything more belongs to some other program.
int HasOldShape(sqlite3* db, bool* shaped) {
    *shaped = false;
    int tables = 0, indexes = 0, others = 0;
    int rc = Query(db, "SELECT type, name, tbl_name FROM sqlite_schema", [&](sqlite3_stmt* s) {
        const std::string type = Text(s, 0), name = Text(s, 1), table = Text(s, 2);
        if (type == "table" && name == "prefs" && table == "prefs") {
            ++tables;
        } else if (type == "index" && name == "sqlite_autoindex_prefs_1" && table == "prefs") {
            ++indexes;
        } else {
            ++others;
        }
    });
    if (rc != SQLITE_OK || tables != 1 || indexes != 1 || others != 0)
        return rc;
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
    *shaped = rc == SQLITE_OK && columns.size() == 2 && columns[0].name == "key" &&
              SameWord(columns[0].type, "TEXT") && columns[0].pk == 1 &&
              columns[1].name == "value" && SameWord(columns[1].type, "INTEGER") &&
              columns[1].pk == 0 && columns[1].notNull == 1;
    return rc;
}

// --- Reading the values ---

struct Contents {
    Values values;
    bool damaged = false;
    int failure = SQLITE_OK;  // an error that is not damage (locked, unreadable)
    std::string why;
};

// Walks the table itself in rowid order, past the index (a damaged index must not hide rows)
// and past damaged table pages, one rowid at a time, so that whatever can be read is read.
// Reads the row `rowid` into `out` when it holds what the game could have written: a text key
// and a 32-bit value. A row whose cells cannot be read is passed over.
void ReadRow(sqlite3_stmt* fetch, sqlite3_int64 rowid, Contents& out) {
    sqlite3_bind_int64(fetch, 1, rowid);
    if (sqlite3_step(fetch) == SQLITE_ROW && sqlite3_column_type(fetch, 0) == SQLITE_TEXT &&
        sqlite3_column_type(fetch, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(fetch, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max()) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(fetch, 0));
            const int bytes = sqlite3_column_bytes(fetch, 0);
            out.values.emplace(std::string(key ? key : "", static_cast<std::size_t>(bytes)),
                               static_cast<std::int32_t>(v));
        }
    }
    sqlite3_reset(fetch);
}

// Every row of the table that can still be read, walked by rowid so that damage in one
// place costs only the rows there.
void ReadRows(sqlite3* db, Contents& out) {
    // The walk reads rowids alone, which lie in the tree's cells; a row's key and value are
    // fetched once, when the walk first reaches it. A damaged cell may claim a payload of
    // gigabytes, and meeting it again on every pass would cost that much each time.
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* fetch = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT rowid FROM prefs NOT INDEXED WHERE rowid > ?1 ORDER BY rowid", -1, &walk,
        nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED WHERE rowid = ?1", -1,
                                &fetch, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(walk);
        sqlite3_finalize(fetch);
        if (IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR) {
            // A schema that cannot be read, or one without the table: nothing to keep.
            out.damaged = true;
        } else {
            out.failure = rc;
        }
        out.why = Describe(db, rc);
        return;
    }
    // Each pass starts past every rowid seen so far: a damaged page may hand its rows out of
    // order, and a walk that stepped back to them would meet the same damage for ever. Only
    // a pass that gets further counts as progress: one that hands back rows already passed
    // is a miss like one that hands back none. One read transaction holds the file for all
    // passes, so a pass does not pay for taking and dropping its lock.
    Exec(db, "BEGIN");
    sqlite3_int64 cursor = 0;
    int misses = 0;
    long rowsSeen = 0;
    for (;;) {
        sqlite3_bind_int64(walk, 1, cursor);
        while ((rc = sqlite3_step(walk)) == SQLITE_ROW) {
            if (++rowsSeen > kMaxSalvagedRows)
                break;
            const sqlite3_int64 rowid = sqlite3_column_int64(walk, 0);
            if (rowid <= cursor)
                continue;
            cursor = rowid;
            misses = 0;
            ReadRow(fetch, rowid, out);
        }
        sqlite3_reset(walk);
        if (rc == SQLITE_DONE || rowsSeen > kMaxSalvagedRows)
            break;
        if (!IsDamage(rc)) {
            out.failure = rc;
            out.why = Describe(db, rc);
            break;
        }
        out.damaged = true;
        out.why = Describe(db, rc);
        if (++misses > kMaxMisses || cursor == std::numeric_limits<sqlite3_int64>::max())
            break;
        ++cursor;
    }
    sqlite3_finalize(walk);
    sqlite3_finalize(fetch);
    Exec(db, "ROLLBACK");
}

// Opens the file to read despite damage: SQLite refuses a file shorter than its header says
// unless the schema is writable, which nothing here writes.
void Tolerate(sqlite3* db, bool on) {
    Exec(db, on ? "PRAGMA writable_schema=ON" : "PRAGMA writable_schema=OFF");
}

Contents ReadStore(sqlite3* db) {
    Contents out;
    Tolerate(db, true);
    std::string verdict;
    // The first finding, on one line; SQLite heads its list with the database's name.
    const int rc = Query(db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) {
        const std::string text = Text(s, 0);
        std::size_t start = 0;
        while (verdict.empty() && start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (text.compare(start, 3, "***") != 0)
                verdict = text.substr(start, end - start);
            start = end + 1;
        }
    });
    if (rc != SQLITE_OK && !IsDamage(rc)) {
        out.failure = rc;
        out.why = Describe(db, rc);
        Tolerate(db, false);
        return out;
    }
    ReadRows(db, out);
    Tolerate(db, false);
    if (rc != SQLITE_OK || verdict != "ok") {
        out.damaged = true;
        out.why = rc != SQLITE_OK ? Describe(db, rc) : verdict;
    }
    return out;
}

// --- Moving a damaged file aside ---

// "<name>.corrupt-<unix time>", with a counter when that name is taken.
fs::path AsideName(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec) ||
                    fs::exists(aside.string() + "-journal", ec);
         ++n) {
        aside = base + "-" + std::to_string(n);
    }
    return aside;
}

// Moves the file and its journal companions together: a journal left behind would be
// replayed into the fresh file.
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

// Whether this process may write the file (when it exists) and make journals beside it;
// `why` says what stops it.
bool CanWrite(const fs::path& path, bool exists, std::string* why) {
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
        *why = std::string("the file cannot be written: ") + std::strerror(errno);
        return false;
    }
    // The nearest folder that exists: the missing ones are made below it.
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        *why = "the folder " + folder.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

// A value that the file decides from what it holds, in the one statement, so that two
// games writing at once both count. A value Get would not give (text, a real, beyond 32
// bits) is replaced, as a missing key would be given the new value.
std::string CombiningUpsert(const char* withStored) {
    return std::string(
               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = CASE "
               "WHEN typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647 "
               "THEN ") +
           withStored + " ELSE excluded.value END RETURNING value";
}

// --- Opening to play ---

std::unique_ptr<SqliteStore> Refuse(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return nullptr;
}

// A file where a folder of the path should be: the name is wrong, not the disk. The refusal,
// or nothing.
std::string FileForAFolder(const fs::path& path) {
    std::error_code ec;
    for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder, ec)) {
            if (!fs::is_directory(folder, ec)) {
                return "the settings folder " + folder.string() +
                       " is a file, not a folder; choose another with --store FILE";
            }
            break;
        }
        if (folder == folder.parent_path())
            break;
    }
    return {};
}

struct Look {
    std::optional<std::string> refusal;     // not ours after all, or not to be looked into
    std::optional<std::string> unreadable;  // ours, but its copy cannot be read: why
    Contents contents;                      // the values, when they were to be read
};

// Looks through a private copy: whether an `unmarked` file has the shape older versions
// made, and the values when `read`. The file may be someone else's, or one SQLite must not
// write.
Look LookThroughCopy(const fs::path& path, bool unmarked, bool read) {
    Look look;
    std::error_code ec;
    if (unmarked && fs::file_size(path, ec) > kMaxUnmarkedBytes) {
        look.refusal = NotOurs(path, "it is too large");
        return look;
    }
    Snapshot copy;
    std::string why;
    sqlite3* db = copy.Make(path, &why) ? copy.Open(&why) : nullptr;
    if (!db) {
        if (unmarked) {
            look.refusal = "cannot look into " + path.string() + " (" + why +
                           "); it is left as it is; choose another with --store FILE";
        } else {
            look.unreadable = why;
        }
        return look;
    }
    if (unmarked) {
        bool shaped = false;
        Tolerate(db, true);
        HasOldShape(db, &shaped);
        if (!shaped) {
            sqlite3_close_v2(db);
            look.refusal = NotOurs(path, "it holds no Mirvane settings table");
            return look;
        }
    }
    if (read)
        look.contents = ReadStore(db);
    sqlite3_close_v2(db);
    return look;
}

// Opens the file to write, making it when missing. Reading it at start waits longer for
// another game's locks than a frame may.
sqlite3* OpenReadWrite(const fs::path& path, std::string* why) {
    sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (db)
        sqlite3_busy_timeout(db, kOpenBusyMilliseconds);
    return db;
}

// --- Salvage ---

// Replaces our damaged file, whose readable values are in `contents`, by a fresh one: closes
// `damaged`, moves the file aside with its journals, tells the player and opens the fresh
// file. Its connection, or null with `why`. The values go into it with the first commit.
sqlite3* Salvage(const fs::path& path, sqlite3* damaged, const Contents& contents,
                 std::string* why) {
    sqlite3_close_v2(damaged);
    const fs::path aside = AsideName(path);
    if (!MoveAside(path, aside, why)) {
        *why = "it is damaged and cannot be moved aside: " + *why;
        return nullptr;
    }
    std::fprintf(stderr,
                 "mirvane: the settings file %s was damaged (%s); %zu values could be "
                 "read and are kept in a fresh file; the damaged one is kept as %s\n",
                 path.c_str(), contents.why.c_str(), contents.values.size(), aside.c_str());
    return OpenReadWrite(path, why);
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& path,
                                               std::string* error) {
    if (path.empty())
        return Refuse(error, "no settings file given");
    if (std::string misnamed = FileForAFolder(path); !misnamed.empty())
        return Refuse(error, std::move(misnamed));

    const Found found = LookAt(path);
    if (found.kind == Kind::Refused)
        return Refuse(error, found.refusal);
    const bool exists = found.kind != Kind::Missing;
    std::string cannot;
    const bool writable = CanWrite(path, exists, &cannot);

    Contents contents;
    if (found.kind == Kind::Unmarked || (found.kind == Kind::Ours && !writable)) {
        Look look = LookThroughCopy(path, found.kind == Kind::Unmarked, !writable);
        if (look.refusal)
            return Refuse(error, std::move(*look.refusal));
        if (look.unreadable) {
            return Unsaved(path, {},
                           cannot + "; its values cannot be read either: " + *look.unreadable);
        }
        contents = std::move(look.contents);
    }
    if (!writable)
        return Unsaved(path, std::move(contents.values), cannot);
    return OpenWritable(path, exists, found.kind == Kind::Ours || found.kind == Kind::Unmarked,
                        error);
}

std::unique_ptr<SqliteStore> SqliteStore::OpenWritable(const std::filesystem::path& path,
                                                       bool exists, bool holdsValues,
                                                       std::string* error) {
    if (!exists) {
        std::error_code ec;
        fs::create_directories(path.has_parent_path() ? path.parent_path() : fs::path("."), ec);
        if (ec)
            return Unsaved(path, {}, "cannot make its folder: " + ec.message());
    }
    std::string why;
    sqlite3* db = OpenReadWrite(path, &why);
    if (!db)
        return Unsaved(path, {}, why);

    Contents contents;
    bool salvaged = false;
    if (holdsValues) {
        contents = ReadStore(db);
        if (contents.failure != SQLITE_OK) {
            sqlite3_close_v2(db);
            return Refuse(error, "cannot read the settings file " + path.string() + ": " +
                                     contents.why + "; it is left as it is");
        }
        if (contents.damaged) {
            db = Salvage(path, db, contents, &why);
            if (!db)
                return Unsaved(path, std::move(contents.values), why);
            salvaged = true;
        }
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(path, db, std::move(contents.values)));
    // What the salvage read goes into the fresh file with the first commit.
    if (salvaged)
        store->pending_ = store->values_;
    if (!store->Ready() || !store->Commit())
        store->ReportOnce(store->failure_);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::Unsaved(const std::filesystem::path& path, Values values,
                                                  const std::string& why) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, nullptr, std::move(values)));
    store->failure_ = why;
    store->ReportOnce(why);
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenReadOnly(const std::filesystem::path& path,
                                                       std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SqliteStore> {
        if (error)
            *error = std::move(message);
        return nullptr;
    };
    auto store = [&](Values values) {
        std::unique_ptr<SqliteStore> s(new SqliteStore(path, nullptr, std::move(values)));
        // Nothing is saved, by design: no message about it.
        s->failure_ = "opened to read only";
        s->reported_ = true;
        s->keepsInMemory_ = true;
        return s;
    };
    if (path.empty())
        return fail("no settings file given");
    const Found found = LookAt(path);
    if (found.kind == Kind::Refused)
        return fail(found.refusal);
    if (found.kind == Kind::Missing || found.kind == Kind::Empty)
        return store({});
    std::error_code ec;
    if (found.kind == Kind::Unmarked && fs::file_size(path, ec) > kMaxUnmarkedBytes)
        return fail(NotOurs(path, "it is too large"));
    Snapshot copy;
    std::string why;
    sqlite3* db = copy.Make(path, &why) ? copy.Open(&why) : nullptr;
    if (!db)
        return fail("cannot read the settings file " + path.string() + ": " + why);
    if (found.kind == Kind::Unmarked) {
        bool shaped = false;
        Tolerate(db, true);
        HasOldShape(db, &shaped);
        Tolerate(db, false);
        if (!shaped) {
            sqlite3_close_v2(db);
            return fail(NotOurs(path, "it holds no Mirvane settings table"));
        }
    }
    Contents contents = ReadStore(db);
    sqlite3_close_v2(db);
    if (contents.failure != SQLITE_OK)
        return fail("cannot read the settings file " + path.string() + ": " + contents.why);
    if (contents.damaged) {
        return fail("the settings file " + path.string() + " is damaged (" + contents.why +
                    "); it is left as it is; the game keeps what can be read when it opens it");
    }
    return store(std::move(contents.values));
}

SqliteStore::SqliteStore(std::filesystem::path path, sqlite3* db, Values values)
    : path_(std::move(path)), db_(db), values_(std::move(values)) {}

SqliteStore::~SqliteStore() {
    if (!closed_)
        Close();
    sqlite3_finalize(set_);
    sqlite3_finalize(add_);
    sqlite3_finalize(raise_);
    sqlite3_close_v2(db_);
}

bool SqliteStore::Ready() {
    if (ready_)
        return true;
    if (!db_)
        return false;
    if (!SetJournal() || !MarkFile() || !PrepareWrites())
        return false;
    ready_ = true;
    return true;
}

bool SqliteStore::Failed(int rc) {
    failure_ = Describe(db_, rc);
    failureCode_ = rc;
    if (!sqlite3_get_autocommit(db_))
        Exec(db_, "ROLLBACK");
    return false;
}

bool SqliteStore::SetJournal() {
    // A rollback journal, deleted at each commit: between writes the store is this one file,
    // so nothing is left beside it when the game ends or is killed, and reading it never needs
    // a shared-memory file (which a read-only folder cannot take). A write-ahead log pays off
    // with many readers or big transactions; this store has one reader and commits one small
    // value per number frame, and its log grew to hundreds of times the file's size between
    // checkpoints. Every commit is in the file before Set returns, so a killed game loses
    // nothing whatever the sync level; FULL also syncs the journal before the file is changed
    // and the file before the journal goes, so that a power cut cannot tear the store either.
    // The player's progress is worth those few syncs of a three-page file per number frame;
    // NORMAL saves one of them and no measurable time.
    std::string mode;
    int rc = Query(db_, "PRAGMA journal_mode=DELETE", [&](sqlite3_stmt* s) { mode = Text(s, 0); });
    if (rc != SQLITE_OK)
        return Failed(rc);
    if (!SameWord(mode, "delete")) {
        failure_ = "its journal cannot be changed from " + mode + " (is another program using it?)";
        return false;
    }
    rc = Exec(db_, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK)
        return Failed(rc);
    return true;
}

bool SqliteStore::MarkFile() {
    std::int64_t application = 0, format = 0;
    int rc = Query(db_, "PRAGMA application_id",
                   [&](sqlite3_stmt* s) { application = sqlite3_column_int64(s, 0); });
    if (rc == SQLITE_OK) {
        rc = Query(db_, "PRAGMA user_version",
                   [&](sqlite3_stmt* s) { format = sqlite3_column_int64(s, 0); });
    }
    if (rc != SQLITE_OK)
        return Failed(rc);
    if (static_cast<std::uint32_t>(application) != kApplicationId || format != kFormat) {
        const std::string mark =
            "BEGIN IMMEDIATE;" + std::string(kCreateTable) +
            ";PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(kApplicationId)) +
            ";PRAGMA user_version=" + std::to_string(kFormat) + ";COMMIT;";
        rc = Exec(db_, mark.c_str());
        if (rc != SQLITE_OK)
            return Failed(rc);
    } else if ((rc = Exec(db_, kCreateTable)) != SQLITE_OK) {
        return Failed(rc);
    }
    return true;
}

int SqliteStore::Prepare(const std::string& sql, sqlite3_stmt** statement) {
    // Prepared once: a later try after a failure keeps what was made.
    return *statement ? SQLITE_OK
                      : sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                           statement, nullptr);
}

bool SqliteStore::PrepareWrites() {
    const char* set =
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    if (const int rc = Prepare(set, &set_); rc != SQLITE_OK)
        return Failed(rc);
    // Counters add; values that only grow (the levels unlocked) keep the larger.
    const std::string add =
        CombiningUpsert("max(-2147483648, min(2147483647, value + excluded.value))");
    if (const int rc = Prepare(add, &add_); rc != SQLITE_OK)
        return Failed(rc);
    const std::string raise = CombiningUpsert("max(value, excluded.value)");
    if (const int rc = Prepare(raise, &raise_); rc != SQLITE_OK)
        return Failed(rc);
    return true;
}

int SqliteStore::Write(std::string_view key, std::int32_t value) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL, not as "".
    sqlite3_bind_text(set_, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(set_, 2, value);
    int rc = sqlite3_step(set_);
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
    return rc;
}

int SqliteStore::WriteAdd(std::string_view key, std::int32_t delta, std::int32_t* sum) {
    return WriteReturning(add_, key, delta, sum);
}

int SqliteStore::WriteReturning(sqlite3_stmt* statement, std::string_view key, std::int32_t value,
                                std::int32_t* kept) {
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(statement, 2, value);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        *kept = static_cast<std::int32_t>(sqlite3_column_int64(statement, 0));
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

void SqliteStore::KeepAdd(const std::string& key, std::int32_t delta) {
    auto value = values_.find(key);
    if (value == values_.end())
        value = values_.emplace(key, 0).first;
    value->second = SaturatingAdd(value->second, delta);
    // A value waiting to be set is set with the sum; otherwise the delta waits, to be added
    // to what the file holds when it is written.
    if (auto set = pending_.find(key); set != pending_.end()) {
        set->second = value->second;
    } else if (auto it = adds_.find(key); it != adds_.end()) {
        it->second = SaturatingAdd(it->second, delta);
    } else {
        adds_.emplace(key, delta);
    }
}

namespace {

// What a write during play may meet: another game's lock, which is gone in a moment.
bool IsLock(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A frame at 61 per second: how long a store that no frame loop ticks waits before it tries
// again after meeting a lock.
constexpr std::int64_t kFrameNanoseconds = 16'000'000;
// A lock met again and again (another program keeps it) is tried one frame later each time,
// up to this many frames apart: the frames it costs become rare.
constexpr int kMaxFramesBetweenTries = 15;
// A full disk or an error is tried again by the frame loop at most this often; a write of
// the game's tries at once.
constexpr std::int64_t kRetryNanoseconds = 1'000'000'000;
// At the end of a run no frame waits: another game's lock is waited for as long as at start.
constexpr int kCloseBusyMilliseconds = 10000;
// The keys named when values are lost; the rest are counted.
constexpr std::size_t kNamedKeys = 4;

}  // namespace

bool SqliteStore::Commit() {
    if (!Waiting())
        return true;
    // A step of Ready that fails without an SQLite result is an error, not a lock.
    failureCode_ = SQLITE_ERROR;
    if (!db_ || !Ready())
        return false;
    std::vector<std::pair<const std::string*, std::int32_t>> sums;
    sums.reserve(adds_.size() + raises_.size());
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it)
        rc = Write(it->first, it->second);
    for (auto it = adds_.begin(); rc == SQLITE_OK && it != adds_.end(); ++it) {
        std::int32_t sum = 0;
        rc = WriteAdd(it->first, it->second, &sum);
        sums.emplace_back(&it->first, sum);
    }
    for (auto it = raises_.begin(); rc == SQLITE_OK && it != raises_.end(); ++it) {
        std::int32_t kept = 0;
        rc = WriteReturning(raise_, it->first, it->second, &kept);
        sums.emplace_back(&it->first, kept);
    }
    if (rc == SQLITE_OK)
        rc = Exec(db_, "COMMIT");
    if (rc != SQLITE_OK)
        return Failed(rc);
    // What the file holds now, with what other games added since this one read it.
    for (const auto& [key, sum] : sums)
        values_[*key] = sum;
    pending_.clear();
    adds_.clear();
    raises_.clear();
    return true;
}

void SqliteStore::ReportOnce(const std::string& why) {
    if (reported_)
        return;
    reported_ = true;
    std::fprintf(stderr,
                 "mirvane: cannot save settings to %s (%s); the game plays on without saving%s\n",
                 path_.c_str(), why.c_str(), db_ ? " and tries again with each change" : "");
}

bool SqliteStore::Waiting() const {
    return !pending_.empty() || !adds_.empty() || !raises_.empty();
}

bool SqliteStore::MayTry() const {
    return db_ && !(missed_ && Now() - missedAt_ < kFrameNanoseconds);
}

void SqliteStore::Wrote() {
    lockMet_ = false;
    missed_ = false;
    misses_ = 0;
    framesToSkip_ = 0;
    // A later failure is news again.
    reported_ = false;
}

void SqliteStore::Missed(int rc) {
    // Two games on one store meet each other's locks all the time, and nothing is lost: the
    // values go in with a later try. Only what is still unsaved at the end is told.
    if (IsLock(rc)) {
        lockMet_ = true;
        missed_ = true;
        missedAt_ = Now();
        misses_ = std::min(misses_ + 1, kMaxFramesBetweenTries + 1);
        framesToSkip_ = misses_ - 1;
        return;
    }
    lockMet_ = false;
    misses_ = 0;
    framesToSkip_ = 0;
    triedAt_ = Now();
    ReportOnce(failure_);
}

bool SqliteStore::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<std::int32_t> SqliteStore::Get(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end())
        return it->second;
    return std::nullopt;
}

void SqliteStore::Set(std::string_view key, std::int32_t value) {
    const auto put = [&](Values& values) {
        if (auto it = values.find(key); it != values.end()) {
            it->second = value;
        } else {
            values.emplace(std::string(key), value);
        }
    };
    put(values_);
    // The value replaces whatever was to be added to it or raised to.
    if (auto it = adds_.find(key); it != adds_.end())
        adds_.erase(it);
    if (auto it = raises_.find(key); it != raises_.end())
        raises_.erase(it);
    // The game sets a value at almost every frame of play: with nothing waiting, the value
    // is written on its own (its own transaction), and the pending list is not touched.
    if (!Waiting() && ready_ && MayTry()) {
        const int rc = Write(key, value);
        if (rc == SQLITE_OK) {
            Wrote();
            return;
        }
        Failed(rc);
        put(pending_);
        Missed(rc);
        return;
    }
    put(pending_);
    CommitOrReport();
}

void SqliteStore::SetMany(std::span<const std::pair<std::string, std::int32_t>> values) {
    for (const auto& [key, value] : values) {
        values_[key] = value;
        pending_[key] = value;
        adds_.erase(key);
        raises_.erase(key);
    }
    CommitOrReport();
}

std::optional<std::int32_t> SqliteStore::WriteNow(sqlite3_stmt* statement, std::string_view key,
                                                  std::int32_t value) {
    std::int32_t kept = 0;
    if (const int rc = WriteReturning(statement, key, value, &kept); rc != SQLITE_OK) {
        Failed(rc);
        Missed(rc);
        return std::nullopt;
    }
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = kept;
    } else {
        values_.emplace(std::string(key), kept);
    }
    Wrote();
    return kept;
}

void SqliteStore::CommitOrReport() {
    if (!db_) {
        ReportOnce(failure_);
        return;
    }
    // A lock met in this frame: the values wait for the next, so that a frame with several
    // writes waits once.
    if (!MayTry())
        return;
    if (Commit()) {
        Wrote();
    } else {
        Missed(failureCode_);
    }
}

std::int32_t SqliteStore::Add(std::string_view key, std::int32_t delta) {
    // A frame of play adds to its counter: with nothing waiting, the add is its own statement.
    const bool now = !Waiting() && ready_ && MayTry();
    if (now) {
        if (const auto sum = WriteNow(add_, key, delta))
            return *sum;
    }
    const std::string name(key);
    KeepAdd(name, delta);
    if (!now)
        CommitOrReport();
    return values_.find(name)->second;
}

std::vector<std::int32_t> SqliteStore::AddMany(
    std::span<const std::pair<std::string, std::int32_t>> deltas) {
    for (const auto& [key, delta] : deltas)
        KeepAdd(key, delta);
    CommitOrReport();
    std::vector<std::int32_t> sums;
    sums.reserve(deltas.size());
    for (const auto& [key, delta] : deltas)
        sums.push_back(values_.find(key)->second);
    return sums;
}

std::int32_t SqliteStore::Raise(std::string_view key, std::int32_t value) {
    const bool now = !Waiting() && ready_ && MayTry();
    if (now) {
        if (const auto kept = WriteNow(raise_, key, value))
            return *kept;
    }
    // Kept in memory meanwhile: a value waiting to be set is set to the larger, a waiting add
    // takes the difference, and otherwise the value waits to be raised to in the file.
    const std::string name(key);
    auto known = values_.find(name);
    if (known != values_.end() && known->second >= value)
        return known->second;
    const std::int32_t before = known != values_.end() ? known->second : 0;
    values_[name] = value;
    if (auto set = pending_.find(name); set != pending_.end()) {
        set->second = value;
    } else if (auto add = adds_.find(name); add != adds_.end()) {
        const std::int64_t more = std::int64_t{value} - before;
        add->second =
            SaturatingAdd(add->second, static_cast<std::int32_t>(std::min<std::int64_t>(
                                           more, std::numeric_limits<std::int32_t>::max())));
    } else if (auto waiting = raises_.find(name); waiting != raises_.end()) {
        waiting->second = std::max(waiting->second, value);
    } else {
        raises_.emplace(name, value);
    }
    if (!now)
        CommitOrReport();
    return values_.find(name)->second;
}

bool SqliteStore::Saving() const {
    return db_ && ready_ && (!Waiting() || lockMet_);
}

void SqliteStore::OnFrame() {
    missed_ = false;
    if (!db_ || !Waiting())
        return;
    // A lock is gone in a moment, most often by the next frame; a full disk rarely is, and
    // each try of it costs a journal.
    if (lockMet_) {
        if (framesToSkip_ > 0) {
            --framesToSkip_;
            return;
        }
    } else if (Now() - triedAt_ < kRetryNanoseconds) {
        return;
    }
    CommitOrReport();
}

bool SqliteStore::Flush() {
    if (!Waiting())
        return true;
    if (!db_)
        return false;
    sqlite3_busy_timeout(db_, kCloseBusyMilliseconds);
    const bool saved = Commit();
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    if (saved) {
        Wrote();
    } else {
        lockMet_ = IsLock(failureCode_);
    }
    return saved;
}

std::vector<std::string> SqliteStore::UnsavedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(pending_.size() + adds_.size() + raises_.size());
    for (const Values* waiting : {&pending_, &adds_, &raises_}) {
        for (const auto& [key, value] : *waiting)
            keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SqliteStore::Close() {
    closed_ = true;
    if (Flush() || keepsInMemory_)
        return true;
    const std::vector<std::string> keys = UnsavedKeys();
    std::string named;
    for (std::size_t i = 0; i < keys.size() && i < kNamedKeys; ++i)
        named += (i ? ", " : "") + keys[i];
    if (keys.size() > kNamedKeys)
        named += " and " + std::to_string(keys.size() - kNamedKeys) + " more";
    std::fprintf(stderr, "mirvane: %zu %s could not be saved to %s (%s) and %s lost: %s\n",
                 keys.size(), keys.size() == 1 ? "value" : "values", path_.c_str(),
                 failure_.c_str(), keys.size() == 1 ? "is" : "are", named.c_str());
    return false;
}

}  // namespace mv
