// Whole levels on the headless scene. The pilot steers only through injected pointer
// drags; every contact comes from the runner's capsule touching a gate's box as the ring
// turns, so these tests fail when steering, layout, triggers or judging go wrong.
#include <gtest/gtest.h>

#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

struct LevelCase {
    const char* name;
    int part;
    int level;
    int sizeIndex;      // into gameLevelSizeArray {10, 20, 50}
    int missDigitGate;  // -1: the pilot never errs
    int framesOk;       // expected at the finish
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeLevel : public ::testing::TestWithParam<LevelCase> {};

}  // namespace

TEST_P(WholeLevel, EndsWithTheExpectedRightFrames) {
    const LevelCase& c = GetParam();
    PilotOptions pilot;
    pilot.missDigitGate = c.missDigitGate;
    Game g({.seed = 5, .clipLength = 0.8f, .pilot = pilot});
    g.PastIntro();
    Main& m = g.main();
    m.gamePart = c.part;
    m.gameLevel = c.level;
    m.gameLevelSize = c.sizeIndex;

    const std::optional<LevelResult> r = g.session->PlayLevel();
    ASSERT_TRUE(r.has_value()) << "the level never reached the finish screen";
    EXPECT_EQ(r->size, m.gameLevelSizeArray[c.sizeIndex]);
    EXPECT_EQ(r->framesOk, c.framesOk);
    EXPECT_EQ(m.levelData.framesComplete, r->size);
    EXPECT_GT(g.session->pilot()->digitGatesSeen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pilot, WholeLevel,
    ::testing::Values(LevelCase{"IntroductionLevel", 0, 0, 1, -1, 20},
                      LevelCase{"LaterIntroductionLevel", 0, 5, 1, -1, 20},
                      LevelCase{"FreeLevel", 0, 12, 1, -1, 20},
                      LevelCase{"FreeTwoDigitLevel", 1, 20, 1, -1, 20},
                      LevelCase{"IntroductionLevelOneWrongGate", 0, 0, 1, 7, 19},
                      LevelCase{"FreeTwoDigitLevelOneWrongGate", 1, 20, 1, 13, 19},
                      LevelCase{"ShortLevel", 0, 3, 0, -1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A --json line: the counts as they always were, then the lost frames, "took" null where
// nothing was taken for another number.
TEST(LevelResult, JsonEndsWithTheLostFrames) {
    LevelResult r;
    r.lang = 2;
    r.level = 12;
    r.master = -15;
    r.size = 20;
    r.framesOk = 18;
    r.stepsOk = 19;
    r.stars = 2;
    const std::string counts =
        R"({"lang":2,"part":0,"level":12,"master":-15,"size":20,"frames_ok":18,"steps_ok":19,)"
        R"("stars":2,)";
    EXPECT_EQ(r.Json(), counts + R"("lost":[]})");
    r.lost = {{47, {7}, 7}, {3, {}, -1}, {40, {0, 4}, -1}};
    EXPECT_EQ(r.Json(), counts + R"("lost":[{"number":47,"took":7},{"number":3,"took":null},)" +
                            R"({"number":40,"took":null}]})");
}

TEST(MasterLevel, EndsAtTheFirstWrongGate) {
    PilotOptions pilot;
    pilot.missDigitGate = 6;
    Game g({.seed = 3, .clipLength = 0.8f, .pilot = pilot});
    g.PastIntro();
    Main& m = g.main();
    m.gamePart = 0;
    m.gameLevel = 27;

    const std::optional<LevelResult> r = g.session->PlayLevel();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->master, 0);
    EXPECT_EQ(r->size, 50);
    // One-digit numbers: the seventh digit gate belongs to the seventh frame.
    EXPECT_EQ(r->framesOk, 6);
    EXPECT_LT(m.levelData.framesComplete, r->size);
}

TEST(MasterLevel, WithoutMistakesRunsItsWholeLength) {
    Game g({.seed = 11, .clipLength = 0.8f, .pilot = PilotOptions{}});
    g.PastIntro();
    g.main().gameLevel = 27;
    const std::optional<LevelResult> r = g.session->PlayLevel();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->framesOk, 50);
}

TEST(Level, IsRepeatableForAFixedSeed) {
    auto play = [](std::uint64_t seed) {
        PilotOptions pilot;
        pilot.missProbability = 0.3f;
        Game g({.seed = seed, .clipLength = 0.8f, .pilot = pilot});
        g.PastIntro();
        g.main().gameLevel = 12;
        const std::optional<LevelResult> r = g.session->PlayLevel();
        return std::pair(r ? r->Json() : std::string(), g.main().levelData.framesOk);
    };
    const auto a = play(9);
    const auto b = play(9);
    EXPECT_EQ(a, b);
    EXPECT_LT(a.second, 20) << "a pilot wrong three times in ten should lose frames";
}

TEST(Level, WithoutInputTheRunnerStaysInItsLaneAndLosesFrames) {
    // No pilot: the runner never changes lane, so about half the digit gates are missed.
    Game g({.seed = 2, .clipLength = 0.8f});
    g.PastIntro();
    g.main().gameLevel = 12;
    const std::optional<LevelResult> r = g.session->PlayLevel();
    ASSERT_TRUE(r.has_value());
    EXPECT_LT(r->framesOk, 20);
    EXPECT_EQ(g.player().stateMove, -1);
}

}  // namespace mv::test

namespace mv::test {

TEST(Level, ThePauseButtonTappedDuringPlayPausesAndContinueResumes) {
    Game g({.seed = 4, .clipLength = 0.8f, .pilot = PilotOptions{}});
    g.PastIntro();
    g.main().gameLevel = 12;
    g.main().GameLoad();
    g.Frames(61 * 5);
    ASSERT_EQ(g.main().state, kStatePlaying);
    Pilot& pilot = *g.session->pilot();
    ASSERT_TRUE(g.session->RunUntil([&] { return pilot.Tap("Canvas/Interface/Menu"); }, 61 * 5))
        << "the pause button stays out of reach";
    ASSERT_TRUE(g.session->RunUntil([&] { return g.main().state == kStatePaused; }, 10));
    ASSERT_TRUE(g.session->RunUntil([&] { return g.main().sMenu->GetLast() == kScreenPause; }, 61));
    ASSERT_TRUE(g.session->RunUntil(
        [&] { return pilot.Tap("Canvas/Menu/Layers/160/Items/Viewport/Content/Item_1"); }, 61 * 2));
    EXPECT_TRUE(g.session->RunUntil([&] { return g.main().state == kStatePlaying; }, 61));
}

}  // namespace mv::test

namespace mv::test {

// A keyboard player has no "II" to tap: P pauses the level the same way, and P on the pause
// screen continues it, as its continue button does. (The back key is not read during play.)
TEST(Level, PPausesTheLevelAndPResumesIt) {
    Game g({.seed = 4, .clipLength = 0.8f, .pilot = PilotOptions{}});
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = 12;
    m.GameLoad();
    g.Frames(61 * 2);
    ASSERT_EQ(m.state, kStatePlaying);
    auto pressP = [&] {
        g.engine().input.InjectKeyDown(Key::P);
        g.Frames(1);
        g.engine().input.InjectKeyUp(Key::P);
        g.Frames(1);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pressP();
        ASSERT_EQ(m.state, kStatePaused);
        ASSERT_EQ(m.sMenu->GetLast(), kScreenPause);
        const float runPos = m.runPos;
        g.Frames(30);
        EXPECT_EQ(m.runPos, runPos) << "the paused level moved on";
        pressP();
        EXPECT_EQ(m.state, kStatePlaying);
        EXPECT_EQ(m.sMenu->GetLast(), 0) << "the pause screen stays";
        g.Frames(30);
        EXPECT_GT(m.runPos, runPos) << "the level did not go on";
    }
    // Held down, P does one thing: the pause stays until it is pressed again.
    g.engine().input.InjectKeyDown(Key::P);
    g.Frames(10);
    EXPECT_EQ(m.state, kStatePaused);
    g.engine().input.InjectKeyUp(Key::P);
    g.Frames(1);
    EXPECT_EQ(m.state, kStatePaused);
    // The continue button does the same.
    Pilot& pilot = *g.session->pilot();
    ASSERT_TRUE(g.session->RunUntil(
        [&] { return pilot.Tap("Canvas/Menu/Layers/160/Items/Viewport/Content/Item_1"); }, 61 * 2));
    EXPECT_TRUE(g.session->RunUntil([&] { return m.state == kStatePlaying; }, 61));
    // P means nothing in the menus.
    m.GameFinish();
    ASSERT_TRUE(g.session->RunUntil([&] { return m.sMenu->GetLast() == kScreenFinish; }, 61 * 5));
    pressP();
    EXPECT_EQ(m.state, kStateMenus);
    EXPECT_EQ(m.sMenu->GetLast(), kScreenFinish);
}

}  // namespace mv::test
