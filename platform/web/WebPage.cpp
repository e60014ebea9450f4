#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/scene/Engine.h"

namespace mv {

namespace {

constexpr const char* kCanvas = "#canvas";
enum PointerKind { kDown, kMove, kUp };

// clang-format off
EM_JS(char*, mv_page_language, (), {
    const l = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    const n = lengthBytesUTF8(l) + 1;
    const buffer = _malloc(n);
    stringToUTF8(l, buffer, n);
    return buffer;
});
// clang-format on

// clang-format off
EM_JS(void, mv_page_message, (const char* text), {
    const t = UTF8ToString(text);
    if (typeof window.mirvaneMessage === "function")
        window.mirvaneMessage(t);
    else
        console.warn(t);
});
// clang-format on

// clang-format off
EM_JS(void, mv_page_say, (const char* name, int fatal, const char* detail), {
    const n = UTF8ToString(name);
    const d = UTF8ToString(detail);
    if (d)
        console.warn("mirvane: " + n + ": " + d);
    if (typeof window.mirvaneSay === "function")
        window.mirvaneSay(n, !!fatal);
    else
        console.warn("mirvane: " + n);
});
// clang-format on

// The page's name of each message (a key of its words table), and whether the game ends.
struct PageWords {
    PageMessage message;
    const char* name;
    bool fatal;
};
constexpr PageWords kPageWords[] = {
    {PageMessage::FilesFailed, "files", true},
    {PageMessage::NoWebGl, "webgl", true},
    {PageMessage::GraphicsFailed, "graphics", true},
    {PageMessage::StorageNone, "storageNone", false},
    {PageMessage::StorageFull, "storageFull", false},
};

// The insets the browser leaves to the phone (a notch, round corners, a gesture bar), in CSS
// pixels, top, right, bottom, left: the padding that the page's #safe-area box takes from
// env(safe-area-inset-*). Zero where there is none, or no such box.
// clang-format off
EM_JS(void, mv_page_safe_area, (double* out), {
    const box = document.getElementById("safe-area");
    const s = box ? getComputedStyle(box) : null;
    const px = (v) => { const n = parseFloat(v); return isFinite(n) && n > 0 ? n : 0; };
    const sides = s ? [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft] : [];
    for (let i = 0; i < 4; ++i)
        HEAPF64[(out >> 3) + i] = px(sides[i]);
});
// clang-format on

WebPage& Self(void* user) {
    return *static_cast<WebPage*>(user);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE)
        return EM_FALSE;
    const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? kDown
                     : type == EMSCRIPTEN_EVENT_MOUSEUP ? kUp
                                                        : kMove;
    Self(user).Pointer(kind, e->targetX, e->targetY);
    return EM_TRUE;
}

// The page counts the wheel in pixels, lines or pages, downward; the game in lines, upward.
// A line is the 40 CSS pixels the interface scrolls for one (UiInput::wheelLine).
EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
    const double per = e->deltaMode == DOM_DELTA_PIXEL  ? 1.0 / 40.0
                       : e->deltaMode == DOM_DELTA_LINE ? 1.0
                                                        : 10.0;
    Self(user).Wheel(e->mouse.targetX, e->mouse.targetY, -e->deltaY * per);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? kDown
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove
                                                          : kUp;
    long ids[32];
    double xs[32], ys[32];
    int n = 0;
    for (int i = 0; i < e->numTouches && n < 32; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged)
            continue;
        ids[n] = t.identifier;
        xs[n] = t.targetX;
        ys[n] = t.targetY;
        ++n;
    }
    Self(user).Touches(kind, n, ids, xs, ys);
    // Handled here: the browser must not scroll, zoom or make mouse events of it.
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    // A letter with Ctrl, Alt or Cmd is the browser's (Ctrl+R reloads, Ctrl+P prints), not the
    // game's R or P.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && (e->ctrlKey || e->altKey || e->metaKey) &&
        e->key[0] != '\0' && e->key[1] == '\0' &&
        std::isalpha(static_cast<unsigned char>(e->key[0]))) {
        return EM_FALSE;
    }
    return Self(user).Key(e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user).Hidden(e->hidden);
    return EM_FALSE;
}

// A turn of the phone may keep the page's size (a half turn) and still move the notch to
// the other side: both events have the size and the safe area read again.
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Self(user).ShapeChanged();
    return EM_FALSE;
}

EM_BOOL OnOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    Self(user).ShapeChanged();
    return EM_FALSE;
}

// Only the window's own focus counts: the page losing it (another app, another tab) pauses.
// Focus moving between the page's elements (the canvas, a message's button) does not: the
// listeners do not capture, so an element's focus events do not reach them, and the target
// named tells the window's own from any other.
EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void* user) {
    if (std::strcmp(e->nodeName, "#window") != 0)
        return EM_FALSE;
    Self(user).Focus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

}  // namespace

WebPage::~WebPage() {
    if (context_ > 0)
        emscripten_webgl_destroy_context(context_);
}

bool WebPage::Open(std::string* error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    // Multisampling happens in the renderer's own framebuffer, where presets can change it.
    a.antialias = EM_FALSE;
    a.preserveDrawingBuffer = EM_TRUE;  // screenshots and tests read the canvas back
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE c = emscripten_webgl_create_context(kCanvas, &a);
    if (c <= 0) {
        if (error)
            *error = "this browser cannot show WebGL 2 graphics";
        return false;
    }
    context_ = static_cast<int>(c);
    emscripten_webgl_make_context_current(c);
    UpdateSize();
    return true;
}

void WebPage::Attach(Engine& engine) {
    engine_ = &engine;
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, OnWheel);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    // Not every browser has orientation events; the resize of a quarter turn still comes.
    emscripten_set_orientationchange_callback(this, EM_TRUE, OnOrientation);
    ShapeChanged();
    UpdateSize();
}

void WebPage::UpdateSize() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    if (w < 1.0 || h < 1.0)
        return;
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
    if (w != cssWidth_ || h != cssHeight_)
        ShapeChanged();
    cssWidth_ = w;
    cssHeight_ = h;
    if (pw != width_ || ph != height_) {
        width_ = pw;
        height_ = ph;
        emscripten_set_canvas_element_size(kCanvas, pw, ph);
    }
    // The insets are read only while the page may be changing shape: reading them asks the
    // browser for a style, which it need not work out on every frame. A browser may settle
    // the insets a little after the size, so they are read for a few frames after a change.
    if (shapeFrames_ > 0) {
        --shapeFrames_;
        double css[4] = {};
        mv_page_safe_area(css);
        // CSS pixels to drawing-buffer pixels, rounded outward: a button kept inside the
        // inset by its own pixels is kept out of what the inset covers.
        const auto side = [](double v, double scale) {
            return static_cast<int>(std::ceil(v * scale - 1e-6));
        };
        const double sx = width_ / cssWidth_, sy = height_ / cssHeight_;
        safeArea_ = {side(css[0], sy), side(css[1], sx), side(css[2], sy), side(css[3], sx)};
    }
    // The canvas's own pixels per CSS pixel, which the cap may make less than the phone's.
    if (engine_) {
        engine_->display.Resize(width_, height_, safeArea_,
                                static_cast<float>(static_cast<double>(width_) / w));
    }
}

void WebPage::ShapeChanged() {
    shapeFrames_ = kShapeFrames;
}

void WebPage::Pointer(int kind, double cssX, double cssY) {
    if (!engine_ || touch_ >= 0)
        return;
    // Page pixels (y down) to drawing-buffer pixels with y up, as Input counts them.
    const Vec2 p(static_cast<float>(cssX * width_ / cssWidth_),
                 static_cast<float>((cssHeight_ - cssY) * height_ / cssHeight_));
    Input& in = engine_->input;
    if (kind == kDown) {
        pressed_ = true;
        in.InjectPointerDown(p);
    } else if (kind == kMove) {
        if (pressed_)
            in.InjectPointerMove(p);
    } else if (pressed_) {
        pressed_ = false;
        in.InjectPointerUp(p);
    }
}

void WebPage::Wheel(double cssX, double cssY, double lines) {
    if (!engine_ || lines == 0.0 || cssWidth_ <= 0.0 || cssHeight_ <= 0.0)
        return;
    const Vec2 p(static_cast<float>(cssX * width_ / cssWidth_),
                 static_cast<float>((cssHeight_ - cssY) * height_ / cssHeight_));
    engine_->input.InjectWheel(p, static_cast<float>(lines));
}

void WebPage::Touches(int kind, int count, const long* ids, const double* xs, const double* ys) {
    for (int i = 0; i < count; ++i) {
        if (kind == kDown && touch_ < 0 && !pressed_) {
            Pointer(kDown, xs[i], ys[i]);
            touch_ = ids[i];
        } else if (ids[i] == touch_) {
            const long finger = touch_;
            touch_ = -1;  // Pointer takes touches only through here
            Pointer(kind, xs[i], ys[i]);
            touch_ = kind == kUp ? -1 : finger;
        }
    }
}

bool WebPage::Key(const char* key, bool down, bool repeat) {
    if (!engine_)
        return false;
    struct Name {
        const char* name;
        mv::Key key;
    };
    static const Name kNames[] = {
        {"Escape", Key::Escape},
        {"F9", Key::F9},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"p", Key::P},
        {"P", Key::P},
        {"r", Key::R},
        {"R", Key::R},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"Tab", Key::Tab},
        {"Enter", Key::Enter},
        {" ", Key::Space},
        {"Shift", Key::Shift},
    };
    for (const Name& n : kNames) {
        if (std::strcmp(key, n.name) != 0)
            continue;
        // As on the desktop: only the keys that walk through a menu repeat.
        const bool repeats = n.key == Key::Up || n.key == Key::Down || n.key == Key::Tab;
        if (down && repeat && !repeats)
            return true;
        if (down) {
            engine_->input.InjectKeyDown(n.key);
        } else {
            engine_->input.InjectKeyUp(n.key);
        }
        return true;  // the page must not scroll or move its own focus with them
    }
    return false;
}

void WebPage::Hidden(bool hidden) {
    if (engine_)
        engine_->SendPause(hidden);
}

void WebPage::Focus(bool focused) {
    if (!engine_)
        return;
    // A press that began before the focus left would never see its release.
    if (!focused && pressed_) {
        pressed_ = false;
        touch_ = -1;
        engine_->input.InjectPointerUp(engine_->input.PointerPosition());
    }
    engine_->SendFocus(focused);
}

double WebPage::Now() {
    return emscripten_get_now() / 1000.0;
}

std::string WebPage::Language() {
    char* l = mv_page_language();
    std::string out = l ? l : "en";
    std::free(l);
    return out;
}

void WebPage::ShowMessage(const std::string& text) {
    mv_page_message(text.c_str());
}

void WebPage::Say(PageMessage message, const std::string& detail) {
    for (const PageWords& w : kPageWords) {
        if (w.message == message) {
            mv_page_say(w.name, w.fatal ? 1 : 0, detail.c_str());
            return;
        }
    }
}

}  // namespace mv
