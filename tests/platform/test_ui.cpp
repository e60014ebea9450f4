// The interface kit's screen rectangles and pointer dispatch: where rigged rectangles land,
// how scrolling moves and clips them, which button a press belongs to, and the pilot's taps
// through real injected input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
constexpr Vec2 kTopCentre{0.5f, 1.0f};

Node& Rect(Node& parent, const std::string& name, Vec2 size, Vec2 position, Vec2 anchor = kTopLeft,
           Vec2 pivot = kTopLeft) {
    Node& n = parent.AddChild(name);
    UiRect& r = n.Add<UiRect>();
    r.size = size;
    r.position = position;
    r.anchor = anchor;
    r.pivot = pivot;
    return n;
}

Node& Fill(Node& parent, const std::string& name) {
    Node& n = parent.AddChild(name);
    n.Add<UiRect>().fill = true;
    return n;
}

// A scroll view at the top-left of `parent` with a filling viewport and a content of the
// given height whose top sits at the viewport's top.
Node& Scroller(Node& parent, const std::string& name, Vec2 size, Vec2 position,
               float contentHeight) {
    Node& view = Rect(parent, name, size, position);
    view.Add<ScrollView>();
    Node& viewport = Fill(view, "Viewport");
    Rect(viewport, "Content", {size.x, contentHeight}, {-0.5f * size.x, 0.0f}, kTopCentre,
         kTopLeft);
    return view;
}

void ExpectRect(const ScreenRect& r, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
    EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

// The menu's rig on a 1080 x 1920 screen: a layer of style 1 (1080 x 1286.4 at
// (0, -316.8)), a head 200 high, the item area below it and an item at (300, -80).
struct MenuRig {
    Engine engine;
    Node* layer;
    Node* head;
    Node* items;
    Node* content;
    Node* item;
    Node* text;
    MenuRig() {
        Node& canvas = Rect(engine.root(), "Canvas", {10, 10}, {0, 0});
        Node& layers = Fill(canvas, "Layers");
        layer = &Rect(layers, "100", {1080, 1286.4f}, {0, -316.8f}, kCentre, kCentre);
        head = &Rect(*layer, "Head", {1080, 200}, {-540, 643.2f}, kCentre, kTopLeft);
        items = &Rect(*layer, "Items", {1080, 1086.4f}, {-540, 643.2f - 200}, kCentre, kTopLeft);
        items->Add<ScrollView>();
        Node& viewport = Fill(*items, "Viewport");
        content = &Rect(viewport, "Content", {1080, 3000}, {-540, 0}, kTopCentre, kTopLeft);
        item = &Rect(*content, "Item_0", {400, 160}, {300, -80});
        text = &Rect(*item, "Text", {300, 60}, {50, -50});
    }
};

}  // namespace

TEST(UiLayout, MenuReferencePointsLandWhereTheLayoutExpects) {
    MenuRig rig;
    const struct {
        const char* what;
        const Node* node;
        Vec2 min, max;
    } cases[] = {
        // The canvas covers the display whatever its own size says.
        {"canvas", rig.engine.Find("Canvas"), {0, 0}, {1080, 1920}},
        {"layer stack", rig.engine.Find("Canvas/Layers"), {0, 0}, {1080, 1920}},
        // Placed by its centre: touches the left and bottom edges, leaves the top third.
        {"layer", rig.layer, {0, 0}, {1080, 1286.4f}},
        // Top-left at the layer's top-left, from the layer's centre.
        {"head", rig.head, {0, 1086.4f}, {1080, 1286.4f}},
        {"item area", rig.items, {0, 0}, {1080, 1086.4f}},
        {"viewport", rig.engine.Find("Canvas/Layers/100/Items/Viewport"), {0, 0}, {1080, 1086.4f}},
        // From the viewport's top centre, by its top-left corner.
        {"content", rig.content, {0, 1086.4f - 3000}, {1080, 1086.4f}},
        // Rows go toward negative y from the content's top-left corner.
        {"item", rig.item, {300, 1086.4f - 240}, {700, 1086.4f - 80}},
        {"item's text", rig.text, {350, 1086.4f - 190}, {650, 1086.4f - 130}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.node) << c.what;
        ExpectRect(UiScreenRect(*c.node), c.min, c.max, c.what);
    }
}

TEST(UiLayout, CanvasFollowsTheDisplayAndNodesWithoutRectsAreTransparent) {
    Engine e({.width = 600, .height = 800});
    Node& canvas = Rect(e.root(), "Canvas", {5, 5}, {40, 40});
    Node& plain = canvas.AddChild("Group");  // no UiRect
    Node& box = Rect(plain, "Box", {100, 50}, {10, -20});
    ExpectRect(UiScreenRect(plain), {0, 0}, {600, 800}, "transparent node");
    ExpectRect(UiScreenRect(box), {10, 730}, {110, 780}, "box under it");
    // A UI tree under a node without a rect is still a canvas of its own.
    Node& world = e.root().AddChild("World");
    ExpectRect(UiScreenRect(Rect(world, "Hud", {1, 1}, {0, 0})), {0, 0}, {600, 800}, "hud");
    e.display.width = 300;
    ExpectRect(UiScreenRect(box), {10, 730}, {110, 780}, "top-left anchor keeps its place");
    ExpectRect(UiScreenRect(canvas), {0, 0}, {300, 800}, "canvas after resize");
}

TEST(UiLayout, ScaleActsAroundThePivotAndOnChildren) {
    Engine e;
    Node& canvas = Rect(e.root(), "Canvas", {0, 0}, {0, 0});
    Node& panel = Rect(canvas, "Panel", {100, 100}, {0, 0}, kCentre, kCentre);
    panel.localScale = Vec3(2.0f, 0.5f, 1.0f);
    Node& child = Rect(panel, "Child", {20, 20}, {10, -10});
    ExpectRect(UiScreenRect(panel), {440, 935}, {640, 985}, "panel");
    ExpectRect(UiScreenRect(child), {460, 970}, {500, 980}, "child in scaled units");
    // A mirrored rectangle still covers its area.
    panel.localScale = Vec3(-1.0f, 1.0f, 1.0f);
    ExpectRect(UiScreenRect(panel), {490, 910}, {590, 1010}, "mirrored panel");
}

TEST(UiLayout, ScrollOffsetsAddUpThroughNestedViews) {
    Engine e;
    Node& canvas = Rect(e.root(), "Canvas", {0, 0}, {0, 0});
    Node& outer = Scroller(canvas, "Outer", {1000, 1000}, {0, 0}, 4000);
    Node& outerContent = *outer.Find("Viewport/Content");
    Node& outerItem = Rect(outerContent, "Item", {100, 100}, {0, -1200});
    Node& inner = Scroller(outerContent, "Inner", {500, 500}, {0, -100}, 2000);
    Node& innerItem = Rect(*inner.Find("Viewport/Content"), "Item", {100, 100}, {0, -700});
    const struct {
        float outerScroll, innerScroll;
        float outerItemTop, innerItemTop;
    } cases[] = {
        {0, 0, 1920 - 1200, 1920 - 800},
        {100, 0, 1920 - 1100, 1920 - 700},
        {0, 50, 1920 - 1200, 1920 - 750},
        {100, 50, 1920 - 1100, 1920 - 650},
    };
    for (const auto& c : cases) {
        outer.Get<ScrollView>()->scroll = c.outerScroll;
        inner.Get<ScrollView>()->scroll = c.innerScroll;
        const std::string what =
            "scrolls " + std::to_string(c.outerScroll) + ", " + std::to_string(c.innerScroll);
        EXPECT_NEAR(UiScreenRect(outerItem).max.y, c.outerItemTop, 0.01f) << what;
        EXPECT_NEAR(UiScreenRect(innerItem).max.y, c.innerItemTop, 0.01f) << what;
        // The views themselves stay put; only what is inside their viewports moves.
        EXPECT_NEAR(UiScreenRect(outer).max.y, 1920, 0.01f) << what;
        EXPECT_NEAR(UiScreenRect(inner).max.y, 1820 + c.outerScroll, 0.01f) << what;
    }
}

TEST(UiLayout, ClipIsTheOverlapOfTheViewportsAbove) {
    Engine e;
    Node& canvas = Rect(e.root(), "Canvas", {0, 0}, {0, 0});
    Node& outer = Scroller(canvas, "Outer", {600, 800}, {100, -100}, 3000);
    Node& outerContent = *outer.Find("Viewport/Content");
    Node& inner = Scroller(outerContent, "Inner", {1000, 300}, {300, -600}, 1000);
    Node& deep = Rect(*inner.Find("Viewport/Content"), "Item", {50, 50}, {0, 0});

    EXPECT_FALSE(UiClipRect(canvas).has_value());
    EXPECT_FALSE(UiClipRect(outer).has_value()) << "a view is not clipped by itself";
    EXPECT_FALSE(UiClipRect(*outer.Find("Viewport")).has_value()) << "nor its viewport";
    ASSERT_TRUE(UiClipRect(outerContent).has_value());
    ExpectRect(*UiClipRect(outerContent), {100, 1020}, {700, 1820}, "outer viewport");
    ExpectRect(*UiClipRect(inner), {100, 1020}, {700, 1820}, "inner view itself");
    // The inner viewport runs past the outer one to the right: only the overlap shows.
    ExpectRect(*UiClipRect(deep), {400, 1020}, {700, 1220}, "both viewports");
    // Scrolled so far that the inner view leaves the outer viewport: nothing shows.
    outer.Get<ScrollView>()->scroll = 2000;
    EXPECT_TRUE(UiClipRect(deep)->Empty());
}

TEST(UiLayout, MaxScrollIsHowFarTheContentOverhangs) {
    Engine e;
    Node& canvas = Rect(e.root(), "Canvas", {0, 0}, {0, 0});
    const struct {
        float viewHeight, contentHeight, scale, expected;
    } cases[] = {
        {1000, 3000, 1, 2000},
        {1000, 800, 1, 0},
        {1000, 1000, 1, 0},
        {1000, 3000, 2, 2000},
    };
    for (const auto& c : cases) {
        Node& view = Scroller(canvas, "View", {500, c.viewHeight}, {0, 0}, c.contentHeight);
        view.localScale = Vec3(c.scale);
        // The answer does not depend on where the view is scrolled to now.
        view.Get<ScrollView>()->scroll = 300;
        EXPECT_NEAR(UiMaxScroll(view), c.expected, 0.01f)
            << c.viewHeight << " " << c.contentHeight << " " << c.scale;
        view.Destroy();
        e.Frame(0.01f);
    }
}

TEST(UiLayout, ScrollHintShowsExactlyWhereTheListGoesOn) {
    Engine e;
    Node& canvas = Rect(e.root(), "Canvas", {0, 0}, {0, 0});
    // A view 1000 high at the top-left of the 1080 x 1920 screen (its top at y 1920).
    const struct {
        const char* what;
        float contentHeight, scroll;
        bool up, down;
        float barTop, barLength;
    } cases[] = {
        {"fits", 800, 0, false, false, 0, 0},
        {"fits exactly", 1000, 0, false, false, 0, 0},
        {"half a pixel over is rounding", 1000.4f, 0, false, false, 0, 0},
        {"at the top of a long list", 4000, 0, false, true, 1920, 250},
        {"in the middle", 4000, 1500, true, true, 1920 - 375, 250},
        {"at the end", 4000, 3000, true, false, 1920 - 750, 250},
        {"scrolled past the end (clamped)", 4000, 3500, true, false, 1920 - 750, 250},
        // The bar never gets shorter than twice its width.
        {"a very long list", 100000, 0, false, true, 1920, 20},
    };
    for (const auto& c : cases) {
        Node& view = Scroller(canvas, "View", {500, 1000}, {0, 0}, c.contentHeight);
        view.Get<ScrollView>()->scroll = c.scroll;
        const UiScrollHint h = UiScrollHintOf(view, 10.0f);
        EXPECT_EQ(h.up, c.up) << c.what;
        EXPECT_EQ(h.down, c.down) << c.what;
        if (c.up || c.down) {
            // Along the view's right edge, half a width in.
            ExpectRect(h.bar, {485, c.barTop - c.barLength}, {495, c.barTop}, c.what);
        } else {
            EXPECT_TRUE(h.bar.Empty()) << c.what;
        }
        view.Destroy();
        e.Frame(0.01f);
    }
}

namespace {

// A bare engine with a canvas and a frame driver; buttons count their taps.
struct Pointer {
    Engine engine;
    Node* canvas;
    std::vector<std::pair<std::string, int>> taps;

    Pointer() { canvas = &Rect(engine.root(), "Canvas", {0, 0}, {0, 0}); }

    Button& AddButton(Node& parent, const std::string& name, Vec2 size, Vec2 pos) {
        Node& n = Rect(parent, name, size, pos);
        n.Add<Image>();
        Button& b = n.Add<Button>();
        taps.emplace_back(name, 0);
        const std::size_t slot = taps.size() - 1;
        b.AddListener([this, slot] { ++taps[slot].second; });
        return b;
    }
    int Taps(const std::string& name) const {
        for (const auto& t : taps) {
            if (t.first == name)
                return t.second;
        }
        return -1;
    }
    int AllTaps() const {
        int n = 0;
        for (const auto& t : taps)
            n += t.second;
        return n;
    }
    void Frame() { engine.Frame(1.0f / 61.0f); }
    // Screen point from top-left based coordinates, as the scenes are written.
    static Vec2 At(float x, float yDown) { return {x, 1920.0f - yDown}; }
    void Press(Vec2 p) {
        engine.input.InjectPointerDown(p);
        Frame();
    }
    void Move(Vec2 p) {
        engine.input.InjectPointerMove(p);
        Frame();
    }
    void Release(Vec2 p) {
        engine.input.InjectPointerUp(p);
        Frame();
    }
};

}  // namespace

TEST(UiPointer, APressGoesToTheTopmostLiveButtonAndTapsOnReleaseOverIt) {
    // A (0..400) and B (500..900) side by side; C over the right half of A; an inactive
    // button and a disabled one over B; a blocking picture over the far right of B; a
    // picture button whose press lands on its own picture.
    Pointer s;
    Node& c = *s.canvas;
    s.AddButton(c, "A", {400, 200}, {0, 0});
    s.AddButton(c, "B", {400, 200}, {500, 0});
    s.AddButton(c, "C", {200, 200}, {200, 0});
    s.AddButton(c, "Hidden", {400, 200}, {500, 0}).node().SetActive(false);
    s.AddButton(c, "Disabled", {100, 200}, {500, 0}).interactable = false;
    s.engine.Find("Canvas/Disabled")->Get<Image>()->catchesPointer = false;
    Rect(c, "Cover", {100, 200}, {800, 0}).Add<Image>().tint = Color(0.0f);
    Button& pic = s.AddButton(c, "Pic", {200, 200}, {0, -400});
    Rect(pic.node(), "Image", {100, 100}, {50, -50}).Add<Image>();

    const struct {
        const char* what;
        Vec2 press, release;
        const char* tapped;  // null: nothing
    } cases[] = {
        {"on A", Pointer::At(100, 100), Pointer::At(110, 90), "A"},
        {"on the part of A under C", Pointer::At(300, 100), Pointer::At(300, 100), "C"},
        {"on A, released on B", Pointer::At(100, 100), Pointer::At(600, 100), nullptr},
        {"on B, released on A", Pointer::At(600, 100), Pointer::At(100, 100), nullptr},
        {"under an inactive button", Pointer::At(700, 100), Pointer::At(700, 100), "B"},
        {"under a disabled button", Pointer::At(550, 100), Pointer::At(550, 100), "B"},
        {"on a picture over B", Pointer::At(850, 100), Pointer::At(850, 100), nullptr},
        {"between buttons", Pointer::At(450, 100), Pointer::At(450, 100), nullptr},
        {"on a picture button's picture", Pointer::At(100, 500), Pointer::At(100, 500), "Pic"},
        {"on a picture button's margin", Pointer::At(10, 410), Pointer::At(10, 410), "Pic"},
        {"left edge in, right edge out", Pointer::At(0, 0.5f), Pointer::At(400, 100), nullptr},
    };
    for (const auto& k : cases) {
        const int before = s.AllTaps();
        const int beforeNamed = k.tapped ? s.Taps(k.tapped) : 0;
        s.Press(k.press);
        EXPECT_EQ(s.AllTaps(), before) << k.what << ": tapped on the press";
        s.Release(k.release);
        if (k.tapped) {
            EXPECT_EQ(s.Taps(k.tapped), beforeNamed + 1) << k.what;
            EXPECT_EQ(s.AllTaps(), before + 1) << k.what;
        } else {
            EXPECT_EQ(s.AllTaps(), before) << k.what;
        }
    }
}

TEST(UiPointer, PressAndReleaseWithinOneFrameStillTapOnce) {
    Pointer s;
    s.AddButton(*s.canvas, "A", {400, 200}, {0, 0});
    s.engine.input.InjectPointerDown(Pointer::At(100, 100));
    s.engine.input.InjectPointerUp(Pointer::At(100, 100));
    s.Frame();
    EXPECT_EQ(s.Taps("A"), 1);
    // A press on empty space released on the button taps nothing.
    s.engine.input.InjectPointerDown(Pointer::At(700, 700));
    s.engine.input.InjectPointerUp(Pointer::At(100, 100));
    s.Frame();
    EXPECT_EQ(s.Taps("A"), 1);
}

TEST(UiPointer, LeavingAButtonAndComingBackStillTaps) {
    Pointer s;
    s.AddButton(*s.canvas, "A", {400, 200}, {0, 0});
    s.Press(Pointer::At(100, 100));
    s.Move(Pointer::At(900, 900));
    s.Move(Pointer::At(120, 100));
    s.Release(Pointer::At(120, 100));
    EXPECT_EQ(s.Taps("A"), 1) << "outside a scroll view, moving away is not a drag";
}

TEST(UiPointer, ButtonsOutsideTheirViewportCannotBePressed) {
    Pointer s;
    Node& view = Scroller(*s.canvas, "View", {400, 400}, {0, 0}, 2000);
    Node& content = *view.Find("Viewport/Content");
    s.AddButton(content, "Inside", {400, 100}, {0, 0});
    s.AddButton(content, "Below", {400, 100}, {0, -450});  // hangs out under the viewport
    s.Press(Pointer::At(100, 470));
    s.Release(Pointer::At(100, 470));
    EXPECT_EQ(s.Taps("Below"), 0);
    // Scrolled into view, the same button answers at its new place.
    view.Get<ScrollView>()->scroll = 200;
    s.Press(Pointer::At(100, 270));
    s.Release(Pointer::At(100, 270));
    EXPECT_EQ(s.Taps("Below"), 1);
    // The first one now sits above the viewport, outside the clip, over nothing else.
    s.Press(Pointer::At(100, -150));
    s.Release(Pointer::At(100, -150));
    EXPECT_EQ(s.Taps("Inside"), 0);
}

TEST(UiPointer, DraggingAViewScrollsItWithinItsContentAndTapsNothing) {
    const struct {
        const char* what;
        float startScroll;
        float drag;  // pixels upward
        float scroll;
        bool taps;
    } cases[] = {
        {"up", 0, 300, 300, false},
        {"up past the end", 0, 5000, 1600, false},
        {"down past the start", 200, -900, 0, false},
        {"down", 500, -200, 300, false},
        {"a little jitter", 100, 6, 100, true},
    };
    for (const auto& c : cases) {
        Pointer s;
        Node& view = Scroller(*s.canvas, "View", {400, 400}, {0, 0}, 2000);
        view.Get<ScrollView>()->scroll = c.startScroll;
        s.AddButton(*view.Find("Viewport/Content"), "Row", {400, 2000}, {0, 0});
        const Vec2 from = Pointer::At(200, 300);
        s.Press(from);
        // In steps, as a finger moves over several frames.
        for (int i = 1; i <= 4; ++i)
            s.Move(from + Vec2(0.0f, c.drag * static_cast<float>(i) / 4));
        s.Release(from + Vec2(0.0f, c.drag));
        EXPECT_NEAR(view.Get<ScrollView>()->scroll, c.scroll, 0.01f) << c.what;
        EXPECT_EQ(s.Taps("Row"), c.taps ? 1 : 0) << c.what;
    }
}

TEST(UiPointer, DragsInsideNestedViewsMoveTheInnermostView) {
    Pointer s;
    Node& outer = Scroller(*s.canvas, "Outer", {800, 800}, {0, 0}, 3000);
    Node& inner = Scroller(*outer.Find("Viewport/Content"), "Inner", {400, 400}, {0, 0}, 1000);
    s.Press(Pointer::At(100, 100));
    s.Move(Pointer::At(100, 0));
    s.Release(Pointer::At(100, 0));
    EXPECT_NEAR(inner.Get<ScrollView>()->scroll, 100, 0.01f);
    EXPECT_NEAR(outer.Get<ScrollView>()->scroll, 0, 0.01f);
    // Outside the inner view the outer one moves.
    s.Press(Pointer::At(600, 600));
    s.Move(Pointer::At(600, 450));
    s.Release(Pointer::At(600, 450));
    EXPECT_NEAR(outer.Get<ScrollView>()->scroll, 150, 0.01f);
}

TEST(UiPointer, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnds) {
    Pointer s;
    s.engine.display.pixelsPerCss = 2.0f;  // a line: 40 CSS pixels, 80 of the screen's
    Node& left = Scroller(*s.canvas, "Left", {400, 400}, {0, 0}, 2000);
    Node& right = Scroller(*s.canvas, "Right", {400, 400}, {500, 0}, 1000);
    s.AddButton(*left.Find("Viewport/Content"), "Row", {400, 2000}, {0, 0});
    ScrollView& l = *left.Get<ScrollView>();
    ScrollView& r = *right.Get<ScrollView>();
    const struct {
        const char* what;
        Vec2 at;
        float lines;  // positive: rolled away, towards the top
        float left, right;
    } steps[] = {
        {"three lines down, over the left list", Pointer::At(200, 200), -3, 240, 0},
        {"a touchpad's fraction", Pointer::At(200, 200), -0.5f, 280, 0},
        {"far down: the left list stops at its end", Pointer::At(200, 200), -100, 1600, 0},
        {"over the right list only it moves", Pointer::At(700, 200), -2, 1600, 160},
        {"up past the top of the right list", Pointer::At(700, 200), 50, 1600, 0},
        {"outside both lists nothing moves", Pointer::At(200, 1000), 5, 1600, 0},
        {"back up on the left", Pointer::At(200, 399), 5, 1200, 0},
    };
    for (const auto& c : steps) {
        s.engine.input.InjectWheel(c.at, c.lines);
        s.Frame();
        EXPECT_NEAR(l.scroll, c.left, 0.01f) << c.what;
        EXPECT_NEAR(r.scroll, c.right, 0.01f) << c.what;
    }
    // Rolling the wheel presses nothing, and takes nothing from the steering.
    EXPECT_EQ(s.AllTaps(), 0);
    EXPECT_FALSE(s.engine.input.PointerOverUi());
    EXPECT_FALSE(s.engine.input.PointerDown());
}

TEST(UiPointer, PointerOverUiCoversAPressThatBeganOnTheInterface) {
    Pointer s;
    s.AddButton(*s.canvas, "A", {400, 200}, {0, 0});
    const Input& in = s.engine.input;
    s.Press(Pointer::At(100, 100));
    EXPECT_TRUE(in.PointerOverUi()) << "press frame";
    s.Move(Pointer::At(900, 1500));
    EXPECT_TRUE(in.PointerOverUi()) << "dragged away, still the interface's press";
    s.Release(Pointer::At(900, 1500));
    EXPECT_TRUE(in.PointerOverUi()) << "release frame";
    s.Frame();
    EXPECT_FALSE(in.PointerOverUi()) << "after the release";
    // A press on empty screen is the game's, even when it moves over a button.
    s.Press(Pointer::At(900, 1500));
    EXPECT_FALSE(in.PointerOverUi());
    s.Move(Pointer::At(100, 100));
    EXPECT_FALSE(in.PointerOverUi());
    s.Release(Pointer::At(100, 100));
    EXPECT_FALSE(in.PointerOverUi());
    EXPECT_EQ(s.Taps("A"), 0);
}

namespace {

// Notes, in its step, whether a tap of this frame had already run.
class FrameWatcher : public Component {
public:
    bool* tapped = nullptr;
    bool sawTapInItsFrame = false;
    void OnFrame() override {
        if (*tapped)
            sawTapInItsFrame = true;
    }
};

}  // namespace

TEST(UiPointer, TapsRunBeforeTheComponentsStepsOfTheirFrame) {
    Pointer s;
    bool tapped = false;
    s.AddButton(*s.canvas, "A", {400, 200}, {0, 0}).AddListener([&] { tapped = true; });
    FrameWatcher& w = s.engine.root().AddChild("Watcher").Add<FrameWatcher>();
    w.tapped = &tapped;
    s.Press(Pointer::At(100, 100));
    s.Release(Pointer::At(100, 100));
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(w.sawTapInItsFrame);
}

TEST(UiPointer, AButtonGoneBeforeTheReleaseIsNotTapped) {
    Pointer s;
    Button& a = s.AddButton(*s.canvas, "A", {400, 200}, {0, 0});
    s.Press(Pointer::At(100, 100));
    a.node().Destroy();
    s.Frame();  // the node is removed at the end of this frame
    // A new button in the same place, perhaps at the same address, was not pressed.
    s.AddButton(*s.canvas, "A2", {400, 200}, {0, 0});
    s.Release(Pointer::At(100, 100));
    EXPECT_EQ(s.Taps("A2"), 0);
    // A handler that removes its own screen leaves the dispatch working.
    Button& b = s.AddButton(*s.canvas, "B", {400, 200}, {0, -300});
    b.AddListener([&b] { b.node().Destroy(); });
    s.Press(Pointer::At(100, 400));
    s.Release(Pointer::At(100, 400));
    EXPECT_EQ(s.Taps("B"), 1);
    s.Press(Pointer::At(100, 100));
    s.Release(Pointer::At(100, 100));
    EXPECT_EQ(s.Taps("A2"), 1);
}

namespace {

// A whole game with a test panel on top of its canvas: rows of buttons in a scroll view
// (the content ends 100 pixels short of the last row, so scrolling has to stop early) and
// a button under a cover, tapped by the pilot.
struct PilotPanel {
    Game g{{.seed = 5, .clipLength = 0.8f, .pilot = PilotOptions{}}};
    std::vector<int> taps = std::vector<int>(24, 0);
    int coveredTaps = 0;
    Node* view = nullptr;

    PilotPanel() {
        // Whatever screen the game shows lies under the panel, so any moment will do.
        g.Frames(2);
        Node& canvas = *g.engine().Find("Canvas");
        Node& panel = Rect(canvas, "Panel", {1080, 1920}, {0, 0});
        view = &Scroller(panel, "List", {1080, 600}, {0, -200}, 24 * 150 - 100);
        Node& content = *view->Find("Viewport/Content");
        for (int i = 0; i < 24; ++i) {
            Node& row = Rect(content, "Item_" + std::to_string(i), {1000, 140},
                             {40, -150.0f * static_cast<float>(i)});
            row.Add<Image>();
            row.Add<Button>().AddListener([this, i] { ++taps[static_cast<std::size_t>(i)]; });
            Rect(row, "Text", {200, 60}, {20, -40});
        }
        Node& covered = Rect(panel, "Covered", {300, 100}, {0, -1000});
        covered.Add<Button>().AddListener([this] { ++coveredTaps; });
        Rect(panel, "Cover", {400, 200}, {0, -950}).Add<Image>();
        Node& off = Rect(panel, "Inactive", {300, 100}, {0, -1300});
        off.Add<Button>();
        off.SetActive(false);
        Rect(panel, "Offscreen", {300, 100}, {2000, -1300}).Add<Button>();
    }
    Pilot& pilot() { return *g.session->pilot(); }
};

}  // namespace

TEST(PilotTap, PressesAndReleasesOverTwoFramesThroughInput) {
    PilotPanel p;
    ASSERT_TRUE(p.pilot().Tap("Canvas/Panel/List/Viewport/Content/Item_1"));
    EXPECT_FALSE(p.pilot().Tap("Canvas/Panel/List/Viewport/Content/Item_2"))
        << "a second tap while the first is not released";
    p.g.Frames(1);
    EXPECT_EQ(p.taps[1], 0) << "only pressed so far";
    EXPECT_TRUE(p.g.engine().input.PointerHeld());
    p.g.Frames(1);
    EXPECT_EQ(p.taps[1], 1);
    EXPECT_FALSE(p.pilot().tapping());
    p.g.Frames(3);
    EXPECT_EQ(p.taps[1], 1);
    // Tapping a child taps the button it belongs to.
    ASSERT_TRUE(p.pilot().Tap("Canvas/Panel/List/Viewport/Content/Item_0/Text"));
    p.g.Frames(2);
    EXPECT_EQ(p.taps[0], 1);
}

TEST(PilotTap, ScrollsARowIntoViewFirst) {
    PilotPanel p;
    ScrollView& list = *p.view->Get<ScrollView>();
    const struct {
        int row;
        float scrollAfter;  // the least change of scroll that shows the row whole
    } cases[] = {
        {20, 20 * 150 + 140 - 600}, {21, 21 * 150 + 140 - 600}, {3, 3 * 150}, {1, 150}, {0, 0}};
    for (const auto& c : cases) {
        const std::string path = "Canvas/Panel/List/Viewport/Content/Item_" + std::to_string(c.row);
        ASSERT_TRUE(p.pilot().Tap(path)) << path;
        p.g.Frames(2);
        EXPECT_EQ(p.taps[static_cast<std::size_t>(c.row)], 1) << path;
        EXPECT_NEAR(list.scroll, c.scrollAfter, 0.01f) << path;
    }
    // The last row cannot be pulled further up than the content reaches; the part of it
    // that shows is still tapped.
    ASSERT_TRUE(p.pilot().Tap("Canvas/Panel/List/Viewport/Content/Item_23"));
    p.g.Frames(2);
    EXPECT_NEAR(list.scroll, 24 * 150 - 100 - 600, 0.01f);
    EXPECT_EQ(p.taps[23], 1);
}

TEST(PilotTap, RefusesWhatAFingerCouldNotTap) {
    PilotPanel p;
    for (const char* path :
         {"Canvas/Panel/Missing", "Canvas/Panel/Inactive", "Canvas/Panel/Offscreen",
          "Canvas/Panel/Covered", "Canvas/Panel/Cover", "Main"}) {
        EXPECT_FALSE(p.pilot().Tap(path)) << path;
        EXPECT_FALSE(p.pilot().tapping()) << path;
    }
    p.g.Frames(3);
    EXPECT_EQ(p.coveredTaps, 0);
    // With a finger already down nothing is queued either.
    p.g.engine().input.InjectPointerDown({5, 5});
    p.g.Frames(1);
    EXPECT_FALSE(p.pilot().Tap("Canvas/Panel/List/Viewport/Content/Item_0"));
}

}  // namespace mv::test
