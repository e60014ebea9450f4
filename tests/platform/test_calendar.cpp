// Dates as day numbers: the count runs without a gap or a jump across months, leap days and
// centuries, a date reads back as written, and only real dates in the ISO form are taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/Calendar.h"

namespace mv::test {

TEST(Calendar, KnownDatesHaveTheirDayNumbers) {
    const struct {
        CivilDate date;
        int day;
    } cases[] = {
        {{1970, 1, 1}, 0},     {{1969, 12, 31}, -1},      {{2000, 2, 29}, 11016},
        {{2000, 3, 1}, 11017}, {{2026, 12, 26}, 20813},   {{1900, 3, 1}, -25508},
        {{1, 1, 1}, -719162},  {{9999, 12, 31}, 2932896},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IsoDay(c.day));
        EXPECT_EQ(DayNumber(c.date), c.day);
        EXPECT_EQ(DateOfDay(c.day), c.date);
    }
}

// Every day of four centuries (one whole cycle of leap years, 2000 a leap year and 2100 not)
// follows the day before it on the calendar.
TEST(Calendar, EachDayFollowsTheOneBefore) {
    const int from = DayNumber({1999, 12, 31}), to = DayNumber({2400, 3, 1});
    CivilDate before = DateOfDay(from);
    for (int day = from + 1; day <= to; ++day) {
        const CivilDate d = DateOfDay(day);
        ASSERT_TRUE(IsRealDate(d)) << day;
        const bool nextDay =
            d.year == before.year && d.month == before.month && d.day == before.day + 1;
        const bool nextMonth =
            d.day == 1 && ((d.month == before.month + 1 && d.year == before.year) ||
                           (d.month == 1 && before.month == 12 && d.year == before.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << IsoDay(day - 1) << " then " << IsoDay(day);
        if (nextMonth) {
            ASSERT_FALSE(IsRealDate({before.year, before.month, before.day + 1}))
                << IsoDay(day - 1) << " is not the last of its month";
        }
        ASSERT_EQ(DayNumber(d), day);
        before = d;
    }
    EXPECT_TRUE(IsRealDate({2000, 2, 29}));
    EXPECT_FALSE(IsRealDate({2100, 2, 29}));
}

TEST(Calendar, OnlyRealDatesInTheIsoFormAreRead) {
    const struct {
        const char* text;
        int day;  // -1: refused
    } cases[] = {
        {"2026-12-26", 20813}, {"1970-01-01", 0},  {"2024-02-29", DayNumber({2024, 2, 29})},
        {"2026-02-29", -1},    {"2026-13-01", -1}, {"2026-00-10", -1},
        {"2026-04-31", -1},    {"0000-01-01", -1}, {"2026-12-1", -1},
        {"26-12-2026", -1},    {"2026/12/26", -1}, {"2026-12-26 ", -1},
        {"+026-12-26", -1},    {"2026-1a-26", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto day = ParseIsoDay(c.text);
        if (c.day < 0) {
            EXPECT_FALSE(day.has_value());
        } else {
            ASSERT_TRUE(day.has_value());
            EXPECT_EQ(*day, c.day);
            EXPECT_EQ(IsoDay(*day), c.text);
        }
    }
}

// The device's date is the local one: 26 hours lie between the first time zone and the
// last, so at any moment they are on different days, and universal time lies between them.
TEST(Calendar, TodayIsTheDateOfTheLocalTimeZone) {
    const char* before = std::getenv("TZ");
    const std::string kept = before ? before : "";
    const auto todayIn = [](const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        return LocalToday();
    };
    const int utc = todayIn("UTC0");
    const int east = todayIn("EAST-14");  // 14 hours ahead of universal time
    const int west = todayIn("WEST+12");  // 12 hours behind
    if (before) {
        ::setenv("TZ", kept.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    const int clockDay = static_cast<int>(std::time(nullptr) / 86400);
    EXPECT_TRUE(clockDay == utc || clockDay == utc + 1) << "midnight may have passed meanwhile";
    EXPECT_GE(east, utc);
    EXPECT_LE(east, utc + 1);
    EXPECT_LE(west, utc);
    EXPECT_GE(west, utc - 1);
    EXPECT_NE(east, west);
}

}  // namespace mv::test
