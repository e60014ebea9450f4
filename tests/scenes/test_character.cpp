// The runner's body and clips: mesh cells per body part, the skeleton, the clips the animation
// controller plays (run pace, one-shot cheers, idle feet), and the pictures the game ships.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "platform/scene/Animator.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"
#include "scenes/Character.h"
#include "tests/support/GameFixture.h"
#include "world/Player.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace mv::test {

namespace {

// Drives the runner's mesh, skeleton and clips and measures what comes out, then reads the shipped
// pictures from disk. The clip tests work on a bare Rig, which wires a controller to a skinned
// body and starts its own engine; recolouring, bone paths and the scene's pictures are checked
// through a whole Game. A clip test sets the controller's mode, steps frames, and reads bone
// rotations or vertex heights, so a reading holds only for the last frame stepped. Each test
// builds its own Rig or Game.
constexpr float kFrame = 1.0f / 60.0f;

// The grid cell a first-channel coordinate falls in, as the clothes recolouring reads it.
int CellOf(Vec2 uv) {
    // The grid is three by three, numbered along the rows: (0.8, 0.1) gives row 0 and column 2, so
    // cell 2, and (0.5, 0.5) gives 3 + 1 = 4. A coordinate exactly on 0.25 or 0.75 counts to the
    // lower cell.
    const int row = uv.y > 0.75f ? 6 : uv.y > 0.25f ? 3 : 0;
    const int col = uv.x > 0.75f ? 2 : uv.x > 0.25f ? 1 : 0;
    return row + col;
}

constexpr int kShoesCell = 0, kShortsCell = 2, kShirtCell = 3, kSkinCell = 4;

// A character on its own: "Character" with the controller and the one-shot listener, and
// "Character/Model" with the skinned body, as the game scene rigs it.
struct Rig {
    // Owns the nodes; the pointers below refer to components on them and are good only while this
    // Rig lives.
    Engine engine;
    Animator* anim = nullptr;
    SkinnedModel* model = nullptr;
    Character* body = nullptr;

    Rig() {
        Node& character = engine.root().AddChild("Character");
        anim = &character.Add<Animator>();
        AnimationState& oneShot = character.Add<AnimationState>();
        // The state table takes the address of the one-shot listener, so that component has to be
        // added before the table is built.
        anim->states = Character::States(&oneShot);
        Node& m = character.AddChild("Model");
        model = &m.Add<SkinnedModel>();
        body = &m.Add<Character>();
        // Nothing else here gives the model its mesh and bones, which World and HeightRange read,
        // so this has to come before any measuring. The engine starts only once the whole tree is
        // in place.
        body->Rig(*model, *anim);
        engine.Start();
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    void SetMode(int mode) { anim->SetInteger("mode", mode); }
    int Mode() const { return anim->GetInteger("mode"); }
    // The value of the state that is playing, while Mode is what was asked for. They part when a
    // cheer outlasts a request: with 13 set during cheer 12, Mode gives 13 and this still gives
    // 12.
    int StateValue() const { return anim->states[anim->currentState()].value; }

    Vec3 World(std::size_t i) const {
        const Mesh& m = *model->mesh;
        // Each vertex follows one bone alone and is stored in that bone's space, so the bone's
        // world matrix places it with no weights and no bind pose. The 1 in w lets the bone's
        // position count.
        return Vec3(model->bones[m.bones[i]]->WorldMatrix() * Vec4(m.vertices[i], 1.0f));
    }
    // Lowest and highest world height of the vertices of `bone`.
    std::pair<float, float> HeightRange(int bone) const {
        // The seeds lie outside any real height, so the first matching vertex replaces both. A
        // bone without vertices would give 1e9 and -1e9, so ask only about bones that carry some.
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t i = 0; i < model->mesh->vertices.size(); ++i) {
            if (model->mesh->bones[i] != bone)
                continue;
            lo = std::min(lo, World(i).y);
            hi = std::max(hi, World(i).y);
        }
        return {lo, hi};
    }
    float LowestFoot() const {
        return std::min(HeightRange(Character::kFootL).first, HeightRange(Character::kFootR).first);
    }
    // How far a limb hanging from `bone` swings forward, in degrees (backward negative).
    float Swing(int bone) const {
        // A limb at rest hangs along its bone's -y, so turning that direction into the world shows
        // where it points. Straight down gives 0 degrees; (0, -0.866, 0.5) gives atan2(0.5,
        // 0.866), 30 degrees forward. A sideways lean in x is left out.
        const Vec3 d = body->bone(bone)->WorldRotation() * Vec3(0.0f, -1.0f, 0.0f);
        return std::atan2(d.z, -d.y) / kDegToRad;
    }
};

float AngleBetween(const Quat& a, const Quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling below: 0.7071 gives 45, so 90 degrees. The absolute value is there because q
    // and -q are the same rotation, and the cap because rounding just above 1 would make acos
    // return NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) / kDegToRad;
}

}  // namespace

// ---- The body mesh ----------------------------------------------------------------------

TEST(CharacterMesh, ChannelsBonesAndTrianglesAreConsistent) {
    const auto m = MakeCharacterMesh();
    const std::size_t n = m->vertices.size();
    ASSERT_GT(n, 0u);
    EXPECT_EQ(m->normals.size(), n);
    EXPECT_EQ(m->uv.size(), n);
    EXPECT_EQ(m->uv2.size(), n);
    EXPECT_EQ(m->uv3.size(), n);
    ASSERT_EQ(m->bones.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_LT(m->bones[i], Character::kBoneCount) << "vertex " << i;
        EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        // These two channels carry a vertex's colour, red and green here, blue and alpha in the
        // next. A fresh mesh holds 1 in all four, opaque white, until the clothes are painted on.
        EXPECT_EQ(m->uv2[i], Vec2(1.0f));
        EXPECT_EQ(m->uv3[i], Vec2(1.0f));
    }
    ASSERT_EQ(m->triangles.size() % 3, 0u);
    for (std::int32_t t : m->triangles) {
        // The indices are signed, so both ends of the range need checking.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, static_cast<std::int32_t>(n));
    }
}

TEST(CharacterMesh, TrianglesFaceOutOfTheBody) {
    // Culling keeps a triangle by its winding; one wound the wrong way leaves a hole.
    Rig r;
    const Mesh& m = *r.model->mesh;
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const int a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise, and it must agree with the first corner's normal. A triangle with no
        // area gives a zero vector and fails too. The normals are used as stored, without the
        // bone's turn, so this is measured before any frame poses the body.
        const Vec3 face = glm::cross(r.World(b) - r.World(a), r.World(c) - r.World(a));
        EXPECT_GT(glm::dot(face, m.normals[a]), 0.0f) << "triangle " << t / 3;
    }
}

TEST(CharacterMesh, EachBodyPartSitsInTheCellOfWhatItShows) {
    struct PartCase {
        int bone;
        std::set<int> cells;
    };
    const PartCase cases[] = {
        {Character::kFootL, {kShoesCell}},
        {Character::kFootR, {kShoesCell}},
        {Character::kLowerLegL, {kSkinCell}},
        {Character::kUpperLegR, {kShortsCell, kSkinCell}},
        {Character::kHips, {kShortsCell}},
        {Character::kSpine, {kShirtCell}},
        {Character::kUpperArmL, {kShirtCell, kSkinCell}},
        {Character::kLowerArmR, {kSkinCell}},
        {Character::kHead, {kSkinCell}},
    };
    const auto m = MakeCharacterMesh();
    for (const PartCase& c : cases) {
        std::set<int> seen;
        for (std::size_t i = 0; i < m->vertices.size(); ++i) {
            if (m->bones[i] == c.bone)
                seen.insert(CellOf(m->uv[i]));
        }
        // The sets must be equal, so a part fails both for a stray cell and for one it lacks: an
        // upper leg with shorts but no bare skin would not pass.
        EXPECT_EQ(seen, c.cells) << Character::BoneName(c.bone);
    }
}

TEST(CharacterMesh, StandsOnTheGroundFacingForwardInsideItsCapsule) {
    Rig r;
    Vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t i = 0; i < r.model->mesh->vertices.size(); ++i) {
        lo = glm::min(lo, r.World(i));
        hi = glm::max(hi, r.World(i));
    }
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.2f, 0.03f);
    // The gates judge the runner by a capsule 0.7 wide and deep (radius 0.35).
    for (float v : {lo.x, hi.x, lo.z, hi.z})
        EXPECT_LT(std::abs(v), 0.35f);
    // Toes and nose point to +z.
    float toes = -1e9f, heels = 1e9f;
    for (std::size_t i = 0; i < r.model->mesh->vertices.size(); ++i) {
        if (r.model->mesh->bones[i] != Character::kFootL)
            continue;
        toes = std::max(toes, r.World(i).z);
        heels = std::min(heels, r.World(i).z);
    }
    // The foot must reach at least 0.05 further forward of its origin than behind it. Heels at
    // -0.06 ask for toes beyond 0.11; a foot from -0.1 to 0.1, the same both ways, fails.
    EXPECT_GT(toes, -heels + 0.05f);
}

TEST(CharacterMesh, NewPlayersClothesColourTheRightBodyParts) {
    // Through the game: the clothes recolouring must land the shirt on the torso, the shorts
    // on the hips, the shoes on the feet, and skin on the head.
    Game g;
    g.Frames(2);
    Player& p = g.player();
    ASSERT_NE(p.render, nullptr);
    const Mesh& m = *p.render->mesh;
    ASSERT_EQ(p.render->bones.size(), static_cast<std::size_t>(Character::kBoneCount));
    struct ColourCase {
        int bone;
        const char* hex;
    };
    auto check = [&](std::initializer_list<ColourCase> cases) {
        for (const ColourCase& c : cases) {
            const Color want = Main::HexToColor(c.hex);
            for (std::size_t i = 0; i < m.vertices.size(); ++i) {
                if (m.bones[i] != c.bone)
                    continue;
                ASSERT_EQ(m.uv2[i], Vec2(want.r, want.g)) << Character::BoneName(c.bone);
                ASSERT_EQ(m.uv3[i], Vec2(want.b, want.a)) << Character::BoneName(c.bone);
            }
        }
    };
    // Only parts that lie in a single cell are listed. Upper arms and upper legs show cloth and
    // skin at once, so their bone does not tell which colour a vertex should have.
    check({{Character::kSpine, "0A8316"},
           {Character::kHips, "111111"},
           {Character::kFootL, "111111"},
           {Character::kFootR, "111111"},
           {Character::kHead, "777777"},
           {Character::kLowerLegL, "777777"}});
    p.Repaint(312);  // white shoes
    // Shorts and shoes were both 111111 before, so only now does the test show that they are
    // coloured apart. The shirt is checked again to see that new shoes leave it alone.
    check({{Character::kFootL, "FFFFFF"},
           {Character::kFootR, "FFFFFF"},
           {Character::kHips, "111111"},
           {Character::kSpine, "0A8316"}});
}

// ---- The skeleton -----------------------------------------------------------------------

TEST(CharacterSkeleton, BonesHangUnderTheModelByTheirPaths) {
    struct PathCase {
        int bone;
        const char* path;
    };
    const PathCase cases[] = {
        {Character::kHips, "Hips"},
        {Character::kHead, "Hips/Spine/Head"},
        {Character::kLowerArmL, "Hips/Spine/UpperArm_L/LowerArm_L"},
        {Character::kUpperArmR, "Hips/Spine/UpperArm_R"},
        {Character::kFootL, "Hips/UpperLeg_L/LowerLeg_L/Foot_L"},
        {Character::kLowerLegR, "Hips/UpperLeg_R/LowerLeg_R"},
    };
    Game g;
    g.Frames(1);
    Node* model = g.engine().Find("Main/PlayerBase/Player/Character/Model");
    ASSERT_NE(model, nullptr);
    const SkinnedModel* skin = model->Get<SkinnedModel>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), static_cast<std::size_t>(Character::kBoneCount));
    for (const PathCase& c : cases) {
        Node* n = model->Find(c.path);
        ASSERT_NE(n, nullptr) << c.path;
        // The skin's list has to follow the Character's bone numbers, since the mesh names a
        // vertex's bone by its index in this list.
        EXPECT_EQ(skin->bones[c.bone], n) << c.path;
        EXPECT_EQ(n->name(), Character::BoneName(c.bone));
    }
    // Every bone is a distinct node, so no two parts are welded together.
    EXPECT_EQ(std::set<Node*>(skin->bones.begin(), skin->bones.end()).size(), skin->bones.size());
}

// ---- Clips ------------------------------------------------------------------------------

TEST(CharacterClips, IdleBreathesWithTheFeetOnTheGround) {
    Rig r;
    float lowest = 1e9f, highest = -1e9f;
    float swingLow = 1e9f, swingHigh = -1e9f;
    for (int i = 0; i < 200; ++i) {  // more than one 3 s breath
        r.Frames(1);
        lowest = std::min(lowest, r.LowestFoot());
        // The lower of the two feet feeds both extremes, so it may neither sink into the ground
        // nor leave it during the breath. One foot lifting while the other stands would still
        // pass.
        highest = std::max(highest, r.LowestFoot());
        const float swing = r.Swing(Character::kUpperArmL);
        swingLow = std::min(swingLow, swing);
        swingHigh = std::max(swingHigh, swing);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
    EXPECT_NEAR(highest, 0.0f, 1e-3f);
    EXPECT_GT(swingHigh - swingLow, 1.0f) << "idle should not be a still picture";
}

TEST(CharacterClips, RunSwingsTheLegsAgainstEachOtherAndTheArms) {
    Rig r;
    r.SetMode(1);
    r.Frames(30);  // past the blend into the run
    float maxL = -1e9f, minL = 1e9f, worstPair = 0.0f, armAgainstLeg = 0.0f;
    bool leftFootUp = false, rightFootUp = false;
    for (int i = 0; i < 30; ++i) {  // one 0.5 s stride at speed 1
        r.Frames(1);
        const float l = r.Swing(Character::kUpperLegL), rr = r.Swing(Character::kUpperLegR);
        maxL = std::max(maxL, l);
        minL = std::min(minL, l);
        // Legs in opposition cancel out: 30 and -30 add up to 0. The worst frame of the stride is
        // kept, so a single moment out of step is enough to fail.
        worstPair = std::max(worstPair, std::abs(l + rr));
        // The product is negative while arm and leg swing opposite ways: a leg at 25 and an arm at
        // -20 give -500. Asking for less than -100 below keeps a faint twitch from counting.
        armAgainstLeg = std::min(armAgainstLeg, l * r.Swing(Character::kUpperArmL));
        // The lowest vertex is what counts, so the whole foot has to be off the ground, not just
        // the heel. Once seen, the flag stays set.
        leftFootUp |= r.HeightRange(Character::kFootL).first > 0.05f;
        rightFootUp |= r.HeightRange(Character::kFootR).first > 0.05f;
    }
    EXPECT_GT(maxL, 25.0f);
    EXPECT_LT(minL, -25.0f);
    EXPECT_LT(worstPair, 8.0f) << "the legs should swing in opposition";
    EXPECT_LT(armAgainstLeg, -100.0f) << "the left arm should swing against the left leg";
    EXPECT_TRUE(leftFootUp);
    EXPECT_TRUE(rightFootUp);
}

TEST(CharacterClips, RunPaceFollowsThePlaybackSpeed) {
    Rig slow, fast, still;
    for (Rig* r : {&slow, &fast, &still}) {
        r->SetMode(1);
        // All three take this frame at the same speed, so they start from the same point of the
        // run and differ only by the speeds set next.
        r->Frames(1);  // the run begins
    }
    fast.anim->speed = 2.0f;
    still.anim->speed = 0.0f;  // paused
    // The fast runner gets 47 frames ahead, and with a stride of 30 frames that is 17 frames,
    // about half a stride. A multiple of 30 would bring both to the same pose and the check that
    // they are apart would fail.
    const int n = 47;
    fast.Frames(n);
    slow.Frames(n);
    // Half way, the slow runner is elsewhere in its stride than the fast one...
    float apart = 0.0f;
    for (int b = 0; b < Character::kBoneCount; ++b) {
        apart = std::max(apart, AngleBetween(slow.body->bone(b)->localRotation,
                                             fast.body->bone(b)->localRotation));
    }
    EXPECT_GT(apart, 20.0f);
    // ...and after twice the frames it is exactly where the fast one is.
    slow.Frames(n);
    for (int b = 0; b < Character::kBoneCount; ++b) {
        // Not compared exactly, because the slow clock reached the same time by twice as many
        // additions, each with its own rounding.
        EXPECT_LT(
            AngleBetween(slow.body->bone(b)->localRotation, fast.body->bone(b)->localRotation),
            0.05f)
            << Character::BoneName(b);
    }
    EXPECT_NEAR(slow.body->bone(Character::kHips)->localPosition.y,
                fast.body->bone(Character::kHips)->localPosition.y, 1e-4f);
    // A paused controller holds the pose.
    const Quat before = still.body->bone(Character::kUpperLegL)->localRotation;
    still.Frames(20);
    EXPECT_LT(AngleBetween(before, still.body->bone(Character::kUpperLegL)->localRotation), 1e-3f);
}

namespace {

// Counts how often a state is left, and what "mode" was when it happened.
struct ExitCounter : AnimatorStateListener {
    int exits = 0;
    // No mode is -1, so this value means no exit was heard.
    int modeAtExit = -1;
    void OnStateExit(Animator& a) override {
        ++exits;
        modeAtExit = a.GetInteger("mode");
    }
};

}  // namespace

TEST(CharacterClips, EachCheerPlaysOnceRaisesTheArmsAndEndsInIdle) {
    for (int mode : {11, 12, 13}) {
        SCOPED_TRACE(mode);
        Rig r;
        r.Frames(10);
        // The cheer's state keeps a plain pointer to this counter, so it has to live through every
        // frame stepped below.
        ExitCounter counter;
        int cheerIndex = -1;
        // A state's place in the table is not its mode, so the cheer is looked up by value; -1 is
        // left when none matches.
        for (int i = 0; i < static_cast<int>(r.anim->states.size()); ++i) {
            if (r.anim->states[i].value == mode)
                cheerIndex = i;
        }
        ASSERT_GE(cheerIndex, 0);
        AnimatorState& cheer = r.anim->states[cheerIndex];
        EXPECT_FALSE(cheer.loop);
        // Heard first, before the listener that sends the mode back to 0.
        cheer.listeners.insert(cheer.listeners.begin(), &counter);

        r.SetMode(mode);
        int entries = 0, last = r.anim->currentState();
        float handAboveHead = -1e9f, hipsLow = 1e9f, hipsHigh = -1e9f;
        // The cheer's own length in frames and three seconds more, for the way back to idle and to
        // catch a second play. A 2 s clip would give 120 + 180 = 300 frames.
        const int frames = static_cast<int>(cheer.length / kFrame) + 180;
        for (int i = 0; i < frames; ++i) {
            r.Frames(1);
            // Counts the change into the cheer, not the frames spent in it; last still holds the
            // state from before this frame.
            if (r.anim->currentState() != last && r.anim->currentState() == cheerIndex) {
                ++entries;
            }
            last = r.anim->currentState();
            if (last == cheerIndex) {
                const float hands = std::max(r.HeightRange(Character::kLowerArmL).second,
                                             r.HeightRange(Character::kLowerArmR).second);
                handAboveHead =
                    std::max(handAboveHead, hands - r.HeightRange(Character::kHead).second);
                // Read only while the cheer is the current state, so the range of hip heights
                // comes from the jump and not from idle.
                const float hips = r.body->bone(Character::kHips)->localPosition.y;
                hipsLow = std::min(hipsLow, hips);
                hipsHigh = std::max(hipsHigh, hips);
            }
        }
        EXPECT_EQ(entries, 1);
        EXPECT_EQ(counter.exits, 1);
        EXPECT_EQ(counter.modeAtExit, mode) << "the exit is heard before the mode falls back";
        EXPECT_EQ(r.Mode(), 0);
        EXPECT_EQ(r.StateValue(), 0);
        EXPECT_GT(handAboveHead, 0.0f);
        if (mode == 12) {
            EXPECT_GT(hipsHigh - hipsLow, 0.25f) << "a jump leaves the ground";
        }
        // Back in idle the body stands as idle stands: feet down, hips at rest.
        EXPECT_NEAR(r.LowestFoot(), 0.0f, 1e-3f);
        EXPECT_NEAR(r.body->bone(Character::kHips)->localPosition.y,
                    Character::BoneRest(Character::kHips).y, 1e-3f);
    }
}

TEST(CharacterClips, ChangesOfModeDuringACheer) {
    struct ModeCase {
        const char* name;
        int modeDuringCheer;
        int stateValueNextFrame;
    };
    const ModeCase cases[] = {
        // A level starting while the finish screen cheers runs at once.
        {"RunCutsTheCheerShort", 1, 1},
        // Idle is where the cheer ends anyway: it plays on.
        {"IdleLetsItFinish", 0, 12},
        {"AnotherCheerWaits", 13, 12},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.SetMode(12);
        r.Frames(20);
        ASSERT_EQ(r.StateValue(), 12);
        r.SetMode(c.modeDuringCheer);
        // A single frame, so a run has to cut in at once, while a cheer that plays on is still
        // seen as 12.
        r.Frames(1);
        EXPECT_EQ(r.StateValue(), c.stateValueNextFrame);
    }
}

TEST(CharacterClips, ControllerSurvivesBadStatesAndLongRuns) {
    Rig r;
    // A one-shot whose follow-up state does not exist goes to the first state.
    r.anim->states[2].next = 99;
    r.SetMode(r.anim->states[2].value);
    // The clip's length and five frames over, enough for the one-shot to end and look for its
    // follow-up.
    r.Frames(static_cast<int>(r.anim->states[2].length / kFrame) + 5);
    EXPECT_EQ(r.anim->currentState(), 0);
    // A looping state's clock stays within its clip after hours of play.
    r.SetMode(1);
    // Lets the run begin before the long steps, of which fifty come to nearly fourteen hours. Each
    // 997.3 s step spans almost two thousand strides of 0.5 s, so taking one clip length off the
    // clock would not bring it back into range.
    r.Frames(2);
    for (int i = 0; i < 50; ++i)
        r.engine.Frame(997.3f);
    EXPECT_EQ(r.StateValue(), 1);
    EXPECT_GE(r.anim->stateTime(), 0.0f);
    EXPECT_LT(r.anim->stateTime(), r.anim->states[r.anim->currentState()].length);
}

// ---- Pictures ---------------------------------------------------------------------------

namespace {

struct PictureFile {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Set only after both the signature and the decoding succeed; the other fields are meaningful
    // only then.
    bool ok = false;
};

PictureFile LoadPicture(const std::string& name) {
    PictureFile p;
    const std::string path = std::string(MIRVANE_SOURCE_DIR) + "/assets/pictures/" + name + ".png";
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A missing file and one shorter than eight bytes both fail the read. The length is given
    // because sig has no room for a closing zero.
    if (!in || std::string(sig, 8) != std::string("\x89PNG\r\n\x1a\n", 8))
        return p;
    int channels = 0;
    // Asks for four channels whatever the file holds, so each pixel is four bytes with alpha last,
    // as the tests below index it.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data)
        return p;
    // Copied out because the decoder's buffer has to go back through its own free function. The
    // cast makes the multiplication run in size_t.
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    p.ok = true;
    return p;
}

}  // namespace

TEST(Pictures, EveryPictureTheSceneNamesIsAnAntialiasedPng) {
    Game g;
    g.Frames(1);
    Main& m = g.main();
    struct Named {
        const char* field;
        std::shared_ptr<Picture> picture;
        bool tinted;  // drawn white so that a style's colour tints it
    };
    const Named pictures[] = {
        {"iconBack", m.iconBack, true},
        {"iconDown", m.iconDown, true},
        {"iconStar", m.iconStar, true},
        {"iconLogo", m.iconLogo, false},
        {"logoTembrel", m.logoTembrel, false},
        {"logoCaspiro", m.logoCaspiro, false},
        {"logoTembrelMulti", m.logoTembrelMulti, false},
        // Outlined like the overlay's texts, so not tinted.
        {"replay speaker", g.engine().Find("Canvas/Interface/Replay/Icon")->Get<Image>()->picture,
         false},
    };
    std::set<std::string> paths;
    for (const Named& n : pictures) {
        SCOPED_TRACE(n.field);
        ASSERT_NE(n.picture, nullptr);
        paths.insert(n.picture->path);
        const PictureFile f = LoadPicture(n.picture->path);
        ASSERT_TRUE(f.ok) << n.picture->path << ".png is missing or not a PNG";
        int clear = 0, solid = 0, edge = 0, coloured = 0;
        for (std::size_t i = 0; i < f.rgba.size(); i += 4) {
            const int a = f.rgba[i + 3];
            clear += a == 0;
            solid += a == 255;
            edge += a > 0 && a < 255;
            // Fully clear pixels are skipped, since their colour cannot be seen and may be
            // anything.
            if (a > 0 && (f.rgba[i] != 255 || f.rgba[i + 1] != 255 || f.rgba[i + 2] != 255)) {
                ++coloured;
            }
        }
        EXPECT_GT(clear, 0) << "a picture needs a transparent surround";
        EXPECT_GT(solid, 0);
        EXPECT_GT(edge, 0) << "edges should be antialiased";
        if (n.tinted) {
            EXPECT_EQ(coloured, 0) << "a tinted picture must be white";
        } else {
            EXPECT_GT(coloured, 0);
        }
    }
    // A set keeps a repeated path once, so two fields naming the same file leave it smaller than
    // the table.
    EXPECT_EQ(paths.size(), std::size(pictures)) << "two fields share one picture";
}

TEST(Pictures, MenuArrowsAndBackgroundsAreWhiteAndMirrorEachOther) {
    const PictureFile left = LoadPicture("arrow_left");
    const PictureFile right = LoadPicture("arrow_right");
    ASSERT_TRUE(left.ok);
    ASSERT_TRUE(right.ok);
    ASSERT_EQ(left.width, right.width);
    ASSERT_EQ(left.height, right.height);
    // The right arrow is the left one mirrored; its weight sits on the other side.
    double leftMass = 0.0, rightMass = 0.0;
    for (int y = 0; y < left.height; ++y) {
        for (int x = 0; x < left.width; ++x) {
            // The index of the pixel's alpha byte. In a picture 4 wide, x 0 in row 1 gives (4 + 0)
            // * 4 + 3 = 19, and its mirror, x 3, gives (4 + 3) * 4 + 3 = 31.
            const std::size_t i = (static_cast<std::size_t>(y) * left.width + x) * 4 + 3;
            const std::size_t mirror =
                (static_cast<std::size_t>(y) * left.width + (left.width - 1 - x)) * 4 + 3;
            // One step of 255 is allowed for rounding at the soft edges.
            EXPECT_NEAR(left.rgba[i], right.rgba[mirror], 1) << x << "," << y;
            // The left half counts for and the right half against, so a sum below zero means more
            // paint on the right. With an odd width the middle column goes to the right half.
            const double side = x < left.width / 2 ? 1.0 : -1.0;
            leftMass += side * left.rgba[i];
            rightMass += side * right.rgba[i];
        }
    }
    EXPECT_LT(leftMass, 0.0) << "a left arrow's point is on the left, its bulk to the right";
    EXPECT_GT(rightMass, 0.0);

    for (const char* name : {"bg_panel", "bg_button"}) {
        SCOPED_TRACE(name);
        const PictureFile f = LoadPicture(name);
        ASSERT_TRUE(f.ok);
        auto alphaAt = [&](int x, int y) {
            return f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4 + 3];
        };
        EXPECT_EQ(alphaAt(0, 0), 0) << "rounded corners are transparent";
        EXPECT_EQ(alphaAt(f.width - 1, f.height - 1), 0);
        EXPECT_EQ(alphaAt(f.width / 2, f.height / 2), 255);
        // The middle of the top row, so the rounding has to stay in the corners.
        EXPECT_EQ(alphaAt(f.width / 2, 0), 255) << "the edges reach the picture's border";
        for (std::size_t i = 0; i < f.rgba.size(); i += 4) {
            if (f.rgba[i + 3] == 0)
                continue;
            // The bitwise and is 255 only when red, green and blue all are: a single 254 makes it
            // 254.
            ASSERT_EQ(f.rgba[i] & f.rgba[i + 1] & f.rgba[i + 2], 255);
        }
    }
}

}  // namespace mv::test
