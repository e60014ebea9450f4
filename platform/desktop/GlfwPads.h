// GLFW's joysticks as gamepads: those GLFW has a gamepad mapping for (its own, which covers
// the common pads, and any given in SDL_GAMECONTROLLERCONFIG, in the SDL mapping format).
// Pads come and go at any time; each is named once on stderr when it comes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/Gamepad.h"

namespace mv {

class GlfwPads : public PadSource {
public:
    // Adds the mappings of SDL_GAMECONTROLLERCONFIG, where set, to GLFW's own. Call after
    // glfwInit.
    static void LoadMappings();

    bool Read(int slot, PadState& state) override;

private:
    enum Seen : std::uint8_t { kAbsent, kGamepad, kUnmapped };
    std::array<Seen, kSlots> seen_{};
};

}  // namespace mv
