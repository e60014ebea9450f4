// The runner: where it stands, how it leans, its mode changes and animations, the player's
// steering drags, and its gate contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/Animator.h"
#include "platform/scene/Trigger.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

// A level of the first free stage under way, past the runner's change into the running pose.
Game& Running(Game& g, int level = 12) {
    g.PastIntro();
    g.main().gameLevel = level;
    g.main().GameLoad();
    EXPECT_TRUE(g.session->RunUntil([&] { return g.player().transitionState == 0; }, 61));
    return g;
}

// Heading in degrees about the vertical: 0 faces +z, the running direction, and 90 faces +x.
float Yaw(const Quat& q) {
    const Vec3 f = q * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z) / kDegToRad;
}

}  // namespace

TEST(Runner, StandsAtTheTopOfTheRingInTheLeftLaneInItsMenuPose) {
    Game g;
    Player& p = g.player();
    EXPECT_EQ(p.node().parent()->name(), "PlayerBase");
    EXPECT_EQ(p.node().parent()->localPosition, Vec3(0.0f, 90.0f, 0.0f));
    const TriggerCapsule& capsule = *p.node().Get<TriggerCapsule>();
    EXPECT_EQ(capsule.center, Vec3(0.0f, 0.6f, 0.0f));
    EXPECT_FLOAT_EQ(capsule.radius, 0.35f);
    EXPECT_FLOAT_EQ(capsule.height, 1.2f);
    EXPECT_EQ(p.stateMove, -1);
    EXPECT_EQ(p.moveValue, -1.0f);
    EXPECT_NEAR(p.node().localPosition.x, -0.7f, 1e-6f);
    // Turned 60 degrees towards the menu camera on the right.
    EXPECT_NEAR(Yaw(p.node().localRotation), 60.0f, 1e-3f);
    EXPECT_EQ(p.anim->GetInteger("mode"), 0);
    EXPECT_EQ(p.transitionState, 0);
}

TEST(Runner, SidewaysPlaceFollowsTheSmoothStepOfItsMoveValue) {
    Game g;
    g.PastIntro();
    Player& p = g.player();
    struct Case {
        float moveValue, x;
    };
    // x is 0.7 * (2s - 1) with s = 3t^2 - 2t^3 and t = (moveValue + 1) / 2. For -0.5, t is 0.25
    // and s is 0.15625, which gives 0.7 * -0.6875 = -0.48125.
    for (const Case& c : {Case{-1.0f, -0.7f}, Case{-0.5f, -0.48125f}, Case{0.0f, 0.0f},
                          Case{0.5f, 0.48125f}, Case{1.0f, 0.7f}}) {
        p.moveValue = c.moveValue;
        p.Set();
        EXPECT_NEAR(p.node().localPosition.x, c.x, 1e-6f) << "moveValue " << c.moveValue;
        EXPECT_EQ(p.node().localPosition.y, 0.0f);
        EXPECT_EQ(p.node().localPosition.z, 0.0f);
    }
    p.moveValue = 1.0f;
    p.Init();
    EXPECT_EQ(p.moveValue, -1.0f);
    EXPECT_EQ(p.stateMove, -1);
    EXPECT_NEAR(p.node().localPosition.x, -0.7f, 1e-6f);
}

TEST(Runner, LeansIntoAMoveButStraightensOverTheLastQuarter) {
    Game g;
    g.PastIntro();  // frames of 1/61 s
    Player& p = g.player();
    const float step = 20.0f / 61.0f;  // lean gained in one frame
    struct Case {
        const char* name;
        float from, to, lean, expected;
    };
    // The limit on the lean acts only on the approach to a lane: 1 at a moveValue of 0.5, 0.5 at
    // 0.75 and 0 at 1, mirrored on the left. Leaving a lane, as from -1 to -0.5, is not limited,
    // and the lean just grows by 20 / 61 = 0.328. A change as small as 0.0005 counts as standing
    // still and drops the lean at once.
    const Case cases[] = {
        {"RightFullLeanEarly", 0.0f, 0.5f, 0.95f, 1.0f},
        {"RightHeldToHalfAtThreeQuarters", 0.5f, 0.75f, 0.95f, 0.5f},
        {"RightUprightAtTheLane", 0.9f, 1.0f, 0.95f, 0.0f},
        {"RightGrowsBySpeedTimesFrame", -1.0f, -0.5f, 0.0f, step},
        {"LeftFullLeanEarly", 0.0f, -0.5f, -0.95f, -1.0f},
        {"LeftHeldToHalfAtThreeQuarters", -0.5f, -0.75f, -0.95f, -0.5f},
        {"LeftUprightAtTheLane", -0.9f, -1.0f, -0.95f, 0.0f},
        {"StandingStill", 0.3f, 0.3f, 0.7f, 0.0f},
        {"BelowTheThreshold", 0.0f, 0.0005f, 0.7f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first Set makes the starting value the one that the next call compares against. The
        // lean is written after it, since Set changes rotation itself, and the second Set then
        // sees the step between the two values.
        p.moveValue = c.from;
        p.Set();
        p.rotation = c.lean;
        p.moveValue = c.to;
        p.Set();
        EXPECT_NEAR(p.rotation, c.expected, 1e-5f);
        // A positive lean turns the front towards +x, by 50 degrees at full lean.
        EXPECT_NEAR(Yaw(p.node().localRotation), 50.0f * c.expected, 1e-3f);
    }
}

TEST(Runner, AModeChangeGoesBackLeftThenSwitchesTheAnimationThenTurns) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    Player& p = g.player();
    m.gameLevel = 12;
    m.GameLoad();
    // Stage 10 lasts only until the next frame, so the list below begins at 9: 9 slides to the
    // left lane, 8 turns the body, 0 is idle.
    EXPECT_EQ(p.transitionState, 10);
    // As if the runner still stood in the right lane.
    p.moveValue = 1.0f;
    // Written while the stage is still 10, this gets replaced by the left lane when the slide
    // begins; a value written during stage 9 steers the slide instead, as the next test shows.
    p.stateMove = 1;

    std::vector<int> stages;
    float lastMove = p.moveValue;
    for (int i = 0; i < 120 && p.transitionState != 0; ++i) {
        g.Frames(1);
        const int s = p.transitionState;
        if (stages.empty() || stages.back() != s)
            stages.push_back(s);
        if (s == 9) {
            EXPECT_LT(p.moveValue, lastMove);
            EXPECT_EQ(p.anim->GetInteger("mode"), 0) << "the animation waits for the left lane";
        } else {
            EXPECT_EQ(p.moveValue, -1.0f);
            EXPECT_EQ(p.anim->GetInteger("mode"), 1);
        }
        lastMove = p.moveValue;
    }
    EXPECT_EQ(stages, (std::vector<int>{9, 8, 0}));
    EXPECT_NEAR(Yaw(p.node().localRotation), 0.0f, 1e-3f) << "running faces forward";

    // Back to the menus: the same road, though the controller no longer plays.
    p.moveValue = 0.5f;
    m.GameFinish();
    ASSERT_EQ(m.state, kStateMenus);
    stages.clear();
    for (int i = 0; i < 120 && (p.transitionState != 0 || stages.empty()); ++i) {
        g.Frames(1);
        if (stages.empty() || stages.back() != p.transitionState)
            stages.push_back(p.transitionState);
    }
    EXPECT_EQ(stages, (std::vector<int>{9, 8, 0}));
    EXPECT_EQ(p.anim->GetInteger("mode"), 0);
    EXPECT_NEAR(Yaw(p.node().localRotation), 60.0f, 1e-3f);
}

TEST(Runner, ASwipeDuringTheSlideBackDelaysTheModeChange) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    Player& p = g.player();
    m.gameLevel = 12;
    m.GameLoad();
    p.moveValue = 0.0f;
    g.Frames(2);
    ASSERT_EQ(p.transitionState, 9);
    p.stateMove = 1;  // what a swipe to the right does
    // The slide heads for whichever lane stateMove names, and stage 9 ends only at the left one,
    // so the runner waits in the right lane, still in its old pose.
    g.Frames(30);
    EXPECT_EQ(p.transitionState, 9);
    EXPECT_EQ(p.moveValue, 1.0f);
    EXPECT_EQ(p.anim->GetInteger("mode"), 0);
    p.stateMove = -1;
    EXPECT_TRUE(g.session->RunUntil([&] { return p.transitionState == 8; }, 30));
    EXPECT_EQ(p.anim->GetInteger("mode"), 1);
}

TEST(Runner, AnimationSpeedFollowsTheRunAndStopsDuringAPause) {
    Game g;
    Running(g, 27);  // the first master level runs at 10/3
    Player& p = g.player();
    // The ratio is the run's speed over 3: (10 / 3) / 3 = 10 / 9, so the steps keep pace with the
    // ground.
    const float ratio = 10.0f / 9.0f;
    EXPECT_NEAR(p.anim->speed, ratio, 1e-5f);
    p.Pause(true);
    EXPECT_EQ(p.anim->speed, 0.0f);
    p.Pause(false);
    EXPECT_NEAR(p.anim->speed, ratio, 1e-5f);
    p.Mode(0, true);
    EXPECT_EQ(p.anim->speed, 1.0f);
    p.Pause(true);
    p.Pause(false);
    EXPECT_NEAR(p.anim->speed, ratio, 1e-5f) << "resuming restores the run's ratio in any mode";
}

TEST(Runner, AOneShotAnimationFallsBackToTheMenuMode) {
    Game g;
    g.PastIntro();
    Player& p = g.player();
    p.StartAnimation(12);
    EXPECT_EQ(p.anim->GetInteger("mode"), 12);
    g.Frames(30);
    EXPECT_EQ(p.anim->GetInteger("mode"), 12) << "still playing";
    EXPECT_TRUE(g.session->RunUntil([&] { return p.anim->GetInteger("mode") == 0; }, 61 * 3));

    // Leaving a state in the running mode changes nothing.
    AnimationState* listener = p.anim->node().Get<AnimationState>();
    ASSERT_NE(listener, nullptr);
    // The listener on the animator's node sets the mode back to 0 when a state is left. Its
    // exception for mode 1 is tried by a direct call; without it, leaving a state for the run
    // would throw the runner back into the menu pose.
    p.anim->SetInteger("mode", 1);
    listener->OnStateExit(*p.anim);
    EXPECT_EQ(p.anim->GetInteger("mode"), 1);
}

TEST(Runner, StaysPutOutsidePlayAndCrossesInTwoNinthsOfASecondDuringIt) {
    Game g;
    Running(g);
    Main& m = g.main();
    Player& p = g.player();
    // Move only records the wanted lane; the frames carry moveValue there, and just while the game
    // plays.
    p.Move(1);
    EXPECT_EQ(p.stateMove, 1);
    m.GamePause(true);
    g.Frames(10);
    EXPECT_EQ(p.moveValue, -1.0f);
    m.GamePause(false);
    float last = p.moveValue;
    int frames = 0;
    while (p.moveValue < 1.0f && frames < 61) {
        g.Frames(1);
        ++frames;
        // At 9 / 61 a frame the crossing takes 14 frames: 13 full steps reach 0.918, and the last
        // is cut to the 0.082 left.
        EXPECT_NEAR(p.moveValue - last, std::min(9.0f / 61.0f, 1.0f - last), 1e-5f);
        last = p.moveValue;
    }
    EXPECT_EQ(p.moveValue, 1.0f);
    EXPECT_NEAR(p.node().localPosition.x, 0.7f, 1e-6f);
    g.Frames(3);
    EXPECT_EQ(p.moveValue, 1.0f) << "clamped at the right lane";
}

namespace {

enum class Ev { Down, Move, Up, Tap };

// One input event and the lane expected after the frame that follows it. The steps of a case share
// one game, so an expectation also carries the effect of the earlier steps.
struct Step {
    Ev ev;
    float x;  // pixels, or a multiple of the threshold when `inThresholds`
    int stateMove;
};

struct DragCase {
    const char* name;
    bool inThresholds;
    std::vector<Step> steps;
};

// Google Test finds this overload by argument-dependent lookup and prints the name of a failing
// case instead of the object's bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class Steering : public ::testing::TestWithParam<DragCase> {};

}  // namespace

TEST_P(Steering, ADragBackOfMoreThanTheThresholdChangesLanes) {
    const DragCase& c = GetParam();
    Game g;
    Running(g);
    Main& m = g.main();
    Input& in = g.engine().input;
    const float t = m.playerControlThreshold;
    // Sensitivity 5: about 6.3 % of the screen width.
    EXPECT_NEAR(t / 1080.0f, 0.063f, 0.0005f);
    int n = 0;
    for (const Step& s : c.steps) {
        const float x = c.inThresholds ? s.x * t : s.x;
        const Vec2 p(x, 700.0f);
        switch (s.ev) {
            case Ev::Down:
                in.InjectPointerDown(p);
                break;
            case Ev::Move:
                in.InjectPointerMove(p);
                break;
            case Ev::Up:
                in.InjectPointerUp(p);
                break;
            case Ev::Tap:
                // Down, move and up arrive before a frame runs, so the game first looks when the
                // pointer is already up again. The tap starts at x = 0 and ends at the step's x.
                in.InjectPointerDown(Vec2(0.0f, 700.0f));
                in.InjectPointerMove(p);
                in.InjectPointerUp(p);
                break;
        }
        g.Frames(1);
        EXPECT_EQ(g.player().stateMove, s.stateMove) << "step " << n;
        if (s.ev == Ev::Tap || s.ev == Ev::Up) {
            // A playerControl of -1 means that no drag is held, so a later move without a press
            // has no anchor to measure from.
            EXPECT_EQ(m.playerControl, -1.0f) << "step " << n;
        }
        ++n;
    }
}

// In MeasuredFromTheFarthestPointReached the anchor follows the pointer left to 3. There 3.9 is
// only 0.9 back, while 4.05 is 1.05 back and sends the runner right. From then on the anchor
// follows to the right, up to 12: 11.5 is 0.5 back, and 10.95 is 1.05 back and returns the runner
// to the left.
INSTANTIATE_TEST_SUITE_P(
    Drags, Steering,
    ::testing::Values(
        DragCase{
            "TowardsTheLanesSideNeverChanges",
            false,
            {{Ev::Down, 1000, -1}, {Ev::Move, 800, -1}, {Ev::Move, 400, -1}, {Ev::Move, 0, -1}}},
        // From an anchor at 0 the drag back is exactly x.
        DragCase{"ExactlyTheThresholdIsNotEnough",
                 true,
                 {{Ev::Down, 0, -1}, {Ev::Move, 1, -1}, {Ev::Move, 1.01f, 1}}},
        DragCase{"MeasuredFromTheFarthestPointReached",
                 true,
                 {{Ev::Down, 8, -1},
                  {Ev::Move, 3, -1},
                  {Ev::Move, 3.9f, -1},
                  {Ev::Move, 4.05f, 1},
                  {Ev::Move, 12, 1},
                  {Ev::Move, 11.5f, 1},
                  {Ev::Move, 10.95f, -1}}},
        DragCase{"ReleasingEndsTheDrag",
                 true,
                 {{Ev::Down, 0, -1},
                  {Ev::Up, 0, -1},
                  {Ev::Move, 2, -1},
                  {Ev::Down, 2, -1},
                  {Ev::Move, 4, 1}}},
        DragCase{"ATapWithinOneFrameChangesNothing", true, {{Ev::Tap, 3, -1}, {Ev::Move, 6, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Runner, AGateTouchedStaysReportedOnce) {
    Game g;
    Running(g);
    Main& m = g.main();
    Map& map = g.map();
    frameStruct f;
    // The targets are the digits of 47 still to be touched. The finish lies 500 ahead, so the
    // frame is not ended by being passed while the test runs.
    f.num = 47;
    f.targets = {4, 7};
    f.play = true;
    f.finish = m.runPos + 500.0f;
    m.frames = {f};
    // A "4" in the runner's lane, just ahead of it.
    map.lastPos = m.runPos;
    map.AddGate("4", -0.2f);
    TriggerBox& box = *map.gates[map.activeGates.back().id]->node().parent()->Get<TriggerBox>();

    g.Frames(1);
    // The contact switches the gate's trigger off, which keeps the ten frames that follow, with
    // the gate still close to the runner, from counting a second step.
    EXPECT_FALSE(box.enabled);
    EXPECT_EQ(m.levelData.stepsOk, 1);
    g.Frames(10);
    EXPECT_EQ(m.levelData.stepsOk, 1);
    EXPECT_EQ(m.frames[0].targets, std::vector<std::int32_t>{7});
    EXPECT_TRUE(m.levelData.frameSuccess);
}

}  // namespace mv::test

namespace mv::test {

TEST(Steering, TheArrowKeysTakeTheirLane) {
    Game g({.seed = 4, .clipLength = 0.8f});
    g.PastIntro();
    g.main().gameLevel = 12;
    g.main().GameLoad();
    g.Frames(61 * 3);
    ASSERT_EQ(g.main().state, kStatePlaying);
    struct {
        Key key;
        int lane;
    } presses[] = {{Key::Right, 1}, {Key::Right, 1}, {Key::Left, -1}, {Key::Right, 1}};
    // Right is pressed twice in a row: a key names its lane and does not toggle, so the second
    // press leaves the runner where it is.
    for (const auto& p : presses) {
        g.engine().input.InjectKeyDown(p.key);
        g.Frames(1);
        g.engine().input.InjectKeyUp(p.key);
        g.Frames(30);
        EXPECT_EQ(g.player().stateMove, p.lane);
        EXPECT_FLOAT_EQ(g.player().moveValue, static_cast<float>(p.lane)) << "the runner is there";
    }
}

}  // namespace mv::test
