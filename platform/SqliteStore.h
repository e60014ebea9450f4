// The settings store on disk: one SQLite file, one table of integer values by key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mv {

class SqliteStore : public Store {
public:
    // Opens or creates the file, making its missing parent folders. A file that cannot be
    // read as our settings (not a database, damaged, a table of another shape) is renamed
    // aside to "<name>.corrupt-<unix time>" with one line on stderr, and a fresh store
    // starts in its place. Null, with the reason in `error`, when the folder cannot be
    // written or the file cannot be opened at all.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, std::string* error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool Has(std::string_view key) const override;
    // Nothing for a missing key and for a stored value that is not a 32-bit integer.
    std::optional<std::int32_t> Get(std::string_view key) const override;
    // Committed when it returns: a process killed right after loses nothing.
    void Set(std::string_view key, std::int32_t value) override;

    const std::filesystem::path& path() const { return path_; }

private:
    SqliteStore(std::filesystem::path path, sqlite3* db);
    bool Prepare(std::string* error);
    bool Write(std::string_view key, std::int32_t value);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    // Values whose write failed (disk full, file taken away): still read back in this run
    // and written again with the next value that is set.
    std::map<std::string, std::int32_t, std::less<>> unsaved_;
    bool reportedFailure_ = false;
};

}  // namespace mv
