// Frames: the gates chosen for a number, their layout along the run, bonus frames and the
// records they live in. Expected positions are worked out by hand from the layout rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/Mesh.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

// Zero counts as positive here. That costs nothing for gate values, because even digit 0 is stored
// as 10 or -10 and so keeps a side.
int Sign(int v) {
    return v < 0 ? -1 : 1;
}

std::vector<int> DigitsOf(int num) {
    std::vector<int> d;
    // The body runs before the test so that 0 gives {0} and not an empty list. Digits come off the
    // low end and go in at the front: 47 inserts 7, then puts 4 before it.
    do {
        d.insert(d.begin(), num % 10);
        num /= 10;
    } while (num > 0);
    return d;
}

// Whether `gates` is pattern `pattern` filled with the digits of `targets` and with decoys
// that keep the decoy rules: 0..8, no leading 0 before a longer number, never the digit
// just hit nor the one expected next.
bool FitsPattern(const std::vector<int>& pattern, const std::vector<std::int32_t>& gates,
                 const std::vector<int>& targets) {
    // The length is checked first because the loop below indexes `gates` by positions of
    // `pattern`.
    if (pattern.size() != gates.size())
        return false;
    const int m = static_cast<int>(targets.size());
    // Counts the digits of `targets` matched so far, so targets[p] is the digit expected next and
    // targets[p - 1] the one just hit.
    int p = 0;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        // The sign is the lane, negative for left, and it must agree even on decoys.
        if (Sign(gates[j]) != Sign(pattern[j]))
            return false;
        // A gate value is the lane sign times (digit + 10), so -14 is a 4 on the left and 10 a 0
        // on the right. Without the offset a 0 could not carry a lane.
        const int digit = std::abs(gates[j]) - 10;
        // A pattern entry of size 1 stands for the next digit of the number, one of size 2 for a
        // decoy.
        if (std::abs(pattern[j]) == 1) {
            // The test on p comes first, so a pattern with more digit entries than the number has
            // digits fails before targets is read past its end.
            if (p >= m || digit != targets[p])
                return false;
            ++p;
        } else {
            if (digit < 0 || digit > 8)
                return false;
            if (j == 0 && m > 1 && digit == 0)
                return false;
            // At p = 0 nothing has been hit yet and at p = m nothing is expected any more, so
            // these two rules each skip one end. Between the 4 and the 7 of 47 both apply, and a
            // decoy there may be neither.
            if (p >= 1 && digit == targets[p - 1])
                return false;
            if (p < m && digit == targets[p])
                return false;
        }
    }
    // Too few digit entries also fail: every digit of the number must have been met.
    return p == m;
}

// The number read along the one-entries of `pattern`, or -1 when `gates` does not have the
// pattern's lanes.
int ReadAlong(const std::vector<int>& pattern, const std::vector<std::int32_t>& gates) {
    if (pattern.size() != gates.size())
        return -1;
    int value = 0;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        if (Sign(gates[j]) != Sign(pattern[j]))
            return -1;
        // Decoy entries are passed over. Gates {-12, 13, -10} read along {-2, 1, -1} give 13 - 10
        // = 3, then 3 * 10 + 10 - 10 = 30; along {-1, 2, -1} the same gates give 2, then 20.
        if (std::abs(pattern[j]) == 1)
            value = value * 10 + std::abs(gates[j]) - 10;
    }
    return value;
}

// A game taken past the intro with one part and level loaded. It owns the game, so references from
// m() and map() last only as long as this object. The seed is fixed unless a test passes its own,
// so the draws repeat from run to run.
struct Loaded {
    explicit Loaded(int part, int level, float clip = 1.0f, std::uint64_t seed = 1)
        : g({.seed = seed, .clipLength = clip}) {
        g.PastIntro();
        // Part and level go in before GameLoad, which builds the level from them. Loading also
        // lays the first frames, so tests start with frames and gates already in place.
        m().gamePart = part;
        m().gameLevel = level;
        m().GameLoad();
    }
    Main& m() { return g.main(); }
    Map& map() { return g.map(); }
    Game g;
};

// Takes the pool index held in gateStruct::id, not a position in activeGates. The pool holds the
// text labels; the parent of a label's node is the gate itself, which carries the lane position
// and the mesh.
Node& GateNode(Map& map, int poolIndex) {
    return *map.gates[poolIndex]->node().parent();
}

}  // namespace

TEST(GatePatterns, EachRowHasOneLengthAndOneDigitEntryPerDigit) {
    Main main;
    // Rows are indexed by the number of digits, so row 0 has to exist but stays empty, and numbers
    // of up to three digits have patterns.
    ASSERT_EQ(main.frameVariants.size(), 4u);
    EXPECT_TRUE(main.frameVariants[0].empty());
    const std::size_t counts[] = {0, 2, 3, 5};
    for (int m = 1; m <= 3; ++m) {
        const auto& row = main.frameVariants[m];
        EXPECT_EQ(row.size(), counts[m]) << "row " << m;
        // A repeated pattern would collapse in the set and leave it smaller than the row.
        std::set<std::vector<int>> distinct(row.begin(), row.end());
        EXPECT_EQ(distinct.size(), row.size()) << "row " << m << " repeats a pattern";
        for (const auto& p : row) {
            // Within a row the length is constant, so a number's digit count alone fixes how many
            // gates its frame has when decoys are used.
            EXPECT_EQ(p.size(), row[0].size()) << "row " << m;
            int ones = 0;
            for (int v : p) {
                EXPECT_TRUE(std::abs(v) == 1 || std::abs(v) == 2);
                ones += std::abs(v) == 1;
            }
            EXPECT_EQ(ones, m) << "row " << m;
        }
    }
}

// Practice rounds are free levels, whatever level the player chose: their decoys never spell
// introduced numbers.
TEST(GateChoice, FreeLevelsFillAPatternWithDigitsAndFairDecoys) {
    // The two practice cases use levels that would otherwise introduce numbers, which shows that
    // the flag overrides the level.
    struct Case {
        int part, level;
        bool practice;
    };
    for (const Case& c :
         {Case{0, 12, false}, Case{1, 20, false}, Case{0, 3, true}, Case{1, 5, true}}) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " level " << c.level
                                        << (c.practice ? " practice" : ""));
        Loaded l(c.part, c.level);
        Main& m = l.m();
        // Set after loading, so this reaches only the NewFrame calls below and not the frames
        // GameLoad has laid.
        m.practice = c.practice;
        // Despite the name these are patterns, not digits: the row for numbers of part + 1 digits,
        // one digit in part 0 and two in part 1.
        const auto& digits = m.frameVariants[c.part + 1];
        std::vector<int> patternUse(digits.size(), 0);
        std::set<int> decoys;
        for (int num = m.levelData.dmin; num <= m.levelData.dmax; ++num) {
            for (int rep = 0; rep < 25; ++rep) {
                // NewFrame appends to the list, so clearing it first keeps the frame under test at
                // index 0.
                m.frames.clear();
                m.NewFrame(num, false);
                ASSERT_EQ(m.frames.size(), 1u);
                const frameStruct& f = m.frames[0];
                ASSERT_EQ(f.targets, DigitsOf(num));
                int fits = 0;
                for (std::size_t k = 0; k < digits.size(); ++k) {
                    // Every pattern that matches is credited. A frame needs at least one match
                    // here, and after the whole sweep each pattern must have had one.
                    if (FitsPattern(digits[k], f.gates, f.targets)) {
                        ++fits;
                        ++patternUse[k];
                    }
                }
                ASSERT_GE(fits, 1) << num << ": " << testing::PrintToString(f.gates);
                if (c.part == 0) {
                    // One digit: the digit and one decoy, in opposite lanes.
                    ASSERT_EQ(f.gates.size(), 2u);
                    ASSERT_NE(Sign((f.gates)[0]), Sign((f.gates)[1]));
                    for (std::int32_t v : f.gates) {
                        // Whatever does not show the asked number is the decoy. Its lane is
                        // dropped, since only the digits on offer matter for the check at the end.
                        if (std::abs(v) - 10 != num)
                            decoys.insert(std::abs(v) - 10);
                    }
                }
            }
        }
        for (std::size_t k = 0; k < patternUse.size(); ++k) {
            EXPECT_GT(patternUse[k], 0) << "pattern " << k << " never chosen";
        }
        if (c.part == 0) {
            // 9 is missing on purpose: free decoys run from 0 to 8. All nine must turn up, so a
            // narrower range fails as well as a wider one.
            EXPECT_EQ(decoys, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }
}

TEST(GateChoice, NumberFortySevenTakesEachOfItsThreeShapes) {
    // With digits 4 and 7 the three shapes cannot be mistaken for one another.
    Loaded l(1, 20);
    Main& m = l.m();
    std::set<int> shapes;
    // Enough draws that a shape missing at the end means it is not on offer: with even odds, one
    // shape would stay away with a chance of (2/3) to the power 200.
    for (int rep = 0; rep < 200; ++rep) {
        m.frames.clear();
        m.NewFrame(47, false);
        const std::vector<std::int32_t>& g = m.frames[0].gates;
        ASSERT_EQ(g.size(), 3u);
        // The branches look only at the two gates that carry 4 and 7 in each shape; the third gate
        // is the decoy and is judged inside the branch.
        if (g[0] == -14 && g[2] == -17) {
            shapes.insert(0);  // {-1, 2, -1}: 4 left, decoy right, 7 left
            EXPECT_NE(g[1], 14);
            EXPECT_NE(g[1], 17);
        } else if (g[1] == 14 && g[2] == -17) {
            shapes.insert(1);  // {-2, 1, -1}
            // The decoy comes before the 4, so it may not be a 4 itself, but nothing keeps it from
            // being a 7.
            EXPECT_NE(g[0], -14);
        } else if (g[0] == -14 && g[1] == 17) {
            shapes.insert(2);  // {-1, 1, -2}
            // After the 7 no digit is expected, so only the digit just hit is barred.
            EXPECT_NE(g[2], -17);
        } else {
            ADD_FAILURE() << testing::PrintToString(g);
        }
    }
    EXPECT_EQ(shapes.size(), 3u);
}

TEST(GateChoice, PureFramesHaveOnlyTheirDigits) {
    Loaded l(1, 20);
    Main& m = l.m();
    // A one-digit number in a two-digit part, a plain pair and a pair ending in 0: the gate count
    // has to follow the number, not the part.
    for (int num : {7, 47, 90}) {
        for (int rep = 0; rep < 20; ++rep) {
            m.frames.clear();
            m.NewFrame(num, true);
            const frameStruct& f = m.frames[0];
            const std::vector<int> digits = DigitsOf(num);
            ASSERT_EQ(f.gates.size(), digits.size()) << num;
            for (std::size_t j = 0; j < digits.size(); ++j) {
                // The lane is ignored because pure frames may put a digit on either side; the
                // seeded tables below hold both 47:14,-17 and 47:-14,-17.
                EXPECT_EQ(std::abs((f.gates)[j]) - 10, digits[j]) << num;
            }
        }
    }
}

TEST(GateChoice, OneDigitIntroductionDecoysAreOtherIntroducedNumbers) {
    // The first, a middle and the last of the levels with one-digit introductions: the decoy pool
    // grows from {0, 1} through 0..5 to 0..9.
    for (int level : {0, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        Loaded l(0, level);
        Main& m = l.m();
        const int newest = level + 1;  // part 0 introduces its digits in order
        std::set<int> decoys;
        for (int num = 0; num <= newest; ++num) {
            for (int rep = 0; rep < 30; ++rep) {
                m.frames.clear();
                m.NewFrame(num, false);
                const std::vector<std::int32_t>& g = m.frames[0].gates;
                ASSERT_EQ(g.size(), 2u);
                // Left and right: one gate asks the number, the other shows another one.
                ASSERT_LT(g[0], 0);
                ASSERT_GT(g[1], 0);
                // Both gates are turned back into digits: {-14, 13} gives a = 4 and b = 3, so when
                // 4 is asked the decoy is 3.
                const int a = -g[0] - 10, b = g[1] - 10;
                ASSERT_TRUE(a == num || b == num) << testing::PrintToString(g);
                // If both gates showed the asked number, this would pick b, which equals num, and
                // the next check would fail.
                const int decoy = a == num ? b : a;
                EXPECT_NE(decoy, num);
                EXPECT_GE(decoy, 0);
                EXPECT_LE(decoy, newest);
                decoys.insert(decoy);
            }
        }
        // Decoys were held to 0..newest above, so a set of newest + 1 values means that each
        // introduced number, the newest included, served as a decoy. The newest can do so only
        // while an older one is asked, hence the loop over num.
        EXPECT_EQ(decoys.size(), static_cast<std::size_t>(newest + 1));
    }
}

TEST(GateChoice, TwoDigitIntroductionDecoysSpellAnotherIntroducedNumber) {
    // English part 1, level 10, asks 30 with 10 to 20 already introduced.
    Loaded l(1, 10);
    Main& m = l.m();
    const auto& row = m.frameVariants[2];
    // Keeps every layout seen, so that one particular frame can be looked for once the draws are
    // done.
    std::set<std::vector<std::int32_t>> layouts;
    for (int rep = 0; rep < 400; ++rep) {
        m.frames.clear();
        m.NewFrame(30, false);
        const std::vector<std::int32_t>& g = m.frames[0].gates;
        bool spelled = false;
        // Here d is a pattern that reads the asked number and i one that reads the other number
        // off the same gates.
        for (std::size_t d = 0; d < row.size() && !spelled; ++d) {
            if (ReadAlong(row[d], g) != 30)
                continue;
            for (std::size_t i = 0; i < row.size() && !spelled; ++i) {
                const int other = ReadAlong(row[i], g);
                // ReadAlong returns -1 when the lanes disagree, which falls below 10 and is turned
                // away here together with numbers not introduced yet.
                if (i == d || other < 10 || other > 20)
                    continue;
                // Every gate lies on the asked path or on the other number's path.
                bool covered = true;
                // For {-12, 13, -10} the path {-2, 1, -1} reads 30 and covers the last two gates,
                // while {-1, 2, -1} reads 20 and covers the first and last, so no gate is left
                // over. A stray digit on neither path would leave `covered` false.
                for (std::size_t j = 0; j < g.size(); ++j) {
                    covered &= std::abs(row[d][j]) == 1 || std::abs(row[i][j]) == 1;
                }
                spelled = covered;
            }
        }
        EXPECT_TRUE(spelled) << testing::PrintToString(g);
        layouts.insert(g);
    }
    // Staying left reads 20; the asked path is right, then left.
    EXPECT_EQ(layouts.count({-12, 13, -10}), 1u);
}

namespace {

// One spacing set-up with the distances expected from it, all in the units of the run. The
// distances are worked out by hand rather than with the game's formula, so a change to that
// formula shows up here.
struct LayoutCase {
    const char* name;
    int part, level;
    float clip;        // seconds of every voice clip
    float lead;        // the numbers' voice lead
    float firstDist;   // from the previous gate to the frame's first gate
    float voiceAhead;  // from the voice's start to the first gate
    bool followsPreviousLane;
};

// googletest finds this by argument lookup and prints a failing parameter by its name instead of
// its raw bytes. It has to stay in the namespace of LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

// Defaults: runner depth 0.7, gate gap 2.1, voice clips of 1 second, sound delay 0.1.
TEST_P(Layout, GatesAndVoiceStandWhereTheRunDistancesPutThem) {
    const LayoutCase& c = GetParam();
    Loaded l(c.part, c.level, c.clip);
    Main& m = l.m();
    Map& map = l.map();
    // Loading has placed its frames with the old leads. Only frames added from here on use the new
    // one, and those are the ones measured.
    for (float& lead : m.phrasesOffset)
        lead = c.lead;
    for (int rep = 0; rep < 8; ++rep) {
        SCOPED_TRACE(testing::Message() << "frame " << rep);
        // Read before AddFrame, which moves lastPos on to the end of the new frame. Each round
        // therefore measures from the gate just before it.
        const float P = map.lastPos;
        const std::size_t before = map.activeGates.size();
        // A copy, because AddFrame grows the list and may move its storage, which would leave a
        // reference dangling.
        const frameStruct previous = m.frames.back();
        ASSERT_TRUE(m.AddFrame(-1));
        const frameStruct& f = m.frames.back();
        // Bonus frames carry a negative number and have no gates of their own in the record, so
        // the spacing below holds only for number frames.
        ASSERT_GE(f.num, 0);
        const std::size_t count = f.gates.size();
        // New gates go to the end of activeGates in running order, which lets before + j pair each
        // with entry j of the frame.
        ASSERT_EQ(map.activeGates.size(), before + count);

        const float first = P + c.firstDist;
        int mirror = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const gateStruct& gate = map.activeGates[before + j];
            EXPECT_NEAR(gate.pos, first + 2.1f * static_cast<float>(j), 1e-3f) << "gate " << j;
            const float x = GateNode(map, gate.id).localPosition.x;
            EXPECT_NEAR(std::fabs(x), 0.7f, 1e-6f);
            // One mirroring for the whole frame.
            const int d = (x < 0 ? -1 : 1) * Sign((f.gates)[j]);
            // d is 1 when the gate stands on the side its sign names and -1 when it is flipped: a
            // -14 standing at x = 0.7 gives 1 * -1 = -1. The first gate sets the value the others
            // must share.
            if (j == 0)
                mirror = d;
            EXPECT_EQ(d, mirror) << "gate " << j;
            if (j + 1 == count) {
                // lloc is the side where the last gate really stands, after mirroring, not the
                // sign of its value.
                EXPECT_EQ(f.lloc, x < 0 ? -1 : 1);
            }
        }
        if (c.followsPreviousLane) {
            // When frames come close together the mirroring equals the side of the previous last
            // gate. With previous.lloc at -1 the frame is flipped, so a first gate of -14 stands
            // on the right, across from the gate before it.
            EXPECT_EQ(mirror, previous.lloc);
        }
        EXPECT_NEAR(f.lpos, first + 2.1f * static_cast<float>(count - 1), 1e-3f);
        // The voice start is measured back from the first gate, not from the last, so extra gates
        // do not shift it.
        EXPECT_NEAR(f.start, first - c.voiceAhead, 1e-3f);
        EXPECT_NEAR(f.finish, f.lpos + 0.35f, 1e-3f);
        EXPECT_FALSE(f.play);
    }
}

// The voice starts h plus the sound delay times the speed ahead of the first gate, and fs more
// where there is a positive delay. At speed 3 the sound delay is worth 0.3: WorkedExample has 3 +
// 3 + 0.3 = 6.3. MasterWithLead runs at 10/3, so h = 4.4417 and 4.4417 + 0.3333 = 4.775. In the
// two cases with a negative delay the first gate is held at one gap, 2.1.
INSTANTIATE_TEST_SUITE_P(
    Spacing, Layout,
    ::testing::Values(
        // h = 3, fs = 3: the first gate 6.35 on, the voice 6 + 0.3 before it.
        LayoutCase{"WorkedExample", 1, 17, 1.0f, 0.0f, 6.35f, 6.3f, false},
        // A lead of 0.5 adds 2.1 * 0.5 to h.
        LayoutCase{"VoiceLead", 1, 17, 1.0f, 0.5f, 7.4f, 7.35f, false},
        // Half-second clips: h = 1.5.
        LayoutCase{"ShortClips", 1, 17, 0.5f, 0.0f, 4.85f, 4.8f, false},
        // frameDelay 0: t = 3.35, closer than two gaps, so the lanes follow on.
        LayoutCase{"NoDelay", 0, 17, 1.0f, 0.0f, 3.35f, 3.3f, true},
        // frameDelay -1.125: t below one gap; the voice keeps its lead.
        LayoutCase{"NegativeDelay", 0, 26, 1.0f, 0.0f, 2.1f, 3.3f, true},
        // Speed 10/3: h = 1.05 * (19/3) / 6 + 10/3, frameDelay -1.25.
        LayoutCase{"MasterWithLead", 0, 27, 1.0f, 0.5f, 2.1f, 4.775f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The total is added in the store: frames another game on the same store counted meanwhile
// stay in it, and a value the store held out of range gives way to this run's count. The
// run's own count, which orders its bonus frames, goes on from where it was.
TEST(AddFrame, AddsToTheStoredTotalWithWhatAnotherGameAdded) {
    const struct {
        const char* name;
        int stored;    // what the store holds when the frame is added
        int expected;  // the stored total after it, with progressAdded at 7 before
    } cases[] = {
        {"Same", 7, 8},
        {"AnotherGameAdded50", 57, 58},
        {"Negative", -5, 8},
        {"MinusOne", -1, 8},  // plus one would read as a total of 0
        {"PastTheTop", Main::kSavedCountMax, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l(0, 12);
        Main& m = l.m();
        // Changing the run's count and then the stored one after loading lets the two disagree, as
        // they would when another game wrote to the store in between.
        m.progressAdded = 7;
        l.g.store.Set("0_progress_added_0", c.stored);
        ASSERT_TRUE(m.AddFrame(-1));
        // The same in every case: the run's own count goes from 7 to 8 and never takes over the
        // stored 57.
        EXPECT_EQ(m.progressAdded, 8);
        EXPECT_EQ(l.g.store.Get("0_progress_added_0"), c.expected);
    }
}

TEST(AddFrame, CountsAndSavesProgressUntilTheLevelIsFull) {
    Loaded l(0, 12);
    Main& m = l.m();
    // Loading has already used up part of the level, so the loop fills only what is left and takes
    // framesTotal, not a fixed count, as its guide.
    while (m.levelData.framesTotal < m.LevelSize()) {
        const int before = m.progressAdded;
        ASSERT_TRUE(m.AddFrame(-1));
        EXPECT_EQ(m.progressAdded, before + 1);
        // Nobody else writes to this store, so here the stored total and the run's own count stay
        // equal after each frame.
        EXPECT_EQ(l.g.store.Get("0_progress_added_0"), m.progressAdded);
    }
    EXPECT_EQ(m.levelData.framesTotal, 20);
    // Taken once the level is full. A refused AddFrame has to leave the count, the store, the
    // frame list and the gates all as they are, so each is compared afterwards.
    const int progress = m.progressAdded;
    const std::size_t frames = m.frames.size();
    const std::size_t gates = l.map().activeGates.size();
    EXPECT_FALSE(m.AddFrame(-1));
    // Passing a number instead of -1 does not get round the full level.
    EXPECT_FALSE(m.AddFrame(3));
    EXPECT_EQ(m.progressAdded, progress);
    EXPECT_EQ(l.g.store.Get("0_progress_added_0"), progress);
    EXPECT_EQ(m.frames.size(), frames);
    EXPECT_EQ(l.map().activeGates.size(), gates);
}

TEST(BonusSchedule, ALevelThatReachesTheNextHundredChoosesItsBonusAhead) {
    struct Case {
        int progress;  // frames added before the level, with a level of 20
        bool planned;
    };
    // A bonus goes in when a frame is added while the count stands at a full hundred. From 80, a
    // level of 20 adds its last frame at 99 and ends on 100, so nothing is planned; from 81 the
    // last frame is added at 100, so it is. From 100 the very first frame is, and 199 meets 200 on
    // its second.
    const Case cases[] = {{70, false}, {80, false},  {81, true}, {95, true},
                          {100, true}, {180, false}, {199, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress);
        // Loaded will not do here, because it loads in its constructor and the progress has to be
        // set before the load.
        Game g;
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = 12;
        m.progressAdded = c.progress;
        // Starts the look at a value below 100, so that any planned bonus, whose ids begin at 100,
        // shows as a change.
        g.player().meshId = 0;
        // Loading adds the first frames, which may already use the planned bonus; the
        // prepared look tells what was planned.
        m.GameLoad();
        if (c.planned) {
            EXPECT_GE(g.player().meshId, 100);
        } else {
            EXPECT_EQ(g.player().meshId, 0);
            EXPECT_EQ(m.bonusId, 0);
        }
    }
}

TEST(BonusSchedule, TheHundredthFrameIsFollowedByTheBonusThenTheRequestedFrame) {
    // From 95 the hundredth frame comes within the level; from 100 it is already behind, so the
    // first frame that loading adds brings the bonus.
    for (int start : {95, 100}) {
        SCOPED_TRACE(testing::Message() << "progress " << start);
        Game g;
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = 12;
        m.progressAdded = start;
        m.GameLoad();
        // The look prepared during loading is the id of the planned bonus, and it is compared with
        // the bonus frame itself further down.
        const int planned = g.player().meshId;
        ASSERT_GE(planned, 100);
        int bonusFrames = 0;
        // Counted before more frames are added, so this tells whether loading already placed the
        // bonus.
        for (std::size_t i = 0; i < m.frames.size(); ++i) {
            if (m.frames[i].num < 0)
                ++bonusFrames;
        }
        std::size_t bonusAt = std::string::npos;
        // Stops at 110, short of the level's end at 115 or 120, so AddFrame is never refused for a
        // full level.
        while (m.progressAdded < 110) {
            const int before = m.progressAdded;
            const std::size_t n = m.frames.size();
            ASSERT_TRUE(m.AddFrame(-1));
            // One call made at 100 adds two frames: the bonus at index n, then the requested one
            // at n + 1. At any other count it adds one.
            if (before == 100) {
                ASSERT_EQ(m.frames.size(), n + 2);
                bonusAt = n;
            } else {
                ASSERT_EQ(m.frames.size(), n + 1) << "a bonus after frame " << before;
            }
        }
        if (bonusAt == std::string::npos) {
            // Loading already went past the hundredth frame: the bonus is among the first.
            ASSERT_EQ(bonusFrames, 1);
            for (std::size_t i = 0; i < m.frames.size(); ++i) {
                if (m.frames[i].num < 0)
                    bonusAt = i;
            }
        }
        const frameStruct& bonus = m.frames[bonusAt];
        EXPECT_EQ(bonus.num, -planned);
        EXPECT_EQ(m.bonusId, 0) << "the planned bonus is used once";
        // The bonus does not stand in for the requested frame; an ordinary number frame follows it
        // directly.
        EXPECT_GE(m.frames[bonusAt + 1].num, 0);
        // Bonus frames count neither towards the level nor towards the progress. From 95 to 110
        // both grow by 15 while the frame list gains one more.
        EXPECT_EQ(m.levelData.framesTotal, m.progressAdded - start);
    }
}

TEST(BonusFrame, ShowsThePieceInItsColourOnALightOrDarkGate) {
    struct Case {
        // The hundreds give the piece and the rest its colour: 205 is piece 2 with colour 5. Each
        // piece has its own label, and the same colour number can look different on another piece,
        // as 111 and 311 do.
        int id;
        const char* label;
        const char* gate;
        const char* font;
    };
    const Case cases[] = {
        {100, "#", "B2B2B2", "0A8316"}, {110, "#", "474747", "E26A00"},
        {111, "#", "474747", "FFFFFF"}, {112, "#", "B2B2B2", "111111"},
        {113, "#", "474747", "FFFF00"}, {205, "$", "B2B2B2", "E21414"},
        {212, "$", "474747", "FFFFFF"}, {300, "%", "B2B2B2", "111111"},
        {311, "%", "474747", "E26A00"},
    };
    Loaded l(0, 12);
    Main& m = l.m();
    Map& map = l.map();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bonus " << c.id);
        const float P = map.lastPos;
        // Setting the planned id by hand makes AddFrameBonus use it, so each case is exact and not
        // drawn.
        m.bonusId = c.id;
        m.AddFrameBonus();
        EXPECT_EQ(m.bonusId, 0);
        const frameStruct& f = m.frames.back();
        EXPECT_EQ(f.num, -c.id);
        EXPECT_TRUE(f.gates.empty());
        EXPECT_TRUE(f.targets.empty());
        // Unlike number frames, which start with this false, a bonus frame is marked as played
        // from the start.
        EXPECT_TRUE(f.play);
        EXPECT_NEAR(f.lpos, P + 0.35f + 4.2f, 1e-3f);
        // 4.2 is two gate gaps. The start therefore falls at P + 0.35, which is where a number
        // frame whose last gate stands at P finishes.
        EXPECT_NEAR(f.start, f.lpos - 4.2f, 1e-3f);
        EXPECT_NEAR(f.finish, f.lpos + 0.35f, 1e-3f);

        const gateStruct& gs = map.activeGates.back();
        EXPECT_NEAR(gs.pos, f.lpos, 1e-4f);
        // The frame lists no gate values, yet one gate does stand on the run. It is found through
        // activeGates, and its id leads to the pooled label.
        const TextLabel& label = *map.gates[gs.id];
        Node& gate = GateNode(map, gs.id);
        EXPECT_EQ(label.text, c.label);
        const Color font = Main::HexToColor(c.font);
        EXPECT_EQ(label.color, font);
        const Mesh& mesh = *gate.Get<MeshSlot>()->mesh;
        const Color bg = Main::HexToColor(c.gate);
        // The gate's background colour travels in the mesh's spare texture coordinates: red and
        // green in uv2, blue and alpha in uv3.
        EXPECT_EQ(mesh.uv2[0], Vec2(bg.r, bg.g));
        EXPECT_EQ(mesh.uv3[0], Vec2(bg.b, bg.a));
        EXPECT_EQ(gate.localPosition.x < 0 ? -1 : 1, f.lloc);
    }
    // Without a planned bonus one is drawn on the spot.
    m.bonusId = 0;
    m.AddFrameBonus();
    // The number is minus the id and ids start at 100, so any drawn bonus lies at -100 or below.
    EXPECT_LE(m.frames.back().num, -100);
}

TEST(BonusChoice, StageDecidesThePiecesAndColoursOnOfferButNeverTheWornOne) {
    struct Case {
        int part, master;
        std::vector<int> limits;  // per piece on offer: colours 0 .. limit-1
    };
    // Rows stand on both sides of each step: the second piece arrives at -18, gets its full ten
    // colours at -9, the third piece arrives at 0, and in part 1 a master of 4 raises the limit to
    // 14. Part 0 stays at 10 even at 8.
    const Case cases[] = {
        {0, -19, {5}},        {0, -18, {10, 5}},    {0, -10, {10, 5}},
        {0, -9, {10, 10}},    {0, -1, {10, 10}},    {0, 0, {10, 10, 10}},
        {0, 8, {10, 10, 10}}, {1, 3, {10, 10, 10}}, {1, 4, {14, 14, 14}},
    };
    Game g;
    g.PastIntro();
    Main& m = g.main();
    Player& p = g.player();
    // The worn colours all lie below 5, the smallest limit, so each piece on offer has exactly one
    // colour ruled out in every row.
    p.colors[0] = 1;
    p.colors[1] = 2;
    p.colors[2] = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " master " << c.master);
        // Only the part and master value are changed between rows; no level is loaded, so
        // BonusGenerate has to read both afresh on every call.
        m.gamePart = c.part;
        m.levelData.master = c.master;
        std::vector<std::set<int>> seen(3);
        for (int i = 0; i < 3000; ++i) {
            const int id = m.BonusGenerate();
            // Undoes the id: 205 gives piece index 1 and colour 5. The two checks that follow must
            // stop the test before the index is used on `limits` and `seen`.
            const int piece = id / 100 - 1;
            ASSERT_GE(piece, 0);
            ASSERT_LT(piece, static_cast<int>(c.limits.size())) << id;
            const int colour = id % 100;
            ASSERT_LT(colour, c.limits[piece]) << id;
            ASSERT_NE(colour, p.colors[piece]) << id;
            seen[piece].insert(colour);
        }
        for (std::size_t piece = 0; piece < c.limits.size(); ++piece) {
            // Colours were held to 0..limit-1 without the worn one, so limit - 1 distinct values
            // means that all the others came up. The widest row has 39 outcomes for 3000 draws,
            // which leaves little room for a miss.
            EXPECT_EQ(seen[piece].size(), static_cast<std::size_t>(c.limits[piece] - 1))
                << "piece " << piece;
        }
    }
}

namespace {

// Frames as the golden tables write them: the number, its gate values (lane x (digit + 10))
// and, once laid out, the run position of its last gate; one frame after another.
std::string Written(const std::vector<frameStruct>& frames, bool laidOut) {
    std::string out;
    for (const frameStruct& f : frames) {
        if (!out.empty())
            out += ' ';
        // Frame 47 with gates -14, 17 and -12 comes out as "47:-14,17,-12". A space goes before
        // each frame but the first, so the whole list fits on one line.
        out += std::to_string(f.num) + ':';
        for (std::size_t j = 0; j < f.gates.size(); ++j)
            out += (j > 0 ? "," : "") + std::to_string(f.gates[j]);
        if (laidOut) {
            char at[24];
            // Rounded to three decimals, so the tables compare positions as text without depending
            // on the last bits of a float.
            std::snprintf(at, sizeof at, "@%.3f", static_cast<double>(f.lpos));
            out += at;
        }
    }
    return out;
}

}  // namespace

// Seeded levels keep the very frames they laid out when these tables were written: the same
// numbers, gates and positions, so every random draw of the number choice and the gate choice
// comes in the same order. A change that means to alter the layout writes new tables; the
// failure message holds each new line.
TEST(GoldenLayout, SeededLevelsLayTheFramesTheyAlwaysLaid) {
    struct Case {
        int part, level;
        std::uint64_t seed;
        // The positions can be checked against the spacing rules. In part 0, level 0, pure frames
        // lie 6.35 apart (16.350, 22.700); the first frame with a decoy ends one gate gap further
        // on, 35.400 + 6.35 + 2.1 = 43.850. Levels 12 and 30 share numbers and gates for the same
        // seed and differ only in position.
        const char* frames;
    };
    // Part 0: level 0 starts with its pure frames, 4 is an introduction level, 12 free, 30 a
    // master level. Part 1: 10 introduces with two-digit decoys, 25 is free.
    const Case cases[] = {
        {0, 0, 1,
         "0:-10@16.350 0:10@22.700 1:-11@29.050 1:11@35.400 0:-11,10@43.850 1:-10,11@52.300 "
         "1:-10,11@60.750 0:-10,11@69.200"},
        {0, 0, 2,
         "0:10@16.350 0:10@22.700 1:-11@29.050 1:11@35.400 0:-10,11@43.850 1:-10,11@52.300 "
         "1:-11,10@60.750 0:-11,10@69.200"},
        {0, 0, 3,
         "0:10@16.350 0:-10@22.700 1:-11@29.050 1:-11@35.400 0:-11,10@43.850 1:-10,11@52.300 "
         "0:-10,11@60.750 1:-10,11@69.200"},
        {0, 0, 4,
         "0:-10@16.350 0:-10@22.700 1:-11@29.050 1:-11@35.400 0:-11,10@43.850 0:-10,11@52.300 "
         "1:-10,11@60.750 0:-10,11@69.200"},
        {0, 0, 5,
         "0:-10@16.350 0:10@22.700 1:-11@29.050 1:11@35.400 0:-11,10@43.850 0:-10,11@52.300 "
         "1:-11,10@60.750 0:-11,10@69.200"},
        {0, 4, 1,
         "5:-15@16.350 5:15@22.700 4:-14,13@31.150 1:-11,14@39.600 4:-12,14@48.050 5:-15,13@56.500 "
         "0:-10,12@64.950 4:-14,12@73.400"},
        {0, 4, 2,
         "5:15@16.350 5:15@22.700 2:-12,14@31.150 5:-10,15@39.600 4:-11,14@48.050 0:-11,10@56.500 "
         "5:-15,13@64.950 4:-11,14@73.400"},
        {0, 4, 3,
         "5:15@16.350 5:-15@22.700 2:-12,10@31.150 4:-14,15@39.600 2:-12,10@48.050 5:-11,15@56.500 "
         "4:-14,15@64.950 5:-11,15@73.400"},
        {0, 4, 4,
         "5:-15@16.350 5:-15@22.700 4:-14,15@31.150 5:-15,14@39.600 4:-14,11@48.050 "
         "5:-15,10@56.500 4:-10,14@64.950 3:-13,10@73.400"},
        {0, 4, 5,
         "5:-15@16.350 5:15@22.700 2:-15,12@31.150 1:-13,11@39.600 5:-15,13@48.050 4:-11,14@56.500 "
         "5:-15,13@64.950 4:-11,14@73.400"},
        {0, 12, 1,
         "0:-10,11@17.325 6:-16,10@24.650 3:-11,13@31.975 9:-19,16@39.300 1:-11,13@46.625 "
         "2:-12,15@53.950 8:-18,10@61.275 4:-14,12@68.600"},
        {0, 12, 2,
         "7:-14,17@17.325 0:-10,17@24.650 9:-19,11@31.975 3:-13,16@39.300 1:-17,11@46.625 "
         "5:-15,17@53.950 2:-12,10@61.275 6:-16,17@68.600"},
        {0, 12, 3,
         "5:-16,15@17.325 1:-17,11@24.650 9:-18,19@31.975 3:-13,12@39.300 4:-14,16@46.625 "
         "2:-15,12@53.950 7:-17,15@61.275 8:-17,18@68.600"},
        {0, 12, 4,
         "2:-12,14@17.325 5:-15,17@24.650 6:-14,16@31.975 9:-19,15@39.300 8:-14,18@46.625 "
         "7:-17,18@53.950 2:-12,14@61.275 1:-16,11@68.600"},
        {0, 12, 5,
         "0:-10,15@17.325 3:-13,12@24.650 6:-15,16@31.975 5:-15,12@39.300 7:-17,12@46.625 "
         "8:-16,18@53.950 9:-15,19@61.275 3:-13,11@68.600"},
        {0, 30, 1,
         "0:-10,11@18.533 6:-16,10@22.733 3:-11,13@26.933 9:-19,16@31.133 1:-11,13@35.333 "
         "2:-12,15@39.533 8:-18,10@43.733 4:-14,12@47.933"},
        {0, 30, 2,
         "7:-14,17@18.533 0:-10,17@22.733 9:-19,11@26.933 3:-13,16@31.133 1:-17,11@35.333 "
         "5:-15,17@39.533 2:-12,10@43.733 6:-16,17@47.933"},
        {0, 30, 3,
         "5:-16,15@18.533 1:-17,11@22.733 9:-18,19@26.933 3:-13,12@31.133 4:-14,16@35.333 "
         "2:-15,12@39.533 7:-17,15@43.733 8:-17,18@47.933"},
        {0, 30, 4,
         "2:-12,14@18.533 5:-15,17@22.733 6:-14,16@26.933 9:-19,15@31.133 8:-14,18@35.333 "
         "7:-17,18@39.533 2:-12,14@43.733 1:-16,11@47.933"},
        {0, 30, 5,
         "0:-10,15@18.533 3:-13,12@22.733 6:-15,16@26.933 5:-15,12@31.133 7:-17,12@35.333 "
         "8:-16,18@39.533 9:-15,19@43.733 3:-13,11@47.933"},
        {1, 10, 1,
         "30:13,-10@18.450 30:-13,10@26.900 13:-11,13,-17@37.450 20:-12,13,-10@48.000 "
         "30:-13,11,-10@58.550 18:-11,18,-15@69.100 30:-13,12,-10@79.650 20:-13,12,-10@90.200"},
        {1, 10, 2,
         "30:-13,-10@18.450 30:-13,-10@26.900 20:-12,13,-10@37.450 17:-11,17,-14@48.000 "
         "20:-11,12,-10@58.550 19:-11,11,-19@69.100 18:-11,18,-10@79.650 30:-11,13,-10@90.200"},
        {1, 10, 3,
         "30:-13,-10@18.450 30:-13,10@26.900 10:-11,11,-10@37.450 30:-13,11,-10@48.000 "
         "14:-11,10,-14@58.550 30:-11,13,-10@69.100 11:-11,17,-11@79.650 20:-12,13,-10@90.200"},
        {1, 10, 4,
         "30:13,-10@18.450 30:-13,10@26.900 11:-11,11,-13@37.450 30:-11,13,-10@48.000 "
         "14:-11,10,-14@58.550 30:-11,13,-10@69.100 20:-11,12,-10@79.650 19:-11,11,-19@90.200"},
        {1, 10, 5,
         "30:-13,10@18.450 30:13,-10@26.900 13:-11,10,-13@37.450 30:-12,13,-10@48.000 "
         "14:-11,12,-14@58.550 15:-11,11,-15@69.100 30:-13,12,-10@79.650 17:-11,16,-17@90.200"},
        {1, 25, 1,
         "10:-14,11,-10@17.550 14:-11,14,-13@25.100 69:-17,16,-19@32.650 37:-13,17,-12@40.200 "
         "43:-14,10,-13@47.750 71:-13,17,-11@55.300 79:-17,19,-10@62.850 58:-11,15,-18@70.400"},
        {1, 25, 2,
         "47:-14,17,-14@17.550 16:-18,11,-16@25.100 98:-19,15,-18@32.650 79:-14,17,-19@40.200 "
         "26:-12,16,-17@47.750 38:-13,15,-18@55.300 27:-12,18,-17@62.850 86:-13,18,-16@70.400"},
        {1, 25, 3,
         "95:-19,16,-15@17.550 87:-17,18,-17@25.100 27:-12,17,-11@32.650 30:-17,13,-10@40.200 "
         "47:-14,10,-17@47.750 52:-15,17,-12@55.300 71:-17,11,-10@62.850 39:-15,13,-19@70.400"},
        {1, 25, 4,
         "22:-12,12,-14@17.550 26:-15,12,-16@25.100 96:-19,18,-16@32.650 81:-17,18,-11@40.200 "
         "76:-17,10,-16@47.750 31:-13,11,-18@55.300 36:-13,16,-18@62.850 98:-19,11,-18@70.400"},
        {1, 25, 5,
         "30:-13,17,-10@17.550 14:-11,18,-14@25.100 31:-13,11,-16@32.650 90:-19,14,-10@40.200 "
         "37:-13,10,-17@47.750 13:-11,13,-18@55.300 66:-16,18,-16@62.850 75:-17,10,-15@70.400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "part " << c.part << ", level " << c.level << ", seed " << c.seed);
        // A new game for each case, so the random sequence begins at the seed and no case depends
        // on the ones before it.
        Loaded l(c.part, c.level, 1.0f, c.seed);
        Main& m = l.m();
        // Loading has laid some frames, and the loop tops them up to eight. The condition does all
        // the work, and a refusal by AddFrame ends it too, so it cannot spin on a full level.
        while (m.frames.size() < 8 && m.AddFrame(-1)) {
        }
        const std::string frames = Written(m.frames, true);
        EXPECT_EQ(frames, c.frames) << "now:\n        {" << c.part << ", " << c.level << ", "
                                    << c.seed << ", \"" << frames << "\"},";
    }
}

// Numbers asked straight of the gate choice, three-digit ones too, which play never asks.
TEST(GoldenLayout, SeededGateChoiceKeepsItsGates) {
    struct Case {
        std::uint64_t seed;
        const char* frames;
    };
    const Case cases[] = {
        {1,
         "0:-18,10 9:-19,16 47:-14,17,-12 90:-12,19,-10 105:-11,14,-10,14,-15 "
         "999:-19,13,-19,12,-19 380:-13,10,-18,10,-13 47:14,-17 105:11,-10,-15"},
        {2,
         "0:-12,10 9:-19,13 47:-15,14,-17 90:-19,11,-10 105:-11,14,-10,15,-10 "
         "999:-17,19,-19,10,-19 380:-13,15,-18,10,-14 47:14,-17 105:11,10,-15"},
        {3,
         "0:-17,10 9:-19,16 47:-14,17,-14 90:-19,13,-10 105:-11,10,-14,15,-11 "
         "999:-19,19,-16,19,-12 380:-13,18,-14,10,-13 47:-14,-17 105:-11,-10,15"},
        {4,
         "0:-10,17 9:-19,18 47:-18,14,-17 90:-19,12,-10 105:-11,16,-10,18,-15 "
         "999:-19,19,-16,19,-10 380:-13,11,-18,12,-10 47:-14,-17 105:-11,-10,-15"},
        {5,
         "0:-10,15 9:-19,14 47:-14,18,-17 90:-13,19,-10 105:-11,17,-10,15,-13 "
         "999:-13,19,-11,19,-19 380:-13,18,-15,10,-13 47:-14,17 105:11,10,-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        Loaded l(0, 12, 1.0f, c.seed);
        Main& m = l.m();
        // Drops the frames laid by loading. The draws they used stay used, so a change in how
        // loading draws alters these tables as well.
        m.frames.clear();
        // The order is part of the expectation: each call draws on from where the last one
        // stopped, so moving or adding a number changes all that follow it.
        for (int num : {0, 9, 47, 90, 105, 999, 380})
            m.NewFrame(num, false);
        // Pure frames come last and still draw their lanes, which is why 47 is 14,-17 under one
        // seed and -14,17 under another.
        m.NewFrame(47, true);
        m.NewFrame(105, true);
        // NewFrame only chooses gates and lays nothing on the run, so there are no positions to
        // write.
        const std::string frames = Written(m.frames, false);
        EXPECT_EQ(frames, c.frames) << "now:\n        {" << c.seed << ", \"" << frames << "\"},";
    }
}

TEST(Records, FreshRecordsStartEmptyAndFrameCopiesAreIndependent) {
    // Declared without braces, so these values hold only because the record initialises its own
    // members.
    levelStruct fresh;
    EXPECT_EQ(fresh.dmin, 0);
    EXPECT_EQ(fresh.master, 0);
    EXPECT_EQ(fresh.framesTotal, 0);
    EXPECT_EQ(fresh.frameDelay, 0.0f);
    EXPECT_FALSE(fresh.frameSuccess);

    // The judge works on the frame held in the list; a copy is a snapshot.
    std::vector<frameStruct> frames(1);
    frames[0].num = 47;
    frames[0].targets = {4, 7};
    frameStruct copy = frames[0];
    copy.play = true;
    copy.finish = 12.0f;
    // Taking a digit off the copy must leave both digits in the record it came from, which shows
    // that the list itself was copied and not shared.
    copy.targets.pop_front();
    EXPECT_FALSE(frames[0].play);
    EXPECT_EQ(frames[0].finish, 0.0f);
    EXPECT_EQ(frames[0].targets, (std::vector<std::int32_t>{4, 7}));
    EXPECT_EQ(copy.targets, std::vector<std::int32_t>{7});

    // Two records made apart must not share a gate list either: pushing to this one has to leave
    // frames[0].gates empty.
    frameStruct other;
    other.gates.push_back(-10);
    EXPECT_TRUE(frames[0].gates.empty());
}

}  // namespace mv::test
