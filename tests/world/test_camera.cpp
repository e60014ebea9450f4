// The camera: the menu view, the swing to the play view and back, and the lagging follow of
// the runner's lane changes during play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Turning (0, 0, 1) by the rotation gives the view direction as a plain vector in the parent's
// space, which can be compared without regard to the sign of the quaternion.
Vec3 Looks(const Node& n) {
    return n.localRotation * Vec3(0, 0, 1);
}

// Loads a level and runs until the swing to the play view is over; returns its frames.
int LoadAndSwing(Game& g) {
    g.main().gameLevel = 12;
    g.main().GameLoad();
    int frames = 0;
    // The cap of three seconds at 61 frames a second keeps a swing that does not end from hanging
    // the run; the expectation after the loop then reports it.
    while (g.camera().transitionState && frames < 61 * 3) {
        g.Frames(1);
        ++frames;
    }
    EXPECT_FALSE(g.camera().transitionState);
    return frames;
}

struct ScreenCase {
    int width, height;
    float range;  // how far the camera follows to each side
};

}  // namespace

TEST(Camera, StartsInTheMenuViewLookingAcrossAtTheRunner) {
    Game g;
    const MyCamera& cam = g.camera();
    const Node& n = cam.node();
    ExpectNear(n.localPosition, Vec3(5.1f, 93.82f, 0.7f), 1e-4f);
    // Towards -x and 50 degrees down.
    ExpectNear(Looks(n), Vec3(-0.6427876f, -0.7660444f, 0.0f), 1e-5f);
    EXPECT_FALSE(cam.transitionState);
    EXPECT_EQ(cam.moveValue, -1.0f);
}

TEST(Camera, TheSwingToPlayEndsJustShortOfTheLeftLaneThenFollows) {
    // The ranges are 0.7 and 0.5 of the runner's own 0.7 to each side: 0.7 * 0.7 = 0.49 and 0.5 *
    // 0.7 = 0.35.
    for (const ScreenCase& c : {ScreenCase{1080, 1920, 0.49f}, ScreenCase{1000, 2000, 0.35f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Game g({.width = c.width, .height = c.height});
        g.PastIntro();
        MyCamera& cam = g.camera();
        EXPECT_NEAR(cam.trackOffset, c.range, 1e-6f);
        LoadAndSwing(g);
        // In the direction of the shifted target but as far out as the unshifted one:
        // |(0, 3.88, -3.85)| = 5.4660 against |(-range, 3.88, -3.85)|.
        const Vec3 target(-c.range, 3.88f, -3.85f);
        // With a range of 0.49 the shifted target is 5.4879 long, so k is 0.9960 and the swing
        // stops at x = -0.488 instead of -0.49.
        const float k = std::sqrt(3.88f * 3.88f + 3.85f * 3.85f) / glm::length(target);
        EXPECT_LT(k, 1.0f);
        ExpectNear(cam.node().localPosition, Vec3(0, 90, 0) + target * k, 1e-3f);
        // Forward, 25 degrees down.
        ExpectNear(Looks(cam.node()), Vec3(0.0f, -0.4226183f, 0.9063078f), 1e-4f);
        EXPECT_EQ(cam.moveValue, -1.0f);

        // The first frame of following closes that small gap in x and leaves y and z exactly as
        // the swing left them, so they keep their shortened values.
        const Vec3 before = cam.node().localPosition;
        g.Frames(1);
        EXPECT_FLOAT_EQ(cam.node().localPosition.x, -c.range);
        EXPECT_EQ(cam.node().localPosition.y, before.y);
        EXPECT_EQ(cam.node().localPosition.z, before.z);
    }
}

TEST(Camera, FollowsTheRunnersLaneChangesOverItsOwnRangeAndWithALag) {
    // 559x1000 has a ratio of 0.559, just under the 0.5625 of 1080x1920, and already gets the
    // narrow range.
    for (const ScreenCase& c : {ScreenCase{1080, 1920, 0.49f}, ScreenCase{1000, 1000, 0.49f},
                                ScreenCase{1000, 2000, 0.35f}, ScreenCase{559, 1000, 0.35f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Game g({.width = c.width, .height = c.height});
        g.PastIntro();
        LoadAndSwing(g);
        MyCamera& cam = g.camera();
        Player& p = g.player();
        // The runner's own mode change has to be over first, or its slide to the left lane would
        // mix with the move under test.
        ASSERT_TRUE(g.session->RunUntil([&] { return p.transitionState == 0; }, 61));

        p.Move(1);
        // The camera steps after the runner in the same frame, but at most 4 a second.
        g.Frames(1);
        // The runner covers 9 a second, so after one frame it is near -0.852 while the camera is
        // only at -0.934.
        EXPECT_GT(p.moveValue, -1.0f + 4.0f / 61.0f);
        EXPECT_NEAR(cam.moveValue, -1.0f + 4.0f / 61.0f, 1e-5f);
        float last = cam.moveValue;
        int frames = 1;
        while (cam.moveValue < 1.0f && frames < 61 * 2) {
            g.Frames(1);
            ++frames;
            EXPECT_LE(cam.moveValue - last, 4.0f / 61.0f + 1e-5f);
            EXPECT_LE(cam.moveValue, p.moveValue);
            last = cam.moveValue;
        }
        EXPECT_EQ(cam.moveValue, 1.0f);
        EXPECT_FLOAT_EQ(cam.node().localPosition.x, c.range);

        p.Move(-1);
        ASSERT_TRUE(g.session->RunUntil([&] { return cam.moveValue == -1.0f; }, 61 * 2));
        EXPECT_FLOAT_EQ(cam.node().localPosition.x, -c.range);
    }
}

TEST(Camera, DoesNotFollowInTheMenusOrDuringAPause) {
    Game g;
    g.PastIntro();
    LoadAndSwing(g);
    Main& m = g.main();
    MyCamera& cam = g.camera();
    g.Frames(2);
    const Vec3 playing = cam.node().localPosition;

    m.GamePause(true);
    // The runner's value is forced to the other lane; a camera that followed during the pause
    // would have raised its own moveValue from -1.
    g.player().moveValue = 1.0f;
    g.Frames(20);
    EXPECT_EQ(cam.node().localPosition, playing);
    EXPECT_EQ(cam.moveValue, -1.0f);
    m.GamePause(false);

    // The finish swings back to exactly the menu view, and it stays there.
    m.GameFinish();
    ASSERT_TRUE(g.session->RunUntil([&] { return !cam.transitionState; }, 61 * 3));
    ExpectNear(cam.node().localPosition, Vec3(5.1f, 93.82f, 0.7f), 1e-3f);
    ExpectNear(Looks(cam.node()), Vec3(-0.6427876f, -0.7660444f, 0.0f), 1e-4f);
    const Vec3 menu = cam.node().localPosition;
    g.player().moveValue = 1.0f;
    g.Frames(10);
    EXPECT_EQ(cam.node().localPosition, menu);
}

TEST(Camera, ASwingTakesTheSameTimeFromAnywhereEasedAtBothEnds) {
    Game near;
    near.PastIntro();
    const int fromMenu = LoadAndSwing(near);

    Game far;
    far.PastIntro();
    // Put about 31 units from the play view, against about 7 for the menu view, so an equal frame
    // count shows that the duration does not depend on the distance.
    far.camera().node().localPosition = Vec3(-12.0f, 110.0f, 20.0f);
    far.main().gameLevel = 12;
    far.main().GameLoad();
    std::vector<float> steps;
    Vec3 last = far.camera().node().localPosition;
    int fromFar = 0;
    while (far.camera().transitionState && fromFar < 61 * 3) {
        far.Frames(1);
        ++fromFar;
        steps.push_back(glm::length(far.camera().node().localPosition - last));
        last = far.camera().node().localPosition;
    }
    EXPECT_EQ(fromFar, fromMenu);
    ASSERT_GE(steps.size(), 10u);
    const float largest = *std::max_element(steps.begin(), steps.end());
    // At a constant speed the steps would be equal and these bounds would fail: the first and last
    // steps must stay under a tenth of the largest, while the middle one must exceed half of it.
    EXPECT_LT(steps.front(), 0.1f * largest);
    EXPECT_LT(steps.back(), 0.1f * largest);
    EXPECT_GT(steps[steps.size() / 2], 0.5f * largest);
}

TEST(Camera, AnInstantPlaceEndsARunningSwing) {
    Game g;
    g.PastIntro();
    g.main().gameLevel = 12;
    g.main().GameLoad();
    g.Frames(5);
    MyCamera& cam = g.camera();
    ASSERT_TRUE(cam.transitionState);
    cam.Pos(1, true);
    EXPECT_FALSE(cam.transitionState);
    // The instant place is the unshifted one, x = 0. The frames after it move x alone to the left
    // side, and y stays at 90 + 3.88 without the shortening that the end of a swing has.
    ExpectNear(cam.node().localPosition, Vec3(0.0f, 93.88f, -3.85f), 1e-4f);
    g.Frames(3);
    EXPECT_FLOAT_EQ(cam.node().localPosition.x, -cam.trackOffset);
    EXPECT_NEAR(cam.node().localPosition.y, 93.88f, 1e-4f);
    EXPECT_NEAR(cam.node().localPosition.z, -3.85f, 1e-4f);
}

}  // namespace mv::test
