// The game in a real window: the desktop window's frame loop around the engine and the scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/Pilot.h"
#include "app/Runner.h"

namespace mv {

class Engine;
class Main;
class PadSource;
class Store;

struct WindowOptions {
    int width = 540;  // window size; the framebuffer (Display::width/height) may be larger
    int height = 960;
    // The size is the game's default rather than one asked for: it shrinks to fit the
    // monitor instead of being refused (platform/desktop/GlWindow.h), and the window opens
    // where it was when the last such run ended, as the store keeps it
    // (platform/desktop/WindowPlacement.h).
    bool fitMonitor = false;
    std::uint64_t seed = 1;
    std::filesystem::path data;  // the resources folder
    Store* store = nullptr;      // default: in memory
    // With a pilot, it plays `autoplay` levels (< 0: until the window closes), then RunWindow
    // returns 0.
    std::optional<PilotOptions> pilot;
    int autoplay = -1;
    // Screenshots every `captureEvery` seconds of game time into `captureDir` (0: none).
    // Captures asked for by a relative name (Display::Capture) land there too, and so do the
    // player's screenshots (F9), which otherwise go to their pictures folder
    // (platform/desktop/PicturesFolder.h).
    std::filesystem::path captureDir;
    float captureEvery = 0.0f;
    // A fixed game time per displayed frame instead of the real frame time (0: real time).
    // Repeatable runs: the pilot and the captures see the same frames on any machine, and
    // frames are not paced to the target frame rate.
    float fixedStep = 0.0f;
    // Stop after this many frames with exit code 0, whatever the pilot has played (0: no
    // limit).
    std::uint64_t maxFrames = 0;
    bool forceDesktopGl = false;
    // Where the gamepads come from; null: the machine's (GLFW's joysticks).
    PadSource* pads = nullptr;
    // Draw every quality preset as its table says, even on a software rasterizer, where the
    // game otherwise draws them all as the default (platform/gl/GlRenderer.h).
    bool exactPresets = false;
    // Shows the frame-rate graph and counter over the game.
    bool diagnostics = false;
    // Called after each frame's game step, before drawing; for tests and tools.
    std::function<void(Engine&, Main&)> afterFrame;
    // Called for each level the pilot finishes.
    std::function<void(const LevelResult&)> onLevel;
    // Asked after each frame has been drawn, captured and shown; true ends the run with exit
    // code 0. Lets a tool that drives the game itself stop once its script is through.
    std::function<bool()> stopWhen;
    // Today's date for the game (System::today); null: the device's.
    std::function<int()> today;
};

// Opens the window and runs the game until it closes (or autoplay is done). Returns the
// process exit code: 0 on success, 1 when the window cannot open or a level does not finish.
int RunWindow(const WindowOptions& options);

}  // namespace mv
