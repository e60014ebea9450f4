/*
 * Decides whether a capsule and an oriented box overlap in world space. The box becomes a centre,
 * unit axes and half extents, the capsule a segment with a radius. A bounding-sphere check drops
 * distant pairs; for the rest, the segment's smallest distance to the box is searched for and
 * compared with the radius. A volume also unregisters itself from the engine when it is destroyed.
 */
#include "platform/Trigger.h"

#include <cmath>

#include "platform/Engine.h"

namespace mv {

TriggerVolume::TriggerVolume() = default;

TriggerVolume::~TriggerVolume() {
    engine().UnregisterTrigger(this);
}

namespace {

struct BoxFrame {
    Vec3 origin;
    Vec3 axis[3];
    Vec3 half;
};

BoxFrame FrameOf(const TriggerBox& box) {
    Mat4 m = box.node().WorldMatrix();
    BoxFrame f;
    f.origin = Vec3(m * Vec4(box.center, 1.0f));
    for (int i = 0; i < 3; ++i) {
        Vec3 col(m[i]);
        // The column's length is the node's scale along this axis: size 2 at scale 3 gives a half
        // extent of 3. A zero scale gives a zero axis instead of a division by zero.
        float len = glm::length(col);
        f.axis[i] = len > 0.0f ? col / len : Vec3(0.0f);
        f.half[i] = 0.5f * box.size[i] * len;
    }
    return f;
}

float DistanceSquared(const BoxFrame& f, Vec3 p) {
    Vec3 d = p - f.origin;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float local = glm::dot(d, f.axis[i]);
        float excess = std::fabs(local) - f.half[i];
        // Only the part beyond the half extent counts, so a point inside the box is at distance 0.
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

}  // namespace

bool CapsuleTouchesBox(const TriggerCapsule& capsule, const TriggerBox& box) {
    const Node& cn = capsule.node();
    Mat4 cm = cn.WorldMatrix();
    Vec3 centre = Vec3(cm * Vec4(capsule.center, 1.0f));
    Vec3 up = SafeNormalize(Vec3(cm[1]));
    float scale = glm::length(Vec3(cm[0]));
    float radius = capsule.radius * scale;
    // The height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5 on each side of
    // the centre. When the caps use up the whole height this is 0 and the capsule acts as a
    // sphere.
    float halfSegment = std::max(0.0f, 0.5f * capsule.height * scale - radius);
    Vec3 a = centre - up * halfSegment;
    Vec3 b = centre + up * halfSegment;

    BoxFrame f = FrameOf(box);
    // Cheap rejection by bounding spheres: most boxes are far away.
    float reach = radius + halfSegment + glm::length(f.half);
    Vec3 gap = centre - f.origin;
    if (glm::dot(gap, gap) > reach * reach)
        return false;

    // The squared distance from the box along the segment is convex: a ternary search finds
    // its minimum.
    float lo = 0.0f, hi = 1.0f;
    // Each step keeps two thirds of the interval, so 40 steps narrow it to about 1e-7 of the
    // segment.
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
