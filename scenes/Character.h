// The runner's body: a low-poly humanoid on a small skeleton of bone nodes, and the
// procedural clips that pose those bones for the animation controller's states.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Animator.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"

namespace mv {

class Character : public Component {
public:
    // Bones in skeleton order; a parent always comes before its children.
    enum Bone {
        kHips,
        kSpine,
        kHead,
        kUpperArmL,
        kLowerArmL,
        kUpperArmR,
        kLowerArmR,
        kUpperLegL,
        kLowerLegL,
        kFootL,
        kUpperLegR,
        kLowerLegR,
        kFootR,
        kBoneCount
    };

    // What the clips can look like; the animation controller's states name one each.
    enum Clip { kIdle, kRun, kCheer, kJump, kDance, kClipCount };

    static const char* BoneName(int bone);
    static int BoneParent(int bone);  // -1 for the hips, which hang under the model node
    // Where the bone's joint sits in the model's space when nothing is posed.
    static Vec3 BoneRest(int bone);

    // The controller's states for "mode" 0 (idle), 1 (run) and the one-shot cheers 11, 12
    // and 13, which go back to idle; `oneShot` hears when a cheer is left.
    static std::vector<AnimatorState> States(AnimatorStateListener* oneShot);

    // Builds the bone nodes under this component's node, gives `model` the body mesh and
    // its bones, and makes `anim` pose the bones every frame.
    void Rig(SkinnedModel& model, Animator& anim);

    // Poses the bones for `clip` at normalised time `t`: 0 to 1 over one cycle of a looping
    // clip or over the whole of a one-shot.
    void Pose(Clip clip, float t);

    Node* bone(int b) const { return bones_[b]; }

private:
    void OnAnimatorPose(int state, float time);

    Animator* anim_ = nullptr;
    Node* bones_[kBoneCount] = {};
    // The pose at the moment a state began, eased into the new state's clip.
    Quat fromRot_[kBoneCount];
    Vec3 fromHips_{0.0f};
    int lastState_ = -1;
};

// The body in bind pose about 1.2 units tall, standing on y = 0 and facing +z. Each vertex
// follows one bone and is given in that bone's local space; its first texture channel puts
// it in the grid cell of what it shows (shoes, shorts, shirt or skin) so clothes can be
// recoloured; the colour channels start white.
std::shared_ptr<Mesh> MakeCharacterMesh();

}  // namespace mv
