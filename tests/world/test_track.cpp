// The track ring: its geometry, the floor and line, floor recycling, Init and Clear, the
// gate pool with its placement, colours, upkeep and fly-off, and the gate colour component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/scene/Mesh.h"
#include "platform/scene/Trigger.h"
#include "tests/support/GameFixture.h"
#include "world/GateColor.h"

namespace mv::test {

namespace {

constexpr float kDegreesPerUnit = 0.6366197f;  // 360 / (2 * pi * 90)

// The pool lists the labels, while the node that stands, turns and hides is the label's parent.
Node& GateNode(Map& map, int poolIndex) {
    return *map.gates[poolIndex]->node().parent();
}

// Angle in degrees of a rotation about +x (negative for a turn the other way).
float TurnAboutX(const Quat& q) {
    // A turn about +x carries +y towards +z, so the turned up vector gives the signed angle. This
    // holds only for rotations purely about x.
    const Vec3 up = q * Vec3(0, 1, 0);
    return std::atan2(up.z, up.y) / kDegToRad;
}

// Returns with the level loaded and no frame run since, so the runner's change into the running
// pose is still under way.
Game& Playing(Game& g, int level = 12) {
    g.PastIntro();
    g.main().gameLevel = level;
    g.main().GameLoad();
    return g;
}

}  // namespace

TEST(TrackRing, GeometryIsComputedFromTheRadiusAndDistances) {
    Game g;
    Map& map = g.map();
    EXPECT_NEAR(map.floorLenghtDegree, kDegreesPerUnit, 1e-6f);
    EXPECT_FLOAT_EQ(map.floorOffset, 37.0f);
    EXPECT_FLOAT_EQ(map.floorDist, 30.0f);
    EXPECT_NEAR(TurnAboutX(map.floorRot), 19.098593f, 1e-3f);
    // The gate's centre sits half its height of 1 above the ring's radius of 90, which puts its
    // lower edge on the floor.
    EXPECT_EQ(map.gateVector, Vec3(0.0f, 90.5f, 0.0f));
    const char* palette[] = {"E21414", "B32910", "653626", "0A8316", "00948F",
                             "0772EA", "0C1EBE", "2E0CB7", "821682", "9F1026"};
    ASSERT_EQ(map.gateColors.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.gateColors[i], Main::HexToColor(palette[i])) << i;
    EXPECT_EQ(map.floorColor, Main::HexToColor("FFF1C8"));
    EXPECT_EQ(map.lineColor, Main::HexToColor("333333"));
}

TEST(TrackRing, TheCurrentRunPositionIsAlwaysAtTheTop) {
    Game g;
    Main& m = g.main();
    Map& map = g.map();
    auto ringPointOnTop = [&] {
        // The point of the ring at a run position lies at the angle theta from the top, towards
        // +z. The map turns back by the same angle, so the point must come out at (0, radius, 0).
        const float theta = m.runPos * map.floorLenghtDegree * kDegToRad;
        const Vec3 p = m.trMap->localRotation * Vec3(0.0f, map.floorRadius * std::cos(theta),
                                                     map.floorRadius * std::sin(theta));
        EXPECT_NEAR(p.y, map.floorRadius, 1e-3f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        // A point a little ahead of the runner lies towards +z.
        const float ahead = (m.runPos + 1.0f) * map.floorLenghtDegree * kDegToRad;
        const Vec3 q = m.trMap->localRotation * Vec3(0.0f, map.floorRadius * std::cos(ahead),
                                                     map.floorRadius * std::sin(ahead));
        EXPECT_GT(q.z, 0.5f);
    };
    EXPECT_FLOAT_EQ(m.runPos, map.offsetBack);
    ringPointOnTop();
    Playing(g);
    g.Frames(200);
    EXPECT_GT(m.runPos, 16.0f);
    ringPointOnTop();
}

TEST(Floor, IsOneBentStripWithADashedLineOnItWidenedOnWideScreens) {
    struct Case {
        int width, height;
        float halfWidth;
    };
    // The widths fit 10 + 20 * (ratio - 0.5625), held between 10 and 30: a square screen gets 10 +
    // 20 * 0.4375 = 18.75, and 1250x800, with a ratio of 1.5625, just reaches 30.
    for (const Case& c : {Case{1080, 1920, 10.0f}, Case{1000, 1000, 18.75f}, Case{1250, 800, 30.0f},
                          Case{1920, 1080, 30.0f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Game g({.width = c.width, .height = c.height});
        Node* floor = g.engine().Find("Main/Map/Floor");
        ASSERT_NE(floor, nullptr);
        Node* line = floor->Child("Line");
        ASSERT_NE(line, nullptr);
        const Mesh& fm = *floor->Get<MeshSlot>()->mesh;
        const Mesh& lm = *line->Get<MeshSlot>()->mesh;
        // 67 units of arc in steps of one unit's chord; the floor lies 16 more behind, which
        // the menu view sees on a landscape screen.
        const std::size_t pad = 4u * 16u;
        // There are four vertices per unit of arc and the 16 units behind come first, so index pad
        // is where run position 0 begins. The line has no such lead and starts there at index 0.
        EXPECT_EQ(fm.vertices.size(), pad + 4u * 67u);
        EXPECT_EQ(lm.vertices.size(), 4u * 67u);
        float widest = 0.0f, lineWidest = 0.0f;
        for (const Vec3& v : fm.vertices)
            widest = std::max(widest, std::fabs(v.x));
        for (const Vec3& v : lm.vertices)
            lineWidest = std::max(lineWidest, std::fabs(v.x));
        EXPECT_NEAR(widest, c.halfWidth, 1e-4f);
        EXPECT_NEAR(lineWidest, 0.1f, 1e-6f);
        EXPECT_NEAR(fm.vertices[pad].y, 90.0f, 1e-4f);
        EXPECT_NEAR(fm.vertices[pad].z, 0.0f, 1e-3f);
        // Its back end: 16 units of arc behind run position 0.
        EXPECT_NEAR(std::atan2(fm.vertices[0].z, fm.vertices[0].y) * 90.0f, -16.0f, 1e-2f);
        // The line floats 0.01 above the floor, so that the two surfaces do not share a depth and
        // flicker.
        EXPECT_NEAR(lm.vertices[0].y, 90.01f, 1e-4f);
        // The colour travels in two texture coordinate channels: red and green in uv2, blue and
        // alpha in uv3.
        EXPECT_EQ(fm.uv2[0], Vec2(g.map().floorColor.r, g.map().floorColor.g));
        EXPECT_EQ(lm.uv3[0], Vec2(g.map().lineColor.b, g.map().lineColor.a));
        EXPECT_EQ(line->localPosition, Vec3(0.0f));
    }
}

// A turn of the phone: the floor widens or narrows with the new shape, and the camera takes
// the new side offset, so that no sky shows beside the sand after the turn.
TEST(Floor, FollowsATurnOfTheScreen) {
    Game g;
    g.PastIntro();
    // The mesh is looked up again on each call, so a floor rebuilt with a new mesh is measured
    // too.
    const auto widest = [&] {
        float w = 0.0f;
        for (const Vec3& v : g.engine().Find("Main/Map/Floor")->Get<MeshSlot>()->mesh->vertices)
            w = std::max(w, std::fabs(v.x));
        return w;
    };
    const struct {
        int width, height;
        float halfWidth, offset;
    } turns[] = {{1920, 1080, 30.0f, 0.7f}, {1080, 2400, 10.0f, 0.5f}, {1000, 1000, 18.75f, 0.7f}};
    for (const auto& t : turns) {
        SCOPED_TRACE(testing::Message() << t.width << "x" << t.height);
        g.session->backend().Resize(t.width, t.height, SafeArea{});
        g.Frames(1);
        EXPECT_NEAR(widest(), t.halfWidth, 1e-4f);
        EXPECT_FLOAT_EQ(g.camera().offset, t.offset);
        EXPECT_FLOAT_EQ(g.camera().trackOffset, t.offset * g.map().trackOffset);
    }
}

TEST(Floor, JumpsForwardPastThirtySevenThenEveryThirtyAndCatchesUpOneJumpAFrame) {
    Game g;
    Playing(g);
    Main& m = g.main();
    Map& map = g.map();
    Node& floor = *map.goFloor;
    // Computed at creation: a later change does not move the jumps.
    map.offsetForward = 5.0f;

    struct Jump {
        float after;  // the run position it happens past
        float floorPos;
    };
    for (const Jump& j : {Jump{37.0f, 30.0f}, Jump{67.0f, 60.0f}}) {
        const float before = map.floorPos;
        // The last frame before the jump and the first after it enclose the limit: the run
        // position must be at or below 37 before and above it after, which pins the jump to one
        // frame.
        float runBefore = m.runPos;
        for (int i = 0; i < 61 * 20 && map.floorPos == before; ++i) {
            runBefore = m.runPos;
            g.Frames(1);
        }
        EXPECT_EQ(map.floorPos, j.floorPos);
        EXPECT_LE(runBefore, j.after);
        EXPECT_GT(m.runPos, j.after);
        EXPECT_NEAR(TurnAboutX(floor.localRotation), 19.098593f * j.floorPos / 30.0f, 1e-2f);
    }

    // A run far past the floor's end; the frames are kept from passing so the level goes on.
    for (frameStruct& f : m.frames)
        f.finish = 1e6f;
    // A jump needs the run position to be past floorPos + 37. From 60 the limits are 97, 127 and
    // 157, which 160 passes in three successive frames; it does not pass the next, 187, so the
    // floor rests at 150.
    m.runPos = 160.0f;
    for (float expected : {90.0f, 120.0f, 150.0f, 150.0f, 150.0f}) {
        g.Frames(1);
        EXPECT_EQ(map.floorPos, expected);
    }
}

TEST(TrackInit, DropsTheGatesAndSetsWhereTheFirstGateMayStand) {
    struct Case {
        float offset, lead;
    };
    Game g;
    Playing(g);
    Main& m = g.main();
    Map& map = g.map();
    g.Frames(30);
    // The lead is 3 + 3 * offset: 3 for 0, 6 for 1, and 3 + 10 / 3 = 19 / 3 for 10 / 9.
    for (const Case& c : {Case{0.0f, 3.0f}, Case{1.0f, 6.0f}, Case{10.0f / 9.0f, 19.0f / 3.0f}}) {
        ASSERT_FALSE(map.activeGates.empty());
        map.colorsState[4] = 7;
        map.Init(c.offset);
        EXPECT_TRUE(map.activeGates.empty());
        EXPECT_NEAR(map.lastPos, m.runPos + c.lead, 1e-4f);
        EXPECT_EQ(map.colorsState, std::vector<int>(10, 0));
        for (TextLabel* label : map.gates)
            EXPECT_FALSE(label->node().parent()->activeSelf());
        // Adds one gate again, or the next pass would have nothing for Init to drop and would stop
        // at the assertion.
        map.AddGate("1", 1.0f);
    }
}

TEST(TrackClear, RemovesTheGatesNearTheRunnerAndKeepsTheRest) {
    struct Case {
        int width, height;
        std::vector<float> kept;  // gate positions ahead of the runner
    };
    const std::vector<float> ahead = {-1.0f, 3.9f, 3.95f, 6.9f, 9.0f};
    for (const Case& c : {Case{1080, 1920, {3.95f, 6.9f, 9.0f}}, Case{1000, 1000, {9.0f}}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Game g({.width = c.width, .height = c.height});
        Playing(g);
        Main& m = g.main();
        Map& map = g.map();
        map.Init(0.0f);
        // Starting 2 behind the runner makes each distance positive, which matters because AddGate
        // reads a minus sign as a lane and not as a way back: the gate at -1 is added with 1, the
        // one at 3.9 with 4.9.
        map.lastPos = m.runPos - 2.0f;
        for (float a : ahead)
            map.AddGate("5", m.runPos + a - map.lastPos);
        map.Clear();
        std::vector<float> kept;
        for (const gateStruct& gs : map.activeGates) {
            kept.push_back(std::round((gs.pos - m.runPos) * 100.0f) / 100.0f);
            EXPECT_TRUE(GateNode(map, gs.id).activeSelf());
        }
        EXPECT_EQ(kept, c.kept);
        // Init restarts the pool at 0 and the gates were added from behind to ahead, so the
        // removed ones have the lowest indices: two on the portrait screen, four on the square
        // one.
        for (int i = 0; i < static_cast<int>(ahead.size()) - static_cast<int>(c.kept.size()); ++i) {
            EXPECT_FALSE(GateNode(map, i).activeSelf()) << "gate " << i;
        }
    }
}

TEST(TrackStep, OutsidePlayChangesNothing) {
    Game g;
    Playing(g);
    Main& m = g.main();
    Map& map = g.map();
    g.Frames(10);
    for (bool pause : {true, false}) {
        if (pause) {
            m.GamePause(true);
        } else {
            m.GamePause(false);
            m.GameFinish();
        }
        // Counted only after the pause or the finish has taken effect, since a finish removes
        // gates near the runner by itself.
        const std::size_t gates = map.activeGates.size();
        const float floorPos = map.floorPos;
        const int progress = m.progressAdded;
        m.runPos += 200.0f;  // far past the floor's end and every gate
        g.Frames(5);
        EXPECT_EQ(map.activeGates.size(), gates);
        EXPECT_EQ(map.floorPos, floorPos);
        EXPECT_EQ(m.progressAdded, progress);
        m.runPos -= 200.0f;
    }
}

TEST(GateUpkeep, RetiresOneGateBehindOrAddsOneFrameAheadEachFrame) {
    Game g;
    Playing(g);
    Main& m = g.main();
    Map& map = g.map();
    ASSERT_GE(map.activeGates.size(), 3u);
    // These are copies, because retiring removes the entries from activeGates while their ids and
    // places are still needed.
    const gateStruct first = map.activeGates[0], second = map.activeGates[1];
    m.runPos = second.pos + 7.5f;  // both more than 7 behind
    ASSERT_LT(map.activeGates.back().pos, m.runPos + 30.0f) << "the track ahead wants a frame";
    const int progress = m.progressAdded;

    g.Frames(1);
    EXPECT_FALSE(GateNode(map, first.id).activeSelf());
    EXPECT_EQ(map.activeGates.front().id, second.id);
    EXPECT_EQ(m.progressAdded, progress) << "retiring and adding never share a frame";

    g.Frames(1);
    EXPECT_FALSE(GateNode(map, second.id).activeSelf());
    EXPECT_EQ(m.progressAdded, progress);

    // With no gate left more than 7 behind, this frame is the first to extend the track, and
    // progressAdded goes up by one.
    g.Frames(1);
    EXPECT_EQ(m.progressAdded, progress + 1);
}

TEST(GatePool, ThirtyInactiveGatesEachWithItsOwnBoxAndLabel) {
    Game g;
    Map& map = g.map();
    ASSERT_EQ(map.gates.size(), 30u);
    // The colour is stored in the mesh's vertices, so two gates sharing a mesh would change colour
    // together.
    std::set<const Mesh*> meshes;
    for (TextLabel* label : map.gates) {
        Node& gate = *label->node().parent();
        EXPECT_EQ(gate.name(), "Gate");
        EXPECT_EQ(gate.parent(), &map.node());
        EXPECT_FALSE(gate.activeSelf());
        EXPECT_EQ(label->node().name(), "Text");
        EXPECT_NEAR(label->node().localPosition.z, -0.06f, 1e-6f);
        const Mesh& mesh = *gate.Get<MeshSlot>()->mesh;
        EXPECT_EQ(mesh.vertices.size(), 16u) << "open at the back and the bottom";
        meshes.insert(&mesh);
        EXPECT_EQ(gate.Get<TriggerBox>()->size, Vec3(1.0f, 1.0f, 0.1f));
    }
    EXPECT_EQ(meshes.size(), 30u);
}

TEST(GatePool, GatesAreTakenInTurnAndCycleAfterTheThirtieth) {
    Game g;
    Playing(g);
    Map& map = g.map();
    map.Init(0.0f);
    // The 31st gate takes index 0 again although the first gate still uses it: the pool does not
    // look for a free one. The next index would then be 1, so the 0 after the second Init shows
    // that the turn restarts.
    for (int i = 0; i < 31; ++i) {
        map.AddGate("3", 1.0f);
        EXPECT_EQ(map.activeGates.back().id, i % 30);
    }
    map.Init(0.0f);
    map.AddGate("3", 1.0f);
    EXPECT_EQ(map.activeGates.back().id, 0);
}

TEST(AddGate, StandsUprightInTheLaneOfTheDistancesSign) {
    Game g;
    Playing(g);
    Map& map = g.map();
    map.Init(0.0f);
    map.lastPos = 10.0f;
    Node& first = GateNode(map, 0);
    // Leaves the gate as a contact and a fly-off would, with its trigger off and shrunk to 0.4, to
    // show that AddGate restores both when it reuses a node.
    first.Get<TriggerBox>()->enabled = false;
    first.localScale = Vec3(0.4f);

    EXPECT_FLOAT_EQ(map.AddGate("4", -2.5f), 12.5f);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_TRUE(first.Get<TriggerBox>()->enabled);
    EXPECT_EQ(first.localScale, Vec3(1.0f));
    EXPECT_NEAR(first.localPosition.x, -0.7f, 1e-6f);
    // At 12.5 units the angle is 7.958 degrees: y is 90.5 * cos = 89.6285 and z is 90.5 * sin =
    // 12.529.
    EXPECT_NEAR(first.localPosition.y, 89.62852f, 1e-3f);
    EXPECT_NEAR(first.localPosition.z, 12.52907f, 1e-3f);
    EXPECT_NEAR(TurnAboutX(first.localRotation), 12.5f * kDegreesPerUnit, 1e-3f);
    EXPECT_EQ(map.gates[0]->text, "4");
    EXPECT_EQ(map.gates[0]->color, Color(1.0f)) << "number gates carry white digits";
    const Mesh& mesh = *first.Get<MeshSlot>()->mesh;
    bool fromPalette = false;
    for (const Color& c : map.gateColors)
        fromPalette |= mesh.uv2[0] == Vec2(c.r, c.g) && mesh.uv3[0] == Vec2(c.b, c.a);
    EXPECT_TRUE(fromPalette);

    // Zero counts as the right lane and adds no distance, which is how a gate is set beside the
    // previous one.
    EXPECT_FLOAT_EQ(map.AddGate("7", 0.0f), 12.5f);
    EXPECT_NEAR(GateNode(map, 1).localPosition.x, 0.7f, 1e-6f);
    EXPECT_EQ(map.activeGates.size(), 2u);
    EXPECT_FLOAT_EQ(map.activeGates[1].pos, 12.5f);

    // Given colours take the place of the palette pick. The distance adds to the last gate's
    // place: 12.5 + 4.55 = 17.05.
    const Color bg = Main::HexToColor("474747"), font = Main::HexToColor("FFFF00");
    EXPECT_FLOAT_EQ(map.AddGate("%", 4.55f, bg, font), 17.05f);
    Node& third = GateNode(map, 2);
    EXPECT_EQ(map.gates[2]->color, font);
    EXPECT_EQ(third.Get<MeshSlot>()->mesh->uv2.back(), Vec2(bg.r, bg.g));
    EXPECT_EQ(third.Get<MeshSlot>()->mesh->uv3.back(), Vec2(bg.b, bg.a));
}

TEST(GateColours, ScoresKeepRecentAndNeighbouringColoursAway) {
    Game g;
    Playing(g);
    Map& map = g.map();
    struct Case {
        int first;
        std::vector<int> scores;
    };
    // A pick adds 4 to its own score, 2 to its neighbours and 1 to the next ones out, wrapping
    // around the ten: after a 9, colour 0 has 2 and colour 1 has 1.
    const Case cases[] = {
        {0, {4, 2, 1, 0, 0, 0, 0, 0, 1, 2}},
        {9, {2, 1, 0, 0, 0, 0, 0, 1, 2, 4}},
        {5, {0, 0, 0, 1, 2, 4, 2, 1, 0, 0}},
    };
    std::set<int> firstPicks;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first pick " << c.first);
        int picked = -1;
        for (int tries = 0; tries < 500 && picked != c.first; ++tries) {
            map.Init(0.0f);
            picked = map.GetGateColor();
            firstPicks.insert(picked);
        }
        ASSERT_EQ(picked, c.first);
        EXPECT_EQ(map.colorsState, c.scores);

        // The next pick first lowers every score, then takes one of the lowest.
        std::vector<int> lowered = c.scores;
        for (int& s : lowered)
            s = std::max(0, s - 1);
        const int next = map.GetGateColor();
        EXPECT_EQ(lowered[next], 0);
        // The + 10 keeps the index from going negative: for next = 0 and k = -2 it gives 8.
        for (int k = -2; k <= 2; ++k)
            lowered[(next + k + 10) % 10] += k == 0 ? 4 : (std::abs(k) == 1 ? 2 : 1);
        EXPECT_EQ(map.colorsState, lowered);
    }
    EXPECT_EQ(firstPicks.size(), 10u) << "every colour can come first";
}

TEST(GateColours, TheSecondPickAfterColourZeroComesFromTwoToEight) {
    Game g;
    Playing(g);
    Map& map = g.map();
    std::set<int> seconds;
    for (int tries = 0; tries < 3000; ++tries) {
        map.Init(0.0f);
        if (map.GetGateColor() != 0)
            continue;
        // After colour 0 the scores are 4 for 0, 2 for 1 and 9, and 1 for 2 and 8. Lowered by one,
        // only 0, 1 and 9 stay above zero, so 2 to 8 share the lowest score.
        seconds.insert(map.GetGateColor());
    }
    EXPECT_EQ(seconds, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
}

namespace {

// A gate that the runner passed rightly, a little ahead of it; its box is off, as the
// runner leaves it after the contact.
Node& StartFlyOff(Game& g) {
    Map& map = g.map();
    // lastPos is 1 ahead and AddGate adds 1 more, so the gate stands 2 ahead in the left lane,
    // where the runner is.
    map.lastPos = g.main().runPos + 1.0f;
    map.AddGate("6", -1.0f);
    Node& gate = GateNode(map, map.activeGates.back().id);
    gate.Get<TriggerBox>()->enabled = false;
    map.GateAction(gate, 1);
    return gate;
}

}  // namespace

TEST(GateAction, AWrongGateVanishesAtOnce) {
    Game g;
    Playing(g);
    Map& map = g.map();
    Node& gate = GateNode(map, map.activeGates.front().id);
    const Vec3 at = gate.localPosition;
    map.GateAction(gate, 0);
    EXPECT_FALSE(gate.activeSelf());
    EXPECT_EQ(gate.localPosition, at);
}

TEST(GateAction, ARightGateRisesShrinksAndFliesIntoTheRunnersBack) {
    Game g;
    Playing(g);
    Node& gate = StartFlyOff(g);
    // World places are used because the gate hangs under the map and the runner under another
    // parent, so local ones could not be compared.
    const Vec3 start = gate.WorldPosition();
    float smallest = 1.0f, highest = start.y;
    int frames = 0;
    while (gate.activeSelf() && frames < 61 * 3) {
        g.Frames(1);
        ++frames;
        smallest = std::min(smallest, gate.localScale.x);
        highest = std::max(highest, gate.WorldPosition().y);
    }
    EXPECT_FALSE(gate.activeSelf()) << "never reached the runner";
    EXPECT_NEAR(smallest, 0.4f, 0.05f);
    EXPECT_GE(smallest, 0.4f - 1e-5f);
    EXPECT_GT(highest, start.y + 0.8f) << "it rises about 1.05 first";
    // It ends at the runner's back, three quarters up.
    const Node& runner = g.player().node();
    // 0.35 is the radius of the runner's capsule, and 0.9 is three quarters of its height of 1.2.
    const Vec3 target = runner.WorldPosition() - runner.Forward() * 0.35f + runner.Up() * 0.9f;
    EXPECT_LT(glm::length(gate.WorldPosition() - target), 0.5f);
}

TEST(GateAction, AFlyingGateWaitsDuringAPauseAndStopsAfterAFinish) {
    Game g;
    Playing(g);
    Main& m = g.main();
    Node& gate = StartFlyOff(g);
    g.Frames(3);
    m.GamePause(true);
    const Vec3 held = gate.localPosition;
    const Vec3 scale = gate.localScale;
    g.Frames(30);
    EXPECT_EQ(gate.localPosition, held);
    EXPECT_EQ(gate.localScale, scale);
    m.GamePause(false);
    g.Frames(2);
    EXPECT_NE(gate.localPosition, held);

    // Finishing clears the gates near the runner, this one among them, and its flight ends.
    m.GameFinish();
    EXPECT_FALSE(gate.activeSelf());
    // Shown again by hand, since a flight still going would now move the gate and give itself
    // away.
    gate.SetActive(true);
    const Vec3 left = gate.localPosition;
    g.Frames(20);
    EXPECT_EQ(gate.localPosition, left);
}

TEST(GateColorComponent, KeepsTheMeshInStepWithItsColourOrPaletteIndex) {
    Game g;
    Main& m = g.main();
    Node& n = g.engine().root().AddChild("Sign");
    MeshSlot& slot = n.Add<MeshSlot>();
    const Color red = Main::HexToColor("E21414");
    slot.mesh = m.CreateMeshQuad(Vec3(1, 0, 0), Vec3(0, 1, 0), Color(red.r, red.g, red.b, 0.5f));
    GateColor& gc = n.Add<GateColor>();
    // The version changes when the mesh is written, which lets the end of the test tell a rewrite
    // with the same colour from no write.
    const std::uint32_t version = slot.mesh->version;

    auto shows = [&](const Color& c) {
        for (std::size_t i = 0; i < slot.mesh->uv2.size(); ++i) {
            if (slot.mesh->uv2[i] != Vec2(c.r, c.g) || slot.mesh->uv3[i] != Vec2(c.b, c.a))
                return false;
        }
        return true;
    };

    // The first frame takes the mesh's own colour, made opaque.
    g.Frames(1);
    EXPECT_EQ(gc.color, Color(red.r, red.g, red.b, 1.0f));
    EXPECT_TRUE(shows(gc.color));

    // A new index reaches the mesh one frame later.
    gc.index = 6;
    // The component applies its colour before it reads the index, so this frame only looks up the
    // palette colour and the next one writes it to the vertices.
    g.Frames(1);
    EXPECT_EQ(gc.color, g.map().gateColors[6]);
    EXPECT_FALSE(shows(g.map().gateColors[6]));
    g.Frames(1);
    EXPECT_TRUE(shows(g.map().gateColors[6]));

    // An index outside the palette is noted and ignored.
    gc.index = 42;
    g.Frames(2);
    // lindex takes the unusable value too, while the mesh keeps the colour of index 6.
    EXPECT_EQ(gc.lindex, 42);
    EXPECT_TRUE(shows(g.map().gateColors[6]));

    // A colour set directly is applied in the next frame, and only once.
    gc.color = Color(0.0f, 0.0f, 1.0f, 1.0f);
    g.Frames(1);
    EXPECT_TRUE(shows(gc.color));
    const std::uint32_t after = slot.mesh->version;
    g.Frames(3);
    EXPECT_EQ(slot.mesh->version, after);
    EXPECT_GT(after, version);
}

}  // namespace mv::test
