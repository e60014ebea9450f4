// The immediate overlay: a list of lines, filled rectangles and text labels that components
// add from OnOverlay each time it is drawn, and that the backend draws on top of everything
// else (the scene and the interface kit).
//
// Coordinates are screen pixels with the origin at the top-left corner and y downward
// (unlike Input and the interface kit, whose y grows upward). Engine::DrawOverlay clears the
// list and then asks the components; a backend calls it once per drawn frame and then draws
// `commands()` in order. The headless backend keeps the list of the last frame for tests.
// Buffers are reserved up front, so steady frames add commands without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Services.h"

namespace mv {

// Where a label's text block sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// x, y: the top-left corner; width and height grow right and down.
struct OverlayRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// How a label is drawn. Copy Overlay::DefaultLabelStyle() and change what differs.
struct OverlayStyle {
    TextAnchor anchor = TextAnchor::UpperLeft;
    float fontSize = 13.0f;  // em size in pixels
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = true;  // break lines at spaces to fit the rectangle's width
    bool clip = false;     // cut off what falls outside the rectangle
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

struct OverlayCommand {
    enum class Kind : std::uint8_t { Line, FillRect, Label };
    Kind kind = Kind::FillRect;
    Vec2 from{0.0f}, to{0.0f};  // Line: its ends
    float thickness = 1.0f;     // Line: width in pixels
    OverlayRect rect;           // FillRect and Label
    Color color{1.0f};          // Line and FillRect; a label's colour is in its style
    OverlayStyle style;         // Label
    std::uint32_t textStart = 0, textLength = 0;  // Label: its text in the shared buffer
};

class Overlay {
public:
    Overlay();

    // The style a label gets unless told otherwise: upper left, 13 px, wrapped, white.
    static OverlayStyle DefaultLabelStyle() { return {}; }

    void Line(Vec2 from, Vec2 to, Color color, float thickness = 1.0f);
    void FillRect(const OverlayRect& rect, Color color);
    void Label(const OverlayRect& rect, std::string_view text, const OverlayStyle& style);
    // Starts an empty list; capacity stays.
    void Clear();

    const std::vector<OverlayCommand>& commands() const { return commands_; }
    // The text of a Label command.
    std::string_view TextOf(const OverlayCommand& c) const;

private:
    std::vector<OverlayCommand> commands_;
    std::string text_;  // all label texts of this frame, back to back
};

}  // namespace mv
