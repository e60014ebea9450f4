/*
 * Turns the pointer state of one frame into presses, drags, taps and wheel scrolling. Press
 * hit-tests once and stores the button, the scroll view and its scroll at that moment; Drag works
 * from this stored state, and Release hit-tests again to confirm the tap. Passing the drag
 * threshold drops the stored button, which is how a drag gives up its tap. The stored pointers are
 * raw, so Forget has to hear of a component that goes while a press is held.
 */
#include "platform/ui/UiInput.h"

#include <algorithm>
#include <optional>

#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

namespace mv {

namespace {

struct HitSearch {
    Vec2 p;
    const Node* found = nullptr;
};

// Tree order is drawing order, so the last target met under the point is the topmost.
void Walk(HitSearch& s, const Node& n, const UiFrame& parent, bool inUi,
          const std::optional<ScreenRect>& clip) {
    if (!n.activeSelf() || n.destroyed())
        return;
    const bool hasRect = n.Get<UiRect>() != nullptr;
    // The first UiRect met on a path gets the display's frame and those below are placed in their
    // parent's. A node without one hands its parent's frame on unchanged.
    const UiFrame frame =
        hasRect ? (inUi ? UiChildFrame(parent, n) : UiDisplayFrame(n.engine())) : parent;
    inUi = inUi || hasRect;
    if (hasRect && (!clip || clip->Contains(s.p))) {
        bool target = false;
        if (const Button* b = n.Get<Button>(); b && b->interactable)
            target = true;
        if (const Image* img = n.Get<Image>(); img && img->catchesPointer)
            target = true;
        if (target && frame.rect.Contains(s.p))
            s.found = &n;
        if (n.Get<ScrollView>()) {
            const Node& v = UiViewport(n);
            // A view that is its own viewport already has its frame; UiChildFrame would place it a
            // second time, inside itself.
            const UiFrame vf = &v == &n ? frame : UiChildFrame(frame, v);
            if (vf.rect.Contains(s.p))
                s.found = &n;
        }
    }
    // The new clip goes to the children only; the node itself was tested against the clip from
    // above.
    std::optional<ScreenRect> inner = clip;
    if (inUi && UiIsViewport(n))
        inner = clip ? Intersect(*clip, frame.rect) : frame.rect;
    for (const auto& c : n.children())
        Walk(s, *c, frame, inUi, inner);
}

}  // namespace

UiHit UiInput::HitTest(Engine& engine, Vec2 p) {
    HitSearch s{p};
    // Only the interface kit under "Canvas" is drawn on the screen, so only it can be hit; the
    // world's nodes (the ring, the gates, the runner's bones) are not walked for each press.
    if (const Node* canvas = engine.Find("Canvas")) {
        Walk(s, *canvas, UiDisplayFrame(engine), false, std::nullopt);
    } else {
        Walk(s, engine.root(), UiDisplayFrame(engine), false, std::nullopt);
    }
    UiHit hit;
    hit.target = s.found;
    // Button and scroll view are looked for separately, so they may sit on different nodes. A
    // button that is not interactable is passed over and the search goes on upwards.
    for (const Node* n = s.found; n; n = n->parent()) {
        if (!hit.button) {
            if (Button* b = n->Get<Button>(); b && b->interactable)
                hit.button = b;
        }
        if (!hit.scrollView) {
            if (ScrollView* v = n->Get<ScrollView>();
                v && UiScreenRect(UiViewport(*n)).Contains(p)) {
                hit.scrollView = v;
            }
        }
    }
    return hit;
}

void UiInput::Dispatch(Engine& engine) {
    Input& in = engine.input;
    bool over = false;
    const bool down = in.PointerDown(), up = in.PointerUp();
    if (down && up && in.PointerHeld()) {
        // Released and pressed again within one frame: finish the old press first.
        over = onUi_;
        Release(engine, in.PointerPressPosition());
        Press(engine, in.PointerPressPosition());
        Drag(engine, in.PointerPosition());
    } else if (down && up) {
        // A whole tap within one frame.
        Press(engine, in.PointerPressPosition());
        Drag(engine, in.PointerPosition());
        // Read before Release, which clears onUi_; a tap that ends in this frame must still count
        // as over the interface.
        over = onUi_;
        Release(engine, in.PointerPosition());
    } else if (down) {
        Press(engine, in.PointerPressPosition());
        Drag(engine, in.PointerPosition());
    } else if (up) {
        Drag(engine, in.PointerPosition());
        over = onUi_;
        Release(engine, in.PointerPosition());
    } else if (in.PointerHeld()) {
        Drag(engine, in.PointerPosition());
    }
    in.SetPointerOverUi(over || onUi_);
    if (in.Wheel() != 0.0f)
        Wheel(engine, in.WheelPosition(), in.Wheel());
}

void UiInput::Wheel(Engine& engine, Vec2 p, float lines) {
    ScrollView* view = HitTest(engine, p).scrollView;
    // A list under a held press follows the pointer alone.
    if (!view || view == scrolling_)
        return;
    const Node& node = view->node();
    const float unit = UiNodeFrame(UiViewport(node)).scale.y;
    // Written as a negation so that NaN is refused along with zero and negative scales, before the
    // division below.
    if (!(unit > 0.0f))
        return;
    const float pixels = lines * wheelLine * engine.display.pixelsPerCss;
    // Positive lines lower the scroll, towards the top of the list. With wheelLine 40, 2 pixels
    // per CSS pixel and a unit of 2, 3 lines are 240 pixels, or 120 units.
    view->scroll = std::clamp(view->scroll - pixels / unit, 0.0f, UiMaxScroll(node));
}

void UiInput::Press(Engine& engine, Vec2 p) {
    const UiHit hit = HitTest(engine, p);
    pressed_ = hit.button;
    scrolling_ = hit.scrollView;
    onUi_ = hit.target != nullptr;
    dragging_ = false;
    pressAt_ = p;
    scrollAtPress_ = scrolling_ ? scrolling_->scroll : 0.0f;
}

void UiInput::Drag(Engine&, Vec2 p) {
    if (!scrolling_)
        return;
    if (!dragging_) {
        // Tested only until the drag starts: moving back near the press point does not bring the
        // tap back.
        if (glm::length(p - pressAt_) <= dragThreshold)
            return;
        dragging_ = true;
        pressed_ = nullptr;  // a drag is not a tap
    }
    const Node& node = scrolling_->node();
    const float unit = UiNodeFrame(UiViewport(node)).scale.y;
    const float moved = unit > 0.0f ? (p.y - pressAt_.y) / unit : 0.0f;
    // Measured from the press, not from the last frame, so clamping loses nothing: after
    // overshooting an end, the pointer must come back that far before the content moves. With 50
    // at the press and a unit of 2, 60 pixels upward give 80.
    scrolling_->scroll = std::clamp(scrollAtPress_ + moved, 0.0f, UiMaxScroll(node));
}

void UiInput::Release(Engine& engine, Vec2 p) {
    // The button is kept in a local and the members are cleared before Tap, so a handler that
    // rebuilds the screen finds no press in progress.
    Button* pressed = dragging_ ? nullptr : pressed_;
    pressed_ = nullptr;
    scrolling_ = nullptr;
    onUi_ = false;
    dragging_ = false;
    // Sliding off the button, or having it covered or disabled since the press, makes this differ
    // and cancels the tap.
    if (pressed && HitTest(engine, p).button == pressed)
        pressed->Tap();
}

void UiInput::Forget(const Component& c) {
    if (pressed_ && static_cast<const Component*>(pressed_) == &c)
        pressed_ = nullptr;
    // Drag then returns at once, while onUi_ stays set until the release.
    if (scrolling_ && static_cast<const Component*>(scrolling_) == &c)
        scrolling_ = nullptr;
}

}  // namespace mv
