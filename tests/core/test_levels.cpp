// Level set-up and the choice of each frame's number, on the real controller of a headless
// scene. Expected values are worked out by hand from the level rules, not read from the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

frameStruct NumberFrame(int num, std::vector<std::int32_t> gates = {}) {
    frameStruct f;
    f.num = num;
    f.gates = std::move(gates);
    return f;
}

// A game past its intro, with the English part and level chosen and loaded.
struct Loaded {
    explicit Loaded(int part, int level, std::uint64_t seed = 1) : g({.seed = seed}) {
        g.PastIntro();
        m().gamePart = part;
        m().gameLevel = level;
        m().GameLoad();
    }
    Main& m() { return g.main(); }
    Game g;
};

struct StageCase {
    const char* name;
    int part;
    int level;
    int master;
    float frameDelay;
    float speed;
    int checkDepth;
    int size;
    int dmin, dmax;
};

void PrintTo(const StageCase& c, std::ostream* os) {
    *os << c.name;
}

class Stage : public ::testing::TestWithParam<StageCase> {};

}  // namespace

// English part 0 has ten numbers to introduce, so levels 0 to 8 introduce and level 9 is
// the first free one; English part 1 has eighteen.
TEST_P(Stage, LevelParametersFollowFromPartAndLevel) {
    const StageCase& c = GetParam();
    Loaded l(c.part, c.level);
    const levelStruct& d = l.m().levelData;
    EXPECT_EQ(d.master, c.master);
    EXPECT_FLOAT_EQ(d.frameDelay, c.frameDelay);
    EXPECT_NEAR(l.m().playerSpeed, c.speed, 1e-5f);
    EXPECT_EQ(d.checkDepth, c.checkDepth);
    EXPECT_EQ(l.m().LevelSize(), c.size);
    EXPECT_EQ(d.dmin, c.dmin);
    EXPECT_EQ(d.dmax, c.dmax);
    EXPECT_TRUE(d.frameSuccess);
    EXPECT_EQ(d.framesOk, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EnglishRows, Stage,
    ::testing::Values(StageCase{"LastIntroduction", 0, 8, -19, 1.0f, 3.0f, 1, 20, 0, 9},
                      StageCase{"FirstFreeWithText", 0, 9, -18, 1.0f, 3.0f, 5, 20, 0, 9},
                      StageCase{"LastFreeWithText", 0, 17, -10, 0.0f, 3.0f, 5, 20, 0, 9},
                      StageCase{"FirstVoiceOnly", 0, 18, -9, -0.125f, 3.0f, 5, 20, 0, 9},
                      StageCase{"FirstMaster", 0, 27, 0, -1.25f, 3.0f + 1.0f / 3.0f, 5, 50, 0, 9},
                      StageCase{"SecondMaster", 0, 28, 1, -1.375f, 3.0f + 2.0f / 3.0f, 5, 60, 0, 9},
                      StageCase{"TwoDigitLastIntroduction", 1, 16, -19, 1.0f, 3.0f, 1, 20, 10, 99},
                      StageCase{"TwoDigitFirstFree", 1, 17, -18, 1.0f, 3.0f, 5, 20, 10, 99}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelSize, FollowsTheSizeSettingBelowMasterLevels) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = 12;
    for (int index : {0, 1, 2}) {
        m.gameLevelSize = index;
        m.GameLoad();
        EXPECT_EQ(m.LevelSize(), m.gameLevelSizeArray[index]) << "size setting " << index;
    }
    m.gameLevel = 30;  // master 3: the setting no longer counts
    m.gameLevelSize = 0;
    m.GameLoad();
    EXPECT_EQ(m.LevelSize(), 80);
}

TEST(IntroductionLevel, StartsWithItsFixedPureFrames) {
    struct Case {
        int part, level;
        std::vector<int> first;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1, 1}},     {0, 3, {4, 4}},   {0, 8, {9, 9}},
        {1, 0, {10, 10, 11, 11}}, {1, 1, {12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " level " << c.level);
        Loaded l(c.part, c.level);
        const auto& frames = l.m().frames;
        ASSERT_GE(frames.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(frames[i].num, c.first[i]) << "frame " << i;
            // Pure: only the gates of the number's digits, no decoys.
            EXPECT_EQ(frames[i].gates.size(), frames[i].targets.size()) << "frame " << i;
        }
        EXPECT_EQ(l.m().levelData.framesTotal, static_cast<int>(frames.size()));
    }
}

TEST(NumberDraw, FirstIntroductionLevelNeverAsksOneNumberThreeTimesRunning) {
    Loaded l(0, 0, 7);
    Main& m = l.m();
    std::map<int, int> seen;
    for (int i = 0; i < 500; ++i) {
        const int c = m.NewNumber();
        ASSERT_TRUE(c == 0 || c == 1) << c;
        const std::size_t n = m.frames.size();
        ASSERT_FALSE(n >= 2 && m.frames[n - 1].num == c && m.frames[n - 2].num == c)
            << "draw " << i << " repeats " << c << " a third time";
        ++seen[c];
        m.frames.push_back(NumberFrame(c));
    }
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
}

TEST(NumberDraw, SecondTwoDigitIntroductionLevelNeverRepeatsTheFrameBefore) {
    Loaded l(1, 1, 3);
    Main& m = l.m();
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const int c = m.NewNumber();
        ASSERT_TRUE(c == 10 || c == 11 || c == 12) << c;
        ASSERT_NE(c, m.frames.back().num) << "draw " << i;
        seen.insert(c);
        m.frames.push_back(NumberFrame(c));
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(NumberDraw, IntroductionFavoursTheNewestNumbers) {
    // Level 4 of part 0 introduces 5 after 4: half the first draws take 5, a quarter 4,
    // and the older numbers 0 to 3 share the rest.
    Loaded l(0, 4, 11);
    Main& m = l.m();
    m.frames = {NumberFrame(-105)};  // a bonus frame matches no number
    std::map<int, int> count;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i)
        ++count[m.NewNumber()];
    EXPECT_NEAR(count[5] / double(draws), 0.5, 0.03);
    EXPECT_NEAR(count[4] / double(draws), 0.25, 0.03);
    for (int k = 0; k <= 3; ++k)
        EXPECT_NEAR(count[k] / double(draws), 0.0625, 0.02) << k;
    EXPECT_EQ(count.size(), 6u);

    // Right after a frame of 5, the favoured 5 is dropped and the draw goes on.
    m.frames = {NumberFrame(5)};
    for (int i = 0; i < 500; ++i)
        ASSERT_NE(m.NewNumber(), 5);
}

TEST(NumberDraw, FreeLevelNeverStartsWithTheDigitOfTheLastGate) {
    struct Case {
        int part, level;
        std::int32_t lastGate;  // lane * (digit + 10)
        int excludedLo, excludedHi;
    };
    const Case cases[] = {
        {0, 12, -14, 4, 4},  {0, 12, 19, 9, 9},  {1, 20, -14, 40, 49},
        {1, 20, 17, 70, 79}, {1, 20, -10, 1, 0},  // no two-digit number starts with 0: nothing is
                                                  // left out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " last gate " << c.lastGate);
        Loaded l(c.part, c.level, 5);
        Main& m = l.m();
        m.frames = {NumberFrame(-203, {}), NumberFrame(-201, {13, c.lastGate})};
        std::set<int> leading;
        const int unit = c.part == 0 ? 1 : 10;
        for (int i = 0; i < 3000; ++i) {
            const int n = m.NewNumber();
            ASSERT_GE(n, m.levelData.dmin);
            ASSERT_LE(n, m.levelData.dmax);
            ASSERT_FALSE(n >= c.excludedLo && n <= c.excludedHi) << n;
            leading.insert(n / unit);
        }
        const std::size_t digits = c.part == 0 ? 10u : 9u;
        const bool excludes = c.excludedLo <= c.excludedHi;
        EXPECT_EQ(leading.size(), excludes ? digits - 1 : digits);
    }
}

TEST(NumberDraw, FreeLevelAvoidsTheLastFiveFramesAndBonusFramesTakeAPlace) {
    Loaded l(0, 12, 9);
    Main& m = l.m();
    struct Case {
        std::vector<int> recent;  // oldest first, no gates
        std::set<int> allowed;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, {0, 1, 7, 8, 9}},
        {{1, 2, 3, 4, 5, -103}, {0, 1, 6, 7, 8, 9}},
        {{7}, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        m.frames.clear();
        for (int n : c.recent)
            m.frames.push_back(NumberFrame(n));
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i)
            seen.insert(m.NewNumber());
        EXPECT_EQ(seen, c.allowed) << "after " << testing::PrintToString(c.recent);
    }
}

TEST(NumberDraw, WhenEveryCandidateIsRejectedTheSmallestNumberComes) {
    struct Case {
        int part, level;
        int first, last;        // the recent frames ask for first..last
        std::int32_t lastGate;  // shown on the last gate placed
        int expected;
    };
    const Case cases[] = {
        // 0 is left out as a leading digit and 1..9 were all asked recently: 0 comes anyway.
        {0, 12, 1, 9, -10, 0},
        {1, 20, 10, 99, 15, 10},
    };
    for (const Case& c : cases) {
        Loaded l(c.part, c.level, 2);
        Main& m = l.m();
        m.frames.clear();
        for (int n = c.first; n <= c.last; ++n)
            m.frames.push_back(NumberFrame(n, {-11}));
        m.frames.back() = NumberFrame(c.last, {12, c.lastGate});
        m.levelData.checkDepth = c.last - c.first + 1;
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(m.NewNumber(), c.expected);
    }
}

// --- Practice rounds: the record chooses, the free levels' rules hold ---

namespace {

using Build = std::function<void(NumberRecords&)>;

void Answers(NumberRecords& r, int number, int right, int wrong, int takenFor = -1) {
    for (int i = 0; i < right; ++i)
        r.Answer(number, true);
    for (int i = 0; i < wrong; ++i)
        r.Answer(number, false, takenFor);
}

// A practice round of `part` started from the saved level `level` on the record `build` made.
struct Practising {
    Practising(int part, int level, const Build& build, std::uint64_t seed = 1)
        : g({.seed = seed}) {
        g.PastIntro();
        m().gamePart = part;
        m().gameLevel = level;
        build(m().numberRecords);
        m().PracticeStart();
    }
    Main& m() { return g.main(); }
    Game g;
};

int LastGateDigit(const std::vector<frameStruct>& frames) {
    if (frames.empty() || frames.back().gates.empty())
        return -1;
    return std::abs(frames.back().gates.back()) - 10;
}

// Digits all heard; 7 missed most, and taken for 1; 3 missed too.
void TrickyDigits(NumberRecords& r) {
    for (int n = 0; n <= 9; ++n)
        Answers(r, n, 2, 0);
    Answers(r, 7, 0, 10, 1);
    Answers(r, 3, 0, 4);
}

// Every ten heard; 71 missed most, taken for 17; 13 taken for 30; 44 missed too.
void TrickyTens(NumberRecords& r) {
    for (int n = 10; n <= 99; ++n)
        Answers(r, n, 1, 0);
    Answers(r, 71, 0, 10, 17);
    Answers(r, 13, 0, 6, 30);
    Answers(r, 44, 0, 4);
}

struct PracticeRulesCase {
    const char* name;
    int part, level;
    Build build;
    int neediest;
    int takenFrom, takenFor;  // a confusion of the record
};

void PrintTo(const PracticeRulesCase& c, std::ostream* os) {
    *os << c.name;
}

class PracticeRules : public ::testing::TestWithParam<PracticeRulesCase> {};

}  // namespace

// Frame after frame of a round the record pulls hard towards a few numbers, and every number
// still keeps the rules of a free level: none of the last five, never opening with the digit
// of the gate just before. What the neediest was taken for follows it now and then.
TEST_P(PracticeRules, EveryFrameKeepsTheFreeLevelRules) {
    const PracticeRulesCase& c = GetParam();
    Practising p(c.part, c.level, c.build, 17);
    Main& m = p.m();
    ASSERT_TRUE(m.practice);
    ASSERT_EQ(m.levelData.checkDepth, 5);
    const int unit = c.part == 0 ? 1 : 10;
    const int draws = 2000;
    std::map<int, int> count;
    int followed = 0;
    for (int i = 0; i < draws; ++i) {
        const int n = m.NewNumber();
        const std::vector<frameStruct>& f = m.frames;
        ASSERT_GE(n, m.levelData.dmin);
        ASSERT_LE(n, m.levelData.dmax);
        for (std::size_t k = f.size() >= 5 ? f.size() - 5 : 0; k < f.size(); ++k)
            ASSERT_NE(f[k].num, n) << "draw " << i << " repeats one of the last five";
        ASSERT_NE(n / unit, LastGateDigit(f)) << "draw " << i << ": " << n;
        if (!f.empty() && f.back().num == c.takenFrom && n == c.takenFor)
            ++followed;
        ++count[n];
        m.NewFrame(n, false);
    }
    // The record still chooses: the neediest comes most often, well above a fair share
    // though the rules let it come only one frame in six at most.
    const int range = m.levelData.dmax - m.levelData.dmin + 1;
    EXPECT_GT(count[c.neediest] * range * 10, draws * 13) << count[c.neediest];
    for (const auto& [n, k] : count)
        EXPECT_LE(k, count[c.neediest]) << n;
    EXPECT_GT(followed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PracticeRules,
    ::testing::Values(
        PracticeRulesCase{"DigitsFromAnIntroductionLevel", 0, 3, TrickyDigits, 7, 7, 1},
        PracticeRulesCase{"DigitsFromAFreeLevel", 0, 12, TrickyDigits, 7, 7, 1},
        PracticeRulesCase{"TensFromAnIntroductionLevel", 1, 5, TrickyTens, 71, 13, 30},
        PracticeRulesCase{"TensFromAMasterLevel", 1, 40, TrickyTens, 71, 13, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// When the last frames hold every number of the part (a deeper look back than any level has),
// the record chooses among the numbers that neither open with the last gate's digit nor come a
// third time in a row, however much it needs the one just asked twice.
TEST(PracticeRules, WhenNothingIsLeftOpenStillNeverThreeInARow) {
    struct Case {
        int part, level;
        Build build;
        std::vector<int> recent;  // oldest first, the last twice
        std::int32_t lastGate;
        std::set<int> left;
    };
    std::vector<int> tens;
    for (int n = 10; n <= 99; ++n) {
        if (n != 71)
            tens.push_back(n);
    }
    tens.push_back(71);
    tens.push_back(71);
    std::set<int> tensLeft;
    for (int n = 10; n <= 99; ++n) {
        if (n != 71 && n / 10 != 4)
            tensLeft.insert(n);
    }
    const Case cases[] = {
        {0, 12, TrickyDigits, {0, 1, 2, 3, 4, 5, 6, 8, 9, 7, 7}, -14, {0, 1, 2, 3, 5, 6, 8, 9}},
        {1, 20, TrickyTens, tens, 14, tensLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part);
        Practising p(c.part, c.level, c.build, 5);
        Main& m = p.m();
        m.frames.clear();
        for (int n : c.recent)
            m.frames.push_back(NumberFrame(n, {11}));
        m.frames.back().gates = {-17, c.lastGate};
        m.levelData.checkDepth = static_cast<int>(c.recent.size());
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i)
            seen.insert(m.NewNumber());
        EXPECT_EQ(seen, c.left);
    }
}

// A round opens with its targets in order; a frame goes to another number only while the rule
// of the leading digit holds back every target still to come, and the target it held back
// comes as soon as it may.
TEST(PracticeRules, ARoundOpensWithItsTargetsAsTheRulesAllow) {
    const Build build = [](NumberRecords& r) {
        for (int n = 10; n <= 99; ++n)
            Answers(r, n, 1, 0);
        Answers(r, 71, 0, 9);
        Answers(r, 73, 0, 8);
        Answers(r, 17, 0, 7);
        Answers(r, 37, 0, 6);
        Answers(r, 13, 0, 5);
        Answers(r, 31, 0, 4);  // one more than the round names
    };
    int heldBack = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Practising p(1, 20, build, seed);
        Main& m = p.m();
        const PracticeTargets& t = m.practiceRound.targets;
        std::vector<int> pending(t.numbers.begin(), t.numbers.begin() + t.count);
        ASSERT_EQ(pending, (std::vector<int>{71, 73, 17, 37, 13})) << "seed " << seed;
        while (m.frames.size() < 20)
            m.NewFrame(m.NewNumber(), false);
        for (std::size_t i = 0; i < m.frames.size() && !pending.empty(); ++i) {
            const int lastDigit = i == 0 ? -1 : std::abs(m.frames[i - 1].gates.back()) - 10;
            std::vector<int> open;
            for (int n : pending) {
                if (n / 10 != lastDigit)
                    open.push_back(n);
            }
            const int asked = m.frames[i].num;
            if (open.empty()) {
                ++heldBack;
                EXPECT_EQ(std::count(pending.begin(), pending.end(), asked), 0)
                    << "seed " << seed << " frame " << i;
                continue;
            }
            ASSERT_EQ(asked, open.front()) << "seed " << seed << " frame " << i;
            pending.erase(std::find(pending.begin(), pending.end(), asked));
        }
        EXPECT_TRUE(pending.empty()) << "seed " << seed;
    }
    // The seventies follow each other: now and then the rule holds both back.
    EXPECT_GT(heldBack, 0);
}

// A round's numbers pinned for a few seeds: a change to the order of the random calls, or to
// how the need is weighed, moves them. A change meant to alter the draw replaces them; one
// meant only to reshape the code leaves them.
TEST(PracticeRules, SeededRoundsAskWhatTheyAlwaysAsked) {
    const struct {
        int part, level;
        Build build;
        std::uint64_t seed;
        std::vector<int> numbers;
    } cases[] = {
        {0, 12, TrickyDigits, 1, {7, 3, 2, 4, 0, 6, 5, 7, 9, 3, 0, 1, 2, 7, 8, 3, 4, 6, 9, 7}},
        {0, 3, TrickyDigits, 7, {7, 3, 8, 0, 2, 4, 7, 1, 3, 5, 0, 2, 7, 8, 3, 6, 9, 5, 7, 0}},
        {1, 20, TrickyTens, 1, {71, 44, 13, 30, 19, 72, 71, 44, 99, 13,
                                53, 16, 55, 70, 71, 58, 78, 13, 44, 67}},
        {1, 20, TrickyTens, 42, {71, 44, 13, 52, 54, 76, 41, 71, 13, 44,
                                 63, 83, 58, 68, 71, 44, 51, 75, 23, 27}},
    };
    for (const auto& c : cases) {
        Practising p(c.part, c.level, c.build, c.seed);
        Main& m = p.m();
        while (m.frames.size() < 20)
            m.NewFrame(m.NewNumber(), false);
        std::vector<int> numbers;
        for (const frameStruct& f : m.frames)
            numbers.push_back(f.num);
        EXPECT_EQ(numbers, c.numbers) << "part " << c.part << " seed " << c.seed;
    }
}

}  // namespace mv::test
