// Animation controller: integer parameters, a playback speed and states with clips.
// A state is entered when the "mode"-style parameter it listens to takes its value; a
// one-shot state plays its clip once and then goes to its `next` state, or is left early
// for a looping state other than `next` that the parameter selects. Listeners attached
// to a state hear when it is left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Node.h"

namespace mv {

class Animator;

class AnimatorStateListener {
public:
    virtual ~AnimatorStateListener() = default;
    virtual void OnStateExit(Animator& animator) = 0;
};

struct AnimatorState {
    std::string name;
    int value = 0;        // the parameter value that selects this state
    float length = 1.0f;  // clip length in seconds at speed 1
    bool loop = true;
    int next = 0;  // state index to go to after a one-shot clip
    std::vector<AnimatorStateListener*> listeners;
};

// Poses bones from a state's clip at a normalised time; set by the scene that owns the rig.
using PoseFunction = std::function<void(int state, float time, float weight)>;

class Animator : public Component {
public:
    std::string parameter = "mode";
    float speed = 1.0f;
    std::vector<AnimatorState> states;
    PoseFunction pose;

    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    int currentState() const { return current_; }
    float stateTime() const { return time_; }
    void OnFrame() override;

private:
    void Enter(int index);
    int StateOfValue(int value) const;  // -1 when no state listens to that value
    int param_ = 0;
    int current_ = 0;
    float time_ = 0.0f;
};

}  // namespace mv
