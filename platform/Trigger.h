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

class TriggerBox : public TriggerVolume {
public:
    Vec3 size{1.0f};
};

// A capsule along the node's up axis: `height` from tip to tip, caps included.
class TriggerCapsule : public TriggerVolume {
public:
    float radius = 0.5f;
    float height = 2.0f;
};

// Whether a capsule and an oriented box overlap, both in world space.
bool CapsuleTouchesBox(const TriggerCapsule& capsule, const TriggerBox& box);

}  // namespace mv
