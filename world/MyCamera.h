// The camera: a side view for the menus, a view from behind for play, and the swing between.
#pragma once

#include "platform/scene/Node.h"

namespace mv {

class Main;

class MyCamera : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    // The side offset for the screen's shape as it is now; the next move of the camera takes
    // it (a turn mid-level keeps the view steady until then).
    void FitScreen();
    void OnAfterFrame() override;
    void Pos(int pid, bool instant);

    Main* sMain = nullptr;
    Vec3 pos[2] = {Vec3(5.1f, 3.82f, 0.7f), Vec3(0.0f, 3.88f, -3.85f)};
    Quat rot[2] = {Euler(50.0f, -90.0f, 0.0f), Euler(25.0f, 0.0f, 0.0f)};
    float speed = 4.0f;
    float transitionSpeed = 1.5f;
    float offset = 0.5f;
    float trackOffset = 0.0f;
    float moveValue = -1.0f;
    bool transitionState = false;
    Vec3 transitionVec{0.0f};
    Quat transitionVecRot = Identity();
    float transitionVecSize = 1.0f;
    Quat transitionRot[2] = {Identity(), Identity()};
    float transitionValue = 0.0f;

private:
    Vec3 Top() const;
};

}  // namespace mv
