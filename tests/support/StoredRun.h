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

// The most number frames laid ahead of the runner at once, and so counted in progress_added
// and not yet in the record: what a kill can cost the record, per kill. Worked out from the
// layout (offsetForward 30, runner depth 0.7, gate gap 2.1; RecordLag in
// tests/core/test_number_record.cpp) for one-digit numbers (two gates a frame, 9) and
// two-digit ones (three gates, 6).
inline constexpr int kFramesAheadOneDigit = 9;
inline constexpr int kFramesAheadTwoDigits = 6;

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

// What a stopped run's record of one number may hold between two normal runs' records
// (`before` at the last level it printed, `after` one level on): each frame judged meanwhile
// counts, in the order played. Empty when `got` fits, else why not. Keys absent read 0.
inline std::string RecordFits(const std::map<std::string, std::int64_t>& got,
                              const std::map<std::string, std::int64_t>& before,
                              const std::map<std::string, std::int64_t>& after,
                              const std::string& counts) {
    const auto at = [](const std::map<std::string, std::int64_t>& rows, const std::string& key) {
        const auto it = rows.find(key);
        return it == rows.end() ? std::int64_t{0} : it->second;
    };
    const std::string field = counts.substr(0, counts.rfind("record_"));  // the user prefix
    const std::string number = counts.substr(field.size() + 7);           // "L_N"
    const std::int64_t heard[3] = {at(before, counts) / 100000, at(got, counts) / 100000,
                                   at(after, counts) / 100000};
    const std::int64_t wrong[3] = {at(before, counts) % 100000, at(got, counts) % 100000,
                                   at(after, counts) % 100000};
    if (heard[1] < heard[0] || heard[1] > heard[2] || wrong[1] < wrong[0] || wrong[1] > wrong[2])
        return "its counts";
    // The answers' places in the sequence only grow.
    for (const char* plain : {"record_right_", "record_wrong_at_"}) {
        const std::string key = field + plain + number;
        if (at(got, key) < at(before, key) || at(got, key) > at(after, key))
            return key;
    }
    // The streak went on with every right answer since, or began again after a wrong one.
    const std::string streak = field + "record_streak_" + number;
    const std::int64_t heardSince = heard[1] - heard[0], wrongSince = wrong[1] - wrong[0];
    const bool fits = wrongSince == 0 ? at(got, streak) == at(before, streak) + heardSince
                                      : at(got, streak) <= heardSince - wrongSince;
    return fits ? std::string() : streak;
}

// A stopped run of `mirvane --headless <options>` on a fresh store printed `levels` levels
// and left `rows`. It may have finished one more level in the frame it stopped, and added
// frames of the level under way; the record, and the day's counts, count each of those frames
// once it is judged.
// Empty when its store holds what a normal run of those levels (or of one more) holds, with
// the frames added and the record in between the two; else what differs. The normal runs
// are made in `dir`.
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
    // The record of the numbers, checked number by number from its counts' key.
    const auto record = [](const std::string& key) { return key.rfind("0_record_", 0) == 0; };
    const auto counts = [](const std::string& key) {
        return key.rfind("0_record_", 0) == 0 &&
               key.find_first_not_of("0123456789_", 9) == std::string::npos;
    };
    const auto taken = [](const std::string& key) {
        return key.rfind("0_record_taken_for_", 0) == 0;
    };
    // A day's heard and wrong counts, judged frame by frame as the record's are.
    const auto day = [](const std::string& key) { return key.rfind("0_day_", 0) == 0; };
    std::ostringstream differences[2];
    for (int more = 0; more < 2; ++more) {
        std::map<std::string, std::int64_t> keys = rows;
        keys.insert(normal[more].begin(), normal[more].end());
        keys.insert(normal[1].begin(), normal[1].end());
        for (const auto& [key, unused] : keys) {
            const auto got = rows.find(key);
            const auto want = normal[more].find(key);
            const auto value = [](const std::map<std::string, std::int64_t>& m,
                                  const std::string& k) {
                const auto it = m.find(k);
                return it == m.end() ? std::int64_t{0} : it->second;
            };
            std::string why;
            if (counts(key)) {
                why = RecordFits(rows, normal[0], normal[1], key);
            } else if (day(key)) {
                const std::int64_t v = value(rows, key), lo = value(normal[0], key),
                                   hi = value(normal[1], key);
                if (v / 100000 < lo / 100000 || v / 100000 > hi / 100000 ||
                    v % 100000 < lo % 100000 || v % 100000 > hi % 100000)
                    why = key;
            } else if (taken(key)) {
                if (value(rows, key) < value(normal[0], key) ||
                    value(rows, key) > value(normal[1], key))
                    why = key;
            } else if (record(key)) {
                continue;  // checked with its number's counts
            } else if (added(key)) {
                if (got == rows.end() || got->second < normal[0][key] ||
                    got->second > normal[1][key])
                    why = key;
            } else if (normal[more].count(key) || got != rows.end()) {
                if (got == rows.end() || want == normal[more].end() || got->second != want->second)
                    why = key;
            }
            if (!why.empty()) {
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
