/*
 * Works out screen rectangles from the node tree on demand and stores none of them. UiChildFrame
 * takes one step from a parent's frame to a child's, and UiNodeFrame chains such steps for a
 * single node. Clipping, the scroll range and the scroll bar are built on those frames. Scroll
 * enters through UiChildFrame as part of a child's position, so UiMaxScroll has to take it out
 * again.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

namespace mv {

namespace {

bool HasUiAbove(const Node& n) {
    for (const Node* p = n.parent(); p; p = p->parent()) {
        if (p->Get<UiRect>())
            return true;
    }
    return false;
}

// The name alone does not make a viewport: the direct parent must carry a ScrollView. A view
// stands in for its own viewport only while it has no child of that name.
const ScrollView* ViewportOwner(const Node& n) {
    if (const auto* s = n.Get<ScrollView>(); s && !n.Child("Viewport"))
        return s;
    if (n.name() == "Viewport" && n.parent())
        return n.parent()->Get<ScrollView>();
    return nullptr;
}

}  // namespace

bool UiIsViewport(const Node& n) {
    return ViewportOwner(n) != nullptr;
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    // For x ranges 0..10 and 20..30 this gives min 20 and max 10; raising max to min then leaves
    // 20..20.
    ScreenRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    // Keep an empty overlap well-formed: zero size at a point of the overlap's corner.
    r.max = glm::max(r.max, r.min);
    return r;
}

UiFrame UiDisplayFrame(const Engine& engine) {
    const Display& d = engine.display;
    return {{{0.0f, 0.0f}, {static_cast<float>(d.width), static_cast<float>(d.height)}}, {1, 1}};
}

UiFrame UiChildFrame(const UiFrame& parent, const Node& child) {
    const UiRect* r = child.Get<UiRect>();
    if (!r)
        return parent;
    // Returns before scroll and localScale are applied, so neither affects a fill child.
    if (r->fill)
        return parent;
    Vec2 position = r->position;
    if (const Node* p = child.parent()) {
        if (const ScrollView* view = ViewportOwner(*p))
            position.y += view->scroll;
    }
    const Vec2 scale = parent.scale * Vec2(child.localScale);
    const Vec2 ref = parent.rect.min + r->anchor * parent.rect.Size();
    // Position uses the parent's scale, size also the node's own. With a parent spanning 0..200 at
    // scale 2, anchor 0.5, position 10, size 50, pivot 0 and localScale 1, the pivot lands at 120
    // and the rectangle spans 120..220.
    const Vec2 pivotAt = ref + position * parent.scale;
    const Vec2 size = r->size * scale;
    const Vec2 a = pivotAt - r->pivot * size;
    const Vec2 b = pivotAt + (Vec2(1.0f) - r->pivot) * size;
    // A negative scale or size mirrors the rectangle; it still covers the same area.
    return {{glm::min(a, b), glm::max(a, b)}, scale};
}

UiFrame UiNodeFrame(const Node& n) {
    if (!n.parent())
        return UiDisplayFrame(n.engine());
    // Must come before the recursion: a canvas root may have plain nodes above it and still covers
    // the display.
    if (n.Get<UiRect>() && !HasUiAbove(n))
        return UiDisplayFrame(n.engine());
    return UiChildFrame(UiNodeFrame(*n.parent()), n);
}

ScreenRect UiScreenRect(const Node& n) {
    return UiNodeFrame(n).rect;
}

std::optional<ScreenRect> UiClipRect(const Node& n) {
    std::optional<ScreenRect> clip;
    for (const Node* p = n.parent(); p; p = p->parent()) {
        if (!UiIsViewport(*p))
            continue;
        const ScreenRect v = UiScreenRect(*p);
        clip = clip ? Intersect(*clip, v) : v;
    }
    return clip;
}

const Node& UiViewport(const Node& scrollNode) {
    const Node* v = scrollNode.Child("Viewport");
    return v ? *v : scrollNode;
}

const Node* UiScrollContent(const Node& scrollNode) {
    const Node& v = UiViewport(scrollNode);
    if (const Node* c = v.Child("Content"))
        return c;
    for (const auto& c : v.children()) {
        if (!c->destroyed())
            return c.get();
    }
    return nullptr;
}

float UiMaxScroll(const Node& scrollNode) {
    const ScrollView* view = scrollNode.Get<ScrollView>();
    const Node* content = UiScrollContent(scrollNode);
    if (!view || !content)
        return 0.0f;
    const Node& viewport = UiViewport(scrollNode);
    const UiFrame vf = UiNodeFrame(viewport);
    if (vf.scale.y <= 0.0f)
        return 0.0f;
    // Where the content's bottom would be with no scrolling at all.
    const float bottom = UiScreenRect(*content).min.y - view->scroll * vf.scale.y;
    // At scale 2 with the viewport's bottom at 100, content drawn down to -40 at scroll 30 would
    // reach -100 unscrolled, so the limit is 100 units whatever the current scroll.
    return std::max(0.0f, (vf.rect.min.y - bottom) / vf.scale.y);
}

UiScrollHint UiScrollHintOf(const Node& scrollNode, float barWidth) {
    UiScrollHint hint;
    const ScrollView* view = scrollNode.Get<ScrollView>();
    const float max = UiMaxScroll(scrollNode);
    const UiFrame vf = UiNodeFrame(UiViewport(scrollNode));
    const float k = vf.scale.y;
    // Also keeps max * k above zero for the division that places the bar.
    if (!view || !(max * k > 0.5f))
        return hint;
    // Half a pixel either way is rounding, not more of the list.
    const float at = std::clamp(view->scroll, 0.0f, max) * k;
    hint.up = at > 0.5f;
    hint.down = max * k - at > 0.5f;
    const ScreenRect& v = vf.rect;
    const float h = v.Size().y;
    // With h 400 and 400 pixels of overhang the bar is 200 long. The lower bound of two bar widths
    // keeps it visible in long lists, and h caps it.
    const float length = std::min(h, std::max(h * h / (h + max * k), 2.0f * barWidth));
    // At scroll 0 the bar touches the viewport's top, and at the maximum its lower end meets the
    // bottom.
    const float top = v.max.y - (h - length) * at / (max * k);
    const float right = v.max.x - 0.5f * barWidth;
    hint.bar.min = {right - barWidth, top - length};
    hint.bar.max = {right, top};
    return hint;
}

}  // namespace mv
