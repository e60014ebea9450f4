// Trigger volumes: boxes and upright capsules that report when they begin to touch.
// Contacts are computed once per frame, after the per-frame steps; a capsule touching a box
// notifies the components of both nodes once, until the two part or one is disabled.
#pragma once

#include "platform/scene/Node.h"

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

// A parent's world transform and how far it stretches at most, shared by the boxes under it
// while one capsule is tested against them all.
struct ParentSpace {
    const Node* node = nullptr;
    std::uint64_t version = 0;
    const Mat4* matrix = nullptr;
    float stretch = 0.0f;
};

class TriggerBox : public TriggerVolume {
public:
    Vec3 size{1.0f};
    // The box in world space, kept until the node's world transform, `center` or `size`
    // change: most boxes stand still while they are tested every frame.
    const BoxFrame& Frame() const;
    // Whether a sphere lies clearly outside the box's bounding sphere, found without the box's
    // world frame: the box is placed from its local transform into its parent's world
    // transform, which the gates share. False when unsure; the full test then decides.
    // `parent` keeps the parent's world transform and stretch from the box before, while it
    // is the same parent at the same version.
    bool ClearlyApart(Vec3 centre, float radius, ParentSpace& parent) const;

private:
    // The box's centre in its parent's space and its bounding radius there, from the local
    // transform, `center` and `size` they were worked out from.
    struct LocalBounds {
        Vec3 position{0.0f}, scale{0.0f}, center{0.0f}, size{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 origin{0.0f};
        float halfLength = 0.0f;
        bool valid = false;
    };
    const LocalBounds& Local() const;

    mutable LocalBounds local_;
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
// The same, sharing the boxes' parent's transform in `space` from one box to the next.
bool CapsuleTouchesBox(const CapsuleSegment& capsule, const TriggerBox& box, ParentSpace& space);

}  // namespace mv
