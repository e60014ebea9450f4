// The window: GLFW with an OpenGL ES 3.0 context (desktop GL 3.3 core where ES is missing),
// its framebuffer size, and mouse, keys, gamepads, focus and iconify passed to the engine.
// It carries the game's icon and the desktop entry's id as its class (X11) or app id
// (Wayland, where GLFW has one), goes fullscreen and back with F11 or Alt+Enter, and opens
// where the last run's window was when told (WindowPlacement.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/Gamepad.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/scene/Engine.h"

struct GLFWwindow;

namespace mv {

struct GlWindowDesc {
    int width = 540;  // window size in screen coordinates; the framebuffer may be larger
    int height = 960;
    std::string title = "Mirvane";
    bool forceDesktopGl = false;  // skip the ES context (for testing the fallback)
    // A size that is only a wish (the game's default) shrinks to fit the monitor, keeping its
    // shape; otherwise a size beyond the monitor is refused.
    bool fitMonitor = false;
    // The last run's window: opens there, as large and fullscreen or not, on the monitors
    // there are now (PlaceOnMonitors). None: `width` x `height`, where the desktop puts it.
    std::optional<WindowPlacement> placement;
    // Where the gamepads come from; null: GLFW's joysticks.
    PadSource* pads = nullptr;
};

// What a window may be at most: the monitor's size in pixels (0: unknown) and the GL's
// GL_MAX_VIEWPORT_DIMS and GL_MAX_RENDERBUFFER_SIZE (0: not asked yet).
struct WindowLimits {
    int monitorWidth = 0, monitorHeight = 0;
    int viewportWidth = 0, viewportHeight = 0;
    int renderbufferSize = 0;
};

// Why a window of `width` x `height` pixels (its framebuffer, once the GL is known) cannot be
// had within `limits`, in words for the player; empty when it can.
std::string WindowSizeProblem(int width, int height, const WindowLimits& limits);

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Opens the window and makes its context current; false with the reason on failure,
    // also when the size asked for is beyond the monitor or the GL (WindowSizeProblem).
    bool Open(const GlWindowDesc& desc, std::string* error);
    // Sends the engine the events of this window from now on.
    void Attach(Engine& engine) { engine_ = &engine; }

    // Handles pending events; false once the window should close.
    bool Poll();
    void Swap();
    void SetVsync(bool on);
    int framebufferWidth() const { return fbWidth_; }
    int framebufferHeight() const { return fbHeight_; }
    // Fullscreen on the monitor holding most of the window, or back to the window as it was.
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Where the window is now, as the next run should open it.
    WindowPlacement Placement() const { return {windowed_, fullscreen_}; }
    bool es() const { return es_; }
    const std::string& glVersion() const { return version_; }
    // Seconds on a steady clock.
    static double Now();

private:
    static GlWindow& From(GLFWwindow* w);
    // The ES context first, desktop GL where there is none (or it is not wanted).
    bool MakeWindow(const GlWindowDesc& desc, int width, int height, std::string* error);
    // False, with the window gone, when the GL cannot draw a framebuffer of its size.
    bool FramebufferFits(std::string* error);
    // Puts the window where `saved` says, on the monitors of now.
    void Place(const WindowPlacement& saved);
    // The window's events, each passed to the GlWindow of the window's user pointer.
    static void OnMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void OnCursorPos(GLFWwindow* w, double x, double y);
    static void OnScroll(GLFWwindow* w, double dx, double dy);
    static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void OnFocus(GLFWwindow* w, int focused);
    static void OnIconify(GLFWwindow* w, int iconified);
    static void OnMoved(GLFWwindow* w, int x, int y);
    static void OnResized(GLFWwindow* w, int width, int height);
    void UpdateSizes();
    void Pointer(int kind, double x, double y);

    GLFWwindow* window_ = nullptr;
    Engine* engine_ = nullptr;
    bool es_ = true;
    std::string version_;
    int fbWidth_ = 0, fbHeight_ = 0;
    int winWidth_ = 0, winHeight_ = 0;
    bool pressed_ = false;
    bool focused_ = false;
    int vsync_ = -1;
    bool ownsGlfw_ = false;
    bool fullscreen_ = false;
    ScreenBox windowed_;  // the window as a window: kept while fullscreen, to come back to
    std::unique_ptr<PadSource> ownPads_;
    PadSource* pads_ = nullptr;
    PadKeys padKeys_;
};

}  // namespace mv
