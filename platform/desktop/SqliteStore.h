// The settings store on disk: one SQLite file, one table of integer values by key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Store.h"
#include "platform/desktop/DesktopBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mv {

class SqliteStore : public Store {
public:
    // Marks every store file, so that no other program's file is ever taken for one.
    static constexpr std::uint32_t kApplicationId = 0x4D495256;  // "MIRV"
    static constexpr std::uint32_t kFormat = 1;

    // Opens the file, or makes it (and its missing folders) when it does not exist or is
    // empty; a symbolic link is followed, and stays. Only our own file is opened: one with our
    // application id, or one of the shape older versions made (our table and nothing else),
    // which is then marked. Anything else gives null with the reason in `error`, and the file
    // is left exactly as it was: no journal is made beside it.
    // Our own file is damaged when SQLite in normal use would meet damage in it, when its
    // header is damaged where the mark can still be read, or when it holds anything besides
    // our table and its key index (which never runs). It is then read row by row, kept aside
    // as "<name>.corrupt-<unix time>" (never deleted) and replaced by a fresh store with every
    // value that could be read, with one line on stderr. Games opening one damaged file at
    // once replace it once: the others take the fresh file. A file that the game's writes find
    // damaged later is replaced the same way, once a run.
    // A file or folder that cannot be written still gives a store: it reads what the file
    // holds, keeps changes in memory (Saving() is false) and says so once on stderr. So does
    // a file with something beside it under a journal's name that is not its journal (a
    // folder, a stray file): that is left as it is.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, std::string* error);
    // Why Open would refuse the file (not ours, a folder, a file where a folder of the path
    // should be), found as OpenReadOnly looks: nothing is written, made or played back. Empty
    // when Open would take it, make it, salvage it or play on it unsaved. A run that opens
    // the store later (once a window is open) asks this first, to end before it starts.
    static std::string Refusal(const std::filesystem::path& path);
    // Reads the file for a tool that only looks: nothing is written to it or made beside it
    // (SQLite reads it in place, read-only, or a private copy when a journal must be played
    // back), and a missing file is not made. A missing or empty file gives an empty store; a
    // damaged one, or one that is not ours, gives null with the reason. What is set on the
    // store stays in memory.
    static std::unique_ptr<SqliteStore> OpenReadOnly(const std::filesystem::path& path,
                                                     std::string* error);
    // Closes first, when the run has not.
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool Has(std::string_view key) const override;
    // Nothing for a missing key and for a stored value that is not a 32-bit integer.
    std::optional<std::int32_t> Get(std::string_view key) const override;
    // Committed when it returns, together with every earlier value that could not be: a
    // process killed right after loses nothing. Another game on the file may hold its lock
    // at that moment: the value then waits a few milliseconds at most, and otherwise stays
    // waiting, quietly, for the next frame or the next write (see OnFrame).
    void Set(std::string_view key, std::int32_t value) override;
    // All in one transaction.
    void SetMany(std::span<const std::pair<std::string, std::int32_t>> values) override;
    void BeginGroup() override { ++groups_; }
    void EndGroup() override;
    // One statement adds in the file, so that games sharing the file never lose each other's
    // counts; the value given is the file's, with what the others added. A stored value that
    // is not a 32-bit integer (which Get does not give) counts as missing. When the add
    // cannot be written now the sum is kept in memory and the delta waits for the next
    // write, which adds it to whatever the file holds by then.
    std::int32_t Add(std::string_view key, std::int32_t delta) override;
    // All in one transaction.
    std::vector<std::int32_t> AddMany(
        std::span<const std::pair<std::string, std::int32_t>> deltas) override;
    // In one statement too; while nothing can be written the value waits as a delta would.
    // A key is either a counter (Add) or a value that only grows (Raise), never both.
    std::int32_t Raise(std::string_view key, std::int32_t value) override;
    // Values waiting only for another game's lock count as saving: they go in within a frame
    // or two. A full disk, a file that cannot be written or an error does not.
    bool Saving() const override;
    // The frame loop's tick: what waits for a lock is tried again at the next frame (a lock
    // met again and again less often, up to a quarter of a second apart), and once a second
    // what waits for any other reason.
    void OnFrame() override;
    // Writes what waits, waiting for another game's lock as long as opening does; nothing is
    // printed. True when nothing is left unsaved.
    bool Flush() override;
    // The end of the run: flushes, and when values are still unsaved (the disk still full,
    // the file never writable) says in one line on stderr how many are lost, and which.
    // False then. A store opened only to read has nothing to lose and says nothing. The
    // destructor closes a store the run has not closed.
    bool Close();
    // The keys of the values not in the file yet, in key order.
    std::vector<std::string> UnsavedKeys() const;

    const std::filesystem::path& path() const { return path_; }

private:
    using Values = std::map<std::string, std::int32_t, std::less<>>;

    SqliteStore(std::filesystem::path path, sqlite3* db, Values values);
    // Open once the file is known to be writable, with nothing in the way beside it: makes it
    // (and its folders) unless it `exists`, and reads what it holds when it `holdsValues`
    // (ours when `marked`, or of the old shape). A damaged file gives null with the damage in
    // `damage`; one that cannot be read, null with the reason in `error`.
    static std::unique_ptr<SqliteStore> OpenWritable(const std::filesystem::path& path, bool exists,
                                                     bool holdsValues, bool marked,
                                                     std::string* error, std::string* damage);
    // Plays on with what was read, saving nothing; the player hears `why` once.
    static std::unique_ptr<SqliteStore> Unsaved(const std::filesystem::path& path, Values values,
                                                const std::string& why);
    // Journal mode, table and mark; true once the file takes writes.
    bool Ready();
    // The steps of Ready; each false with failure_ set.
    bool SetJournal();
    bool MarkFile();
    bool PrepareWrites();
    // Notes the failure `rc` and rolls back a transaction left open; false.
    bool Failed(int rc);
    // Replaces the file after a write met damage in it, as Open replaces one found damaged,
    // and opens the fresh file; what this run read and the fresh file lacks is to be written
    // again. Once a run; true when the store takes writes again.
    bool Recover();
    // Prepares `statement` unless it already is; an SQLite result code.
    int Prepare(const std::string& sql, sqlite3_stmt** statement);
    // Writes one value with the prepared statement; an SQLite result code.
    int Write(std::string_view key, std::int32_t value);
    // Adds to one value with the prepared statement, giving the file's new value in `sum`;
    // an SQLite result code.
    int WriteAdd(std::string_view key, std::int32_t delta, std::int32_t* sum);
    // Runs one of the statements that give the file's new value back: add_ or raise_.
    static int WriteReturning(sqlite3_stmt* statement, std::string_view key, std::int32_t value,
                              std::int32_t* kept);
    // Keeps an add that waits for the next commit; the sum in values_.
    void KeepAdd(const std::string& key, std::int32_t delta);
    // Runs `statement` (add_ or raise_) for one value now, when nothing else waits, and keeps
    // what the file gives back; nothing when the write fails.
    std::optional<std::int32_t> WriteNow(sqlite3_stmt* statement, std::string_view key,
                                         std::int32_t value);
    // Whether something waits to be written.
    bool Waiting() const;
    // Whether a write may be tried now: the file takes writes, and no lock was met in this
    // frame (one short wait per frame at most).
    bool MayTry() const;
    // After a write that got through, or one that did not (`rc`): a lock met is only noted,
    // any other failure is told once.
    void Wrote();
    void Missed(int rc);
    // Writes every pending value and add in one transaction.
    bool Commit();
    // Commit when a write may be tried, telling the player once when it fails for another
    // reason than a lock.
    void CommitOrReport();
    void ReportOnce(const std::string& why);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;  // null when nothing can be written in this run
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* add_ = nullptr;
    sqlite3_stmt* raise_ = nullptr;
    bool ready_ = false;
    Values values_;   // what this run reads: the file's values and every Set since
    Values pending_;  // set but not yet committed (disk full, file locked, read-only)
    Values adds_;     // deltas not yet added in the file, for keys not in pending_
    Values raises_;   // values not yet raised to in the file, for keys in neither
    std::string failure_;
    bool damaged_ = false;                  // failure_ is damage in the file
    bool recovered_ = false;                // Recover has run
    std::uint64_t device_ = 0, inode_ = 0;  // the file db_ was opened on
    int failureCode_ = 0;   // the SQLite result of the write that did not get through
    int groups_ = 0;        // write groups open: the writes wait for the last one to end
    bool lockMet_ = false;  // the values wait only for another game's lock
    bool reported_ = false;
    // A lock met since the last frame began; when (steady clock, ns), for a store nobody
    // ticks.
    bool missed_ = false;
    std::int64_t missedAt_ = 0;
    int misses_ = 0;            // locks met in a row
    int framesToSkip_ = 0;      // before the frame loop tries again
    std::int64_t triedAt_ = 0;  // the last try that failed for another reason
    bool closed_ = false;
    bool keepsInMemory_ = false;  // opened only to read: nothing is meant to be saved
};

}  // namespace mv
