// The days played: for each learned language, how many numbers were heard on each day of the
// device's local calendar and how many of those were answered wrong, and the streak of days
// played in a row. Counted at each judged frame, in the same writes as the record of each
// number (core/NumberRecord.h), on the day System::today gives at that frame: a level played
// across midnight counts its later frames on the new day.
//
// In the store, beside the other personal values (the user slot prefix "0_" in front), with
// L the learned language and D a date written YYYYMMDD (20261226):
//   days_first_L   D                        the first day kept for L
//   day_L_D        heard * 100000 + wrong   the numbers judged on day D in L
// Every day kept is found from the first day on, one key a day up to today, without listing
// the store (the web's store is no list). A day's counts are added in the store as one value,
// so that two games on one store both count and wrong never passes heard; the first day is
// written by the first game to count in a language, and again only where it reads as nothing.
//
// What reads as nothing: a first day that is no date, lies after today or more than
// kDaysKeptMax days before it (the days of that language with it); a day whose value is
// negative, has wrong above heard or heard above kRecordMaxHeard; and any day after today,
// which no reader ever looks at. A day with nothing heard is a day not played.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class Store;

inline constexpr int kChartDays = 14;       // the progress screen's chart
inline constexpr int kDaysKeptMax = 36525;  // a hundred years: how far back a reader looks

struct DayCounts {
    int day = 0;  // a day number (platform/base/Calendar.h)
    int heard = 0;
    int wrong = 0;
    bool operator==(const DayCounts&) const = default;
};

// The stored form of a day, YYYYMMDD, and back; none for a value that is no real date.
int DateValue(int day);
std::optional<int> DayOfDateValue(int value);

// The first day kept for `lang`, when it reads as a day no later than `today`.
std::optional<int> FirstDayKept(const Store& store, std::string_view prefix, int lang, int today);

// Every day of `lang` with a number heard, from its first day kept to `today`, oldest first.
std::vector<DayCounts> LoadDays(const Store& store, std::string_view prefix, int lang, int today);

// The kChartDays days up to `today`, oldest first (today last); a day not played, or one that
// reads as nothing, has heard 0.
std::array<DayCounts, kChartDays> LastDays(const Store& store, std::string_view prefix, int lang,
                                           int today);

// The days in a row with a number heard in any learned language, up to `today`, or up to the
// day before while nothing has been heard today: a streak holds until a whole day passes
// without play.
int PlayStreak(const Store& store, std::string_view prefix, int today);

// Counts judged numbers into the day they were judged on. Keeps its key between calls and,
// once it has grown, allocates nothing: it runs in frames of play.
class DayRecordWriter {
public:
    // One judged number of `lang` on `today`, answered right or not: added to the day's
    // value, and the language's first day written where it reads as nothing. A stored day
    // that reads as nothing, or a sum that does not read back, is replaced by what this run
    // counted of that day.
    void Count(Store& store, std::string_view prefix, int lang, int today, bool right);

private:
    std::string key_;
    // The day this run counted last, and what it counted of it.
    int lang_ = -1;
    int day_ = 0;
    int heard_ = 0;
    int wrong_ = 0;
};

}  // namespace mv
