// Whether what a player must see and tap is on the screen, inside its safe area, and reached
// by a finger at its middle, found the way the pilot finds a button (app/Pilot.cpp): for the
// tests that resize or turn the screen.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"

namespace mv::test {

// The screen less its safe area, in pixels with y up.
inline ScreenRect SafeRect(const Display& d) {
    const SafeArea& s = d.safeArea;
    return {{static_cast<float>(s.left), static_cast<float>(s.bottom)},
            {static_cast<float>(d.width - s.right), static_cast<float>(d.height - s.top)}};
}

inline std::string Describe(const ScreenRect& r) {
    std::ostringstream o;
    o << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
    return o.str();
}

// Within half a pixel: layouts add up floats.
inline bool Within(const ScreenRect& r, const ScreenRect& frame) {
    constexpr float e = 0.5f;
    return r.min.x >= frame.min.x - e && r.min.y >= frame.min.y - e && r.max.x <= frame.max.x + e &&
           r.max.y <= frame.max.y + e;
}

// The node shows, whole, inside the screen's safe area.
inline ::testing::AssertionResult InSafeArea(const Engine& engine, const Node& n) {
    if (!n.ActiveInHierarchy())
        return ::testing::AssertionFailure() << n.Path() << " is hidden";
    const ScreenRect r = UiScreenRect(n);
    const ScreenRect safe = SafeRect(engine.display);
    if (r.Empty() || !Within(r, safe)) {
        return ::testing::AssertionFailure()
               << n.Path() << " at " << Describe(r) << ", the safe area is " << Describe(safe);
    }
    return ::testing::AssertionSuccess();
}

// The button a finger on the node is meant for: the node's own or the nearest above it.
inline const Button* ButtonOf(const Node& n) {
    for (const Node* p = &n; p; p = p->parent()) {
        if (const Button* b = p->Get<Button>(); b && b->interactable)
            return b;
    }
    return nullptr;
}

// Scrolls the views around `n` as the pilot does before a tap, so that `n` is in sight.
inline void ScrollIntoSight(const Node& n) {
    for (const Node* p = n.parent(); p; p = p->parent()) {
        ScrollView* view = p->Get<ScrollView>();
        if (!view)
            continue;
        const UiFrame vf = UiNodeFrame(UiViewport(*p));
        if (vf.scale.y <= 0.0f)
            continue;
        const ScreenRect r = UiScreenRect(n);
        float moveUp = 0.0f;
        if (r.max.y > vf.rect.max.y || r.Size().y > vf.rect.Size().y) {
            moveUp = vf.rect.max.y - r.max.y;
        } else if (r.min.y < vf.rect.min.y) {
            moveUp = vf.rect.min.y - r.min.y;
        }
        view->scroll = Clamp(view->scroll + moveUp / vf.scale.y, 0.0f, UiMaxScroll(*p));
    }
}

// Once scrolled into sight, the node shows whole inside the safe area and inside the view
// that clips it, and a press at its middle lands on its button.
inline ::testing::AssertionResult Tappable(Engine& engine, const Node& n) {
    const Button* wanted = ButtonOf(n);
    if (!wanted)
        return ::testing::AssertionFailure() << n.Path() << " has no button";
    ScrollIntoSight(n);
    if (auto shown = InSafeArea(engine, n); !shown)
        return shown;
    const ScreenRect r = UiScreenRect(n);
    if (const auto clip = UiClipRect(n); clip && !Within(r, *clip)) {
        return ::testing::AssertionFailure()
               << n.Path() << " at " << Describe(r) << " is cut by its view " << Describe(*clip);
    }
    if (UiInput::HitTest(engine, r.Center()).button != wanted) {
        return ::testing::AssertionFailure()
               << n.Path() << ": a press at its middle " << Describe(r) << " misses it";
    }
    return ::testing::AssertionSuccess();
}

// Every active element with a button under `root`, in tree order.
inline void CollectButtons(const Node& root, std::vector<const Node*>& out) {
    if (!root.ActiveInHierarchy() || root.destroyed())
        return;
    if (const Button* b = root.Get<Button>(); b && b->interactable)
        out.push_back(&root);
    for (const auto& c : root.children())
        CollectButtons(*c, out);
}

}  // namespace mv::test
