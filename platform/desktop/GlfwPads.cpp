/*
 * Polls one joystick slot at a time through GLFW and copies a mapped pad's sticks and buttons into
 * a PadState. What each slot held at the last read is kept, so stderr hears of a change once, not
 * at every poll.
 */
#include "platform/desktop/GlfwPads.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

namespace mv {

// GLFW's joystick ids run from 0 to GLFW_JOYSTICK_LAST, so a slot serves unchanged as the id and
// as the index into seen_.
static_assert(PadSource::kSlots == GLFW_JOYSTICK_LAST + 1);

void GlfwPads::LoadMappings() {
    const char* extra = std::getenv("SDL_GAMECONTROLLERCONFIG");
    if (extra && *extra && glfwUpdateGamepadMappings(extra) == GLFW_FALSE) {
        std::fprintf(stderr,
                     "mirvane: SDL_GAMECONTROLLERCONFIG holds a mapping GLFW cannot read; the "
                     "pads keep their built-in mappings\n");
    }
}

bool GlfwPads::Read(int slot, PadState& state) {
    Seen& seen = seen_[static_cast<std::size_t>(slot)];
    if (glfwJoystickPresent(slot) == GLFW_FALSE) {
        // Forgetting the pad here gets it named again when it is plugged back in.
        seen = kAbsent;
        return false;
    }
    GLFWgamepadstate pad;
    if (glfwJoystickIsGamepad(slot) == GLFW_FALSE ||
        glfwGetGamepadState(slot, &pad) == GLFW_FALSE) {
        if (seen != kUnmapped) {
            const char* name = glfwGetJoystickName(slot);
            std::fprintf(stderr,
                         "mirvane: the joystick \"%s\" has no gamepad mapping and is not read "
                         "(SDL_GAMECONTROLLERCONFIG can give one)\n",
                         name ? name : "?");
        }
        seen = kUnmapped;
        return false;
    }
    if (seen != kGamepad) {
        const char* name = glfwGetGamepadName(slot);
        std::fprintf(stderr, "mirvane: gamepad \"%s\" connected\n", name ? name : "?");
    }
    seen = kGamepad;
    // Stick values pass on as GLFW gives them, -1 to 1, with no dead zone taken out.
    state.leftX = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    state.leftY = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    const auto down = [&pad](int button) { return pad.buttons[button] == GLFW_PRESS; };
    state.up = down(GLFW_GAMEPAD_BUTTON_DPAD_UP);
    state.down = down(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    state.left = down(GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
    state.right = down(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    // GLFW names buttons by the Xbox layout: A is the lower one, B the right.
    state.south = down(GLFW_GAMEPAD_BUTTON_A);
    state.east = down(GLFW_GAMEPAD_BUTTON_B);
    state.start = down(GLFW_GAMEPAD_BUTTON_START);
    return true;
}

}  // namespace mv
