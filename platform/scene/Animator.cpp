#include "platform/scene/Animator.h"

#include <cmath>

#include "platform/scene/Engine.h"

namespace mv {

void Animator::SetInteger(const std::string& name, int value) {
    if (name == parameter)
        param_ = value;
}

int Animator::GetInteger(const std::string& name) const {
    return name == parameter ? param_ : 0;
}

void Animator::Enter(int index) {
    // A bad state index would leave the controller nowhere; the first state is the rest.
    if (index < 0 || index >= static_cast<int>(states.size()))
        index = 0;
    // Listeners may change the parameter; they hear the exit before the new state begins.
    int left = current_;
    current_ = index;
    time_ = 0.0f;
    if (left >= 0 && left < static_cast<int>(states.size())) {
        for (AnimatorStateListener* l : states[left].listeners)
            l->OnStateExit(*this);
    }
}

int Animator::StateOfValue(int value) const {
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        if (states[i].value == value)
            return i;
    }
    return -1;
}

void Animator::OnFrame() {
    if (states.empty())
        return;
    if (current_ < 0 || current_ >= static_cast<int>(states.size()))
        Enter(0);
    time_ += engine().time.deltaTime * speed;
    const AnimatorState& s = states[current_];
    const int wanted = s.value != param_ ? StateOfValue(param_) : -1;
    if (!s.loop) {
        // A one-shot plays to its end, unless the parameter asks for a looping state other
        // than the one it would end in anyway: a level that starts during a cheer runs at
        // once instead of waiting for the cheer to finish.
        if (wanted >= 0 && wanted != s.next && states[wanted].loop) {
            Enter(wanted);
        } else if (time_ >= s.length) {
            Enter(s.next);
        }
    } else if (wanted >= 0) {
        Enter(wanted);
    } else if (s.length > 0.0f && time_ >= s.length) {
        // Wrapping keeps the clock precise however long a looping state runs.
        time_ = std::fmod(time_, s.length);
    }
    if (pose) {
        const AnimatorState& now = states[current_];
        float t = now.length > 0.0f ? time_ / now.length : 0.0f;
        pose(current_, t, 1.0f);
    }
}

}  // namespace mv
