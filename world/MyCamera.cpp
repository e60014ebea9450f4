/*
 * Holds the camera at one of two poses measured from the top of the ring and shifts it sideways
 * with the runner during play. Pos either snaps to a pose or records the start and end of a swing,
 * which OnAfterFrame plays; following the runner waits until the swing is over.
 */
#include "world/MyCamera.h"

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

void MyCamera::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
}

Vec3 MyCamera::Top() const {
    return Vec3(0.0f, sMain->sMap->floorRadius, 0.0f);
}

void MyCamera::OnStart() {
    FitScreen();
    moveValue = -1.0f;
    Pos(0, true);
}

void MyCamera::FitScreen() {
    const Display& d = engine().display;
    const float aspect = static_cast<float>(d.width) / static_cast<float>(d.height);
    offset = aspect < 0.56f ? 0.5f : 0.7f;
    trackOffset = offset * sMain->sMap->trackOffset;
}

void MyCamera::Pos(int pid, bool instant) {
    if (instant) {
        node().localPosition = Top() + pos[pid];
        node().localRotation = rot[pid];
        transitionState = false;
        return;
    }
    transitionVec = node().localPosition - Top();
    Vec3 target = pos[pid];
    // The play pose is aimed at the left lane, where moveValue starts again at -1.
    if (pid == 1)
        target += Vec3(-trackOffset, 0.0f, 0.0f);
    transitionVecRot = FromTo(transitionVec, target);
    const float from = glm::length(transitionVec);
    transitionVecSize = from > 0.00001f ? glm::length(pos[pid]) / from : 1.0f;
    transitionRot[0] = node().localRotation;
    transitionRot[1] = rot[pid];
    transitionValue = 0.0f;
    transitionState = true;
}

void MyCamera::OnAfterFrame() {
    const float dt = engine().time.deltaTime;
    if (transitionState) {
        transitionValue += transitionSpeed * dt;
        const float s = Smooth(transitionValue);
        const Quat q = Nlerp(Identity(), transitionVecRot, s);
        // Direction and length are blended apart, so the camera swings around the top of the ring
        // instead of cutting straight across. At transitionSpeed 1.5 this takes about 0.67
        // seconds.
        const float k = 1.0f + s * (transitionVecSize - 1.0f);
        node().localPosition = Top() + (q * transitionVec) * k;
        node().localRotation = Nlerp(transitionRot[0], transitionRot[1], s);
        if (transitionValue >= 1.0f) {
            moveValue = -1.0f;
            transitionState = false;
        }
        return;
    }
    if (sMain->state != kStatePlaying)
        return;
    const float p = sMain->sPlayer->moveValue;
    // Follows at 4 per second against the runner's 9, so it trails; min and max stop it from
    // overshooting.
    if (moveValue < p) {
        moveValue = std::min(moveValue + speed * dt, p);
    } else {
        moveValue = std::max(moveValue - speed * dt, p);
    }
    Vec3& lp = node().localPosition;
    lp.x = trackOffset * (2.0f * Smooth((moveValue + 1.0f) / 2.0f) - 1.0f);
}

}  // namespace mv
