// Judging the gates the runner touches: right and wrong digits, used-up digits, frames left
// unfinished, bonus gates, and contacts that come when no level is being played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GameFixture.h"
#include "tests/support/LaidOutLevel.h"

namespace mv::test {

namespace {

// Lays frames of gates by hand and checks how contacts and passed frames are judged. Tests either
// hand gates straight to OnCheckPoint or put a frame's finish at the runner and call GamePlay
// once, then read the counters, the digits still expected and the level state. No engine frames
// run in between, so every effect checked is immediate. A gate's fate is read from its active flag
// and its position, which is why positions are copied before the first contact.
enum class After { Untouched, Flying, Hidden };

// Gives failures a readable word. EXPECT_EQ compares these results as pointers, which works
// because a given value returns the same literal each time; names from another source would need a
// string comparison.
const char* Name(After a) {
    switch (a) {
        case After::Untouched:
            return "untouched";
        case After::Flying:
            return "flying";
        case After::Hidden:
            return "hidden";
    }
    return "?";
}

using Judge = LaidOutLevel;

// The active flag is tested first, so an inactive gate counts as hidden wherever it stands; an
// active one counts as flying as soon as its position differs.
After StateOf(const Node& gate, Vec3 placedAt) {
    if (!gate.activeSelf())
        return After::Hidden;
    return gate.localPosition == placedAt ? After::Untouched : After::Flying;
}

// One row holds the contacts to make and the state expected after the last of them. `after` is
// indexed in step with `gates`, so it needs an entry for each gate.
struct JudgeCase {
    const char* name;
    int level;  // 12: a free level; 27: the first master level
    // The sign is the lane, negative for left, and the size is the digit plus 10: -14 is a 4 on
    // the left, 15 a 5 on the right.
    std::vector<std::int32_t> gates;
    std::vector<int> touched;  // gate indices, in running order
    int stepsOk, framesOk;
    bool frameSuccess;
    // Digits still expected, in order. On a free level a wrong gate uses up the front digit too:
    // touching 17 while 4 is due turns {4, 7} into {7}. On a master level the digit stays.
    std::vector<std::int32_t> targetsLeft;
    std::vector<After> after;
    // True once no digit is left to expect, even if the frame was lost, or once the level has
    // ended.
    bool phraseCleared;
    bool finished;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of JudgeCase;
// without it a failing row is printed as raw bytes.
void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << c.name;
}

class Number47 : public ::testing::TestWithParam<JudgeCase> {};

}  // namespace

TEST_P(Number47, GatesAreJudgedAgainstTheNextExpectedDigit) {
    const JudgeCase& c = GetParam();
    Judge j(c.level);
    Main& m = j.m();
    const std::vector<Node*> gates = j.AddFrame(47, c.gates);
    std::vector<Vec3> placed;
    for (Node* n : gates)
        placed.push_back(n->localPosition);
    // Set by hand so that a later empty text can only come from the judging.
    m.tmPhrase->text = "47";

    // A row may go on touching gates after the level has ended: in MasterRightAtTheDecoy the
    // contact with index 2 comes too late and leaves its gate untouched.
    for (int index : c.touched)
        m.OnCheckPoint(*gates[index]);

    EXPECT_EQ(m.levelData.stepsOk, c.stepsOk);
    EXPECT_EQ(m.levelData.framesOk, c.framesOk);
    EXPECT_EQ(m.levelData.frameSuccess, c.frameSuccess);
    ASSERT_FALSE(m.frames.empty());
    EXPECT_EQ(m.frames[0].targets, c.targetsLeft);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        EXPECT_EQ(Name(StateOf(*gates[i], placed[i])), Name(c.after[i])) << "gate " << i;
    }
    EXPECT_EQ(m.tmPhrase->text.empty(), c.phraseCleared);
    EXPECT_EQ(m.tmScore->text, "{ " + std::to_string(c.framesOk));
    EXPECT_EQ(m.state, c.finished ? kStateMenus : kStatePlaying);
}

INSTANTIATE_TEST_SUITE_P(
    Judged, Number47,
    ::testing::Values(
        // "4" left, decoy right, "7" left; the runner stays left.
        JudgeCase{"StaysLeft",
                  12,
                  {-14, 15, -17},
                  {0, 2},
                  2,
                  1,
                  true,
                  {},
                  {After::Flying, After::Untouched, After::Flying},
                  true,
                  false},
        // Right at the second gate: the decoy uses up the 7, so the "7" after it is
        // hidden without effect.
        JudgeCase{"RightAtTheDecoy",
                  12,
                  {-14, 15, -17},
                  {0, 1, 2},
                  1,
                  0,
                  false,
                  {},
                  {After::Flying, After::Hidden, After::Hidden},
                  true,
                  false},
        // "4" left, "7" right, decoy left; staying right misses the 4 and the 7 is judged
        // against it.
        JudgeCase{"StaysRight",
                  12,
                  {-14, 17, -15},
                  {1},
                  0,
                  0,
                  false,
                  {7},
                  {After::Untouched, After::Hidden, After::Untouched},
                  false,
                  false},
        // On a master level the first wrong gate ends the level before the digit goes.
        // (Ending the level closes the overlay, which clears the phrase too.)
        JudgeCase{"MasterStaysRight",
                  27,
                  {-14, 17, -15},
                  {1},
                  0,
                  0,
                  false,
                  {4, 7},
                  {After::Untouched, After::Hidden, After::Untouched},
                  true,
                  true},
        JudgeCase{"MasterRightAtTheDecoy",
                  27,
                  {-14, 15, -17},
                  {0, 1, 2},
                  1,
                  0,
                  false,
                  {7},
                  {After::Flying, After::Hidden, After::Untouched},
                  true,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers digits that were missed rather than touched wrongly: they end a master level only when
// the frame is passed. With no digits left, even a master level plays on.
TEST(PassingAFrame, WithDigitsStillExpectedDropsItOrEndsAMasterLevel) {
    struct Case {
        int level;
        std::vector<std::int32_t> targetsLeft;
        bool ends;
    };
    const Case cases[] = {{12, {7}, false}, {27, {7}, true}, {12, {}, false}, {27, {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " left " << testing::PrintToString(c.targetsLeft));
        Judge j(c.level);
        Main& m = j.m();
        j.AddFrame(47, {});
        j.AddFrame(12, {});
        m.frames[0].targets = c.targetsLeft;
        // A finish equal to runPos already counts as passed, so a single GamePlay call handles
        // this frame and leaves the second one alone.
        m.frames[0].finish = m.runPos;
        // Keeps framesOk at 0 in the rows with no digits left, since an empty target list alone
        // does not win a frame.
        m.levelData.frameSuccess = false;
        m.GamePlay();
        EXPECT_EQ(m.levelData.framesComplete, 1);
        EXPECT_EQ(m.levelData.framesOk, 0);
        if (c.ends) {
            EXPECT_EQ(m.state, kStateMenus);
            EXPECT_EQ(m.frames.size(), 2u) << "the finished level keeps its frames";
        } else {
            EXPECT_EQ(m.state, kStatePlaying);
            ASSERT_EQ(m.frames.size(), 1u);
            EXPECT_EQ(m.frames[0].num, 12);
            EXPECT_TRUE(m.levelData.frameSuccess) << "the next frame starts clean";
        }
    }
}

TEST(BonusGate, TouchingItDressesTheRunnerAndSavesMissingItChangesNothing) {
    {
        Judge j(12);
        Main& m = j.m();
        const std::vector<Node*> gate = j.AddFrame(-205, {1});
        m.OnCheckPoint(*gate[0]);
        EXPECT_FALSE(gate[0]->activeSelf());
        EXPECT_EQ(j.g.player().colors[1], 5);
        EXPECT_EQ(j.g.store.Get("0_player_shorts"), 5);
        EXPECT_EQ(m.levelData.stepsOk, 0);
        EXPECT_EQ(m.levelData.framesOk, 0);
    }
    {
        Judge j(12);
        Main& m = j.m();
        j.AddFrame(-205, {1});
        // A number frame behind the bonus one shows that passing removes just the front frame.
        j.AddFrame(3, {});
        m.frames[0].finish = m.runPos;
        m.GamePlay();
        ASSERT_EQ(m.frames.size(), 1u);
        EXPECT_EQ(m.levelData.framesComplete, 0) << "a bonus frame is no number";
        EXPECT_EQ(j.g.player().colors[1], 0);
        // An empty optional means the key was never written, which a stored 0 would not show.
        EXPECT_FALSE(j.g.store.Get("0_player_shorts").has_value());
    }
}

// Touches a right gate and then the decoy, so both outcomes are covered: in play the first would
// raise stepsOk and use up the 4, and the second would clear frameSuccess and hide its gate.
TEST(Judging, ContactsOutsidePlayAreIgnored) {
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "finished");
        Judge j(12);
        Main& m = j.m();
        const std::vector<Node*> gates = j.AddFrame(47, {-14, 15, -17});
        const Vec3 placed = gates[0]->localPosition;
        if (paused) {
            m.GamePause(true);
            ASSERT_EQ(m.state, kStatePaused);
        } else {
            m.GameFinish();
            ASSERT_EQ(m.state, kStateMenus);
            // Finishing clears the gates near the runner; these stand far enough ahead.
            ASSERT_TRUE(gates[0]->activeSelf());
        }
        m.OnCheckPoint(*gates[0]);
        m.OnCheckPoint(*gates[1]);
        EXPECT_EQ(m.levelData.stepsOk, 0);
        EXPECT_TRUE(m.levelData.frameSuccess);
        EXPECT_EQ(m.frames[0].targets, (std::vector<std::int32_t>{4, 7}));
        EXPECT_TRUE(gates[0]->activeSelf());
        EXPECT_TRUE(gates[1]->activeSelf());
        EXPECT_EQ(gates[0]->localPosition, placed);
    }
}

TEST(Judging, ScoreLabelShowsTheScoreAfterItsSign) {
    Judge j(12);
    // The same label is written three times, so each call has to replace the old text: after 7
    // comes "{ 50", not an addition to "{ 7".
    for (int n : {0, 7, 50}) {
        j.m().InterfaceScores(n);
        EXPECT_EQ(j.m().tmScore->text, "{ " + std::to_string(n));
    }
}

}  // namespace mv::test
