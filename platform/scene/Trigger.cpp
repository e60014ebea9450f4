#include "platform/scene/Trigger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scene/Engine.h"

namespace mv {

TriggerVolume::TriggerVolume() = default;

TriggerVolume::~TriggerVolume() {
    engine().UnregisterTrigger(this);
}

namespace {

// Bits, not values: -0 and +0 compare equal but may give different results.
bool SameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

}  // namespace

const BoxFrame& TriggerBox::Frame() const {
    std::uint64_t version = 0;
    const Mat4& m = node().WorldMatrix(version);
    if (version == frameVersion_ && SameBits(frameCenter_, center) && SameBits(frameSize_, size))
        return frame_;
    BoxFrame& f = frame_;
    f.origin = Vec3(m * Vec4(center, 1.0f));
    for (int i = 0; i < 3; ++i) {
        Vec3 col(m[i]);
        float len = glm::length(col);
        f.axis[i] = len > 0.0f ? col / len : Vec3(0.0f);
        f.half[i] = 0.5f * size[i] * len;
    }
    f.halfLength = glm::length(f.half);
    frameVersion_ = version;
    frameCenter_ = center;
    frameSize_ = size;
    return f;
}

namespace {

bool SameBits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

// An upper bound of how much a matrix's upper 3x3 part stretches a vector: the longest column
// when the columns are at right angles (rotation and scale, as every node here), otherwise
// the Frobenius norm.
float StretchBound(const Mat4& m) {
    const Vec3 x(m[0]), y(m[1]), z(m[2]);
    const float xx = glm::dot(x, x), yy = glm::dot(y, y), zz = glm::dot(z, z);
    const float tolerance = 1e-5f * (xx + yy + zz);
    const bool square = std::fabs(glm::dot(x, y)) <= tolerance &&
                        std::fabs(glm::dot(y, z)) <= tolerance &&
                        std::fabs(glm::dot(z, x)) <= tolerance;
    return std::sqrt(square ? std::max({xx, yy, zz}) : xx + yy + zz);
}

}  // namespace

const TriggerBox::LocalBounds& TriggerBox::Local() const {
    const Node& n = node();
    LocalBounds& l = local_;
    if (l.valid && SameBits(l.position, n.localPosition) && SameBits(l.rotation, n.localRotation) &&
        SameBits(l.scale, n.localScale) && SameBits(l.center, center) && SameBits(l.size, size)) {
        return l;
    }
    l.position = n.localPosition;
    l.rotation = n.localRotation;
    l.scale = n.localScale;
    l.center = center;
    l.size = size;
    // As the node's local matrix has it: translation, rotation matrix, scale.
    const glm::mat3 r = glm::mat3_cast(n.localRotation);
    l.origin = n.localPosition + r * (n.localScale * center);
    Vec3 half;
    for (int i = 0; i < 3; ++i)
        half[i] = 0.5f * size[i] * glm::length(r[i] * n.localScale[i]);
    l.halfLength = glm::length(half);
    l.valid = true;
    return l;
}

bool TriggerBox::ClearlyApart(Vec3 centre, float radius, ParentSpace& space) const {
    const Node* parent = node().parent();
    if (!parent)
        return false;
    const LocalBounds& l = Local();
    std::uint64_t version = 0;
    const Mat4& m = parent->WorldMatrix(version);
    if (space.node != parent || space.version != version || space.matrix != &m) {
        space.node = parent;
        space.version = version;
        space.matrix = &m;
        space.stretch = StretchBound(m);
    }
    const Vec3 origin = Vec3(m * Vec4(l.origin, 1.0f));
    // Rounding here differs from the full test's, so only a clear gap counts.
    const float reach = (radius + space.stretch * l.halfLength) * 1.001f + 1e-4f;
    const Vec3 gap = centre - origin;
    const float d2 = glm::dot(gap, gap);
    return std::isfinite(d2) && std::isfinite(reach) && d2 > reach * reach;
}

namespace {

float DistanceSquared(const BoxFrame& f, Vec3 p) {
    Vec3 d = p - f.origin;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float local = glm::dot(d, f.axis[i]);
        float excess = std::fabs(local) - f.half[i];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

}  // namespace

CapsuleSegment SegmentOf(const TriggerCapsule& capsule) {
    const Node& cn = capsule.node();
    Mat4 cm = cn.WorldMatrix();
    CapsuleSegment s;
    s.centre = Vec3(cm * Vec4(capsule.center, 1.0f));
    Vec3 up = SafeNormalize(Vec3(cm[1]));
    float scale = glm::length(Vec3(cm[0]));
    s.radius = capsule.radius * scale;
    s.halfSegment = std::max(0.0f, 0.5f * capsule.height * scale - s.radius);
    s.a = s.centre - up * s.halfSegment;
    s.b = s.centre + up * s.halfSegment;
    return s;
}

bool CapsuleTouchesBox(const TriggerCapsule& capsule, const TriggerBox& box) {
    return CapsuleTouchesBox(SegmentOf(capsule), box);
}

bool CapsuleTouchesBox(const CapsuleSegment& capsule, const TriggerBox& box) {
    ParentSpace space;
    return CapsuleTouchesBox(capsule, box, space);
}

bool CapsuleTouchesBox(const CapsuleSegment& capsule, const TriggerBox& box, ParentSpace& space) {
    const Vec3 centre = capsule.centre, a = capsule.a, b = capsule.b;
    const float radius = capsule.radius, halfSegment = capsule.halfSegment;
    if (box.ClearlyApart(centre, radius + halfSegment, space))
        return false;
    const BoxFrame& f = box.Frame();
    // Cheap rejection by bounding spheres: most boxes are far away.
    float reach = radius + halfSegment + f.halfLength;
    Vec3 gap = centre - f.origin;
    if (glm::dot(gap, gap) > reach * reach)
        return false;

    // No point of the segment comes nearer the box than its centre less half its length.
    const float far = (radius + halfSegment) * 1.0001f + 1e-5f;
    if (DistanceSquared(f, centre) > far * far)
        return false;

    // The squared distance from the box along the segment is convex: a ternary search finds
    // its minimum.
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3.0f;
        float m2 = hi - (hi - lo) / 3.0f;
        if (DistanceSquared(f, a + (b - a) * m1) <= DistanceSquared(f, a + (b - a) * m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    float best = DistanceSquared(f, a + (b - a) * (0.5f * (lo + hi)));
    return best <= radius * radius;
}

}  // namespace mv
