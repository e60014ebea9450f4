#include "scenes/Character.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace mv {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 2.0f * kPi;
// Seconds of a state's own clock over which the pose it was entered with eases into its clip.
constexpr float kBlendSeconds = 0.2f;
// Thigh and shin lengths: a crouch with the thigh forward by a and the knee bent by 2a keeps
// the ankle under the hip and lowers it by their sum times (1 - cos a).
constexpr float kLegLength = 0.25f + 0.23f;

struct BoneInfo {
    const char* name;
    int parent;
    Vec3 rest;  // joint position in the model's space
};

constexpr float kArmX = 0.235f;
constexpr float kLegX = 0.09f;

const BoneInfo kBones[Character::kBoneCount] = {
    {"Hips", -1, {0.0f, 0.58f, 0.0f}},
    {"Spine", Character::kHips, {0.0f, 0.64f, 0.0f}},
    {"Head", Character::kSpine, {0.0f, 0.93f, 0.0f}},
    {"UpperArm_L", Character::kSpine, {-kArmX, 0.885f, 0.0f}},
    {"LowerArm_L", Character::kUpperArmL, {-kArmX, 0.68f, 0.0f}},
    {"UpperArm_R", Character::kSpine, {kArmX, 0.885f, 0.0f}},
    {"LowerArm_R", Character::kUpperArmR, {kArmX, 0.68f, 0.0f}},
    {"UpperLeg_L", Character::kHips, {-kLegX, 0.56f, 0.0f}},
    {"LowerLeg_L", Character::kUpperLegL, {-kLegX, 0.31f, 0.0f}},
    {"Foot_L", Character::kLowerLegL, {-kLegX, 0.08f, 0.0f}},
    {"UpperLeg_R", Character::kHips, {kLegX, 0.56f, 0.0f}},
    {"LowerLeg_R", Character::kUpperLegR, {kLegX, 0.31f, 0.0f}},
    {"Foot_R", Character::kLowerLegR, {kLegX, 0.08f, 0.0f}},
};

Vec3 RestLocal(int b) {
    const int p = kBones[b].parent;
    return p < 0 ? kBones[b].rest : kBones[b].rest - kBones[p].rest;
}

// ---- The body mesh -------------------------------------------------------------------

// Centres of the grid cells the clothes recolouring reads: shoes 0, shorts 2, shirt 3, and
// the middle cell for skin.
const Vec2 kShoes(0.125f, 0.125f);
const Vec2 kShorts(0.875f, 0.125f);
const Vec2 kShirt(0.125f, 0.5f);
const Vec2 kSkin(0.5f, 0.5f);

// A cross-section of a lathed part: its height along the part's axis and its two radii.
struct Ring {
    float y, rx, rz;
};

class BodyBuilder {
public:
    explicit BodyBuilder(Mesh& m) : m_(m) {}

    // A faceted solid of revolution around the local y axis through `rings` (ascending y),
    // placed by `place`; the polygon's first corner sits at angle `phase`.
    void Lathe(const Mat4& place, std::initializer_list<Ring> rings, int sides, float phase,
               Vec2 cell, int bone, bool capLow, bool capHigh) {
        const Ring* r = rings.begin();
        const int count = static_cast<int>(rings.size());
        auto corner = [&](int i, int j) {
            const float a = phase + kTau * static_cast<float>(j % sides) / sides;
            return Point(place, {r[i].rx * std::cos(a), r[i].y, r[i].rz * std::sin(a)});
        };
        for (int i = 0; i + 1 < count; ++i) {
            const Vec3 axis = Point(place, {0.0f, (r[i].y + r[i + 1].y) * 0.5f, 0.0f});
            for (int j = 0; j < sides; ++j) {
                const Vec3 p[4] = {corner(i, j), corner(i, j + 1), corner(i + 1, j + 1),
                                   corner(i + 1, j)};
                const Vec3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
                Face(p, 4, centre - axis, cell, bone);
            }
        }
        const Vec3 up = Direction(place, {0.0f, 1.0f, 0.0f});
        Vec3 cap[16];
        if (capLow) {
            for (int j = 0; j < sides; ++j)
                cap[j] = corner(0, j);
            Face(cap, sides, -up, cell, bone);
        }
        if (capHigh) {
            for (int j = 0; j < sides; ++j)
                cap[j] = corner(count - 1, j);
            Face(cap, sides, up, cell, bone);
        }
    }

private:
    static Vec3 Point(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }
    static Vec3 Direction(const Mat4& m, Vec3 d) { return Vec3(m * Vec4(d, 0.0f)); }

    // A flat-shaded convex polygon, its corners in order around it. Triangles are wound the
    // way the rest of the game's meshes are (cross(b - a, c - a) points out of the body).
    void Face(const Vec3* p, int n, Vec3 outward, Vec2 cell, int bone) {
        Vec3 normal =
            n == 4 ? glm::cross(p[2] - p[0], p[3] - p[1]) : glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::dot(normal, outward) < 0.0f)
            normal = -normal;
        normal = SafeNormalize(normal);
        const auto base = static_cast<std::int32_t>(m_.vertices.size());
        for (int k = 0; k < n; ++k) {
            m_.vertices.push_back(p[k]);
            m_.normals.push_back(normal);
            m_.uv.push_back(cell);
            m_.bones.push_back(static_cast<std::uint8_t>(bone));
        }
        const bool flip = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), normal) < 0.0f;
        for (int k = 1; k + 1 < n; ++k) {
            m_.triangles.push_back(base);
            m_.triangles.push_back(base + (flip ? k + 1 : k));
            m_.triangles.push_back(base + (flip ? k : k + 1));
        }
    }

    Mesh& m_;
};

Mat4 At(Vec3 p) {
    return glm::translate(Mat4(1.0f), p);
}

// A part whose axis runs forward (+z) instead of up.
Mat4 Forward(Vec3 p) {
    return At(p) * glm::mat4_cast(AngleAxis(90.0f, {1.0f, 0.0f, 0.0f}));
}

void AddArm(BodyBuilder& b, float side, int upper, int lower) {
    const Mat4 at = At({side * kArmX, 0.0f, 0.0f});
    b.Lathe(at, {{0.76f, 0.05f, 0.05f}, {0.92f, 0.056f, 0.056f}}, 6, 0.0f, kShirt, upper, true,
            true);
    b.Lathe(at, {{0.66f, 0.036f, 0.036f}, {0.77f, 0.04f, 0.04f}}, 6, 0.0f, kSkin, upper, true,
            false);
    b.Lathe(at, {{0.52f, 0.03f, 0.03f}, {0.69f, 0.036f, 0.036f}}, 6, 0.0f, kSkin, lower, true,
            true);
    b.Lathe(at, {{0.43f, 0.03f, 0.026f}, {0.52f, 0.042f, 0.034f}}, 6, 0.0f, kSkin, lower, true,
            true);
}

void AddLeg(BodyBuilder& b, float side, int upper, int lower, int foot) {
    const float x = side * kLegX;
    const Mat4 at = At({x, 0.0f, 0.0f});
    b.Lathe(at, {{0.40f, 0.07f, 0.072f}, {0.60f, 0.078f, 0.08f}}, 6, 0.0f, kShorts, upper, true,
            false);
    b.Lathe(at, {{0.29f, 0.05f, 0.05f}, {0.41f, 0.056f, 0.056f}}, 6, 0.0f, kSkin, upper, false,
            false);
    b.Lathe(at, {{0.07f, 0.038f, 0.038f}, {0.32f, 0.05f, 0.05f}}, 6, 0.0f, kSkin, lower, false,
            true);
    // The shoe's hexagon has a flat side at the bottom, half its height below the centre
    // times cos 30°; centring it there sets the sole exactly on the ground.
    const float half = 0.042f;
    const float centre = half * std::cos(kPi / 6.0f);
    b.Lathe(Forward({x, centre, 0.0f}),
            {{-0.065f, 0.05f, half}, {0.07f, 0.058f, half}, {0.145f, 0.045f, 0.03f}}, 6, 0.0f,
            kShoes, foot, true, true);
}

// ---- Clips ---------------------------------------------------------------------------

struct BodyPose {
    Quat rot[Character::kBoneCount];
    Vec3 hips{0.0f};  // offset of the hips from their rest position
};

Quat Rx(float d) {
    return AngleAxis(d, {1.0f, 0.0f, 0.0f});
}
Quat Ry(float d) {
    return AngleAxis(d, {0.0f, 1.0f, 0.0f});
}
Quat Rz(float d) {
    return AngleAxis(d, {0.0f, 0.0f, 1.0f});
}

// Bending a leg at the hip by -a (forward), the knee by 2a and the ankle by -a keeps the
// foot flat and under the hip; the hips drop by the returned amount.
float Crouch(BodyPose& p, int upper, int lower, int foot, float a) {
    p.rot[upper] = Rx(-a);
    p.rot[lower] = Rx(2.0f * a);
    p.rot[foot] = Rx(-a);
    return kLegLength * (1.0f - std::cos(a * kDegToRad));
}

void Idle(float t, BodyPose& p) {
    // One slow breath per cycle: the chest rises and the arms float out a little.
    const float b = std::sin(kTau * t);
    p.rot[Character::kSpine] = Rx(2.0f + 1.5f * b);
    p.rot[Character::kHead] = Rx(-1.5f - b);
    p.rot[Character::kUpperArmL] = Rz(-(5.0f + 1.5f * b));
    p.rot[Character::kUpperArmR] = Rz(5.0f + 1.5f * b);
    p.rot[Character::kLowerArmL] = Rx(-12.0f - 3.0f * b);
    p.rot[Character::kLowerArmR] = Rx(-12.0f - 3.0f * b);
}

void Run(float t, BodyPose& p) {
    // One stride of both legs per cycle; the left leg is forward at a quarter.
    const float s = std::sin(kTau * t);
    const float c = std::cos(kTau * t);
    const float thighL = -38.0f * s, thighR = 38.0f * s;
    const float kneeL = 12.0f + 60.0f * std::max(0.0f, c);
    const float kneeR = 12.0f + 60.0f * std::max(0.0f, -c);
    p.rot[Character::kUpperLegL] = Rx(thighL);
    p.rot[Character::kLowerLegL] = Rx(kneeL);
    p.rot[Character::kFootL] = Rx(-0.6f * (thighL + kneeL));
    p.rot[Character::kUpperLegR] = Rx(thighR);
    p.rot[Character::kLowerLegR] = Rx(kneeR);
    p.rot[Character::kFootR] = Rx(-0.6f * (thighR + kneeR));
    // Arms swing against the legs, shoulders twist against the hips.
    p.rot[Character::kUpperArmL] = Rx(40.0f * s) * Rz(-8.0f);
    p.rot[Character::kUpperArmR] = Rx(-40.0f * s) * Rz(8.0f);
    p.rot[Character::kLowerArmL] = Rx(-85.0f);
    p.rot[Character::kLowerArmR] = Rx(-85.0f);
    p.rot[Character::kHips] = Ry(6.0f * s);
    p.rot[Character::kSpine] = Rx(10.0f) * Ry(-14.0f * s);
    p.rot[Character::kHead] = Rx(-8.0f) * Ry(8.0f * s);
    // Highest in the flight with the legs apart, lowest as a foot passes under the body.
    p.hips.y = 0.035f * s * s - 0.01f;
}

void Cheer(float t, BodyPose& p) {
    // Both arms go up and pump three times.
    const float e = Smooth(t / 0.2f) * Smooth((1.0f - t) / 0.25f);
    const float pump = std::sin(kTau * 3.0f * t);
    const float raise = (150.0f + 15.0f * pump) * e;
    p.rot[Character::kUpperArmL] = Rz(-raise);
    p.rot[Character::kUpperArmR] = Rz(raise);
    p.rot[Character::kLowerArmL] = Rx(-20.0f * e);
    p.rot[Character::kLowerArmR] = Rx(-20.0f * e);
    p.rot[Character::kSpine] = Rx(-6.0f * e);
    p.rot[Character::kHead] = Rx(-15.0f * e);
    p.hips.y = 0.02f * e * std::max(0.0f, pump);
}

void Jump(float t, BodyPose& p) {
    // Crouch, push off with the arms flung up, tuck in the air, land in a crouch, stand.
    float k = 0.0f;
    if (t < 0.2f) {
        k = Smooth(t / 0.2f);
    } else if (t < 0.3f) {
        k = Smooth((0.3f - t) / 0.1f);
    } else if (t >= 0.62f && t < 0.7f) {
        k = Smooth((t - 0.62f) / 0.08f);
    } else if (t >= 0.7f) {
        k = Smooth((1.0f - t) / 0.3f);
    }
    const float u = Clamp01((t - 0.3f) / 0.32f);
    const bool flying = t > 0.3f && t < 0.62f;
    const float tuck = flying ? std::sin(kPi * u) : 0.0f;
    const float arms = Smooth((t - 0.22f) / 0.1f) * Smooth((0.8f - t) / 0.15f);

    const float a = 38.0f * k + 25.0f * tuck;
    const float dropL =
        Crouch(p, Character::kUpperLegL, Character::kLowerLegL, Character::kFootL, a);
    Crouch(p, Character::kUpperLegR, Character::kLowerLegR, Character::kFootR, a);
    const float height = flying ? 0.32f * 4.0f * u * (1.0f - u) : 0.0f;
    // In the air the tucked legs do not push the body down.
    p.hips.y = height - (flying ? 0.0f : dropL);

    p.rot[Character::kUpperArmL] = Rz(-165.0f * arms) * Rx(45.0f * k);
    p.rot[Character::kUpperArmR] = Rz(165.0f * arms) * Rx(45.0f * k);
    p.rot[Character::kLowerArmL] = Rx(-25.0f * k);
    p.rot[Character::kLowerArmR] = Rx(-25.0f * k);
    p.rot[Character::kSpine] = Rx(20.0f * k - 8.0f * arms);
    p.rot[Character::kHead] = Rx(-10.0f * arms);
}

void Dance(float t, BodyPose& p) {
    // Four beats of hops and swaying with the arms up by turns, and a full turn between.
    const float e = Smooth(t / 0.1f) * Smooth((1.0f - t) / 0.12f);
    const float beat = kTau * 4.0f * t;
    const float sway = std::sin(beat * 0.5f);
    const float up = 0.5f + 0.5f * sway;
    const float bounce = 0.5f - 0.5f * std::cos(beat);

    const float a = 12.0f * e * bounce;
    const float drop =
        Crouch(p, Character::kUpperLegL, Character::kLowerLegL, Character::kFootL, a);
    Crouch(p, Character::kUpperLegR, Character::kLowerLegR, Character::kFootR, a);
    p.hips.y = 0.05f * e * std::max(0.0f, std::sin(beat)) - drop;

    const float spin = 360.0f * Smooth((t - 0.3f) / 0.4f);
    p.rot[Character::kHips] = Ry(spin) * Rz(7.0f * sway * e);
    p.rot[Character::kSpine] = Rz(-5.0f * sway * e);
    p.rot[Character::kHead] = Rz(10.0f * sway * e);
    p.rot[Character::kUpperArmL] = Rz(-(40.0f + 120.0f * up) * e);
    p.rot[Character::kUpperArmR] = Rz((40.0f + 120.0f * (1.0f - up)) * e);
    p.rot[Character::kLowerArmL] = Rx(-30.0f * e);
    p.rot[Character::kLowerArmR] = Rx(-30.0f * e);
}

void ClipPose(Character::Clip clip, float t, BodyPose& p) {
    for (Quat& q : p.rot)
        q = Identity();
    p.hips = Vec3(0.0f);
    switch (clip) {
        case Character::kIdle:
            Idle(t - std::floor(t), p);
            break;
        case Character::kRun:
            Run(t - std::floor(t), p);
            break;
        case Character::kCheer:
            Cheer(Clamp01(t), p);
            break;
        case Character::kJump:
            Jump(Clamp01(t), p);
            break;
        case Character::kDance:
            Dance(Clamp01(t), p);
            break;
        case Character::kClipCount:
            break;
    }
}

Character::Clip ClipOfMode(int mode) {
    switch (mode) {
        case 1:
            return Character::kRun;
        case 11:
            return Character::kCheer;
        case 12:
            return Character::kJump;
        case 13:
            return Character::kDance;
        default:
            return Character::kIdle;
    }
}

}  // namespace

const char* Character::BoneName(int bone) {
    return kBones[bone].name;
}
int Character::BoneParent(int bone) {
    return kBones[bone].parent;
}
Vec3 Character::BoneRest(int bone) {
    return kBones[bone].rest;
}

std::vector<AnimatorState> Character::States(AnimatorStateListener* oneShot) {
    std::vector<AnimatorStateListener*> listeners;
    if (oneShot)
        listeners.push_back(oneShot);
    // Cheers rise in joy: arms up, then a jump, then a little dance with a turn.
    return {
        {"Idle", 0, 3.0f, true, 0, {}},           {"Run", 1, 0.5f, true, 0, {}},
        {"Cheer", 11, 1.4f, false, 0, listeners}, {"Jump", 12, 1.5f, false, 0, listeners},
        {"Dance", 13, 2.4f, false, 0, listeners},
    };
}

void Character::Rig(SkinnedModel& model, Animator& anim) {
    for (int b = 0; b < kBoneCount; ++b) {
        Node& parent = kBones[b].parent < 0 ? node() : *bones_[kBones[b].parent];
        bones_[b] = &parent.AddChild(kBones[b].name);
        bones_[b]->localPosition = RestLocal(b);
    }
    model.mesh = MakeCharacterMesh();
    model.bones.assign(bones_, bones_ + kBoneCount);
    anim_ = &anim;
    anim.pose = [this](int state, float time, float) { OnAnimatorPose(state, time); };
    Pose(kIdle, 0.0f);
}

void Character::Pose(Clip clip, float t) {
    BodyPose p;
    ClipPose(clip, t, p);
    for (int b = 0; b < kBoneCount; ++b) {
        bones_[b]->localRotation = p.rot[b];
        bones_[b]->localPosition = RestLocal(b);
    }
    bones_[kHips]->localPosition += p.hips;
}

void Character::OnAnimatorPose(int state, float time) {
    if (!anim_ || state < 0 || state >= static_cast<int>(anim_->states.size()))
        return;
    const AnimatorState& s = anim_->states[state];
    if (state != lastState_) {
        // Ease out of wherever the last state left the body instead of snapping.
        for (int b = 0; b < kBoneCount; ++b)
            fromRot_[b] = bones_[b]->localRotation;
        fromHips_ = bones_[kHips]->localPosition - RestLocal(kHips);
        lastState_ = state;
    }
    BodyPose p;
    ClipPose(ClipOfMode(s.value), time, p);
    const float w = Smooth(time * s.length / kBlendSeconds);
    for (int b = 0; b < kBoneCount; ++b) {
        bones_[b]->localRotation = w >= 1.0f ? p.rot[b] : Nlerp(fromRot_[b], p.rot[b], w);
        bones_[b]->localPosition = RestLocal(b);
    }
    bones_[kHips]->localPosition += fromHips_ + (p.hips - fromHips_) * w;
}

std::shared_ptr<Mesh> MakeCharacterMesh() {
    auto m = std::make_shared<Mesh>();
    BodyBuilder b(*m);
    // An octagon turned by an eighth of a half-turn, like a hexagon with a corner at angle 0,
    // has a flat side at the front.
    const float octagon = kPi / 8.0f;
    b.Lathe(At({0.0f, 0.0f, 0.0f}), {{0.50f, 0.15f, 0.095f}, {0.66f, 0.145f, 0.09f}}, 8, octagon,
            kShorts, Character::kHips, true, false);
    b.Lathe(At({0.0f, 0.0f, 0.0f}),
            {{0.60f, 0.168f, 0.105f}, {0.80f, 0.18f, 0.115f}, {0.935f, 0.15f, 0.10f}}, 8, octagon,
            kShirt, Character::kSpine, true, true);
    b.Lathe(At({0.0f, 0.0f, 0.0f}), {{0.90f, 0.045f, 0.045f}, {0.985f, 0.045f, 0.045f}}, 6, 0.0f,
            kSkin, Character::kHead, false, false);
    b.Lathe(At({0.0f, 0.0f, 0.0f}),
            {{0.96f, 0.06f, 0.065f},
             {0.995f, 0.115f, 0.12f},
             {1.075f, 0.135f, 0.14f},
             {1.155f, 0.115f, 0.12f},
             {1.20f, 0.05f, 0.055f}},
            8, octagon, kSkin, Character::kHead, false, true);
    // A nose shows which way the runner faces.
    b.Lathe(Forward({0.0f, 1.07f, 0.125f}), {{0.0f, 0.022f, 0.018f}, {0.04f, 0.012f, 0.01f}}, 4,
            kPi / 4.0f, kSkin, Character::kHead, false, true);
    AddArm(b, -1.0f, Character::kUpperArmL, Character::kLowerArmL);
    AddArm(b, 1.0f, Character::kUpperArmR, Character::kLowerArmR);
    AddLeg(b, -1.0f, Character::kUpperLegL, Character::kLowerLegL, Character::kFootL);
    AddLeg(b, 1.0f, Character::kUpperLegR, Character::kLowerLegR, Character::kFootR);

    // Every vertex moves with its bone, so it is kept in that bone's space. Bones rest
    // unrotated, so normals stay as they are.
    for (std::size_t i = 0; i < m->vertices.size(); ++i) {
        m->vertices[i] -= kBones[m->bones[i]].rest;
    }
    m->uv2.assign(m->vertices.size(), Vec2(1.0f));
    m->uv3.assign(m->vertices.size(), Vec2(1.0f));
    return m;
}

}  // namespace mv
