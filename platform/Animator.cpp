/*
 * Steps a small state machine once per frame and hands `pose` the current state with its progress.
 * A non-looping state runs its length and then goes to its `next`; a looping one stays until the
 * parameter differs from its value, then gives way to the first state whose value matches, if
 * there is one.
 */
#include "platform/Animator.h"

#include "platform/Engine.h"

namespace mv {

void Animator::SetInteger(const std::string& name, int value) {
    if (name == parameter) param_ = value;
}

int Animator::GetInteger(const std::string& name) const { return name == parameter ? param_ : 0; }

void Animator::Enter(int index) {
    // Listeners may change the parameter; they hear the exit before the new state begins.
    int left = current_;
    current_ = index;
    time_ = 0.0f;
    if (left >= 0 && left < static_cast<int>(states.size())) {
        for (AnimatorStateListener* l : states[left].listeners) l->OnStateExit(*this);
    }
}

void Animator::OnFrame() {
    if (states.empty()) return;
    time_ += engine().time.deltaTime * speed;
    const AnimatorState& s = states[current_];
    if (!s.loop) {
        if (time_ >= s.length) Enter(s.next);
    } else if (s.value != param_) {
        for (int i = 0; i < static_cast<int>(states.size()); ++i) {
            if (states[i].value == param_) {
                Enter(i);
                break;
            }
        }
    }
    if (pose) {
        const AnimatorState& now = states[current_];
        // time_ does not wrap in a looping state, so t passes 1: time_ 3 over length 2 gives 1.5.
        float t = now.length > 0.0f ? time_ / now.length : 0.0f;
        pose(current_, t, 1.0f);
    }
}

}  // namespace mv
