// Gamepads as the keys the game already reads: the left stick and the d-pad are the arrow
// keys (they steer, and move the menus' focus and step their choosers), the south button is
// Enter, the east button Escape and Start is P. The pads come through a PadSource: GLFW's
// joysticks with a gamepad mapping in the game (GlfwPads.h), a script in the tests.
#pragma once

#include <array>

#include "platform/base/Services.h"
#include "platform/desktop/DesktopBackend.h"

namespace mv {

// What the game reads of one pad, laid out as a standard gamepad mapping names it.
struct PadState {
    float leftX = 0.0f;  // the left stick, -1 to 1; y grows downward, as the mappings give it
    float leftY = 0.0f;
    bool up = false, down = false, left = false, right = false;  // the d-pad
    bool south = false, east = false, start = false;
};

// Where the pads' states come from.
class PadSource {
public:
    static constexpr int kSlots = 16;  // as many as GLFW has joystick ids

    virtual ~PadSource() = default;
    // The pad in `slot` as it is now; false when no gamepad is there.
    virtual bool Read(int slot, PadState& state) = 0;
};

// Turns the pads into key presses for Input, once a frame. A key is held while any pad holds
// it and lets go when the last one does, also when that pad is pulled out: nothing stays held.
// Up and Down repeat while held, as a keyboard's do; the others act once per push.
class PadKeys {
public:
    // A stick is a direction once pushed this far along one axis (the larger of the two), and
    // stays that direction until it comes back under kStickRelease: a stick that rests a
    // little off centre, or trembles at the edge, presses nothing.
    static constexpr float kStickPress = 0.5f;
    static constexpr float kStickRelease = 0.35f;
    // Seconds before a held direction repeats, then between repeats.
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatEvery = 0.1;

    // Reads every slot of `source` at `now` (seconds on a steady clock) and injects the keys
    // that went down or up since the last call. With `active` false (the window has lost
    // the focus) the pads are not read and every key they held lets go.
    void Update(PadSource& source, double now, bool active, Input& input);

private:
    enum Control { kUp, kDown, kLeft, kRight, kEnter, kEscape, kPause, kControls };
    static constexpr int kNoDirection = -1;

    // The direction the stick of `slot` holds now (kUp to kRight, or kNoDirection).
    int StickDirection(int slot, const PadState& pad);

    std::array<int, PadSource::kSlots> stick_ = MakeSticks();
    std::array<bool, kControls> held_{};
    std::array<double, kControls> nextRepeat_{};

    static constexpr std::array<int, PadSource::kSlots> MakeSticks() {
        std::array<int, PadSource::kSlots> s{};
        s.fill(kNoDirection);
        return s;
    }
};

}  // namespace mv
