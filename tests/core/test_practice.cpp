// Practice rounds: which numbers are tricky and how their need fades, a round's targets, the
// draw of each frame among the numbers the rules leave open, when the play screen offers a
// round, and what a round played to its end leaves behind: the result of a free level under
// its own keys, the level progress as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Practice.h"
#include "platform/base/Services.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/RoundResults.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/ShippedSession.h"

namespace mv::test {
namespace {

using Build = std::function<void(NumberRecords&)>;
using Allowed = std::bitset<kRecordNumbers>;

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

std::vector<int> Targets(const NumberRecords& r, int from, int to, int count) {
    const PracticeTargets t = PracticeTargetsFor(r, from, to, count);
    return {t.numbers.begin(), t.numbers.begin() + t.count};
}

Allowed All(int from, int to) {
    Allowed a;
    for (int n = from; n <= to; ++n)
        a.set(static_cast<std::size_t>(n));
    return a;
}

// A round of `count` frames drawn with the rule of no number among the last five, as a free
// level keeps it.
std::vector<int> PlayRound(const NumberRecords& r, int from, int to, int count, Random& random,
                           PracticeRound& round) {
    PracticeBegin(round, r, from, to);
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        Allowed allowed = All(from, to);
        for (std::size_t k = numbers.size() >= 5 ? numbers.size() - 5 : 0; k < numbers.size(); ++k)
            allowed.reset(static_cast<std::size_t>(numbers[k]));
        numbers.push_back(PracticeDraw(round, r, allowed, random));
    }
    return numbers;
}

std::vector<int> PlayNewRound(const NumberRecords& r, int from, int to, int count, Random& random) {
    PracticeRound round;
    round.targets = PracticeTargetsFor(r, from, to, count);
    return PlayRound(r, from, to, count, random, round);
}

constexpr int kRounds = 200;

// --- The tricky pool and the need ---

// 7 missed twice among digits answered right: it is the round's target until three right
// answers in a row since its last mistake; then it needs what any heard number needs, and a
// mistake brings it back.
TEST(PracticePool, AMistakeLeavesAfterThreeRightInARowAndComesBackWhenMissedAgain) {
    NumberRecords r;
    RightInTurn(r, 0, 9, 3);
    Answers(r, 7, 0, 2);
    const auto inPool = [&] {
        return PracticeTricky(r, 7) && Targets(r, 0, 9, 20) == std::vector<int>{7} &&
               PracticeReady(r, 0, 9) && PracticeNeed(r, 7) > PracticeNeed(r, 6);
    };
    ASSERT_TRUE(inPool());
    // A right answer broken off by a mistake starts the count again.
    Answers(r, 7, 2, 1);
    EXPECT_TRUE(inPool()) << "two right, then wrong";
    Answers(r, 7, 1, 0);
    EXPECT_TRUE(inPool()) << "one right";
    Answers(r, 7, 1, 0);
    EXPECT_TRUE(inPool()) << "two right";
    Answers(r, 7, 1, 0);
    EXPECT_FALSE(PracticeTricky(r, 7)) << "three right";
    EXPECT_TRUE(Targets(r, 0, 9, 20).empty());
    EXPECT_FALSE(PracticeReady(r, 0, 9)) << "nothing tricky left";
    // Then both 6, never missed, and 7 right long ago: they need the same.
    RightInTurn(r, 0, 5, 10);
    EXPECT_EQ(PracticeNeed(r, 7), PracticeNeed(r, 6));
    // Right again and again, it stays out.
    Answers(r, 7, 5, 0);
    EXPECT_FALSE(PracticeTricky(r, 7));

    r.Answer(7, false, 1);
    EXPECT_TRUE(inPool()) << "missed again";
}

// Two numbers with the same answers, missed at different times: the older mistake needs less,
// less still as more is heard, and more than a number never missed.
TEST(PracticeNeed, OlderMistakesWeighLessThanRecentOnes) {
    NumberRecords r;
    Answers(r, 30, 1, 2);
    RightInTurn(r, 10, 19, 4);
    Answers(r, 80, 1, 2);
    // Both right long ago, as far as the need can tell.
    RightInTurn(r, 20, 29, 6);
    ASSERT_TRUE(PracticeTricky(r, 30) && PracticeTricky(r, 80));
    EXPECT_GT(PracticeNeed(r, 80), PracticeNeed(r, 30));
    EXPECT_EQ(Targets(r, 10, 99, 20), (std::vector<int>{80, 30}));

    // The same answers never missed: what any number heard as long ago needs.
    NumberRecords never = r;
    never.numbers[30].wrong = 0;
    float before = PracticeNeed(r, 30);
    for (int sitting = 1; sitting <= 20; ++sitting) {
        RightInTurn(r, 10, 29, 5);
        RightInTurn(never, 10, 29, 5);
        const float now = PracticeNeed(r, 30);
        EXPECT_LT(now, before) << "after " << sitting * 100 << " more answers";
        EXPECT_GT(now, PracticeNeed(never, 30)) << "after " << sitting * 100;
        EXPECT_GT(PracticeNeed(r, 80), now);
        before = now;
    }
}

TEST(PracticeTargets, TheNeediestOfThePoolAQuarterOfTheRoundAtMostFive) {
    // 11 to 18 missed 8 down to 1 times, each after three right answers.
    const Build eightMissed = [](NumberRecords& r) {
        for (int n = 11; n <= 18; ++n)
            Answers(r, n, 3, 19 - n);
    };
    const struct {
        const char* name;
        int from, to, count;
        Build build;
        std::vector<int> targets;
    } cases[] = {
        {"AQuarterOfTen", 10, 99, 10, eightMissed, {11, 12}},
        {"AQuarterOfTwenty", 10, 99, 20, eightMissed, {11, 12, 13, 14, 15}},
        {"FiveOfFifty", 10, 99, 50, eightMissed, {11, 12, 13, 14, 15}},
        {"OneOfAShortRound", 10, 99, 3, eightMissed, {11}},
        {"NoneOfNoRound", 10, 99, 0, eightMissed, {}},
        {"OnlyWithinTheRange", 14, 16, 20, eightMissed, {14, 15, 16}},
        {"FewerWhenThePoolIsSmall",
         0,
         9,
         20,
         [](NumberRecords& r) {
             RightInTurn(r, 0, 9, 3);
             Answers(r, 3, 0, 2);
             Answers(r, 7, 0, 6);
         },
         {7, 3}},
        {"PutRightLeavesThePool",
         0,
         9,
         20,
         [](NumberRecords& r) {
             RightInTurn(r, 0, 9, 3);
             Answers(r, 7, 0, 6);
             Answers(r, 7, 3, 0);
             Answers(r, 3, 0, 1);
         },
         {3}},
        // The same answers: the number missed last leads.
        {"RecentBeforeOld",
         0,
         9,
         20,
         [](NumberRecords& r) {
             Answers(r, 4, 1, 1);
             RightInTurn(r, 5, 9, 4);
             Answers(r, 2, 1, 1);
         },
         {2, 4}},
        {"AllRight", 0, 9, 20, [](NumberRecords& r) { RightInTurn(r, 0, 9, 3); }, {}},
        {"HeardOnlyInTheOtherPart", 10, 99, 20, [](NumberRecords& r) { Answers(r, 3, 0, 8); }, {}},
    };
    for (const auto& c : cases) {
        NumberRecords r;
        c.build(r);
        EXPECT_EQ(Targets(r, c.from, c.to, c.count), c.targets) << c.name;
    }
}

TEST(PracticeReady, NeedsFiveNumbersHeardAndATrickyOneInThePart) {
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
        {"EveryMistakePutRight",
         [](NumberRecords& r) {
             RightInTurn(r, 0, 4, 1);
             Answers(r, 4, 0, 1);
             Answers(r, 2, 0, 3);
             Answers(r, 4, 3, 0);
             Answers(r, 2, 3, 0);
         },
         false, false},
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

// --- The draw ---

struct FavourCase {
    const char* name;
    int from, to;
    Build build;
    std::vector<int> opening;  // the targets, which open every round in this order
    int most;                  // the number drawn most often
};

void PrintTo(const FavourCase& c, std::ostream* os) {
    *os << c.name;
}

class PracticeDrawFavour : public ::testing::TestWithParam<FavourCase> {};

TEST_P(PracticeDrawFavour, OpensWithTheTargetsAndDrawsTheNeediestMostOften) {
    const FavourCase& c = GetParam();
    NumberRecords r;
    c.build(r);
    std::array<int, kRecordNumbers> drawn{};
    for (int seed = 1; seed <= kRounds; ++seed) {
        Random random(static_cast<std::uint64_t>(seed));
        const std::vector<int> round = PlayNewRound(r, c.from, c.to, 20, random);
        ASSERT_EQ(round.size(), 20u);
        EXPECT_TRUE(std::equal(c.opening.begin(), c.opening.end(), round.begin()))
            << "seed " << seed;
        for (int n : round) {
            ASSERT_GE(n, c.from);
            ASSERT_LE(n, c.to);
            drawn[static_cast<std::size_t>(n)] += 1;
        }
    }
    for (int n = c.from; n <= c.to; ++n) {
        if (n != c.most) {
            EXPECT_GT(drawn[c.most], drawn[n]) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Record, PracticeDrawFavour,
    ::testing::Values(FavourCase{"MostWrongFirst",
                                 0,
                                 9,
                                 [](NumberRecords& r) {
                                     RightInTurn(r, 0, 9, 6);
                                     Answers(r, 3, 0, 2);
                                     Answers(r, 7, 0, 6);
                                 },
                                 {7, 3},
                                 7},
                      // The same share wrong: the number wrong more often needs more.
                      FavourCase{"MoreWrongOfTheSameShare",
                                 10,
                                 99,
                                 [](NumberRecords& r) {
                                     RightInTurn(r, 20, 29, 4);
                                     Answers(r, 41, 4, 4);
                                     Answers(r, 14, 1, 1);
                                 },
                                 {41, 14},
                                 41},
                      // Nothing tricky: no targets, the number right longest ago most often.
                      FavourCase{"LongestAgoRight",
                                 0,
                                 9,
                                 [](NumberRecords& r) {
                                     Answers(r, 4, 1, 0);
                                     RightInTurn(r, 0, 3, 15);
                                     RightInTurn(r, 5, 9, 15);
                                     RightInTurn(r, 0, 3, 1);
                                 },
                                 {},
                                 4},
                      // A wrong answer outweighs a right one long ago.
                      FavourCase{"WrongBeforeLongAgo",
                                 0,
                                 9,
                                 [](NumberRecords& r) {
                                     Answers(r, 4, 1, 0);
                                     RightInTurn(r, 0, 3, 8);
                                     RightInTurn(r, 5, 9, 8);
                                     Answers(r, 6, 0, 1);
                                 },
                                 {6},
                                 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Two numbers missed among ninety long right: a round works on them well beyond their place as
// targets, three times each or so, while the rules space them out.
TEST(PracticeDraw, GivesTheTrickyFewTheirShareAmongTheMany) {
    NumberRecords r;
    RightInTurn(r, 10, 99, 3);
    Answers(r, 17, 0, 1);
    Answers(r, 97, 0, 1);
    int asked = 0;
    for (int seed = 1; seed <= kRounds; ++seed) {
        Random random(static_cast<std::uint64_t>(seed));
        for (int n : PlayNewRound(r, 10, 99, 20, random))
            asked += n == 17 || n == 97 ? 1 : 0;
    }
    EXPECT_GT(asked, 5 * kRounds) << "of " << 20 * kRounds << " frames";
}

// A target the rules hold back waits for a frame that allows it; the others go ahead.
TEST(PracticeDraw, ATargetHeldBackComesAtTheNextFrameThatAllowsIt) {
    NumberRecords r;
    RightInTurn(r, 10, 99, 1);
    Answers(r, 71, 0, 3);
    Answers(r, 73, 0, 2);
    Answers(r, 37, 0, 1);
    PracticeRound round;
    round.targets = PracticeTargetsFor(r, 10, 99, 20);
    ASSERT_EQ(round.targets.count, 3);
    PracticeBegin(round, r, 10, 99);
    Random random(4);
    Allowed noSeventies = All(10, 99);
    for (int n = 70; n <= 79; ++n)
        noSeventies.reset(static_cast<std::size_t>(n));
    EXPECT_EQ(PracticeDraw(round, r, noSeventies, random), 37);
    const int between = PracticeDraw(round, r, noSeventies, random);
    EXPECT_TRUE(between < 70 || between > 79) << between;
    EXPECT_EQ(PracticeDraw(round, r, All(10, 99), random), 71);
    EXPECT_EQ(PracticeDraw(round, r, All(10, 99), random), 73);
    // The round begun again opens with the same targets.
    PracticeBegin(round, r, 10, 99);
    EXPECT_EQ(PracticeDraw(round, r, All(10, 99), random), 71);
}

// Whatever the record, a number comes from the allowed ones of the range, and none only when
// none of them is allowed.
TEST(PracticeDraw, KeepsToTheAllowedNumbersHoweverNarrowTheRecord) {
    const struct {
        const char* name;
        int from, to;
        Build build;
    } cases[] = {
        {"OneNumberHeard", 0, 9, [](NumberRecords& r) { Answers(r, 5, 0, 30); }},
        {"OneNumberTakenForAnother", 0, 9, [](NumberRecords& r) { Answers(r, 2, 0, 9, 3); }},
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
        for (int seed = 1; seed <= 40; ++seed) {
            Random random(static_cast<std::uint64_t>(seed));
            PracticeRound round;
            round.targets = PracticeTargetsFor(r, c.from, c.to, 20);
            PracticeBegin(round, r, c.from, c.to);
            for (int frame = 0; frame < 50; ++frame) {
                // One to three allowed numbers, some outside the range.
                Allowed allowed;
                for (int k = random.Range(1, 4); k > 0; --k)
                    allowed.set(static_cast<std::size_t>(random.Range(0, kRecordNumbers)));
                const int n = PracticeDraw(round, r, allowed, random);
                if ((allowed & All(c.from, c.to)).none()) {
                    EXPECT_EQ(n, -1) << c.name;
                } else {
                    ASSERT_GE(n, c.from) << c.name;
                    ASSERT_LE(n, c.to) << c.name;
                    EXPECT_TRUE(allowed.test(static_cast<std::size_t>(n))) << c.name << " " << n;
                }
            }
        }
    }
}

// The numbers a number was taken for come in right after it, when the rules allow them, and
// only those within the range.
TEST(PracticeDraw, MixesInWhatTheNeediestWasTakenFor) {
    NumberRecords r;
    RightInTurn(r, 13, 17, 5);
    Answers(r, 12, 1, 5, 21);  // 21 itself was never asked for
    Answers(r, 18, 3, 1, 7);   // 7 lies outside 10-99
    int mixedIn = 0;
    for (int seed = 1; seed <= kRounds; ++seed) {
        Random random(static_cast<std::uint64_t>(seed));
        const std::vector<int> round = PlayNewRound(r, 10, 99, 20, random);
        for (std::size_t i = 0; i < round.size(); ++i) {
            ASSERT_NE(round[i], 7);
            if (round[i] == 21) {
                ++mixedIn;
                ASSERT_GE(i, 1u);
                EXPECT_EQ(round[i - 1], 12) << "seed " << seed << " at " << i;
            }
        }
    }
    // Three in ten of the 12s drawn by need are followed by 21 when the rules allow it; the
    // first 12, a target, is followed by the other target.
    EXPECT_GT(mixedIn, kRounds / 2);

    // Held back by the rules, it does not come.
    PracticeRound round;
    PracticeBegin(round, r, 10, 99);
    Random random(9);
    Allowed no21 = All(10, 99);
    no21.reset(21);
    for (int i = 0; i < 500; ++i)
        ASSERT_NE(PracticeDraw(round, r, no21, random), 21);
}

TEST(PracticeDraw, IsTheSameForTheSameSeed) {
    NumberRecords r;
    RightInTurn(r, 0, 9, 3);
    Answers(r, 6, 0, 2, 9);
    Random a(11), b(11);
    EXPECT_EQ(PlayNewRound(r, 0, 9, 50, a), PlayNewRound(r, 0, 9, 50, b));
}

// --- On the screens ---

// Stored record values: heard * 100000 + wrong; of each digit `wrong[n]` wrong.
std::vector<std::pair<std::string, int>> RecordOfDigits(int heard, std::array<int, 10> wrong,
                                                        int size = 0) {
    std::vector<std::pair<std::string, int>> saved = {{"src", 0}, {"dest", 0}, {"size", size}};
    for (int n = 0; n <= 9; ++n)
        saved.push_back({"record_0_" + std::to_string(n), heard * 100000 + wrong[n]});
    return saved;
}

// 7 wrong `wrong` times.
std::vector<std::pair<std::string, int>> RecordOfDigits(int heard, int wrong) {
    return RecordOfDigits(heard, {0, 0, 0, 0, 0, 0, 0, wrong, 0, 0});
}

std::vector<int> TargetsOf(const Main& m) {
    const PracticeTargets& t = m.practiceRound.targets;
    return {t.numbers.begin(), t.numbers.begin() + t.count};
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
        ASSERT_EQ(g.list().size(), c.offered ? 6u : 5u) << c.name;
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

// The round names its targets in the written number's place from its start until its first
// voice: then the written number takes the place, or on a voice-only level nothing does.
TEST(PracticeScreen, TheRoundNamesItsTargetsUntilItsFirstVoice) {
    const struct {
        const char* name;
        int level;
        bool written;
    } cases[] = {
        {"WithWrittenNumbers", 12, true},
        {"VoiceOnly", 20, false},
    };
    for (const auto& c : cases) {
        auto saved = RecordOfDigits(4, {0, 0, 2, 0, 0, 1, 0, 3, 0, 0}, 1);
        saved.push_back({"level_0", c.level});
        ScreenGame g({.saved = saved});
        Main& m = g.main();
        g.PastIntro();
        m.MenuPlay();
        g.Tap(screens::kPathPractice);
        ASSERT_EQ(m.state, kStatePlaying) << c.name;
        EXPECT_EQ(TargetsOf(m), (std::vector<int>{7, 2, 5})) << c.name;
        const std::string named = T(0, 55) + "\n7, 2, 5";
        EXPECT_EQ(m.tmPhrase->text, named) << c.name;
        int frames = 0;
        ASSERT_TRUE(g.RunUntil(
            [&] {
                ++frames;
                EXPECT_TRUE(m.replayNum >= 0 || m.tmPhrase->text == named) << c.name;
                return m.replayNum >= 0;
            },
            61 * 10))
            << c.name;
        EXPECT_LT(frames, 61 * 4) << c.name << ": the first voice comes before the time runs out";
        EXPECT_EQ(m.replayNum, 7) << c.name;
        g.Frames(12);  // soundDelay and then some
        EXPECT_EQ(m.tmPhrase->text, c.written ? m.GetPhrase(7) : std::string()) << c.name;
    }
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
    ASSERT_EQ(g.list().size(), 6u);
    const int heardBefore = HeardSum(m.numberRecords);
    const auto before = g.store.values();

    g.Tap(screens::kPathPractice);
    ASSERT_EQ(m.state, kStatePlaying);
    ASSERT_TRUE(m.practice);
    EXPECT_LT(m.levelData.master, 0) << "paced as a free level";
    EXPECT_GE(m.levelData.master, -18);
    EXPECT_EQ(m.LevelSize(), 10);
    // The one number missed is the round's target: named, and the first asked.
    const std::vector<int> target{7};
    EXPECT_EQ(TargetsOf(m), target);
    EXPECT_EQ(m.tmPhrase->text, T(0, 55) + "\n7");
    ASSERT_FALSE(m.frames.empty());
    EXPECT_EQ(m.frames.front().num, 7);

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
    // Frames count towards the bonus clothes as on any level, and into the day.
    const auto added = before.find("0_progress_added_0");
    EXPECT_EQ(g.Saved("progress_added_0"), (added == before.end() ? 0 : added->second) + 10);
    // Apart from those, every key stays as it was and no other key is made.
    const auto counted = [](const std::string& key) {
        return key.rfind("0_record", 0) == 0 || key.rfind("0_practice_", 0) == 0 ||
               key.rfind("0_day", 0) == 0 || key == "0_stars" || key == "0_progress_added_0";
    };
    for (const auto& [key, value] : before) {
        if (!counted(key)) {
            EXPECT_EQ(g.store.Get(key), value) << key;
        }
    }
    for (const auto& [key, value] : g.store.values()) {
        EXPECT_TRUE(before.count(key) || counted(key)) << "new key " << key;
    }

    // Again: the same target once more, whatever the round did to the record.
    g.Tap(screens::kPathRepeat);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.practice);
    EXPECT_EQ(TargetsOf(m), target);
    EXPECT_EQ(m.tmPhrase->text, T(0, 55) + "\n7");
    EXPECT_EQ(m.frames.front().num, 7);
    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }, 61 * 60 * 10));
    EXPECT_EQ(g.Saved("practice_rounds_0_0"), 2);

    // A new round: its targets chosen afresh from the record as the two rounds left it,
    // still practice, the level unchanged.
    const NumberRecords after = m.numberRecords;
    g.Tap(screens::kPathNext);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.practice);
    const PracticeTargets fresh = PracticeTargetsFor(after, 0, 9, 10);
    EXPECT_EQ(TargetsOf(m),
              std::vector<int>(fresh.numbers.begin(), fresh.numbers.begin() + fresh.count));
    if (c.miss == 0.0f) {
        EXPECT_TRUE(TargetsOf(m).empty()) << "7 right in both rounds";
    }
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

namespace mv::test {

// The round's targets where the written number shows, in every interface language and on
// every screen shape: the words on their line, the five widest numbers on the next; and a
// drill's name there as long as the chooser makes one (four pairs).
TEST(PracticeTargetsLayout, TheNamedTargetsFitTheOverlayInEveryLanguageAndShape) {
    const struct {
        int width, height;
    } shapes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1536, 2048}, {1920, 1080}, {2400, 1080}};
    for (const auto& shape : shapes) {
        ShippedSession game(shape.width, shape.height);
        ASSERT_TRUE(game.OpenOverlay());
        Main& m = game.main();
        const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        for (int src = 0; src < 7; ++src) {
            m.gameLangSrc = src;
            m.LoadInterface();
            m.practiceRound.targets.count = kPracticeMaxTargets;
            for (int k = 0; k < kPracticeMaxTargets; ++k)
                m.practiceRound.targets.numbers[static_cast<std::size_t>(k)] = 98 - k;
            for (const bool drill : {false, true}) {
                m.practice = drill;
                m.drilling = drill;
                m.drill.name = "98\u00b789 88\u00b798 97\u00b779 78\u00b787";
                const std::string where = std::to_string(shape.width) + "x" +
                                          std::to_string(shape.height) + " interface " +
                                          std::to_string(src) + (drill ? " drill" : "");
                m.tmPhrase->text = m.PracticeTargetsText();
                const TextBlock& block = m.tmPhrase->Layout();
                const UiFrame frame = UiNodeFrame(m.tmPhrase->node());
                const Vec2 extent = block.Size() * frame.scale;
                const ScreenRect& r = frame.rect;
                EXPECT_FALSE(block.text.cutWord) << where;
                EXPECT_EQ(block.text.lines.size(), 2u) << where << ": " << m.tmPhrase->text;
                EXPECT_LE(extent.x, r.Size().x + 0.5f) << where;
                EXPECT_LE(extent.y, r.Size().y + 0.5f) << where;
                EXPECT_GE(r.min.x, -0.5f) << where;
                EXPECT_LE(r.max.x, w + 0.5f) << where;
                EXPECT_LE(r.Center().y + 0.5f * extent.y, h + 0.5f) << where;
                EXPECT_GE(block.fontSize * frame.scale.y, 0.6f * m.tmScore->fontSize) << where;
            }
        }
    }
}

}  // namespace mv::test
