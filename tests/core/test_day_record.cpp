// The days played: each judged number counts into the day it was judged on, per learned
// language, and reads back from the store as days kept from the first one on; the streak of
// days played in a row; what damaged or wild stored values read as; and all of it across
// restarts of the program, through the store it keeps, and across a change of date.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/DayRecord.h"
#include "core/Main.h"
#include "platform/base/Calendar.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "tests/support/Files.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

const int kToday = *ParseIsoDay("2026-12-26");

// A day's stored key and value, from the days before today.
std::pair<std::string, int> Day(int lang, int daysAgo, int heard, int wrong) {
    return {"0_day_" + std::to_string(lang) + "_" + std::to_string(DateValue(kToday - daysAgo)),
            heard * 100000 + wrong};
}

std::pair<std::string, int> First(int lang, int daysAgo) {
    return {"0_days_first_" + std::to_string(lang), DateValue(kToday - daysAgo)};
}

MemoryStore StoreWith(const std::vector<std::pair<std::string, int>>& values) {
    MemoryStore s;
    for (const auto& [key, value] : values)
        s.Set(key, value);
    return s;
}

}  // namespace
}  // namespace mv::test

namespace mv {
void PrintTo(const DayCounts& d, std::ostream* o) {
    *o << IsoDay(d.day) << ": " << d.heard << " heard, " << d.wrong << " wrong";
}
}  // namespace mv

namespace mv::test {

TEST(DayRecord, EachNumberCountsIntoTheDayItWasJudgedOn) {
    MemoryStore store;
    DayRecordWriter writer;
    for (const bool right : {true, true, false, true})
        writer.Count(store, "0_", 2, kToday - 2, right);
    writer.Count(store, "0_", 2, kToday, false);
    writer.Count(store, "0_", 2, kToday, false);
    writer.Count(store, "0_", 3, kToday, true);  // another language, its own days

    EXPECT_EQ(store.Get("0_days_first_2"), 20261224);
    EXPECT_EQ(store.Get("0_day_2_20261224"), 4 * 100000 + 1);
    EXPECT_EQ(store.Get("0_day_2_20261226"), 2 * 100000 + 2);
    EXPECT_FALSE(store.Has("0_day_2_20261225")) << "a day not played is not written";
    EXPECT_EQ(LoadDays(store, "0_", 2, kToday),
              (std::vector<DayCounts>{{kToday - 2, 4, 1}, {kToday, 2, 2}}));
    EXPECT_EQ(LoadDays(store, "0_", 3, kToday), (std::vector<DayCounts>{{kToday, 1, 0}}));

    const auto last = LastDays(store, "0_", 2, kToday);
    EXPECT_EQ(last.back(), (DayCounts{kToday, 2, 2}));
    EXPECT_EQ(last[kChartDays - 2], (DayCounts{kToday - 1, 0, 0}));
    EXPECT_EQ(last[kChartDays - 3], (DayCounts{kToday - 2, 4, 1}));
    EXPECT_EQ(last.front().day, kToday - (kChartDays - 1));
}

// Two games on one store each add what they count: neither writes over the other's day.
TEST(DayRecord, TwoGamesOnOneStoreBothCount) {
    MemoryStore store;
    DayRecordWriter a, b;
    for (int k = 0; k < 5; ++k) {
        a.Count(store, "0_", 0, kToday, true);
        b.Count(store, "0_", 0, kToday, k % 2 == 0);
    }
    EXPECT_EQ(LoadDays(store, "0_", 0, kToday), (std::vector<DayCounts>{{kToday, 10, 2}}));
}

namespace {

struct StreakCase {
    const char* name;
    std::vector<std::pair<int, int>> played;  // language, days ago
    int streak;
};

class Streak : public ::testing::TestWithParam<StreakCase> {};

}  // namespace

TEST_P(Streak, CountsTheDaysPlayedInARowUpToTodayOrYesterday) {
    const StreakCase& c = GetParam();
    MemoryStore store;
    std::map<int, int> first;  // language: the earliest day played
    for (const auto& [lang, ago] : c.played) {
        const auto [key, value] = Day(lang, ago, 3, 1);
        store.Set(key, value);
        first[lang] = std::max(first[lang], ago);
    }
    for (const auto& [lang, ago] : first) {
        const auto [key, value] = First(lang, ago);
        store.Set(key, value);
    }
    EXPECT_EQ(PlayStreak(store, "0_", kToday), c.streak);
}

INSTANTIATE_TEST_SUITE_P(
    DayRecord, Streak,
    ::testing::Values(StreakCase{"NeverPlayed", {}, 0}, StreakCase{"TodayOnly", {{0, 0}}, 1},
                      // Today is not over: yesterday's streak still stands.
                      StreakCase{"YesterdayOnly", {{0, 1}}, 1},
                      StreakCase{"YesterdayAndToday", {{0, 1}, {0, 0}}, 2},
                      // A whole day without play ends it.
                      StreakCase{"TheDayBeforeYesterday", {{0, 2}}, 0},
                      StreakCase{"AGapBreaksIt", {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {0, 5}}, 2},
                      StreakCase{"AGapBeforeYesterday", {{0, 1}, {0, 2}, {0, 4}}, 2},
                      // Any learned language keeps it going.
                      StreakCase{"LanguagesTakeTurns", {{0, 3}, {2, 2}, {6, 1}, {0, 0}}, 4},
                      StreakCase{"TwoLanguagesOnADay", {{0, 1}, {3, 1}, {3, 0}}, 2},
                      StreakCase{"ALongOne",
                                 [] {
                                     std::vector<std::pair<int, int>> days;
                                     for (int ago = 0; ago < 400; ++ago)
                                         days.emplace_back(ago % 2 == 0 ? 0 : 4, ago);
                                     return days;
                                 }(),
                                 400}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DamageCase {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    std::vector<DayCounts> days;  // what LoadDays reads for language 0
    int streak;
};

class DamagedDays : public ::testing::TestWithParam<DamageCase> {};

}  // namespace

// A value edited by hand, written by another version or by a clock set wrong reads as
// nothing, and the days around it as they are.
TEST_P(DamagedDays, ReadAsNothing) {
    const DamageCase& c = GetParam();
    const MemoryStore store = StoreWith(c.stored);
    EXPECT_EQ(LoadDays(store, "0_", 0, kToday), c.days);
    EXPECT_EQ(PlayStreak(store, "0_", kToday), c.streak);
    const auto last = LastDays(store, "0_", 0, kToday);
    for (int k = 0; k < kChartDays; ++k) {
        const DayCounts& d = last[static_cast<std::size_t>(k)];
        EXPECT_EQ(d.day, kToday - (kChartDays - 1) + k);
        EXPECT_GE(d.heard, 0);
        EXPECT_GE(d.wrong, 0);
        EXPECT_LE(d.wrong, d.heard);
        EXPECT_LE(d.heard, kRecordMaxHeard);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DayRecord, DamagedDays,
    ::testing::Values(
        DamageCase{"Negative", {First(0, 2), Day(0, 2, 0, 0), {"0_day_0_20261225", -5}}, {}, 0},
        DamageCase{"WrongAboveHeard",
                   {First(0, 2), Day(0, 2, 4, 1), Day(0, 1, 3, 7), Day(0, 0, 2, 0)},
                   {{kToday - 2, 4, 1}, {kToday, 2, 0}},
                   1},
        DamageCase{"TheLargestValue",
                   {First(0, 1), {"0_day_0_20261225", 2147483647}, Day(0, 0, 5, 5)},
                   {{kToday, 5, 5}},
                   1},
        DamageCase{"AtItsTop",
                   {First(0, 0), Day(0, 0, kRecordMaxHeard, kRecordMaxHeard)},
                   {{kToday, kRecordMaxHeard, kRecordMaxHeard}},
                   1},
        // The first day is what finds the others: one that is no date hides them all.
        DamageCase{"FirstDayNoDate", {{"0_days_first_0", 20261332}, Day(0, 0, 3, 0)}, {}, 0},
        DamageCase{"FirstDayNegative", {{"0_days_first_0", -20261220}, Day(0, 0, 3, 0)}, {}, 0},
        DamageCase{"FirstDayZero", {{"0_days_first_0", 0}, Day(0, 0, 3, 0)}, {}, 0},
        DamageCase{"FirstDayInTheFuture", {First(0, -3), Day(0, 0, 3, 0)}, {}, 0},
        DamageCase{"FirstDayLongAgo",
                   {{"0_days_first_0", 10000101}, Day(0, 0, 3, 0)},  // year 1000
                   {},
                   0},
        DamageCase{"NoFirstDay", {Day(0, 0, 3, 0)}, {}, 0},
        // Days after today are not read, and today's streak does not reach them.
        DamageCase{"DaysInTheFuture",
                   {First(0, 1), Day(0, 1, 2, 1), Day(0, -1, 9, 0), Day(0, -2, 9, 0)},
                   {{kToday - 1, 2, 1}},
                   1},
        DamageCase{"ADayBeforeTheFirst",
                   {First(0, 0), Day(0, 1, 4, 0), Day(0, 0, 1, 0)},
                   {{kToday, 1, 0}},
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// Counting on a damaged store replaces what reads as nothing with what this run counted, so
// that the day reads again, and leaves a full day full.
TEST(DayRecord, CountingRepairsWhatReadsAsNothing) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int>> stored;
        DayCounts today;  // after one wrong answer
    } cases[] = {
        {"the day negative", {First(0, 3), {"0_day_0_20261226", -7}}, {kToday, 1, 1}},
        {"wrong above heard", {First(0, 3), Day(0, 0, 2, 9)}, {kToday, 1, 1}},
        {"the first day no date", {{"0_days_first_0", 77}, Day(0, 0, 2, 1)}, {kToday, 3, 2}},
        {"the first day ahead", {First(0, -4), Day(0, 0, 2, 1)}, {kToday, 3, 2}},
        {"a full day", {First(0, 0), Day(0, 0, kRecordMaxHeard, 3)}, {kToday, kRecordMaxHeard, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store = StoreWith(c.stored);
        DayRecordWriter writer;
        writer.Count(store, "0_", 0, kToday, false);
        const auto days = LoadDays(store, "0_", 0, kToday);
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(days.back(), c.today);
        EXPECT_EQ(FirstDayKept(store, "0_", 0, kToday).has_value(), true);
    }
}

// --- The game's own days: each judged frame, on the clock of the moment ---

namespace {

// The screen game with a clock of the test's own.
struct ClockedGame {
    explicit ClockedGame(ScreenSetup s = {}) : g(s) {
        g.engine().system.today = [this] { return day; };
    }
    int day = kToday;
    ScreenGame g;
};

PilotOptions Missing(float share) {
    PilotOptions p;
    p.missProbability = share;
    return p;
}

}  // namespace

// A level played across midnight counts its frames before it on the old day and those after
// it on the new one; together they are the level.
TEST(DaysPlayed, ALevelAcrossMidnightCountsItsLaterFramesOnTheNewDay) {
    ScreenSetup s;
    s.pilot = Missing(0.3f);
    ClockedGame c(s);
    ScreenGame& g = c.g;
    Main& m = g.main();
    g.PastIntro();
    c.day = kToday - 1;
    m.GameLoad();
    ASSERT_TRUE(g.RunUntil([&] { return m.numberRecords.heardTotal >= 6; }, 61 * 120));
    c.day = kToday;  // midnight
    ASSERT_TRUE(
        g.RunUntil([&] { return m.state == kStateMenus && g.top() == kScreenFinish; }, 61 * 300));
    const auto days = LoadDays(g.store, "0_", 0, kToday);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, kToday - 1);
    EXPECT_EQ(days[0].heard, 6);
    EXPECT_EQ(days[1].day, kToday);
    const int size = m.LevelSize();
    EXPECT_EQ(days[0].heard + days[1].heard, size);
    EXPECT_EQ(days[0].wrong + days[1].wrong, size - m.levelData.framesOk);
    EXPECT_GT(size - m.levelData.framesOk, 0) << "the pilot was to miss some";
    EXPECT_EQ(g.store.Get("0_days_first_0"), DateValue(kToday - 1));
    // Yesterday and today: the level made the streak grow, and its finish says so.
    EXPECT_EQ(m.DaysStreak(), 2);
    EXPECT_EQ(g.list().back().text, T(0, screens::kPhraseDaysInARow) + " 2");
}

// The finish names the streak when the level made it grow, the first level of a day, and
// not at the levels after it that day.
TEST(DaysPlayed, TheFinishNamesTheStreakWhenTheLevelMadeItGrow) {
    ScreenSetup s;
    s.saved = {{"days_first_0", DateValue(kToday - 3)},
               {"day_0_" + std::to_string(DateValue(kToday - 2)), 5 * 100000},
               {"day_0_" + std::to_string(DateValue(kToday - 1)), 5 * 100000}};
    ClockedGame c(s);
    ScreenGame& g = c.g;
    g.PastIntro();
    const std::string days = T(0, screens::kPhraseDaysInARow);
    const struct {
        const char* name;
        int day;
        std::string shown;  // the finish list's last text
    } levels[] = {
        {"today's first level", kToday, days + " 3"},
        {"today's second", kToday, ""},
        {"after a day without play", kToday + 2, days + " 1"},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.name);
        c.day = l.day;
        ASSERT_TRUE(g.session->PlayLevel());
        const std::string last = g.list().back().text;
        if (l.shown.empty()) {
            EXPECT_EQ(last.find(days), std::string::npos) << last;
        } else {
            EXPECT_EQ(last, l.shown);
        }
        EXPECT_EQ(g.top(), kScreenFinish);
    }
}

// --- Across restarts: the program played on several days, on one store file ---

namespace {

struct Played {
    int heard = 0;
    int wrong = 0;
};

int Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = json.find(key);
    return at == std::string::npos ? -999 : std::stoi(json.substr(at + key.size()));
}

}  // namespace

TEST(DaysPlayed, SurviveRestartsAndStatsPrintThemOldestFirst) {
    TempDir dir{"mirvane-days-"};
    const fs::path file = dir / "settings.sqlite3";
    const auto run = [&](const std::string& args) {
        return RunProgram(std::string(MIRVANE_BINARY) + " " + args, dir.path());
    };
    // Three days of play, each a start of the program, with a day without play between the
    // second and the third; the second day twice.
    const std::vector<std::pair<std::string, int>> starts = {
        {"2026-12-20", 1}, {"2026-12-21", 2}, {"2026-12-21", 3}, {"2026-12-23", 4}};
    std::map<std::string, Played> played;
    int lang = -1;
    for (const auto& [day, seed] : starts) {
        const ProgramRun r =
            run("--headless --autoplay 1 --miss 0.2 --json --seed " + std::to_string(seed) +
                " --today " + day + " --store " + file.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out.size(), 1u);
        lang = Field(r.out[0], "lang");
        played[day].heard += Field(r.out[0], "size");
        played[day].wrong += Field(r.out[0], "size") - Field(r.out[0], "frames_ok");
    }
    const auto dayLines = [&](const std::string& today) {
        const ProgramRun r = run("--stats --today " + today + " --store " + file.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> lines;
        for (const std::string& line : r.out) {
            if (line.find("\"day\":") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    };
    const auto line = [&](const std::string& day) {
        return "{\"lang\":" + std::to_string(lang) + ",\"day\":\"" + day +
               "\",\"heard\":" + std::to_string(played[day].heard) +
               ",\"wrong\":" + std::to_string(played[day].wrong) + "}";
    };
    EXPECT_EQ(
        dayLines("2026-12-23"),
        (std::vector<std::string>{line("2026-12-20"), line("2026-12-21"), line("2026-12-23")}));
    // A clock set back leaves out the days after it.
    EXPECT_EQ(dayLines("2026-12-21"),
              (std::vector<std::string>{line("2026-12-20"), line("2026-12-21")}));

    // The streak as each later day sees the kept store: the gap broke it.
    std::string error;
    const auto kept = SqliteStore::OpenReadOnly(file, &error);
    ASSERT_TRUE(kept) << error;
    const struct {
        const char* today;
        int streak;
    } streaks[] = {{"2026-12-21", 2},
                   {"2026-12-22", 2},
                   {"2026-12-23", 1},
                   {"2026-12-24", 1},
                   {"2026-12-25", 0}};
    for (const auto& s : streaks) {
        SCOPED_TRACE(s.today);
        EXPECT_EQ(PlayStreak(*kept, "0_", *ParseIsoDay(s.today)), s.streak);
    }
}

}  // namespace mv::test
