// Day numbers of calendar dates, by eras of 400 years (146097 days), in which the leap days
// repeat exactly; each era is counted from March, so that the leap day ends its year.
#include "platform/base/Calendar.h"

#include <cstdio>
#include <ctime>

namespace mv {

namespace {

constexpr int kDaysPerEra = 146097;
constexpr int kEpochShift = 719468;  // days from 0000-03-01 to 1970-01-01

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int MonthLength(int year, int month) {
    constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Indexes the table unchecked, so the month must be 1 to 12; IsRealDate tests the month before
    // it calls this.
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

}  // namespace

bool IsRealDate(const CivilDate& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= MonthLength(d.year, d.month);
}

// Splits the date into era, year of the era and day of the year, then adds up their days.
// 1970-01-01 counts as year 1969 from March: 4 eras (584388 days) and day 135080 of the era make
// 719468, which the shift brings to 0.
int DayNumber(const CivilDate& d) {
    const int y = d.month <= 2 ? d.year - 1 : d.year;  // the year from March
    const int era = y / 400;                           // years from 1 on: never negative
    const int yearOfEra = y - era * 400;
    const int monthFromMarch = d.month > 2 ? d.month - 3 : d.month + 9;
    // The fraction gives the days before a month counted from March, with its 31 and 30 day
    // lengths: 0 for March, 31 for April, 61 for May.
    const int dayOfYear = (153 * monthFromMarch + 2) / 5 + d.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kEpochShift;
}

CivilDate DateOfDay(int dayNumber) {
    const int z = dayNumber + kEpochShift;
    // Division truncates towards zero, so negative values are moved down first: z = -1 falls in
    // era -1 as its last day, 146096.
    const int era = (z >= 0 ? z : z - kDaysPerEra + 1) / kDaysPerEra;
    const int dayOfEra = z - era * kDaysPerEra;
    // Takes out the leap days so that dividing by 365 gives the year. The last term matters only
    // on the era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would
    // give 400.
    const int yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / (kDaysPerEra - 1)) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula in DayNumber: day 30 gives month 0 (March 31), day 31 gives
    // month 1 (April 1).
    const int monthFromMarch = (5 * dayOfYear + 2) / 153;
    CivilDate d;
    d.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    d.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    d.year = yearOfEra + era * 400 + (d.month <= 2 ? 1 : 0);
    return d;
}

std::optional<int> ParseIsoDay(std::string_view text) {
    // The length is tested first, which keeps every index below within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    CivilDate d;
    // IsRealDate comes last, once all three fields are filled, so DayNumber gets real dates only.
    if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day) || !IsRealDate(d)) {
        return std::nullopt;
    }
    return DayNumber(d);
}

std::string IsoDay(int dayNumber) {
    const CivilDate d = DateOfDay(dayNumber);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(text, static_cast<std::size_t>(n));
}

int LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return static_cast<int>(now / 86400);  // the clock's own day, in universal time
    // The C library counts years from 1900 and months from 0.
    return DayNumber({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

}  // namespace mv
