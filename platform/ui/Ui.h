// The interface kit: rectangles, text labels, pictures, buttons and scroll views.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Services.h"  // FontStyle
#include "platform/scene/Node.h"
#include "platform/text/TextLayout.h"

namespace mv {

// A rectangle of the 2D interface: size in pixels and position relative to its parent's
// reference point; `anchor` and `pivot` are fractions of the parent's and its own size.
// platform/ui/UiLayout.h turns it into a screen rectangle and shows how to rig reference points.
class UiRect : public Component {
public:
    Vec2 size{100.0f, 100.0f};
    Vec2 position{0.0f};
    // The reference point in the parent, (0, 0) its bottom left and (1, 1) its top right, and
    // the point of this rectangle that sits at `position` from it.
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Covers the parent's rectangle exactly, whatever size, position, anchor and pivot say:
    // for containers that must follow their parent (a scroll view's viewport, the layer stack).
    bool fill = false;
};

enum class TextAlign { Left, Center, Right };

// How a label's text takes the rectangle of the UiRect on its node.
enum class TextFit {
    Line,    // one line per "\n", wrapped only past `maxWidth`: the rectangle follows the text
    Wrap,    // lines break at the rectangle's width; the height follows the text
    Height,  // as Line, and the block keeps within the rectangle's height
    Box,     // lines break at the rectangle's width and the block keeps within its height
};

// A text label, on screen (with a UiRect beside it) or in the world (world = true).
// Wherever lines break, a word that cannot fit the width shrinks the font until it does;
// `maxLines` bounds the lines the same way. The font never shrinks below kMinTextScale of
// `fontSize`.
class TextLabel : public Component {
public:
    std::string text;
    Color color{1.0f};
    float fontSize = 36.0f;
    FontStyle style = FontStyle::Normal;
    TextAlign align = TextAlign::Center;
    bool world = false;
    TextFit fit = TextFit::Line;
    float maxWidth = 0.0f;  // Line, Height: a line wider than this wraps (0: never)
    int maxLines = 0;       // at most this many lines (0: any)
    // A ring of `outline` colour around the glyphs, `outlineWidth` em wide (alpha 0: none),
    // so the text reads over any background.
    Color outline{0.0f};
    float outlineWidth = 0.08f;

    // The text as it is drawn in the current rectangle: font size, lines and their widths,
    // in the label's own units. Kept until the text or its room changes.
    const TextBlock& Layout() const;
    float PreferredWidth() const;
    float PreferredHeight() const;

private:
    struct LaidOut {
        std::string text;
        float fontSize = -1.0f;
        FontStyle style = FontStyle::Normal;
        TextBox box;
        const TextMetrics* metrics = nullptr;
        TextBlock block;
    };
    mutable LaidOut laidOut_;
};

struct Picture {
    std::string path;  // under the pictures folder, without extension
};

// A picture drawn over its UiRect with a tint (no picture: a plain tinted rectangle).
class Image : public Component {
public:
    std::shared_ptr<Picture> picture;
    Color tint{1.0f};
    // A plate with rounded corners, drawn in nine pieces: the picture's outer `sliceUv` (a
    // share of its width and of its height) on each side is drawn `slicePx` screen pixels
    // deep, unstretched, and only the middle stretches. Zero: the whole picture stretches.
    Vec2 sliceUv{0.0f};
    float slicePx = 0.0f;
    // A press on the picture stops here, even when it is transparent, so that a layer hides
    // the buttons of the layers under it; it then goes to the nearest Button at or above it.
    bool catchesPointer = true;
};

// Taps (a press and a release on the same button) call the handlers in order.
class Button : public Component {
public:
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    bool HasListeners() const { return !listeners_.empty(); }
    void Tap();
    bool interactable = true;

private:
    std::vector<std::function<void()>> listeners_;
};

// A vertically scrolling view; its child "Viewport" clips (without one the view's own
// rectangle does) and the viewport's children move with `scroll`. A drag that starts inside
// the viewport scrolls it, between 0 and the height by which "Viewport/Content" (else the
// viewport's first child) overhangs the viewport.
class ScrollView : public Component {
public:
    float scroll = 0.0f;  // pixels the content is moved up (in the view's own units)
};

}  // namespace mv
