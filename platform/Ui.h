// The interface kit: rectangles, text labels, pictures, buttons and scroll views.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"

namespace mv {

// A rectangle of the 2D interface: size in pixels and position relative to its parent's
// reference point; `anchor` and `pivot` are fractions of the parent's and its own size.
class UiRect : public Component {
public:
    Vec2 size{100.0f, 100.0f};
    Vec2 position{0.0f};
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
};

enum class TextAlign { Left, Center, Right };
enum class FontStyle { Normal, Bold };

// A text label, on screen (with a UiRect beside it) or in the world (world = true).
class TextLabel : public Component {
public:
    std::string text;
    Color color{1.0f};
    float fontSize = 36.0f;
    FontStyle style = FontStyle::Normal;
    TextAlign align = TextAlign::Center;
    bool world = false;
    float PreferredWidth() const;
    float PreferredHeight() const;
};

struct Picture {
    std::string path;  // under the pictures folder, without extension
};

class Image : public Component {
public:
    std::shared_ptr<Picture> picture;
    Color tint{1.0f};
};

// Taps (a press and a release on the same button) call the handlers in order.
class Button : public Component {
public:
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Tap();
    bool interactable = true;

private:
    std::vector<std::function<void()>> listeners_;
};

// A vertically scrolling view; its child "Viewport" clips, "Viewport/Content" scrolls.
class ScrollView : public Component {
public:
    float scroll = 0.0f;  // pixels the content is moved up
};

}  // namespace mv
