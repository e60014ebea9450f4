// The world pass left out under a screen the interface paints over whole: only a plain,
// opaque rectangle over every pixel hides it, and of the game's own screens only the intro
// does; the menus and the levels show the world.
#include <gtest/gtest.h>

#include <memory>

#include "core/Main.h"
#include "platform/gl/GlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "screens/ScreenPaths.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {
namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// A canvas over the screen with one layer filling it and, on the layer, a rectangle that a
// case shapes.
struct Shape {
    float alpha = 1.0f;
    bool image = true;     // an Image on it (else only its UiRect)
    bool picture = false;  // the Image draws a picture
    bool nested = false;   // in a box of its own on the layer
    bool scrolls = false;  // in the viewport of a scroll view on the layer
    int height = kHeight;
    bool on = true, layerOn = true;
};

bool Hides(const Shape& s) {
    Engine engine;
    engine.display.Resize(kWidth, kHeight);
    Node& canvas = engine.root().AddChild("Canvas");
    canvas.Add<UiRect>().fill = true;
    Node& layer = canvas.AddChild("Layer");
    layer.Add<UiRect>().fill = true;
    layer.SetActive(s.layerOn);
    Node* parent = &layer;
    if (s.nested) {
        parent = &layer.AddChild("Box");
        parent->Add<UiRect>().fill = true;
    }
    if (s.scrolls) {
        layer.Add<ScrollView>();
        parent = &layer.AddChild("Viewport");
        parent->Add<UiRect>().fill = true;
    }
    Node& rect = parent->AddChild("Background");
    UiRect& r = rect.Add<UiRect>();
    r.size = {static_cast<float>(kWidth), static_cast<float>(s.height)};
    r.anchor = r.pivot = {0.0f, 0.0f};
    if (s.image) {
        Image& image = rect.Add<Image>();
        image.tint = Color(0.0f, 0.0f, 0.0f, s.alpha);
        if (s.picture) {
            image.picture = std::make_shared<Picture>();
            image.picture->path = "bg_panel";
        }
    }
    rect.SetActive(s.on);
    return UiHidesWorld(canvas, UiDisplayFrame(engine), kWidth, kHeight);
}

TEST(WorldCover, OnlyAPlainOpaqueRectangleOverTheWholeScreenHidesTheWorld) {
    struct Case {
        const char* what;
        Shape shape;
        bool hides;
    } cases[] = {
        {"a black rectangle over the screen", {}, true},
        {"the same, a level further down", {.nested = true}, true},
        {"all but opaque", {.alpha = 0.99f}, false},
        {"a picture, which may let the world through", {.picture = true}, false},
        {"a pixel short of the top", {.height = kHeight - 1}, false},
        {"only a rectangle, nothing drawn on it", {.image = false}, false},
        {"inside a scroll view, which clips it", {.scrolls = true}, false},
        {"switched off", {.on = false}, false},
        {"its layer switched off", {.layerOn = false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hides(c.shape), c.hides);
    }
}

TEST(WorldCover, TheIntroHidesTheWorldAndTheMenusAndLevelsShowIt) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"level_0", 1}}});
    const auto hides = [&] {
        const Node* canvas = g.engine().Find("Canvas");
        return canvas && UiHidesWorld(*canvas, UiDisplayFrame(g.engine()), kWidth, kHeight);
    };
    g.Frames(1);
    ASSERT_EQ(g.top(), kScreenIntro);
    EXPECT_TRUE(hides()) << "the intro's black screen";
    g.PastIntro();
    // The first start shows the languages screen, over the world.
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_FALSE(hides()) << "screen " << g.top();
    g.Tap(screens::BackPath(kScreenLanguages));
    ASSERT_EQ(g.top(), kScreenMain);
    EXPECT_FALSE(hides()) << "screen " << g.top();
    g.Tap(screens::kPathPlay);
    EXPECT_FALSE(hides()) << "screen " << g.top();
    g.Tap(screens::kPathStart);
    ASSERT_EQ(g.main().state, kStatePlaying);
    EXPECT_FALSE(hides()) << "a level";
}

}  // namespace
}  // namespace mv::test
