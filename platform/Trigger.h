// Trigger volumes: boxes and upright capsules that report when they begin to touch.
// Contacts are computed once per frame, after the per-frame steps; a capsule touching a box
// notifies the components of both nodes once, until the two part or one is disabled.
#pragma once

#include "platform/Node.h"

namespace mv {

class TriggerVolume : public Component {
public:
    TriggerVolume();
    ~TriggerVolume() override;
    bool enabled = true;
    Vec3 center{0.0f};
    bool Live() const { return enabled && node().ActiveInHierarchy(); }
};

// A box in world space: its centre, unit axes and half extents along them.
struct BoxFrame {
    Vec3 origin;
    Vec3 axis[3];
    Vec3 half;
    float halfLength;  // of `half`: the radius of a sphere around the box
};

class TriggerBox : public TriggerVolume {
public:
    Vec3 size{1.0f};
    // The box in world space, kept until the node's world transform, `center` or `size`
    // change: most boxes stand still while they are tested every frame.
    const BoxFrame& Frame() const;

private:
    mutable BoxFrame frame_{};
    mutable std::uint64_t frameVersion_ = 0;
    mutable Vec3 frameCenter_{0.0f}, frameSize_{0.0f};
};

// A capsule along the node's up axis: `height` from tip to tip, caps included.
class TriggerCapsule : public TriggerVolume {
public:
    float radius = 0.5f;
    float height = 2.0f;
};

// A capsule in world space: the segment between the centres of its caps, and its radius.
struct CapsuleSegment {
    Vec3 centre, a, b;
    float radius, halfSegment;
};
CapsuleSegment SegmentOf(const TriggerCapsule& capsule);

// Whether a capsule and an oriented box overlap, both in world space.
bool CapsuleTouchesBox(const TriggerCapsule& capsule, const TriggerBox& box);
// The same with the capsule already in world space, for testing one against many boxes.
bool CapsuleTouchesBox(const CapsuleSegment& capsule, const TriggerBox& box);

}  // namespace mv
