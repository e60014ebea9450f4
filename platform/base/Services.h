// The engine's small services: clock, input, display, random numbers, system, text metrics.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Calendar.h"
#include "platform/base/Math.h"

namespace mv {

struct Time {
    float deltaTime = 0.0f;          // last frame on the game clock, seconds
    float unscaledDeltaTime = 0.0f;  // last frame on the real clock
    float timeScale = 1.0f;
    double gameTime = 0.0;  // game clock since start
    double realtimeSinceStart = 0.0;
    std::uint64_t frameCount = 0;
};

// Keys the game reads. Escape is the back key; in menus Up, Down and Tab (Shift+Tab backwards)
// move the keyboard focus, Enter and Space press, Left and Right step a value chooser; during
// play Left and Right steer, P pauses and R says the current number again. Shift is only ever
// read as held.
enum class Key { Escape, F9, Left, Right, P, Up, Down, Tab, Enter, Space, Shift, R, Count };

// Holding one of these walks on through a menu, as a keyboard repeats it (and a gamepad's
// direction does the same). The others act once per press: a held Enter must not press
// button after button, and the steering keys take their lane once.
constexpr bool KeyRepeatsWhileHeld(Key k) {
    return k == Key::Up || k == Key::Down || k == Key::Tab;
}

// The primary pointer (mouse button or first touch) and a few keys, as seen in this frame.
// Backends and tests feed events through the Inject calls; the engine applies everything
// queued at the start of the next frame.
class Input {
public:
    bool PointerDown() const { return pointerDown_; }  // went down during this frame
    bool PointerUp() const { return pointerUp_; }      // went up during this frame
    bool PointerHeld() const { return pointerHeld_; }
    Vec2 PointerPosition() const { return pointerPos_; }     // pixels, origin bottom left
    Vec2 PointerPressPosition() const { return pressPos_; }  // where the last press went down
    // The current press began on the interface (a button, a picture, a scroll view), or one
    // that did ended this frame: steering may ignore the pointer then. Set by the UI dispatch.
    bool PointerOverUi() const { return pointerOverUi_; }
    void SetPointerOverUi(bool over) { pointerOverUi_ = over; }
    // Wheel or touchpad scrolling this frame, in lines as the desktop counts them (positive:
    // rolled away from you, towards the top of a list; a touchpad gives fractions), and
    // where the pointer stood for it.
    float Wheel() const { return wheel_; }
    Vec2 WheelPosition() const { return wheelPos_; }
    bool KeyDown(Key k) const { return keyDown_[static_cast<int>(k)]; }
    bool KeyHeld(Key k) const { return keyHeld_[static_cast<int>(k)]; }

    void InjectPointerDown(Vec2 p) { Push({EventKind::PointerDown, p, Key::Escape}); }
    void InjectPointerMove(Vec2 p) { Push({EventKind::PointerMove, p, Key::Escape}); }
    void InjectPointerUp(Vec2 p) { Push({EventKind::PointerUp, p, Key::Escape}); }
    void InjectWheel(Vec2 p, float lines) { Push({EventKind::Wheel, p, Key::Escape, lines}); }
    void InjectKeyDown(Key k) { Push({EventKind::KeyDown, {}, k}); }
    void InjectKeyUp(Key k) { Push({EventKind::KeyUp, {}, k}); }

    // Called by the engine at the start of a frame.
    void BeginFrame();

private:
    enum class EventKind { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, KeyUp };
    struct Event {
        EventKind kind;
        Vec2 pos;
        Key key;
        float lines = 0.0f;
    };
    void Push(const Event& e);

    std::vector<Event> queue_;
    bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
    Vec2 pointerPos_{0.0f};
    Vec2 pressPos_{0.0f};
    float wheel_ = 0.0f;
    Vec2 wheelPos_{0.0f};
    bool pointerOverUi_ = false;
    bool keyDown_[static_cast<int>(Key::Count)] = {};
    bool keyHeld_[static_cast<int>(Key::Count)] = {};
};

// How far in from each edge of the screen the system draws over the game (a notch, round
// corners, a gesture bar), in pixels. Buttons and texts keep out of it; backgrounds may not.
struct SafeArea {
    int top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const SafeArea&) const = default;
};

struct Display {
    int width = 1080;
    int height = 1920;
    SafeArea safeArea;  // none on the desktop and headless, unless a test sets one
    // Counts the changes of size or safe area made through Resize: whoever laid something
    // out for the screen compares it with the count it laid out at.
    std::uint64_t shapeChanges = 0;
    // Pixels of `width` and `height` per CSS pixel: the page's device pixel ratio as the
    // canvas draws it, the desktop's content scale. A finger's reach is a physical length, so
    // tap targets are sized in these, not in shares of the screen.
    float pixelsPerCss = 1.0f;
    int targetFrameRate = 61;
    bool vsync = false;
    int qualityPreset = 3;
    // A capture by name asked for during a frame (tests and tools); the backend writes it
    // after drawing and clears it.
    std::string pendingCapture;
    void Capture(std::string path) { pendingCapture = std::move(path); }
    // The player asked for a screenshot during this frame. A backend that keeps pictures
    // writes the screen after drawing it, clears this and leaves in `captureNote` what the
    // player is told of it (where it went, or why it did not go), counting each note in
    // `captureNotes`.
    bool captureAsked = false;
    std::string captureNote;
    std::uint64_t captureNotes = 0;
    void CaptureNote(std::string note) {
        captureNote = std::move(note);
        ++captureNotes;
    }
    // What a backend calls when the window, the page or the phone's turn changes the screen
    // (a window moved to a monitor of another scale too); counts a change only when there is
    // one.
    void Resize(int w, int h, SafeArea inset, float perCss) {
        if (w == width && h == height && inset == safeArea && perCss == pixelsPerCss)
            return;
        width = w;
        height = h;
        safeArea = inset;
        pixelsPerCss = perCss;
        ++shapeChanges;
    }
    void Resize(int w, int h, SafeArea inset) { Resize(w, h, inset, pixelsPerCss); }
    void Resize(int w, int h) { Resize(w, h, safeArea); }
};

// The game's one random generator: seedable, so a seeded run repeats exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed); }
    // Uniform integer in [a, b); a when b <= a.
    int Range(int a, int b);
    // Uniform float in [0, 1], both ends possible.
    float Value();

private:
    std::mt19937_64 gen_;
};

// Operating-system services.
struct System {
    std::string deviceLanguage = "en";      // two-letter code of the user interface language
    std::string deviceRegion;               // its territory ("BR", "PT"); empty when unknown
    std::string version = MIRVANE_VERSION;  // project(VERSION) in CMakeLists.txt
    // Opens an address with the system; returns false when nothing was opened.
    std::function<bool(std::string_view)> openUrl = [](std::string_view) { return false; };
    // Today's date as a day number (platform/base/Calendar.h), asked whenever the game counts
    // a day: a run that goes past midnight counts on the new day from then on. The device's
    // local date, on every backend, unless a test or --today sets a clock of its own.
    std::function<int()> today = LocalToday;
};

enum class FontStyle { Normal, Bold };

// Measures text in pixels. Both backends measure with the same font, so layouts match.
// `fontSize` is the em size in pixels; "\n" starts a new line; the size is the widest line
// by the number of lines (an empty text still takes one line).
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual Vec2 Measure(std::string_view text, float fontSize,
                         FontStyle style = FontStyle::Normal) const = 0;
    // Width of one code point's advance, for breaking lines ("\r" and "\n" advance 0).
    virtual float Advance(char32_t c, float fontSize,
                          FontStyle style = FontStyle::Normal) const = 0;
    // Height of one line.
    virtual float LineHeight(float fontSize, FontStyle style = FontStyle::Normal) const = 0;
};

}  // namespace mv
