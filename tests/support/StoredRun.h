// What a run of the game left in its store, and whether a run that was stopped (by a signal,
// on a full disk) left what a normal run of the same levels leaves.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace mv::test {

// Every row of the file, as a later run of the game would read them.
inline std::map<std::string, std::int64_t> RowsOnDisk(const std::filesystem::path& file) {
    std::map<std::string, std::int64_t> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                    sqlite3_column_int64(stmt, 1);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// The store's write lock, held as another game holds it while it commits, until Release.
// A headless game commits at almost every frame: a plain busy timeout, which sleeps longer
// and longer between tries, can wait seconds for a gap, so this one tries again and again.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            return;
        sqlite3_busy_handler(
            db_,
            [](void*, int tries) {
                ::usleep(50);
                return tries < 200000 ? 1 : 0;
            },
            nullptr);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldLock() {
        Release();
        sqlite3_close(db_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    void Release() {
        if (held_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A stopped run of `mirvane --headless <options>` on a fresh store printed `levels` levels
// and left `rows`. It may have finished one more level in the frame it stopped, and added
// frames of the level under way. Empty when its store holds what a normal run of those
// levels (or of one more) holds, the count of frames added between the two; else what
// differs. The normal runs are made in `dir`.
inline std::string DifferenceFromANormalRun(const std::map<std::string, std::int64_t>& rows,
                                            const std::string& options, int levels,
                                            const std::filesystem::path& dir) {
    std::map<std::string, std::int64_t> normal[2];
    for (int more = 0; more < 2; ++more) {
        const std::filesystem::path file = dir / ("normal-" + std::to_string(more) + ".sqlite3");
        const ProgramRun r = RunProgram(std::string(MIRVANE_BINARY) + " --headless --autoplay " +
                                            std::to_string(levels + more) + " " + options +
                                            " --store " + file.string(),
                                        dir);
        if (r.exitCode != 0)
            return "the normal run failed: " + r.err;
        normal[more] = RowsOnDisk(file);
    }
    const auto added = [](const std::string& key) {
        return key.rfind("0_progress_added_", 0) == 0;
    };
    std::ostringstream differences[2];
    for (int more = 0; more < 2; ++more) {
        std::map<std::string, std::int64_t> keys = rows;
        keys.insert(normal[more].begin(), normal[more].end());
        for (const auto& [key, unused] : keys) {
            const auto got = rows.find(key);
            const auto want = normal[more].find(key);
            const bool same =
                got != rows.end() && want != normal[more].end() &&
                (added(key) ? got->second >= normal[0][key] && got->second <= normal[1][key]
                            : got->second == want->second);
            if (!same) {
                differences[more] << " " << key << "="
                                  << (got == rows.end() ? std::string("none")
                                                        : std::to_string(got->second))
                                  << " (normal: "
                                  << (want == normal[more].end() ? std::string("none")
                                                                 : std::to_string(want->second))
                                  << ")";
            }
        }
        if (differences[more].str().empty())
            return {};
    }
    return "after " + std::to_string(levels) + " levels:" + differences[0].str() +
           "; after one more:" + differences[1].str();
}

}  // namespace mv::test
