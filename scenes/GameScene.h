// Builds the game's one scene: the controller with the track and the runner, the camera,
// and the canvas with the menu and the play overlay.
#pragma once

#include <memory>

#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"

namespace mv {

class Main;

// The ring drawn around the play overlay's white texts (score, written number, pause sign).
inline const Color kOverlayOutline{0.106f, 0.165f, 0.227f, 0.92f};  // #1B2A3A

// Builds the scene under the engine's root and returns the controller. Call Engine::Start
// (or run a frame) afterwards.
Main& BuildGameScene(Engine& engine);

}  // namespace mv
