// The web build's window: the page's <canvas id="canvas"> with a WebGL 2 context, and the
// page's touch, mouse, keyboard, focus and visibility events fed to the engine.
#pragma once

#include <string>

#include "platform/base/Services.h"
#include "platform/web/WebBackend.h"

namespace mv {

class Engine;

// What the page tells the player, by name: the page says it in its own words, in the
// browser's language (the words table of web/index.html). The fatal ones end the game there.
enum class PageMessage {
    FilesFailed,     // fatal: the game's own files (fonts) did not load
    NoWebGl,         // fatal: no WebGL 2 context
    GraphicsFailed,  // fatal: the renderer did not start
    StorageNone,     // the browser keeps nothing for the page: progress is not saved
    StorageFull,     // the browser refuses more: progress is not saved for now
};

class WebPage {
public:
    WebPage() = default;
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Makes the WebGL 2 context; false with the reason when the browser has none.
    bool Open(std::string* error);
    // From now on the page's events go to `engine`, and its display follows the canvas.
    void Attach(Engine& engine);
    // Sizes the drawing buffer to the canvas as laid out, at the device's pixel ratio (at most
    // kMaxPixelRatio: beyond 3 the eye no longer tells a phone's pixels apart, and the pixels
    // drawn grow with the square of the ratio), and gives the display that size, the page's
    // safe area in the buffer's pixels and the buffer's pixels per CSS pixel.
    void UpdateSize();
    int width() const { return width_; }
    int height() const { return height_; }
    double cssWidth() const { return cssWidth_; }
    double cssHeight() const { return cssHeight_; }

    static constexpr double kMaxPixelRatio = 3.0;
    // Seconds on the page's clock.
    static double Now();
    // The browser's language, e.g. "fr-FR" ("en" when it says none).
    static std::string Language();
    // Shows a line of text to the player over the page (window.mirvaneMessage), as it is:
    // Say has the page's own words in the player's language.
    static void ShowMessage(const std::string& text);
    // Has the page say `message` in its words (window.mirvaneSay); `detail`, for a developer,
    // goes to the console.
    static void Say(PageMessage message, const std::string& detail = {});

    // Event handling; public for the C callbacks only.
    void Pointer(int kind, double cssX, double cssY);
    // The wheel or a touchpad over the canvas, in the desktop's lines (positive: upward).
    void Wheel(double cssX, double cssY, double lines);
    void Touches(int kind, int count, const long* ids, const double* xs, const double* ys);
    bool Key(const char* key, bool down, bool repeat);
    void Hidden(bool hidden);
    void Focus(bool focused);
    // A resize or an orientation change: the next UpdateSize reads the safe area again.
    void ShapeChanged();

private:
    Engine* engine_ = nullptr;
    int context_ = 0;
    int width_ = 0, height_ = 0;
    double cssWidth_ = 1.0, cssHeight_ = 1.0;
    SafeArea safeArea_;
    static constexpr int kShapeFrames = 30;
    int shapeFrames_ = kShapeFrames;  // frames left that read the safe area again
    bool pressed_ = false;            // the mouse button, or the finger below
    long touch_ = -1;                 // the finger that steers; any other is ignored
};

}  // namespace mv
