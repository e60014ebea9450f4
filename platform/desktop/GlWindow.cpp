#include "platform/desktop/GlWindow.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/desktop/WindowHints.h"
#include "platform/gl/GlApi.h"

namespace mv {

namespace {

std::string g_lastError;

void OnGlfwError(int code, const char* text) {
    g_lastError = text ? text : "";
    (void)code;
}

enum PointerKind { kDown, kMove, kUp };

bool MapKey(int glfwKey, Key& key) {
    switch (glfwKey) {
        case GLFW_KEY_ESCAPE:
            key = Key::Escape;
            return true;
        case GLFW_KEY_F9:
            key = Key::F9;
            return true;
        case GLFW_KEY_LEFT:
            key = Key::Left;
            return true;
        case GLFW_KEY_RIGHT:
            key = Key::Right;
            return true;
        case GLFW_KEY_P:
            key = Key::P;
            return true;
        case GLFW_KEY_R:
            key = Key::R;
            return true;
        case GLFW_KEY_UP:
            key = Key::Up;
            return true;
        case GLFW_KEY_DOWN:
            key = Key::Down;
            return true;
        case GLFW_KEY_TAB:
            key = Key::Tab;
            return true;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            key = Key::Enter;
            return true;
        case GLFW_KEY_SPACE:
            key = Key::Space;
            return true;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            key = Key::Shift;
            return true;
        default:
            return false;
    }
}

// Holding one of these walks on through a menu, as the system repeats it. The others act once
// per press: a held Enter must not press button after button, and the steering keys take
// their lane once, as they always have.
bool Repeats(Key k) {
    return k == Key::Up || k == Key::Down || k == Key::Tab;
}

// The size to open at, in screen coordinates: the one asked for, or, when it is only a wish,
// shrunk to fit the monitor. False with the reason when it cannot be shown.
bool SizeForMonitor(const GlWindowDesc& desc, int& width, int& height, std::string* error) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor)
        return true;
    WindowLimits limits;
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
        limits.monitorWidth = mode->width;
        limits.monitorHeight = mode->height;
    }
    float sx = 1.0f, sy = 1.0f;
    glfwGetMonitorContentScale(monitor, &sx, &sy);
    sx = std::max(sx, 1.0f);
    sy = std::max(sy, 1.0f);
    const int w = static_cast<int>(static_cast<float>(width) * sx);
    const int h = static_cast<int>(static_cast<float>(height) * sy);
    std::string problem = WindowSizeProblem(w, h, limits);
    if (!problem.empty() && desc.fitMonitor && limits.monitorWidth > 0 &&
        limits.monitorHeight > 0) {
        const float fit = std::min(static_cast<float>(limits.monitorWidth) / w,
                                   static_cast<float>(limits.monitorHeight) / h);
        width = std::max(16, static_cast<int>(static_cast<float>(width) * fit));
        height = std::max(16, static_cast<int>(static_cast<float>(height) * fit));
        problem.clear();
    }
    if (!problem.empty()) {
        if (error)
            *error = std::move(problem);
        return false;
    }
    return true;
}

GLFWwindow* CreateEsWindow(int width, int height, const std::string& title) {
    SetWindowHints();
    SetEsContextHints();
    return glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
}

// Desktop GL 3.3 core, for a system that makes no ES context.
GLFWwindow* CreateDesktopGlWindow(int width, int height, const std::string& title) {
    SetWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
}

}  // namespace

std::string WindowSizeProblem(int width, int height, const WindowLimits& limits) {
    const auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    const std::string asked = "a window of " + size(width, height);
    if (limits.monitorWidth > 0 && limits.monitorHeight > 0 &&
        (width > limits.monitorWidth || height > limits.monitorHeight)) {
        return asked + " does not fit the screen (" +
               size(limits.monitorWidth, limits.monitorHeight) + "); ask --screen for less";
    }
    if (limits.viewportWidth > 0 && limits.viewportHeight > 0 &&
        (width > limits.viewportWidth || height > limits.viewportHeight)) {
        return asked + " is beyond what this GL draws (" +
               size(limits.viewportWidth, limits.viewportHeight) + "); ask --screen for less";
    }
    if (limits.renderbufferSize > 0 &&
        (width > limits.renderbufferSize || height > limits.renderbufferSize)) {
        return asked + " is beyond the largest picture this GL makes (" +
               std::to_string(limits.renderbufferSize) + " a side); ask --screen for less";
    }
    return {};
}

GlWindow::~GlWindow() {
    if (window_)
        glfwDestroyWindow(window_);
    if (ownsGlfw_)
        glfwTerminate();
}

GlWindow& GlWindow::From(GLFWwindow* w) {
    return *static_cast<GlWindow*>(glfwGetWindowUserPointer(w));
}

bool GlWindow::Open(const GlWindowDesc& desc, std::string* error) {
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        if (error)
            *error = "cannot start the window system (" + g_lastError +
                     "); --headless runs the game without a window";
        return false;
    }
    ownsGlfw_ = true;
    // A window larger than the monitor cannot be shown, and one far larger fails deep in the
    // window system with an error of its own: both are refused before one is made. The size
    // is in screen coordinates, which the window hints scale by the monitor's content scale.
    int width = desc.width, height = desc.height;
    if (!SizeForMonitor(desc, width, height, error))
        return false;
    if (!MakeWindow(desc, width, height, error))
        return false;
    glfwMakeContextCurrent(window_);
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version_ = v ? v : "";
    if (!FramebufferFits(error))
        return false;
    glfwSetWindowUserPointer(window_, this);
    glfwSetMouseButtonCallback(window_, OnMouseButton);
    glfwSetCursorPosCallback(window_, OnCursorPos);
    glfwSetScrollCallback(window_, OnScroll);
    glfwSetKeyCallback(window_, OnKey);
    glfwSetWindowFocusCallback(window_, OnFocus);
    glfwSetWindowIconifyCallback(window_, OnIconify);
    UpdateSizes();
    return true;
}

bool GlWindow::MakeWindow(const GlWindowDesc& desc, int width, int height, std::string* error) {
    if (!desc.forceDesktopGl) {
        window_ = CreateEsWindow(width, height, desc.title);
        es_ = window_ != nullptr;
    }
    if (!window_) {
        window_ = CreateDesktopGlWindow(width, height, desc.title);
        es_ = false;
    }
    if (!window_) {
        if (error)
            *error = "cannot open a window with OpenGL ES 3.0 or OpenGL 3.3 (" + g_lastError + ")";
        return false;
    }
    return true;
}

bool GlWindow::FramebufferFits(std::string* error) {
    // The framebuffer must be one the GL can draw into and make targets of its size.
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const WindowLimits limits{0, 0, viewport[0], viewport[1], renderbuffer};
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window_, &fbw, &fbh);
    if (std::string problem = WindowSizeProblem(fbw, fbh, limits); !problem.empty()) {
        glfwDestroyWindow(window_);
        window_ = nullptr;
        if (error)
            *error = std::move(problem);
        return false;
    }
    return true;
}

// --- Events ---

void GlWindow::OnMouseButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(w, &x, &y);
    From(w).Pointer(action == GLFW_PRESS ? kDown : kUp, x, y);
}

void GlWindow::OnCursorPos(GLFWwindow* w, double x, double y) {
    if (From(w).pressed_)
        From(w).Pointer(kMove, x, y);
}

// The wheel and a touchpad's two-finger scroll: lists scroll only up and down.
void GlWindow::OnScroll(GLFWwindow* w, double, double dy) {
    GlWindow& self = From(w);
    if (!self.engine_ || dy == 0.0 || self.winWidth_ <= 0 || self.winHeight_ <= 0)
        return;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(w, &x, &y);
    const float px = static_cast<float>(x * self.fbWidth_ / self.winWidth_);
    const float py = static_cast<float>((self.winHeight_ - y) * self.fbHeight_ / self.winHeight_);
    self.engine_->input.InjectWheel({px, py}, static_cast<float>(dy));
}

void GlWindow::OnKey(GLFWwindow* w, int key, int, int action, int) {
    GlWindow& self = From(w);
    Key k;
    if (!self.engine_ || !MapKey(key, k))
        return;
    if (k == Key::Shift) {
        // Two keys, one held state: Shift is up only once neither of them is down (GLFW
        // has taken this event's key state in before calling).
        if (action == GLFW_REPEAT)
            return;
        const bool held = glfwGetKey(w, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS ||
                          glfwGetKey(w, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
        if (held) {
            self.engine_->input.InjectKeyDown(k);
        } else {
            self.engine_->input.InjectKeyUp(k);
        }
        return;
    }
    if (action == GLFW_REPEAT && !Repeats(k))
        return;
    if (action != GLFW_RELEASE) {
        self.engine_->input.InjectKeyDown(k);
    } else {
        self.engine_->input.InjectKeyUp(k);
    }
}

void GlWindow::OnFocus(GLFWwindow* w, int focused) {
    GlWindow& self = From(w);
    if (!self.engine_)
        return;
    // A press that began before the focus left would never see its release.
    if (!focused && self.pressed_) {
        self.pressed_ = false;
        self.engine_->input.InjectPointerUp(self.engine_->input.PointerPosition());
    }
    self.engine_->SendFocus(focused == GLFW_TRUE);
}

void GlWindow::OnIconify(GLFWwindow* w, int iconified) {
    GlWindow& self = From(w);
    if (self.engine_)
        self.engine_->SendPause(iconified == GLFW_TRUE);
}

void GlWindow::UpdateSizes() {
    glfwGetFramebufferSize(window_, &fbWidth_, &fbHeight_);
    glfwGetWindowSize(window_, &winWidth_, &winHeight_);
    // The desktop's scale (its dots per inch over 96) plays the part of the page's pixel ratio.
    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(window_, &sx, &sy);
    // A minimised window reports 0 x 0: the game keeps the last real size. A window has no
    // safe area.
    if (engine_ && fbWidth_ > 0 && fbHeight_ > 0)
        engine_->display.Resize(fbWidth_, fbHeight_, SafeArea{}, sx > 0.0f ? sx : 1.0f);
}

void GlWindow::Pointer(int kind, double x, double y) {
    if (!engine_ || winWidth_ <= 0 || winHeight_ <= 0)
        return;
    // Window coordinates (y down) to framebuffer pixels with y up, as Input counts them.
    const float px = static_cast<float>(x * fbWidth_ / winWidth_);
    const float py = static_cast<float>((winHeight_ - y) * fbHeight_ / winHeight_);
    Input& in = engine_->input;
    if (kind == kDown) {
        pressed_ = true;
        in.InjectPointerDown({px, py});
    } else if (kind == kMove) {
        in.InjectPointerMove({px, py});
    } else if (pressed_) {
        pressed_ = false;
        in.InjectPointerUp({px, py});
    }
}

bool GlWindow::Poll() {
    glfwPollEvents();
    UpdateSizes();
    return !glfwWindowShouldClose(window_);
}

void GlWindow::Swap() {
    glfwSwapBuffers(window_);
}

void GlWindow::SetVsync(bool on) {
    const int want = on ? 1 : 0;
    if (want == vsync_)
        return;
    vsync_ = want;
    glfwSwapInterval(want);
}

double GlWindow::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace mv
