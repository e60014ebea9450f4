// Dates of the calendar as day numbers, and today's date on the device's own clock.
//
// A day number counts days from 1970-01-01 (day 0), so the day before is one less whatever
// the month: streaks and charts step through days by adding one. The dates are those of
// the proleptic Gregorian calendar, years 1 to 9999.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mv {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length
    bool operator==(const CivilDate&) const = default;
};

// Whether `d` names a real day of years 1 to 9999 (2026-02-29 does not).
bool IsRealDate(const CivilDate& d);

// The day number of a real date (IsRealDate), and the date of a day number.
int DayNumber(const CivilDate& d);
CivilDate DateOfDay(int dayNumber);

// "YYYY-MM-DD", four digits, two and two, of a real date; none for anything else.
std::optional<int> ParseIsoDay(std::string_view text);
// The day as "YYYY-MM-DD".
std::string IsoDay(int dayNumber);

// Today on the device's clock, in its own time zone (the C library's local time): what
// System::today gives unless a test or the command line sets a date of its own.
int LocalToday();

}  // namespace mv
