// The window: GLFW with an OpenGL ES 3.0 context (desktop GL 3.3 core where ES is missing),
// its framebuffer size, and mouse, keys, focus and iconify passed to the engine.
#pragma once

#include <string>

#include "platform/Engine.h"

struct GLFWwindow;

namespace mv {

struct GlWindowDesc {
    int width = 540;  // window size in screen coordinates; the framebuffer may be larger
    int height = 960;
    std::string title = "Mirvane";
    bool forceDesktopGl = false;  // skip the ES context (for testing the fallback)
};

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Opens the window and makes its context current; false with the reason on failure.
    bool Open(const GlWindowDesc& desc, std::string* error);
    // Sends the engine the events of this window from now on.
    void Attach(Engine& engine) { engine_ = &engine; }

    // Handles pending events; false once the window should close.
    bool Poll();
    void Swap();
    void SetVsync(bool on);
    int framebufferWidth() const { return fbWidth_; }
    int framebufferHeight() const { return fbHeight_; }
    bool es() const { return es_; }
    const std::string& glVersion() const { return version_; }
    // Seconds on a steady clock.
    static double Now();

private:
    static GlWindow& From(GLFWwindow* w);
    void UpdateSizes();
    void Pointer(int kind, double x, double y);

    GLFWwindow* window_ = nullptr;
    Engine* engine_ = nullptr;
    bool es_ = true;
    std::string version_;
    int fbWidth_ = 0, fbHeight_ = 0;
    int winWidth_ = 0, winHeight_ = 0;
    bool pressed_ = false;
    int vsync_ = -1;
    bool ownsGlfw_ = false;
};

}  // namespace mv
