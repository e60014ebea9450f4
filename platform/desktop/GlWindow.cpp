#include "platform/desktop/GlWindow.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/GlfwPads.h"
#include "platform/desktop/WindowHints.h"
#include "platform/desktop/WindowIcon.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlImage.h"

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

// The game's window is made hidden and shown once it stands where it should.
GLFWwindow* CreateEsWindow(int width, int height, const std::string& title) {
    SetWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    SetEsContextHints();
    return glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
}

// Desktop GL 3.3 core, for a system that makes no ES context.
GLFWwindow* CreateDesktopGlWindow(int width, int height, const std::string& title) {
    SetWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
}

// The game's icon at each size built in (WindowIcon.h); the desktop picks the one it shows.
// X11 keeps them on the window; GLFW says it cannot on Wayland, where the desktop entry's
// icon is used.
void SetIcon(GLFWwindow* window) {
    std::vector<RgbaImage> images;
    for (const EmbeddedFile& png : WindowIconPngs()) {
        std::string error;
        RgbaImage image = DecodeImage(
            std::string_view(reinterpret_cast<const char*>(png.bytes), png.size), &error);
        if (image.empty()) {
            std::fprintf(stderr, "mirvane: a window icon does not decode (%s)\n", error.c_str());
            continue;
        }
        images.push_back(std::move(image));
    }
    std::vector<GLFWimage> icons;
    for (RgbaImage& image : images)
        icons.push_back({image.width, image.height, image.pixels.data()});
    if (!icons.empty())
        glfwSetWindowIcon(window, static_cast<int>(icons.size()), icons.data());
}

// Every monitor in GLFW's order (the primary first), with its whole area or its work area
// (without the desktop's panels).
std::vector<GLFWmonitor*> Monitors(std::vector<ScreenBox>& boxes, bool workArea) {
    int count = 0;
    GLFWmonitor** list = glfwGetMonitors(&count);
    std::vector<GLFWmonitor*> monitors;
    boxes.clear();
    for (int i = 0; i < count; ++i) {
        ScreenBox b;
        if (workArea) {
            glfwGetMonitorWorkarea(list[i], &b.x, &b.y, &b.width, &b.height);
        } else if (const GLFWvidmode* mode = glfwGetVideoMode(list[i])) {
            glfwGetMonitorPos(list[i], &b.x, &b.y);
            b.width = mode->width;
            b.height = mode->height;
        }
        if (b.width <= 0 || b.height <= 0)
            continue;
        monitors.push_back(list[i]);
        boxes.push_back(b);
    }
    return monitors;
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
    GlfwPads::LoadMappings();
    if (desc.pads) {
        pads_ = desc.pads;
    } else {
        ownPads_ = std::make_unique<GlfwPads>();
        pads_ = ownPads_.get();
    }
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
    SetIcon(window_);
    if (desc.placement)
        Place(*desc.placement);
    if (!FramebufferFits(error))
        return false;
    glfwGetWindowPos(window_, &windowed_.x, &windowed_.y);
    glfwGetWindowSize(window_, &windowed_.width, &windowed_.height);
    glfwShowWindow(window_);
    focused_ = glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
    if (desc.placement && desc.placement->fullscreen)
        ToggleFullscreen();
    glfwSetWindowUserPointer(window_, this);
    glfwSetMouseButtonCallback(window_, OnMouseButton);
    glfwSetCursorPosCallback(window_, OnCursorPos);
    glfwSetScrollCallback(window_, OnScroll);
    glfwSetKeyCallback(window_, OnKey);
    glfwSetWindowFocusCallback(window_, OnFocus);
    glfwSetWindowIconifyCallback(window_, OnIconify);
    glfwSetWindowPosCallback(window_, OnMoved);
    glfwSetWindowSizeCallback(window_, OnResized);
    UpdateSizes();
    return true;
}

void GlWindow::Place(const WindowPlacement& saved) {
    std::vector<ScreenBox> areas;
    Monitors(areas, true);
    const ScreenBox b = PlaceOnMonitors(saved.window, areas);
    // In screen coordinates as they were saved: set as they are, not scaled to the monitor
    // again as the size a window is made with is.
    glfwSetWindowSize(window_, b.width, b.height);
    glfwSetWindowPos(window_, b.x, b.y);
}

void GlWindow::ToggleFullscreen() {
    if (fullscreen_) {
        fullscreen_ = false;
        glfwSetWindowMonitor(window_, nullptr, windowed_.x, windowed_.y, windowed_.width,
                             windowed_.height, GLFW_DONT_CARE);
        return;
    }
    std::vector<ScreenBox> boxes;
    const std::vector<GLFWmonitor*> monitors = Monitors(boxes, false);
    if (monitors.empty())
        return;
    const int holding = MonitorHolding(windowed_, boxes);
    GLFWmonitor* monitor = monitors[holding >= 0 ? static_cast<std::size_t>(holding) : 0];
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode)
        return;
    // The monitor's own mode: the desktop stays as it is, only the window covers it.
    fullscreen_ = true;
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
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

void GlWindow::OnKey(GLFWwindow* w, int key, int, int action, int mods) {
    GlWindow& self = From(w);
    // The window's own keys, which the game never sees. Alt+Enter's release goes on as an
    // Enter let go, which presses nothing.
    const bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
    if (action != GLFW_RELEASE && (key == GLFW_KEY_F11 || (enter && (mods & GLFW_MOD_ALT)))) {
        if (action == GLFW_PRESS)
            self.ToggleFullscreen();
        return;
    }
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
    if (action == GLFW_REPEAT && !KeyRepeatsWhileHeld(k))
        return;
    if (action != GLFW_RELEASE) {
        self.engine_->input.InjectKeyDown(k);
    } else {
        self.engine_->input.InjectKeyUp(k);
    }
}

void GlWindow::OnFocus(GLFWwindow* w, int focused) {
    GlWindow& self = From(w);
    self.focused_ = focused == GLFW_TRUE;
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

// The window as a window, to come back to from fullscreen and to open at in the next run.
// Not while fullscreen, which moves it over the monitor, nor minimised, which may report
// nothing.
void GlWindow::OnMoved(GLFWwindow* w, int x, int y) {
    GlWindow& self = From(w);
    if (!self.fullscreen_ && !glfwGetWindowAttrib(w, GLFW_ICONIFIED)) {
        self.windowed_.x = x;
        self.windowed_.y = y;
    }
}

void GlWindow::OnResized(GLFWwindow* w, int width, int height) {
    GlWindow& self = From(w);
    if (!self.fullscreen_ && !glfwGetWindowAttrib(w, GLFW_ICONIFIED) && width > 0 && height > 0) {
        self.windowed_.width = width;
        self.windowed_.height = height;
    }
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
    // A pad is read only while the window has the focus: one used in another program must
    // not play here.
    if (engine_ && pads_)
        padKeys_.Update(*pads_, Now(), focused_, engine_->input);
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
