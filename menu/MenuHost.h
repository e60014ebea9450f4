// What the menu engine asks of the game that owns it. The controller (Main) is the host; the
// menu finds it on the scene's "Main" node and knows nothing else of the game.
#pragma once

#include <string>
#include <vector>

namespace mv {

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // Recomputes the base unit for the current screen size; the menu calls it as a layer opens.
    virtual void ScreenScale() = 0;
    // The base unit in pixels, as the last ScreenScale left it.
    virtual float BaseUnit() const = 0;
    // The interface texts that menu items address by index.
    virtual const std::vector<std::string>& InterfacePhrases() const = 0;
    // A level is being played: the menus take no keyboard focus.
    virtual bool Playing() const = 0;
    // The intro screen's animation has run to its end.
    virtual void GameIntroOk() = 0;
};

}  // namespace mv
