#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>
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
// A game that finds the store damaged waits this long for another that is replacing it; a
// salvage of a few pages takes milliseconds.
constexpr int kRepairWaitMilliseconds = 10000;
// A store holds a few hundred small values. An unmarked file much larger than that is not
// one of ours, and is not worth looking into to find out.
constexpr std::uintmax_t kMaxUnmarkedBytes = 64u << 20;
// A file is copied to read it with its journal, or to read a damaged one with its header
// mended; one far beyond any store's size is read where it lies instead.
constexpr std::uintmax_t kMaxCopyBytes = 64u << 20;
// Rows a salvage steps over, one rowid at a time, past a damaged table page before giving up.
constexpr int kMaxMisses = 1024;
// A settings store holds a few dozen rows; a damaged tree that yields far more is not worth
// walking to its end.
constexpr long kMaxSalvagedRows = 100000;
// The largest string or blob a connection reads: far above any key and the schema's text.
constexpr int kMaxCellBytes = 64 << 10;
// Versions count their formats up from 1, one at a time: a number far beyond any they will
// reach (such as a byte of all ones) was written by damage, not by a newer version.
constexpr std::uint32_t kNewestFormat = 100;
// Replacing a damaged file ends in opening the fresh one; a file found damaged again after
// that many turns is played on unsaved.
constexpr int kOpenTurns = 4;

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

std::string Errno() {
    return std::strerror(errno);
}

sqlite3* OpenDatabase(const std::string& name, int flags, std::string* why) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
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
    // The file is outside input, and the game makes neither triggers nor views: whatever a
    // file brings of them never runs, not even before the check that finds them.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

bool SameFile(const fs::path& path, const struct stat& known) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == known.st_dev &&
           now.st_ino == known.st_ino;
}

constexpr long kNotRegular = -2;

// Up to `size` bytes from the start of a regular file, read without waiting on a FIFO; how
// many, or -1 (errno set) when it cannot be opened, or kNotRegular.
long ReadHead(const fs::path& path, unsigned char* into, std::size_t size) {
    // Non-blocking, so that a FIFO put there after a check cannot hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    std::size_t got = 0;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (regular && got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return regular ? static_cast<long>(got) : kNotRegular;
}

std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void PutBigEndian(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// --- What the file is, from its first 100 bytes, before SQLite sees it ---

constexpr unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', 0};

// The page size the header names; 0 when the field holds none.
std::uint32_t PageSizeOf(const unsigned char* header) {
    const std::uint32_t raw = (std::uint32_t{header[16]} << 8) | header[17];
    const std::uint32_t size = raw == 1 ? 65536 : raw;
    return size >= 512 && (size & (size - 1)) == 0 ? size : 0;
}

// The pages the header claims, when SQLite would take the claim (it holds one only when the
// file's change count and the count the claim was made at agree); 0 otherwise.
std::uint32_t ClaimedPages(const unsigned char* header) {
    return std::memcmp(header + 24, header + 92, 4) == 0 ? BigEndian(header + 28) : 0;
}

// The first field of our own file's header that SQLite refuses, or that the game never
// writes so (the game's files are UTF-8, with no space reserved on their pages); empty when
// the header is sound.
std::string HeaderDamage(const unsigned char* h, std::uint32_t format) {
    std::string field;
    const std::uint32_t schema = BigEndian(h + 44);
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0) {
        field = "format name";
    } else if (PageSizeOf(h) == 0) {
        field = "page size";
    } else if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2) {
        field = "file format version";
    } else if (h[20] != 0) {
        field = "space reserved on each page";
    } else if (h[21] != 64 || h[22] != 32 || h[23] != 32) {
        field = "payload fractions";
    } else if (schema < 1 || schema > 4) {
        field = "schema format";
    } else if ((BigEndian(h + 56) & 3) >= 2) {
        field = "text encoding";
    } else if (format > kNewestFormat) {
        field = "Mirvane format number";
    }
    return field.empty() ? field : "the header's " + field + " is damaged";
}

enum class Kind { Missing, Empty, Ours, Unmarked, Refused };

struct Found {
    Kind kind = Kind::Missing;
    std::string refusal;  // the message, for Refused
    // For our own file: the header's damage (HeaderDamage); empty when it is sound.
    std::string damage;
    std::uint32_t pageSize = 0;  // the header's, 0 when it names none
    bool wal = false;            // the header says the file keeps a write-ahead log
    std::uintmax_t size = 0;
    dev_t device = 0;  // which file was looked at
    ino_t inode = 0;
};

Found Refused(std::string why) {
    Found found;
    found.kind = Kind::Refused;
    found.refusal = std::move(why);
    return found;
}

Found OfKind(Kind kind) {
    Found found;
    found.kind = kind;
    return found;
}

Found LookAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return OfKind(Kind::Missing);
        return Refused("cannot read the settings file " + path.string() + ": " + Errno() +
                       "; choose another with --store FILE");
    }
    if (S_ISDIR(st.st_mode))
        return Refused(NotOurs(path, "it is a folder"));
    if (!S_ISREG(st.st_mode))
        return Refused(NotOurs(path, "it is not a regular file"));
    if (st.st_size == 0)
        return OfKind(Kind::Empty);

    unsigned char header[100];
    const long got = ReadHead(path, header, sizeof header);
    if (got == -1) {
        return Refused("cannot read the settings file " + path.string() + ": " + Errno() +
                       "; it is left as it is");
    }
    if (got == kNotRegular)
        return Refused(NotOurs(path, "it is not a regular file"));
    if (got < static_cast<long>(sizeof header))
        return Refused(NotOurs(path, "it is not an SQLite database"));

    Found found;
    found.size = static_cast<std::uintmax_t>(st.st_size);
    found.device = st.st_dev;
    found.inode = st.st_ino;
    found.pageSize = PageSizeOf(header);
    found.wal = header[18] == 2 || header[19] == 2;
    const std::uint32_t application = BigEndian(header + 68);
    const std::uint32_t format = BigEndian(header + 60);
    int named = 0;
    for (std::size_t i = 0; i < sizeof kMagic; ++i)
        named += header[i] == kMagic[i];
    // Our mark on a file that still reads as SQLite's, but for a few damaged bytes.
    if (application == SqliteStore::kApplicationId && named >= 12) {
        if (format > SqliteStore::kFormat && format <= kNewestFormat) {
            found.kind = Kind::Refused;
            found.refusal = path.string() +
                            " was written by a newer version of Mirvane; it is left as it is; "
                            "choose another with --store FILE";
            return found;
        }
        found.kind = Kind::Ours;
        found.damage = HeaderDamage(header, format);
        return found;
    }
    if (named != static_cast<int>(sizeof kMagic)) {
        found.kind = Kind::Refused;
        found.refusal = NotOurs(path, "it is not an SQLite database");
    } else if (application != 0) {
        found.kind = Kind::Refused;
        found.refusal = NotOurs(path, "another program's database");
    } else {
        found.kind = Kind::Unmarked;
    }
    return found;
}

// "its header claims N pages where the file holds M", when it does; SQLite in normal use
// finds such a file malformed, whatever is asked of it.
std::string PageClaim(const fs::path& path) {
    unsigned char header[100];
    struct stat st {};
    if (ReadHead(path, header, sizeof header) != static_cast<long>(sizeof header) ||
        ::stat(path.c_str(), &st) != 0 || PageSizeOf(header) == 0) {
        return {};
    }
    const std::uint32_t claimed = ClaimedPages(header), size = PageSizeOf(header);
    const auto held = (static_cast<std::uintmax_t>(st.st_size) + size - 1) / size;
    if (claimed <= held)
        return {};
    return "its header claims " + std::to_string(claimed) + " pages where the file holds " +
           std::to_string(held);
}

// The file a symbolic link (or a chain of them) points to, or the path itself: a damaged
// store is replaced where it lies, and the link is kept.
fs::path Resolve(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(at, ec))
            return at;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec)
            return at;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at;
}

// --- What lies beside the file under the names SQLite gives its journals ---

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

struct Beside {
    // What keeps the store from being written while it is there; empty when nothing does.
    std::string refusal;
    // Suffixes of what a reader must see with the file: a journal SQLite would play back, a
    // log holding committed values the file does not have yet.
    std::vector<std::string> read;
    bool anyLog =
        false;  // a "-wal" of any kind, even empty: SQLite would take the file for one in WAL mode
};

// A rollback journal SQLite made for this file: synced (named at its start, to be played
// back), begun and never synced (zeros there, which SQLite passes over), or zeroed by SQLite
// itself. A file whose header names no page size (`pageSize` 0) takes any; a file that holds
// no pages has no journal.
bool IsOwnJournal(const unsigned char* h, long got, std::uint32_t pageSize, bool holdsPages) {
    static constexpr unsigned char kJournal[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (!holdsPages || got < 28)
        return false;
    const auto zero = [](unsigned char c) { return c == 0; };
    if (std::all_of(h, h + 28, zero))
        return true;
    const bool named = std::memcmp(h, kJournal, sizeof kJournal) == 0;
    const bool begun = std::all_of(h, h + 12, zero);
    const std::uint32_t sector = BigEndian(h + 20), size = BigEndian(h + 24);
    return (named || begun) && sector >= 512 && (sector & (sector - 1)) == 0 &&
           (pageSize == 0 || size == pageSize);
}

// A write-ahead log SQLite wrote for a file of this page size.
bool IsOwnLog(const unsigned char* h, long got, std::uint32_t pageSize, bool holdsPages) {
    if (!holdsPages || got < 32)
        return false;
    const std::uint32_t magic = BigEndian(h);
    return (magic == 0x377f0682 || magic == 0x377f0683) && BigEndian(h + 4) == 3007000 &&
           (pageSize == 0 || BigEndian(h + 8) == pageSize);
}

// Whether another connection is in the middle of writing the file: it holds SQLite's
// reserved lock while its journal is being made.
bool SomeoneWrites(const fs::path& file) {
    constexpr off_t kReservedByte = 0x40000001;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReservedByte;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// SQLite deletes a journal that is not one it would play back, and replays whatever log it
// finds: anything there that is not this store's own is a player's file, to be named and
// left alone, and a folder there would stop every write.
Beside LookBeside(const fs::path& file, const Found& found) {
    Beside out;
    const bool holdsPages = found.kind == Kind::Ours || found.kind == Kind::Unmarked;
    for (const char* suffix : kCompanions) {
        const fs::path name = file.string() + suffix;
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT && out.refusal.empty())
                out.refusal = "cannot look at " + name.string() + ": " + Errno();
            continue;
        }
        const bool log = std::strcmp(suffix, "-wal") == 0;
        out.anyLog = out.anyLog || log;
        if (!S_ISREG(st.st_mode)) {
            if (out.refusal.empty()) {
                out.refusal = name.string() + " is in the way: it is " +
                              (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") +
                              ", where SQLite keeps the store's journal; it is left as it is";
            }
            continue;
        }
        // SQLite rebuilds the shared memory of a log whatever it holds; an empty journal or
        // log holds nothing to lose.
        if (std::strcmp(suffix, "-shm") == 0 || st.st_size == 0)
            continue;
        unsigned char head[32];
        const long got = ReadHead(name, head, sizeof head);
        const bool own = log ? IsOwnLog(head, got, found.pageSize, holdsPages)
                             : IsOwnJournal(head, got, found.pageSize, holdsPages);
        // A journal in the making is its writer's, which SQLite reads around under its locks;
        // only one that no writer holds is played back, and a copy must see it. A journal
        // that changed while it was looked at was in the making too.
        struct stat again {};
        if (!log && (SomeoneWrites(file) || ::lstat(name.c_str(), &again) != 0 ||
                     again.st_ino != st.st_ino || again.st_size != st.st_size ||
                     again.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                     again.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
            continue;
        }
        if (own) {
            out.read.push_back(suffix);
            continue;
        }
        if (out.refusal.empty()) {
            out.refusal = name.string() +
                          " is in the way: it is not a journal of this store; it is left "
                          "as it is";
        }
    }
    return out;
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
    // Copies the file with the companions named by their suffixes; false with `why` when the
    // file is larger than a copy is worth, or there is no room.
    bool Make(const fs::path& path, const std::vector<std::string>& companions, std::string* why) {
        std::error_code ec;
        if (fs::file_size(path, ec) > kMaxCopyBytes || ec) {
            *why = ec ? ec.message() : "it is too large to copy";
            return false;
        }
        const fs::path temp = fs::temp_directory_path(ec);
        if (ec) {
            *why = "no temporary folder for a copy: " + ec.message();
            return false;
        }
        std::string pattern = (temp / "mirvane-store-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            *why = "no room for a copy: " + Errno();
            return false;
        }
        dir_ = pattern;
        file_ = dir_ / "store";
        std::vector<std::string> suffixes = {""};
        suffixes.insert(suffixes.end(), companions.begin(), companions.end());
        for (const std::string& suffix : suffixes) {
            const fs::path to = file_.string() + suffix;
            fs::copy_file(path.string() + suffix, to, ec);
            if (ec) {
                *why = ec.message();
                return false;
            }
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
        }
        return true;
    }
    const fs::path& file() const { return file_; }
    sqlite3* Open(std::string* why) const {
        sqlite3* db = OpenDatabase(file_.string(), SQLITE_OPEN_READWRITE, why);
        if (db)
            sqlite3_busy_timeout(db, kOpenBusyMilliseconds);
        return db;
    }

private:
    fs::path dir_, file_;
};

// "file:" and the path, escaped, as SQLite names a file to open with options.
std::string FileUri(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("/._-~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// A connection that reads the file and changes nothing, in it or beside it. Where a journal
// must be played back or a log folded in, or something beside the file is in the way, it
// reads a private copy (with only the store's own companions); otherwise the file where it
// lies, sharing SQLite's locks with the games writing it. A file in WAL mode is read without
// its shared memory, which a reader would otherwise make beside it: with no log it holds all.
class View {
public:
    ~View() { sqlite3_close_v2(db_); }
    sqlite3* Open(const fs::path& file, const Found& found, const Beside& beside,
                  std::string* why) {
        if (!beside.read.empty() || !beside.refusal.empty()) {
            if (!copy_.Make(file, beside.read, why))
                return nullptr;
            db_ = copy_.Open(why);
            return db_;
        }
        const std::string uri =
            FileUri(file) + (found.wal || beside.anyLog ? "?immutable=1" : "?mode=ro");
        db_ = OpenDatabase(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, why);
        if (db_)
            sqlite3_busy_timeout(db_, kOpenBusyMilliseconds);
        return db_;
    }

private:
    Snapshot copy_;
    sqlite3* db_ = nullptr;
};

// Opens the file to read despite damage: SQLite refuses a file shorter than its header says,
// and a schema with a damaged entry, unless the schema is writable, which nothing here
// writes. Only for reading what a damaged file still holds: the check that finds damage runs
// without it.
void Tolerate(sqlite3* db, bool on) {
    Exec(db, on ? "PRAGMA writable_schema=ON" : "PRAGMA writable_schema=OFF");
}

// --- What the file holds besides values ---

// A name out of the file, printable on the one line that reports it.
std::string Printable(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size() && i < 40; ++i)
        out += name[i] >= 0x20 && name[i] < 0x7f ? name[i] : '?';
    return name.size() > 40 ? out + "..." : out;
}

// What keeps the database from holding exactly what the game makes: its table, the table's
// key index, and nothing else. Empty in `what` when it holds just that; an SQLite result code.
int Stranger(sqlite3* db, std::string* what) {
    what->clear();
    bool table = false, index = false;
    int rc = Query(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
        const std::string type = Text(s, 0), name = Text(s, 1), owner = Text(s, 2);
        if (!table && type == "table" && name == "prefs" && owner == "prefs" &&
            Text(s, 3).rfind("CREATE TABLE ", 0) == 0) {
            table = true;
        } else if (!index && type == "index" && name == "sqlite_autoindex_prefs_1" &&
                   owner == "prefs" && sqlite3_column_type(s, 3) == SQLITE_NULL) {
            index = true;
        } else if (what->empty()) {
            const std::string kind = type.empty() ? "object" : Printable(type);
            *what = std::string("it holds ") + (std::strchr("aeiou", kind[0]) ? "an " : "a ") +
                    kind + " \"" + Printable(name) + "\" that the game never makes";
        }
    });
    if (rc != SQLITE_OK || !what->empty())
        return rc;
    if (!table) {
        *what = "it holds no Mirvane settings table";
        return rc;
    }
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
    const bool shaped = columns.size() == 2 && columns[0].name == "key" &&
                        SameWord(columns[0].type, "TEXT") && columns[0].pk == 1 &&
                        columns[1].name == "value" && SameWord(columns[1].type, "INTEGER") &&
                        columns[1].pk == 0 && columns[1].notNull == 1;
    if (rc == SQLITE_OK && (!shaped || !index))
        *what = "its settings table has another shape";
    return rc;
}

// --- Reading the values ---

struct Contents {
    Values values;
    bool damaged = false;
    int failure = SQLITE_OK;  // an error that is not damage (locked, unreadable)
    std::string why;
};

// Keeps the row `stmt` stands on (columns 0 and 1) in `into` when it holds what the game
// could have written, a text key and a 32-bit value, and its key is not there yet.
void KeepRow(sqlite3_stmt* stmt, Values& into) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT ||
        sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
        return;
    }
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return;
    }
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const int bytes = sqlite3_column_bytes(stmt, 0);
    into.emplace(std::string(key ? key : "", static_cast<std::size_t>(bytes)),
                 static_cast<std::int32_t>(v));
}

// Every row `sql` gives until it ends or meets damage; the result code that ended it.
int Scan(sqlite3* db, const char* sql, Values& into) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    for (long rows = 0; rc == SQLITE_OK && rows < kMaxSalvagedRows; ++rows) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            KeepRow(stmt, into);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
}

// Reads the row `rowid` into `into` (KeepRow); a row whose cells cannot be read is passed over.
void ReadRow(sqlite3_stmt* fetch, sqlite3_int64 rowid, Values& into) {
    sqlite3_bind_int64(fetch, 1, rowid);
    if (sqlite3_step(fetch) == SQLITE_ROW)
        KeepRow(fetch, into);
    sqlite3_reset(fetch);
}

// The rows the key index still leads to: the index alone gives each row's rowid, and each
// row is then read from the table by it, so that a row the table's own scan never reaches
// (past a page that stops it) is read where the table still finds it.
void ReadThroughIndex(sqlite3* db, Values& into) {
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* fetch = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1 "
                           "ORDER BY key",
                           -1, &keys, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED WHERE rowid = ?1", -1,
                           &fetch, nullptr) == SQLITE_OK) {
        std::vector<sqlite3_int64> rowids;
        while (rowids.size() < static_cast<std::size_t>(kMaxSalvagedRows) &&
               sqlite3_step(keys) == SQLITE_ROW) {
            rowids.push_back(sqlite3_column_int64(keys, 0));
        }
        for (const sqlite3_int64 rowid : rowids)
            ReadRow(fetch, rowid, into);
    }
    sqlite3_finalize(keys);
    sqlite3_finalize(fetch);
}

// Walks the table itself in rowid order, past the index and past damaged table pages, one
// rowid at a time, so that damage in one place costs only the rows there.
void WalkRows(sqlite3* db, Values& into) {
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
        return;
    }
    // Each pass starts past every rowid seen so far: a damaged page may hand its rows out of
    // order, and a walk that stepped back to them would meet the same damage for ever. Only
    // a pass that gets further counts as progress: one that hands back rows already passed
    // is a miss like one that hands back none.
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
            ReadRow(fetch, rowid, into);
        }
        sqlite3_reset(walk);
        if (rc == SQLITE_DONE || rowsSeen > kMaxSalvagedRows || !IsDamage(rc))
            break;
        if (++misses > kMaxMisses || cursor == std::numeric_limits<sqlite3_int64>::max())
            break;
        ++cursor;
    }
    sqlite3_finalize(walk);
    sqlite3_finalize(fetch);
}

// Every row of a damaged file that can still be read. A plain scan of the table first, as
// SQLite reads it in normal use, which follows the tree whatever order its pages are in; where
// that stops at damage, the rows the key index leads to and those a walk by rowid finds past
// the damaged pages. A key read more than one way keeps the plain scan's value.
Values ReadDamaged(sqlite3* db) {
    // One read transaction for all of it: no pass pays for taking and dropping the lock.
    Exec(db, "BEGIN");
    Values plain;
    const int rc = Scan(db, "SELECT key, value FROM prefs NOT INDEXED", plain);
    Values found;
    if (rc != SQLITE_OK) {
        WalkRows(db, found);
        Values indexed;
        ReadThroughIndex(db, indexed);
        for (auto& [key, value] : indexed)
            found[key] = value;
    }
    Exec(db, "ROLLBACK");
    for (auto& [key, value] : plain)
        found[key] = value;
    return found;
}

// A page size for a header whose field is damaged: the one at which the second page begins
// as a page of a tree, the size SQLite makes when none fits.
std::uint32_t GuessPageSize(const fs::path& file, std::uintmax_t size) {
    std::ifstream in(file, std::ios::binary);
    for (const std::uint32_t candidate :
         {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u}) {
        if (size < 2 * std::uintmax_t{candidate})
            continue;
        char type = 0;
        in.clear();
        in.seekg(candidate);
        if (in.get(type) && std::strchr("\x02\x05\x0a\x0d", type) && type != 0)
            return candidate;
    }
    return 4096;
}

// Mends the header of a private copy of our own file where it is damaged (HeaderDamage), with
// what the game always writes there, so that SQLite reads the pages behind it. Sets `text`
// when the text encoding was mended: a plain read of the file then gave other keys.
void MendHeader(const fs::path& copy, std::uintmax_t size, bool* text) {
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[100];
    if (!f.read(reinterpret_cast<char*>(h), sizeof h))
        return;
    std::memcpy(h, kMagic, sizeof kMagic);
    if (PageSizeOf(h) == 0) {
        const std::uint32_t guess = GuessPageSize(copy, size);
        h[16] = static_cast<unsigned char>(guess == 65536 ? 0 : guess >> 8);
        h[17] = static_cast<unsigned char>(guess == 65536 ? 1 : 0);
    }
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        h[18] = h[19] = 1;
    h[20] = 0;
    h[21] = 64;
    h[22] = h[23] = 32;
    if (const std::uint32_t schema = BigEndian(h + 44); schema < 1 || schema > 4)
        PutBigEndian(h + 44, 4);
    if ((BigEndian(h + 56) & 3) >= 2) {
        PutBigEndian(h + 56, 1);
        *text = true;
    }
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(h), sizeof h);
}

// Every value a damaged file of ours (or of the old shape) still gives, read without changing
// it: through a private copy, first as SQLite reads it in normal use, then with the header
// mended where it is damaged and the schema's damage tolerated (ReadDamaged). A file too large
// to copy is read where it lies.
Values SalvageRead(const fs::path& file, const Found& found, const Beside& beside) {
    std::string why;
    Snapshot copy;
    if (copy.Make(file, beside.read, &why)) {
        Values plain;
        if (sqlite3* db = copy.Open(&why)) {
            Exec(db, "BEGIN");
            Scan(db, "SELECT key, value FROM prefs NOT INDEXED", plain);
            Exec(db, "ROLLBACK");
            sqlite3_close_v2(db);
        }
        bool text = false;
        if (found.kind == Kind::Ours && !found.damage.empty())
            MendHeader(copy.file(), found.size, &text);
        Values values;
        if (sqlite3* db = copy.Open(&why)) {
            Tolerate(db, true);
            values = ReadDamaged(db);
            sqlite3_close_v2(db);
        }
        // Keys read as UTF-16 from a file the game wrote in UTF-8 are none of its keys.
        if (!text) {
            for (auto& [key, value] : plain)
                values[key] = value;
        }
        return values;
    }
    View view;
    Values values;
    if (sqlite3* db = view.Open(file, found, Beside{}, &why)) {
        Tolerate(db, true);
        values = ReadDamaged(db);
    }
    return values;
}

// Whether the file is sound as SQLite meets it in normal use (so without writable_schema,
// which would hide a header claiming more pages than the file holds), and, when `marked`,
// holds what the game makes and nothing else; its values when it is. The check and the read
// are one read transaction: no game commits between them.
Contents CheckAndRead(sqlite3* db, const fs::path& file, bool marked) {
    Contents out;
    Tolerate(db, false);
    std::string verdict;
    int rc = Exec(db, "BEGIN");
    if (rc == SQLITE_OK) {
        // The first finding, on one line; SQLite heads its list with the database's name.
        rc = Query(db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) {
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
    }
    if (rc == SQLITE_OK && verdict == "ok" && marked) {
        std::string stranger;
        rc = Stranger(db, &stranger);
        if (rc == SQLITE_OK && !stranger.empty())
            verdict = stranger;
    }
    if (rc == SQLITE_OK && verdict == "ok")
        rc = Scan(db, "SELECT key, value FROM prefs", out.values);
    const std::string described = rc != SQLITE_OK ? Describe(db, rc) : std::string();
    if (!sqlite3_get_autocommit(db))
        Exec(db, "ROLLBACK");
    if (rc != SQLITE_OK && !IsDamage(rc)) {
        out.failure = rc;
        out.why = described;
    } else if (rc != SQLITE_OK || verdict != "ok") {
        out.damaged = true;
        const std::string claim = PageClaim(file);
        out.why = !claim.empty() ? claim : rc != SQLITE_OK ? described : verdict;
    }
    if (out.damaged || out.failure != SQLITE_OK)
        out.values.clear();
    return out;
}

// --- Replacing a damaged file ---

// "<name>.corrupt-<unix time>", with a counter when that name is taken.
fs::path AsideName(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    fs::path aside = base;
    const auto taken = [](const fs::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0)
            return true;
        for (const char* suffix : kCompanions) {
            if (::lstat((p.string() + suffix).c_str(), &st) == 0)
                return true;
        }
        return false;
    };
    for (int n = 2; taken(aside); ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

// Renames without replacing what has the new name already.
bool MoveNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot promise it: the lock keeps other games from taking the name.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A lock on "<file>.lock", which every game takes before it decides to replace the store:
// a game that found the file damaged looks again once it holds the lock, so that it never
// moves aside the fresh file another game has just put in its place. The lock file is empty,
// made when needed and removed when the lock is let go.
class RepairLock {
public:
    ~RepairLock() {
        if (fd_ < 0)
            return;
        // Removed while still held: a game waiting on this file finds it no longer named, and
        // makes the next.
        struct stat held {};
        if (::fstat(fd_, &held) == 0 && held.st_size == 0 && SameFile(name_, held))
            ::unlink(name_.c_str());
        ::close(fd_);
    }
    bool Take(const fs::path& file, std::string* why) {
        name_ = file.string() + ".lock";
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kRepairWaitMilliseconds);
        for (;;) {
            const int fd = ::open(name_.c_str(),
                                  O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
            if (fd < 0) {
                *why = "cannot make " + name_.string() + ": " + Errno();
                return false;
            }
            struct stat held {};
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_size != 0) {
                ::close(fd);
                *why = name_.string() + " is in the way: it is not a lock the game made";
                return false;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (SameFile(name_, held)) {
                    fd_ = fd;
                    return true;
                }
                ::close(fd);  // let go and removed meanwhile
                continue;
            }
            const int err = errno;
            ::close(fd);
            if (err != EWOULDBLOCK && err != EINTR) {
                *why = "cannot lock " + name_.string() + ": " + std::strerror(err);
                return false;
            }
            if (std::chrono::steady_clock::now() > until) {
                *why = "another game has held " + name_.string() + " for too long";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    fs::path name_;
    int fd_ = -1;
};

// A store holding `values`, written whole under a name of its own beside `file` and synced,
// so that the file's own name only ever points to a whole store. Its name, or empty with `why`.
fs::path MakeFresh(const fs::path& file, const Values& values, mode_t mode, std::string* why) {
    std::string name = file.string() + ".fresh-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = "no fresh file can be made beside it: " + Errno();
        return {};
    }
    ::fchmod(fd, mode & 0666);
    ::close(fd);
    sqlite3* db = OpenDatabase(name, SQLITE_OPEN_READWRITE, why);
    int rc = db ? SQLITE_OK : SQLITE_CANTOPEN;
    if (db) {
        const std::string begin =
            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN;" +
            std::string(kCreateTable) + "; PRAGMA application_id=" +
            std::to_string(static_cast<std::int32_t>(SqliteStore::kApplicationId)) +
            "; PRAGMA user_version=" + std::to_string(SqliteStore::kFormat) + ";";
        rc = Exec(db, begin.c_str());
        sqlite3_stmt* insert = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert,
                                    nullptr);
        for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
            sqlite3_bind_text(insert, 1, it->first.data(), static_cast<int>(it->first.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(insert, 2, it->second);
            rc = sqlite3_step(insert);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (rc == SQLITE_OK)
            rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK)
            *why = "no fresh file can be written beside it: " + Describe(db, rc);
        sqlite3_close_v2(db);
    }
    if (rc != SQLITE_OK) {
        ::unlink(name.c_str());
        ::unlink((name + "-journal").c_str());
        return {};
    }
    return name;
}

// Gives the damaged file, open as `fd`, the name `aside` too. Its own name keeps pointing to
// it until the fresh file takes that name, so that a game opening the store meanwhile never
// finds it missing. `linked` tells whether it was a link (else, where the file system has
// none, a rename).
bool KeepAside(int fd, const struct stat& checked, const fs::path& file, const fs::path& aside,
               bool* linked, std::string* why) {
    *linked = true;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc: by name, which the lock keeps in place.
    if (errno != EEXIST && ::link(file.c_str(), aside.c_str()) == 0) {
        if (SameFile(aside, checked))
            return true;
        ::unlink(aside.c_str());
        errno = ESTALE;
    }
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
        *linked = false;
        if (MoveNoReplace(file, aside))
            return true;
    }
    *why = "it cannot be moved aside: " + Errno();
    return false;
}

// Puts `fresh` in the place of the damaged `file` (open as `fd`, the file `checked`), which is
// kept as `aside` with its journals: one left behind would be played into the fresh file.
// False with `why`, everything where it was.
bool SwapIn(int fd, const struct stat& checked, const fs::path& file, const fs::path& fresh,
            const fs::path& aside, std::string* why) {
    bool linked = true;
    if (!KeepAside(fd, checked, file, aside, &linked, why))
        return false;
    std::vector<std::string> moved;
    const auto undo = [&](const std::string& what) {
        for (const std::string& suffix : moved)
            MoveNoReplace(aside.string() + suffix, file.string() + suffix);
        if (linked)
            ::unlink(aside.c_str());
        else
            MoveNoReplace(aside, file);
        *why = what;
        return false;
    };
    for (const char* suffix : kCompanions) {
        struct stat st {};
        const fs::path companion = file.string() + suffix;
        if (::lstat(companion.c_str(), &st) != 0)
            continue;
        if (!MoveNoReplace(companion, aside.string() + suffix))
            return undo("its journal cannot be moved aside: " + Errno());
        moved.push_back(suffix);
    }
    if (linked && !SameFile(file, checked))
        return undo("it changed while it was replaced");
    if (::rename(fresh.c_str(), file.c_str()) != 0)
        return undo("the fresh file cannot take its place: " + Errno());
    SyncFolder(file);
    return true;
}

enum class Fix {
    Replaced,   // the fresh file is in place
    LookAgain,  // it is sound after all, or gone, or changed: open it as it is now
    Failed,     // nothing was moved: play on with `values`, unsaved
};

struct Outcome {
    Fix fix = Fix::Failed;
    Values values;
    std::string why;  // the damage, or for Failed why nothing could be done
    fs::path aside;
};

// Replaces the damaged store at `file` by a fresh one holding every value that can be read,
// the damaged file kept as "<name>.corrupt-<unix time>" (never deleted) with its journals.
// `damage` is what the caller found in the file `device` and `inode` name. Decided under the
// repair lock, on the file as it is then: when another game has replaced it meanwhile, the
// file at that name is another, and is left to be opened as it is. A file once damaged stays
// so (a repair always makes a new file), so the same file needs no second check, which could
// not see damage that only a write meets.
Outcome Replace(const fs::path& file, const std::string& damage, dev_t device, ino_t inode) {
    Outcome out;
    RepairLock lock;
    std::string why;
    if (!lock.Take(file, &why)) {
        const Found found = LookAt(file);
        if (found.kind == Kind::Ours || found.kind == Kind::Unmarked)
            out.values = SalvageRead(file, found, LookBeside(file, found));
        out.why = "it is damaged (" + damage + "), and " + why;
        return out;
    }
    const Found found = LookAt(file);
    if ((found.kind != Kind::Ours && found.kind != Kind::Unmarked) || found.device != device ||
        found.inode != inode) {
        out.fix = Fix::LookAgain;
        return out;
    }
    const Beside beside = LookBeside(file, found);
    if (!beside.refusal.empty()) {
        out.values = SalvageRead(file, found, beside);
        out.why = beside.refusal;
        return out;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat checked {};
    if (fd < 0 || ::fstat(fd, &checked) != 0 || !S_ISREG(checked.st_mode) ||
        checked.st_dev != device || checked.st_ino != inode) {
        if (fd >= 0)
            ::close(fd);
        out.fix = Fix::LookAgain;
        return out;
    }
    const auto done = [&](Fix fix) {
        ::close(fd);
        out.fix = fix;
        return out;
    };
    out.values = SalvageRead(file, found, beside);
    if (!SameFile(file, checked))
        return done(Fix::LookAgain);
    const fs::path fresh = MakeFresh(file, out.values, checked.st_mode, &why);
    const fs::path aside = AsideName(file);
    if (fresh.empty() || !SwapIn(fd, checked, file, fresh, aside, &why)) {
        if (!fresh.empty())
            ::unlink(fresh.c_str());
        out.why = "it is damaged (" + damage + ") and " + why;
        return done(Fix::Failed);
    }
    out.why = damage;
    out.aside = aside;
    return done(Fix::Replaced);
}

void ReportReplaced(const fs::path& file, const Outcome& o) {
    std::fprintf(stderr,
                 "mirvane: the settings file %s was damaged (%s); %zu values could be "
                 "read and are kept in a fresh file; the damaged one is kept as %s\n",
                 file.c_str(), o.why.c_str(), o.values.size(), o.aside.c_str());
}

// Whether this process may write the file (when it exists) and make journals beside it;
// `why` says what stops it.
bool CanWrite(const fs::path& path, bool exists, std::string* why) {
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
        *why = std::string("the file cannot be written: ") + Errno();
        return false;
    }
    // The nearest folder that exists: the missing ones are made below it.
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        *why = "the folder " + folder.string() + " cannot be written: " + Errno();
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

// For a file without our mark: the refusal unless it holds our table and nothing else, as
// versions before the mark made it. Looked into without changing it: it may be someone
// else's.
std::optional<std::string> NotOldShape(const fs::path& file, const Found& found,
                                       const Beside& beside) {
    if (found.size > kMaxUnmarkedBytes)
        return NotOurs(file, "it is too large");
    View view;
    std::string why;
    sqlite3* db = view.Open(file, found, beside, &why);
    if (!db) {
        return "cannot look into " + file.string() + " (" + why +
               "); it is left as it is; choose another with --store FILE";
    }
    Tolerate(db, true);
    std::string stranger;
    if (Stranger(db, &stranger) != SQLITE_OK || !stranger.empty())
        return NotOurs(file, stranger.empty() ? "it holds no Mirvane settings table" : stranger);
    return std::nullopt;
}

// The values of a file the game cannot write, to play with: read as it is when it is sound,
// else what a salvage would keep.
Values ReadToPlay(const fs::path& file, const Found& found, const Beside& beside) {
    if (found.damage.empty()) {
        View view;
        std::string why;
        if (sqlite3* db = view.Open(file, found, beside, &why)) {
            Contents contents = CheckAndRead(db, file, found.kind == Kind::Ours);
            if (!contents.damaged && contents.failure == SQLITE_OK)
                return std::move(contents.values);
        }
    }
    return SalvageRead(file, found, beside);
}

// Opens the file to write, making it when missing. Reading it at start waits longer for
// another game's locks than a frame may.
sqlite3* OpenReadWrite(const fs::path& path, std::string* why) {
    sqlite3* db = OpenDatabase(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (db)
        sqlite3_busy_timeout(db, kOpenBusyMilliseconds);
    return db;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& path,
                                               std::string* error) {
    if (path.empty())
        return Refuse(error, "no settings file given");
    if (std::string misnamed = FileForAFolder(path); !misnamed.empty())
        return Refuse(error, std::move(misnamed));
    const fs::path file = Resolve(path);

    for (int turn = 0; turn < kOpenTurns; ++turn) {
        const Found found = LookAt(file);
        if (found.kind == Kind::Refused)
            return Refuse(error, found.refusal);
        const bool exists = found.kind != Kind::Missing;
        const bool holdsValues = found.kind == Kind::Ours || found.kind == Kind::Unmarked;
        const Beside beside = LookBeside(file, found);
        if (found.kind == Kind::Unmarked) {
            if (std::optional<std::string> refusal = NotOldShape(file, found, beside))
                return Refuse(error, std::move(*refusal));
        }
        std::string cannot;
        const bool writable = CanWrite(file, exists, &cannot);
        if (!writable || !beside.refusal.empty()) {
            return Unsaved(file, holdsValues ? ReadToPlay(file, found, beside) : Values{},
                           writable ? beside.refusal : cannot);
        }

        // The check runs on the file itself, under SQLite's locks, which no copy has: a journal
        // left by a killed writer is played back first, as SQLite does in normal use.
        std::string damage = found.damage;
        if (damage.empty()) {
            std::unique_ptr<SqliteStore> store =
                OpenWritable(file, exists, holdsValues, found.kind == Kind::Ours, error, &damage);
            if (store && exists) {
                store->device_ = found.device;
                store->inode_ = found.inode;
            }
            if (store || damage.empty())
                return store;
        }
        const Outcome outcome = Replace(file, damage, found.device, found.inode);
        if (outcome.fix == Fix::Failed)
            return Unsaved(file, outcome.values, outcome.why);
        if (outcome.fix == Fix::Replaced)
            ReportReplaced(file, outcome);
    }
    return Unsaved(file, {}, "it was found damaged again each time it was replaced");
}

std::string SqliteStore::Refusal(const std::filesystem::path& path) {
    if (path.empty())
        return "no settings file given";
    if (std::string misnamed = FileForAFolder(path); !misnamed.empty())
        return misnamed;
    const fs::path file = Resolve(path);
    const Found found = LookAt(file);
    if (found.kind == Kind::Refused)
        return found.refusal;
    if (found.kind == Kind::Unmarked) {
        if (std::optional<std::string> refusal = NotOldShape(file, found, LookBeside(file, found)))
            return std::move(*refusal);
    }
    return {};
}

std::unique_ptr<SqliteStore> SqliteStore::OpenWritable(const std::filesystem::path& path,
                                                       bool exists, bool holdsValues, bool marked,
                                                       std::string* error, std::string* damage) {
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
    if (holdsValues) {
        contents = CheckAndRead(db, path, marked);
        if (contents.failure != SQLITE_OK) {
            sqlite3_close_v2(db);
            return Refuse(error, "cannot read the settings file " + path.string() + ": " +
                                     contents.why + "; it is left as it is");
        }
        if (contents.damaged) {
            sqlite3_close_v2(db);
            *damage = contents.why;
            return nullptr;
        }
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(path, db, std::move(contents.values)));
    if (struct stat st{}; !exists && ::stat(path.c_str(), &st) == 0) {
        store->device_ = st.st_dev;
        store->inode_ = st.st_ino;
    }
    if (!store->Ready()) {
        // Damage that the first writes meet is damage like any other.
        if (store->damaged_ && holdsValues) {
            *damage = store->failure_;
            return nullptr;
        }
        store->ReportOnce(store->failure_);
    }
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
    const fs::path file = Resolve(path);
    const Found found = LookAt(file);
    if (found.kind == Kind::Refused)
        return fail(found.refusal);
    if (found.kind == Kind::Missing || found.kind == Kind::Empty)
        return store({});
    const Beside beside = LookBeside(file, found);
    if (found.kind == Kind::Unmarked) {
        if (std::optional<std::string> refusal = NotOldShape(file, found, beside))
            return fail(std::move(*refusal));
    }
    const auto damaged = [&](const std::string& why) {
        return fail("the settings file " + file.string() + " is damaged (" + why +
                    "); it is left as it is; the game keeps what can be read when it opens it");
    };
    if (!found.damage.empty())
        return damaged(found.damage);
    View view;
    std::string why;
    sqlite3* db = view.Open(file, found, beside, &why);
    if (!db)
        return fail("cannot read the settings file " + file.string() + ": " + why);
    Contents contents = CheckAndRead(db, file, found.kind == Kind::Ours);
    if (contents.failure != SQLITE_OK)
        return fail("cannot read the settings file " + file.string() + ": " + contents.why);
    if (contents.damaged)
        return damaged(contents.why);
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
    damaged_ = IsDamage(rc);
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
        return damaged_ && Recover() && Commit();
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
    if (rc != SQLITE_OK) {
        Failed(rc);
        // A file damaged under the game is replaced as one found damaged at the start.
        return IsDamage(rc) && Recover() && Commit();
    }
    // What the file holds now, with what other games added since this one read it.
    for (const auto& [key, sum] : sums)
        values_[*key] = sum;
    pending_.clear();
    adds_.clear();
    raises_.clear();
    return true;
}

bool SqliteStore::Recover() {
    if (recovered_ || !db_)
        return false;
    // Once a run: a fresh file that is damaged at once is not replaced again and again.
    recovered_ = true;
    for (sqlite3_stmt** statement : {&set_, &add_, &raise_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    ready_ = false;
    damaged_ = false;
    const Outcome outcome =
        Replace(path_, failure_, static_cast<dev_t>(device_), static_cast<ino_t>(inode_));
    if (outcome.fix == Fix::Failed) {
        failure_ = outcome.why;
        return false;
    }
    if (outcome.fix == Fix::Replaced)
        ReportReplaced(path_, outcome);
    const Found found = LookAt(path_);
    std::string why;
    sqlite3* db = found.kind == Kind::Ours ? OpenReadWrite(path_, &why) : nullptr;
    if (!db) {
        failure_ = why.empty() ? "it is no longer a settings file of the game" : why;
        return false;
    }
    Contents contents = CheckAndRead(db, path_, true);
    if (contents.damaged || contents.failure != SQLITE_OK) {
        sqlite3_close_v2(db);
        failure_ = contents.why;
        return false;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    db_ = db;
    device_ = found.device;
    inode_ = found.inode;
    // What this run knew and the file no longer holds goes back in with the next commit; a
    // count waiting to be added to a value that was lost is the whole value now.
    for (const auto& [key, value] : values_) {
        if (contents.values.count(key) || pending_.count(key))
            continue;
        pending_.emplace(key, value);
        adds_.erase(key);
        raises_.erase(key);
    }
    return Ready();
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
    if (groups_ > 0) {
        put(pending_);
        return;
    }
    if (!Waiting() && ready_ && MayTry()) {
        const int rc = Write(key, value);
        if (rc == SQLITE_OK) {
            Wrote();
            return;
        }
        Failed(rc);
        put(pending_);
        // Damage met by a write goes the way of a commit, which replaces the file.
        if (damaged_) {
            CommitOrReport();
            return;
        }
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
    if (groups_ == 0)
        CommitOrReport();
}

void SqliteStore::EndGroup() {
    if (groups_ > 0 && --groups_ == 0)
        CommitOrReport();
}

std::optional<std::int32_t> SqliteStore::WriteNow(sqlite3_stmt* statement, std::string_view key,
                                                  std::int32_t value) {
    std::int32_t kept = 0;
    if (const int rc = WriteReturning(statement, key, value, &kept); rc != SQLITE_OK) {
        Failed(rc);
        // Damage is left to the commit that follows, which replaces the file.
        if (!damaged_)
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
    const bool now = groups_ == 0 && !Waiting() && ready_ && MayTry();
    if (now) {
        if (const auto sum = WriteNow(add_, key, delta))
            return *sum;
    }
    const std::string name(key);
    KeepAdd(name, delta);
    if (groups_ == 0 && (!now || damaged_))
        CommitOrReport();
    return values_.find(name)->second;
}

std::vector<std::int32_t> SqliteStore::AddMany(
    std::span<const std::pair<std::string, std::int32_t>> deltas) {
    for (const auto& [key, delta] : deltas)
        KeepAdd(key, delta);
    if (groups_ == 0)
        CommitOrReport();
    std::vector<std::int32_t> sums;
    sums.reserve(deltas.size());
    for (const auto& [key, delta] : deltas)
        sums.push_back(values_.find(key)->second);
    return sums;
}

std::int32_t SqliteStore::Raise(std::string_view key, std::int32_t value) {
    const bool now = groups_ == 0 && !Waiting() && ready_ && MayTry();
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
    if (groups_ == 0 && (!now || damaged_))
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
