// Builds the game's one scene: the controller with the track and the runner, the camera,
// and the canvas with the menu and the play overlay.
#pragma once

#include <memory>

#include "platform/Engine.h"
#include "platform/Mesh.h"

namespace mv {

class Main;

// Builds the scene under the engine's root and returns the controller. Call Engine::Start
// (or run a frame) afterwards.
Main& BuildGameScene(Engine& engine);

}  // namespace mv
