#include "platform/desktop/Gamepad.h"

#include <cmath>

namespace mv {

namespace {

constexpr Key kKeyOf[] = {Key::Up,    Key::Down,   Key::Left, Key::Right,
                          Key::Enter, Key::Escape, Key::P};

}  // namespace

int PadKeys::StickDirection(int slot, const PadState& pad) {
    // How far the stick leans towards each direction, in the order of Control.
    const float lean[] = {-pad.leftY, pad.leftY, -pad.leftX, pad.leftX};
    int& held = stick_[static_cast<std::size_t>(slot)];
    if (held != kNoDirection && lean[held] >= kStickRelease)
        return held;
    held = kNoDirection;
    const bool across = std::fabs(pad.leftX) > std::fabs(pad.leftY);
    const int towards =
        across ? (pad.leftX < 0.0f ? kLeft : kRight) : (pad.leftY < 0.0f ? kUp : kDown);
    if (lean[towards] >= kStickPress)
        held = towards;
    return held;
}

void PadKeys::Update(PadSource& source, double now, bool active, Input& input) {
    std::array<bool, kControls> want{};
    for (int slot = 0; slot < PadSource::kSlots; ++slot) {
        PadState pad;
        if (!active || !source.Read(slot, pad)) {
            // A pad that comes back (or a window that has the focus again) starts from rest.
            stick_[static_cast<std::size_t>(slot)] = kNoDirection;
            continue;
        }
        if (const int d = StickDirection(slot, pad); d != kNoDirection)
            want[d] = true;
        want[kUp] = want[kUp] || pad.up;
        want[kDown] = want[kDown] || pad.down;
        want[kLeft] = want[kLeft] || pad.left;
        want[kRight] = want[kRight] || pad.right;
        want[kEnter] = want[kEnter] || pad.south;
        want[kEscape] = want[kEscape] || pad.east;
        want[kPause] = want[kPause] || pad.start;
    }
    for (int c = 0; c < kControls; ++c) {
        const Key key = kKeyOf[c];
        if (want[c] && !held_[c]) {
            held_[c] = true;
            nextRepeat_[c] = now + kRepeatDelay;
            input.InjectKeyDown(key);
        } else if (!want[c] && held_[c]) {
            held_[c] = false;
            input.InjectKeyUp(key);
        } else if (want[c] && KeyRepeatsWhileHeld(key) && now >= nextRepeat_[c]) {
            // From now, not from the slot missed: a frame that came late repeats once.
            nextRepeat_[c] = now + kRepeatEvery;
            input.InjectKeyDown(key);
        }
    }
}

}  // namespace mv
