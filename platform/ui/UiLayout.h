// Where interface rectangles land on the screen, for drawing and for hit tests.
//
// Screen pixels: origin at the bottom left of the display, x to the right, y upward (the
// same as Input::PointerPosition). A node with a UiRect and no UiRect above it is a canvas
// root and covers the whole display (Display::width x height), whatever its own fields say.
// Below it, each UiRect is placed in its parent's rectangle:
//   reference point = parent.min + anchor * parent size      (anchor (0.5, 0.5): the centre)
//   pivot point     = reference point + position * scale      (scale: localScale.xy of the
//                                                              node and all UiRects above)
//   rectangle       = size * scale around the pivot point     (pivot (0, 1): top-left corner)
// `fill` makes a rectangle cover its parent's. A node without a UiRect is transparent: it
// and its children use the rectangle of the nearest UiRect above. The children of a
// ScrollView's viewport (its child "Viewport", or the view itself without one) are moved up
// by `scroll` and clipped to the viewport.
//
// Rigging the menu's reference points (positions relative to the parent's point, y upward):
//   layer stack "Layers":        fill = true (covers the screen; its centre is the point)
//   a layer:                     anchor (0.5, 0.5), pivot (0.5, 0.5)  placed by its centre
//   "Head", "Items" in a layer:  anchor (0.5, 0.5), pivot (0, 1)      layer centre, top-left
//   "Viewport" of "Items":       fill = true
//   "Content" in "Viewport":     anchor (0.5, 1),   pivot (0, 1)      viewport top centre
//   every other element:         anchor (0, 1),     pivot (0, 1)      parent's top-left corner
#pragma once

#include <optional>

#include "platform/base/Math.h"

namespace mv {

class Engine;
class Node;

// An axis-aligned rectangle in screen pixels; min is the bottom-left corner.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return 0.5f * (min + max); }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    // Half-open on the top and right edges, so a point is in only one of two touching rects.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

// The overlap of two rectangles; an empty rectangle (min == max) when they do not meet.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b);

// A node's rectangle and the scale of its own units (pixels per unit of `position`/`size`
// for its children), for walking an interface tree from the top down without recomputing
// the parents of every node.
struct UiFrame {
    ScreenRect rect;
    Vec2 scale{1.0f};
};

// The frame of the whole display: what a canvas root gets.
UiFrame UiDisplayFrame(const Engine& engine);
// The frame of `child` whose parent has the frame `parent` (a child without a UiRect gets
// the parent's frame; a canvas root is not handled here: give it UiDisplayFrame).
UiFrame UiChildFrame(const UiFrame& parent, const Node& child);
// The frame of any node, from its chain of parents.
UiFrame UiNodeFrame(const Node& n);

// The screen rectangle of any node (see above).
ScreenRect UiScreenRect(const Node& n);
// The intersection of the viewports of the scroll views that `n` lies inside (a viewport
// does not clip itself); nothing when no scroll view is above it.
std::optional<ScreenRect> UiClipRect(const Node& n);

// True when `n` is the viewport of a ScrollView: its children scroll and are clipped to it.
bool UiIsViewport(const Node& n);
// The node whose rectangle clips and whose children scroll for the ScrollView on
// `scrollNode`: its child "Viewport", or the node itself.
const Node& UiViewport(const Node& scrollNode);
// The content whose height bounds the scrolling: "Content" in the viewport, else its first
// child; null when the viewport is empty.
const Node* UiScrollContent(const Node& scrollNode);
// The largest `scroll` of the view on `scrollNode`: how far its content overhangs its
// viewport at the bottom when not scrolled, in the view's own units; 0 when it fits.
float UiMaxScroll(const Node& scrollNode);

// What shows that a list scrolls: whether it can go further up (towards its top) or down
// from where it stands, and a bar `barWidth` pixels wide along the viewport's right edge,
// whose length is the share of the list in view and whose place is the scroll's. The bar is
// empty when the list fits.
struct UiScrollHint {
    bool up = false, down = false;
    ScreenRect bar;
};
UiScrollHint UiScrollHintOf(const Node& scrollNode, float barWidth);

}  // namespace mv
