// The runner: lane changes and lean, menu and running poses, gate contacts, clothes colours.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Animator.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"
#include "platform/scene/Trigger.h"

namespace mv {

class Main;

class Player : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnContact(TriggerVolume& other) override;

    void Init();
    void Mode(int mid, bool instant);
    void StartAnimation(int mid);
    void Move(int val);
    void Pause(bool pause);
    void Set();

    // Appearance.
    void Repaint(int id);
    void AddMesh(int id);
    void MeshColor(Mesh& m, int id);
    // The eight grid-cell colours of the model for the clothes worn now.
    std::vector<Color> ModelColors() const;

    Main* sMain = nullptr;
    Animator* anim = nullptr;
    SkinnedModel* render = nullptr;
    float speedMove = 9.0f;
    float rotationThreshold = 0.001f;
    float rotationSpeed = 20.0f;
    float rotationAngle = 50.0f;
    Vec3 modelSize{0.7f, 1.2f, 0.7f};
    Quat rot[2] = {Euler(0.0f, 60.0f, 0.0f), Identity()};
    float transitionRatio = 3.0f;
    int stateMove = -1;
    float moveValue = -1.0f;
    float rotation = 0.0f;
    int transitionState = 0;
    Quat transitionRot[2] = {Identity(), Identity()};
    float transitionValue = 0.0f;
    int transitionAnim = 0;

    std::vector<std::vector<std::string>> colorSet;
    std::vector<std::vector<std::string>> bgColors;
    Color skinColor{1.0f};
    int colors[3] = {0, 0, 0};
    int meshId = 0;
    std::shared_ptr<Mesh> meshObj;
};

// Sets the animation mode back to 0 when a one-shot state (mode above 10) is left.
class AnimationState : public Component, public AnimatorStateListener {
public:
    void OnStateExit(Animator& animator) override;
};

}  // namespace mv
