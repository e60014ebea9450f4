// Practice rounds: which numbers the draw favours and the rule of no three in a row, when the
// play screen offers a round, and what a round played to its end leaves behind: the result of
// a free level under its own keys, the level progress as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Practice.h"
#include "platform/base/Services.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {
namespace {

using Build = std::function<void(NumberRecords&)>;

// `right` right answers of `number`, then `wrong` wrong ones, taken for `takenFor` (-1: none).
void Answers(NumberRecords& r, int number, int right, int wrong, int takenFor = -1) {
    for (int i = 0; i < right; ++i)
        r.Answer(number, true);
    for (int i = 0; i < wrong; ++i)
        r.Answer(number, false, takenFor);
}

// `rounds` times each of from..to right, one after the other.
void RightInTurn(NumberRecords& r, int from, int to, int rounds) {
    for (int k = 0; k < rounds; ++k) {
        for (int n = from; n <= to; ++n)
            r.Answer(n, true);
    }
}

bool ThreeInARow(const std::vector<int>& v) {
    for (std::size_t i = 2; i < v.size(); ++i) {
        if (v[i] == v[i - 1] && v[i] == v[i - 2])
            return true;
    }
    return false;
}

constexpr int kRounds = 200;

// --- The draw ---

struct FavourCase {
    const char* name;
    int from, to;
    Build build;
    int first;   // the number the round opens with
    int second;  // the number drawn most often after `first`
};

void PrintTo(const FavourCase& c, std::ostream* os) {
    *os << c.name;
}

class PracticeDraw : public ::testing::TestWithParam<FavourCase> {};

TEST_P(PracticeDraw, OpensWithTheNeediestAndDrawsItMostOften) {
    const FavourCase& c = GetParam();
    NumberRecords r;
    c.build(r);
    std::array<int, kRecordNumbers> drawn{};
    for (int seed = 1; seed <= kRounds; ++seed) {
        Random random(static_cast<std::uint64_t>(seed));
        const std::vector<int> round = DrawPracticeNumbers(r, c.from, c.to, 20, random);
        ASSERT_EQ(round.size(), 20u);
        EXPECT_EQ(round.front(), c.first) << "seed " << seed;
        EXPECT_FALSE(ThreeInARow(round)) << "seed " << seed;
        for (int n : round) {
            ASSERT_GE(n, c.from);
            ASSERT_LE(n, c.to);
            drawn[static_cast<std::size_t>(n)] += 1;
        }
    }
    for (int n = c.from; n <= c.to; ++n) {
        if (n != c.first) {
            EXPECT_GT(drawn[c.first], drawn[n]) << n;
        }
        if (n != c.first && n != c.second) {
            EXPECT_GT(drawn[c.second], drawn[n]) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Record, PracticeDraw,
    ::testing::Values(FavourCase{"MostWrongFirst", 0, 9,
                                 [](NumberRecords& r) {
                                     RightInTurn(r, 0, 9, 6);
                                     Answers(r, 3, 0, 2);
                                     Answers(r, 7, 0, 6);
                                 },
                                 7, 3},
                      // The same share wrong: the number wrong more often needs more.
                      FavourCase{"MoreWrongOfTheSameShare", 10, 99,
                                 [](NumberRecords& r) {
                                     RightInTurn(r, 20, 29, 4);
                                     Answers(r, 41, 4, 4);
                                     Answers(r, 14, 1, 1);
                                 },
                                 41, 14},
                      // No wrong answer at all: the number right longest ago comes first.
                      FavourCase{"LongestAgoRight", 0, 9,
                                 [](NumberRecords& r) {
                                     Answers(r, 4, 1, 0);
                                     Answers(r, 8, 1, 0);
                                     RightInTurn(r, 0, 3, 15);
                                     RightInTurn(r, 5, 7, 15);
                                     r.Answer(9, true);
                                 },
                                 4, 8},
                      // A wrong answer outweighs a right one long ago.
                      FavourCase{"WrongBeforeLongAgo", 0, 9,
                                 [](NumberRecords& r) {
                                     Answers(r, 4, 1, 0);
                                     RightInTurn(r, 0, 3, 8);
                                     RightInTurn(r, 5, 9, 8);
                                     Answers(r, 6, 0, 1);
                                 },
                                 6, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers a number was taken for come in right after it, and only those within the range.
TEST(PracticeDraw, MixesInWhatTheNeediestWasTakenFor) {
    NumberRecords r;
    RightInTurn(r, 13, 17, 5);
    Answers(r, 12, 1, 5, 21);  // 21 itself was never asked for
    Answers(r, 18, 3, 1, 7);   // 7 lies outside 10-99
    int mixedIn = 0;
    for (int seed = 1; seed <= kRounds; ++seed) {
        Random random(static_cast<std::uint64_t>(seed));
        const std::vector<int> round = DrawPracticeNumbers(r, 10, 99, 20, random);
        for (std::size_t i = 0; i < round.size(); ++i) {
            ASSERT_NE(round[i], 7);
            if (round[i] == 21) {
                ++mixedIn;
                ASSERT_GE(i, 1u);
                EXPECT_EQ(round[i - 1], 12) << "seed " << seed << " at " << i;
            }
        }
    }
    // About three in ten of the 12s drawn are followed by 21.
    EXPECT_GT(mixedIn, kRounds);
}

// Records that leave the draw little room: every round has its length, stays in the range
// and never holds one number three times in a row.
TEST(PracticeDraw, NeverThreeInARowHoweverNarrowTheRecord) {
    const struct {
        const char* name;
        int from, to;
        Build build;
    } cases[] = {
        {"OneNumberHeard", 0, 9, [](NumberRecords& r) { Answers(r, 5, 0, 30); }},
        {"OneNumberTakenForAnother", 0, 9, [](NumberRecords& r) { Answers(r, 2, 0, 9, 3); }},
        {"TwoNumbers", 0, 9,
         [](NumberRecords& r) {
             Answers(r, 1, 0, 20);
             Answers(r, 0, 1, 0);
         }},
        {"NothingHeard", 10, 99, [](NumberRecords&) {}},
        {"HeardOnlyInTheOtherPart", 10, 99, [](NumberRecords& r) { Answers(r, 3, 0, 8); }},
        {"EveryNumberOnceWrong", 10, 99,
         [](NumberRecords& r) {
             for (int n = 10; n <= 99; ++n)
                 Answers(r, n, 0, 1, n == 99 ? 10 : n + 1);
         }},
    };
    for (const auto& c : cases) {
        NumberRecords r;
        c.build(r);
        for (int count : {1, 10, 20, 50}) {
            for (int seed = 1; seed <= 40; ++seed) {
                Random random(static_cast<std::uint64_t>(seed));
                const std::vector<int> round = DrawPracticeNumbers(r, c.from, c.to, count, random);
                ASSERT_EQ(static_cast<int>(round.size()), count) << c.name;
                EXPECT_FALSE(ThreeInARow(round))
                    << c.name << " count " << count << " seed " << seed;
                for (int n : round) {
                    ASSERT_GE(n, c.from) << c.name;
                    ASSERT_LE(n, c.to) << c.name;
                }
            }
        }
    }
    NumberRecords r;
    Answers(r, 5, 0, 3);
    Random random(1);
    EXPECT_TRUE(DrawPracticeNumbers(r, 0, 9, 0, random).empty());
}

TEST(PracticeDraw, IsTheSameForTheSameSeed) {
    NumberRecords r;
    RightInTurn(r, 0, 9, 3);
    Answers(r, 6, 0, 2, 9);
    Random a(11), b(11);
    EXPECT_EQ(DrawPracticeNumbers(r, 0, 9, 50, a), DrawPracticeNumbers(r, 0, 9, 50, b));
}

// The draw pinned round by round for a few records and seeds: any change to the order of the
// random calls, or to how the chances are summed, moves these numbers. A change meant to alter
// the draw replaces them; one meant only to reshape the code leaves them as they are.
TEST(PracticeDraw, DrawsTheSameRoundsAsBefore) {
    const struct {
        const char* name;
        int from, to, count;
        Build build;
        std::vector<std::pair<std::uint64_t, std::vector<int>>> rounds;  // seed, numbers
    } cases[] = {
        {"DigitsWithMisses",
         0,
         9,
         20,
         [](NumberRecords& r) {
             RightInTurn(r, 0, 9, 3);
             Answers(r, 6, 0, 2, 9);
             Answers(r, 2, 1, 3, 5);
             Answers(r, 5, 0, 1, 2);
         },
         {{1, {2, 5, 6, 5, 2, 0, 1, 2, 1, 5, 6, 6, 9, 5, 2, 4, 6, 2, 5, 4}},
          {7, {2, 6, 5, 2, 0, 1, 7, 6, 3, 6, 7, 9, 7, 5, 2, 2, 5, 6, 3, 5}},
          {42, {2, 6, 5, 0, 1, 2, 6, 9, 2, 3, 7, 3, 2, 5, 2, 2, 5, 5, 4, 4}},
          {1234, {2, 6, 9, 5, 0, 1, 7, 2, 8, 6, 2, 2, 5, 1, 9, 7, 1, 2, 5, 4}}}},
        // No wrong answer: the confusion chance is still drawn after each number by need.
        {"DigitsAllRight",
         0,
         9,
         20,
         [](NumberRecords& r) {
             Answers(r, 4, 1, 0);
             Answers(r, 8, 1, 0);
             RightInTurn(r, 0, 3, 5);
             RightInTurn(r, 5, 7, 5);
         },
         {{1, {4, 8, 0, 1, 2, 7, 4, 3, 2, 8, 0, 6, 0, 5, 0, 4, 4, 3, 1, 1}},
          {7, {4, 8, 0, 1, 2, 4, 7, 5, 3, 0, 0, 7, 8, 0, 4, 8, 1, 3, 4, 5}},
          {42, {4, 8, 0, 1, 2, 4, 1, 2, 3, 5, 7, 1, 4, 8, 8, 4, 2, 8, 0, 6}},
          {1234, {4, 8, 0, 1, 2, 7, 6, 3, 4, 7, 5, 4, 2, 7, 6, 2, 4, 5, 4, 2}}}},
        // 18 was taken for 7, outside the range; 63 for 36, never asked for.
        {"TensWithMisses",
         10,
         99,
         30,
         [](NumberRecords& r) {
             RightInTurn(r, 20, 29, 2);
             Answers(r, 41, 2, 4, 14);
             Answers(r, 14, 1, 2, 41);
             Answers(r, 63, 0, 3, 36);
             Answers(r, 18, 3, 1, 7);
         },
         {{1, {63, 36, 41, 14, 41, 18, 20, 21, 22, 18, 14, 63, 41, 14, 14,
               41, 25, 41, 63, 36, 24, 26, 20, 63, 28, 63, 36, 41, 63, 29}},
          {7, {63, 41, 14, 41, 18, 20, 21, 22, 41, 24, 14, 26, 29, 26, 18,
               63, 36, 63, 41, 22, 63, 36, 14, 23, 63, 63, 23, 63, 14, 41}},
          {42, {63, 41, 14, 18, 20, 21, 22, 41, 14, 63, 23, 26, 24, 63, 36,
                63, 63, 36, 18, 25, 24, 24, 63, 24, 41, 14, 14, 20, 21, 14}},
          {1234, {63, 41, 14, 14, 18, 20, 21, 22, 63, 28, 14, 63, 63, 36, 22,
                  29, 26, 20, 63, 36, 24, 18, 14, 41, 18, 41, 28, 41, 41, 14}}}},
        {"TensAllRight",
         10,
         99,
         10,
         [](NumberRecords& r) {
             RightInTurn(r, 10, 19, 2);
             Answers(r, 33, 1, 0);
         },
         {{1, {10, 11, 15, 13, 15, 16, 11, 19, 14, 12}},
          {7, {10, 11, 12, 12, 19, 13, 18, 14, 19, 33}},
          {42, {10, 11, 18, 19, 15, 13, 10, 17, 19, 17}},
          {1234, {10, 11, 33, 12, 19, 11, 19, 15, 11, 10}}}},
        // Every third place is filled from the whole range.
        {"OneDigitHeard",
         0,
         9,
         12,
         [](NumberRecords& r) { Answers(r, 5, 0, 30); },
         {{1, {5, 5, 6, 5, 5, 4, 5, 5, 3, 5, 5, 7}},
          {7, {5, 5, 6, 5, 5, 0, 5, 5, 7, 5, 5, 0}},
          {42, {5, 5, 2, 5, 5, 7, 5, 5, 2, 5, 5, 4}},
          {1234, {5, 5, 4, 5, 5, 8, 5, 5, 7, 5, 5, 3}}}},
    };
    for (const auto& c : cases) {
        NumberRecords r;
        c.build(r);
        for (const auto& [seed, numbers] : c.rounds) {
            Random random(seed);
            EXPECT_EQ(DrawPracticeNumbers(r, c.from, c.to, c.count, random), numbers)
                << c.name << " seed " << seed;
        }
    }
}

TEST(PracticeReady, NeedsFiveNumbersHeardAndAWrongAnswerInThePart) {
    const struct {
        const char* name;
        Build build;
        bool digits, tens;  // ready for 0-9, for 10-99
    } cases[] = {
        {"Empty", [](NumberRecords&) {}, false, false},
        {"FourHeardOneWrong",
         [](NumberRecords& r) {
             RightInTurn(r, 0, 3, 2);
             Answers(r, 2, 0, 1);
         },
         false, false},
        {"FiveHeardAllRight", [](NumberRecords& r) { RightInTurn(r, 0, 4, 3); }, false, false},
        {"FiveHeardOneWrong",
         [](NumberRecords& r) {
             RightInTurn(r, 0, 4, 1);
             Answers(r, 4, 0, 1);
         },
         true, false},
        {"FiveNeverRight",
         [](NumberRecords& r) {
             for (int n = 10; n <= 14; ++n)
                 Answers(r, n, 0, 1);
         },
         false, true},
        // Digits heard and a wrong ten: neither part holds both.
        {"SplitOverTheParts",
         [](NumberRecords& r) {
             RightInTurn(r, 0, 6, 1);
             Answers(r, 55, 0, 2);
         },
         false, false},
    };
    for (const auto& c : cases) {
        NumberRecords r;
        c.build(r);
        EXPECT_EQ(PracticeReady(r, 0, 9), c.digits) << c.name;
        EXPECT_EQ(PracticeReady(r, 10, 99), c.tens) << c.name;
    }
}

// --- On the screens ---

// Stored record values: heard * 100000 + wrong.
std::vector<std::pair<std::string, int>> RecordOfDigits(int heard, int wrong) {
    std::vector<std::pair<std::string, int>> saved = {{"src", 0}, {"dest", 0}, {"size", 0}};
    for (int n = 0; n <= 9; ++n)
        saved.push_back({"record_0_" + std::to_string(n), heard * 100000 + (n == 7 ? wrong : 0)});
    return saved;
}

TEST(PracticeScreen, OfferedBelowTheStartOnlyWhenThePartsRecordIsReady) {
    const struct {
        const char* name;
        int wrong;
        int part;
        bool offered;
    } cases[] = {
        {"DigitsWithAWrongAnswer", 2, 0, true},
        {"DigitsAllRight", 0, 0, false},
        {"TensNotYetHeard", 2, 1, false},
    };
    for (const auto& c : cases) {
        auto saved = RecordOfDigits(4, c.wrong);
        saved.push_back({"part_0", c.part});
        ScreenGame g({.saved = saved});
        g.PastIntro();
        g.main().MenuPlay();
        ASSERT_EQ(g.top(), kScreenPlay) << c.name;
        ASSERT_EQ(g.list().size(), c.offered ? 5u : 4u) << c.name;
        if (!c.offered)
            continue;
        EXPECT_EQ(g.list()[3].text, T(0, 49)) << c.name;
        Node* start = g.engine().Find(screens::kPathStart);
        Node* practice = g.engine().Find(screens::kPathPractice);
        ASSERT_TRUE(start && practice) << c.name;
        const UiRect* s = start->Get<UiRect>();
        const UiRect* p = practice->Get<UiRect>();
        ASSERT_TRUE(s && p) << c.name;
        EXPECT_GE(s->position.y - p->position.y, s->size.y) << c.name << ": below the start";
    }
}

// Stars as on a free level: all right three, 90 % or one short two, 80 % or two short one.
int FreeLevelStars(int ok, int size) {
    const int percent = ok * 100 / size;
    if (percent >= 100)
        return 3;
    if (percent >= 90 || ok + 1 == size)
        return 2;
    if (percent >= 80 || ok + 2 == size)
        return 1;
    return 0;
}

int HeardSum(const NumberRecords& r) {
    int sum = 0;
    for (const NumberRecord& n : r.numbers)
        sum += n.heard;
    return sum;
}

struct RoundCase {
    const char* name;
    int level;           // the level chosen on the play screen
    int masterUnlocked;  // progressMaster
    float miss;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.name;
}

class PracticeRound : public ::testing::TestWithParam<RoundCase> {};

// A round played from the play screen to its end: the drawn numbers in order, a free level's
// length and stars, the result under the practice keys and in the record, and the player's
// level, part and master progress as they were.
TEST_P(PracticeRound, ScoresLikeAFreeLevelAndLeavesTheLevelProgress) {
    const RoundCase& c = GetParam();
    auto saved = RecordOfDigits(4, 2);
    saved.push_back({"level_0", c.level});
    saved.push_back({"progress_master_0_0", c.masterUnlocked});
    ScreenGame g({.saved = saved, .pilot = PilotOptions{.missProbability = c.miss, .seed = 5}});
    Main& m = g.main();
    g.PastIntro();
    m.MenuPlay();
    ASSERT_EQ(g.list().size(), 5u);
    const int heardBefore = HeardSum(m.numberRecords);
    const auto before = g.store.values();

    g.Tap(screens::kPathPractice);
    ASSERT_EQ(m.state, kStatePlaying);
    ASSERT_TRUE(m.practice);
    EXPECT_LT(m.levelData.master, 0) << "paced as a free level";
    EXPECT_GE(m.levelData.master, -18);
    EXPECT_EQ(m.LevelSize(), 10);
    const std::vector<int> numbers = m.practiceNumbers;
    ASSERT_EQ(numbers.size(), 10u);
    ASSERT_FALSE(m.frames.empty());
    for (std::size_t i = 0; i < m.frames.size(); ++i)
        EXPECT_EQ(m.frames[i].num, numbers[i]) << "frame " << i;

    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }, 61 * 60 * 10));
    const int ok = m.levelData.framesOk;
    if (c.miss == 0.0f) {
        EXPECT_EQ(ok, 10);
    }
    EXPECT_EQ(m.finishStars, FreeLevelStars(ok, 10)) << ok << " right";
    EXPECT_EQ(g.Title(), T(0, 49));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_3"), std::to_string(ok) + " / 10");
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_5"), T(0, 50));

    // The practice keys and the record took the result; the level progress stayed.
    EXPECT_EQ(g.Saved("practice_rounds_0_0"), 1);
    EXPECT_EQ(g.Saved("practice_best_0_0"), m.finishStars >= 1 ? m.finishStars : -1);
    EXPECT_EQ(g.Saved("stars"), m.finishStars == 3 ? 1 : -1);
    EXPECT_EQ(HeardSum(m.numberRecords), heardBefore + 10);
    EXPECT_EQ(HeardSum(LoadNumberRecords(g.store, "0_", 0)), heardBefore + 10);
    EXPECT_EQ(m.gameLevel, c.level);
    EXPECT_EQ(m.gamePart, 0);
    EXPECT_EQ(m.progressMaster, c.masterUnlocked);
    // Frames count towards the bonus clothes as on any level.
    const auto added = before.find("0_progress_added_0");
    EXPECT_EQ(g.Saved("progress_added_0"), (added == before.end() ? 0 : added->second) + 10);
    // Apart from those, every key stays as it was and no other key is made.
    const auto counted = [](const std::string& key) {
        return key.rfind("0_record", 0) == 0 || key.rfind("0_practice_", 0) == 0 ||
               key == "0_stars" || key == "0_progress_added_0";
    };
    for (const auto& [key, value] : before) {
        if (!counted(key)) {
            EXPECT_EQ(g.store.Get(key), value) << key;
        }
    }
    for (const auto& [key, value] : g.store.values()) {
        EXPECT_TRUE(before.count(key) || counted(key)) << "new key " << key;
    }

    // Again: the same numbers once more.
    g.Tap(screens::kPathRepeat);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.practice);
    EXPECT_EQ(m.practiceNumbers, numbers);
    EXPECT_EQ(m.frames.front().num, numbers.front());
    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }, 61 * 60 * 10));
    EXPECT_EQ(g.Saved("practice_rounds_0_0"), 2);

    // A new round: drawn again, still practice, the level unchanged.
    g.Tap(screens::kPathNext);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.practice);
    EXPECT_EQ(m.practiceNumbers.size(), 10u);
    EXPECT_EQ(m.gameLevel, c.level);

    // The play screen's start plays the chosen level again, not a round.
    m.GameFinish();
    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }));
    m.MenuPlay();
    g.Tap(screens::kPathStart);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_FALSE(m.practice);
    EXPECT_EQ(m.gameLevel, c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PracticeRound,
    ::testing::Values(RoundCase{"FromTheFirstIntroductionLevelAllRight", 0, 0, 0.0f},
                      RoundCase{"FromAFreeLevelWithMisses", 12, 0, 0.3f},
                      // A master level ends at the first wrong gate and a perfect one unlocks
                      // the next: a round from there does neither.
                      RoundCase{"FromTheHighestMasterLevelAllRight", 28, 1, 0.0f},
                      RoundCase{"FromAMasterLevelWithMisses", 27, 0, 0.3f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv::test
