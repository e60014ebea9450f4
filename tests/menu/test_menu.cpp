// The menu engine on the real scene: the layer stack, how Open sizes a layer, its head and
// its list, the value choosers' stepping and callbacks, and the intro logo's animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/MenuStyleIds.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/MenuScene.h"

namespace mv::test {

namespace {

menuItem PictureItem(int style, int col = kPlaceCentre) {
    menuItem it;
    it.type = kItemPicture;
    it.col = col;
    it.style = style;
    return it;
}

}  // namespace

// --- Layer stack ---

TEST(MenuStack, OpenPushesCloseUncoversTheLayerBelow) {
    MenuScene s;
    Menu& m = *s.menu;
    EXPECT_EQ(m.GetLast(), 0);
    m.Close();  // nothing open: nothing happens
    EXPECT_TRUE(m.layers.empty());

    const MenuList list = MakeMenuList({PictureItem(14)});
    m.Open(130, 1, 3, 4, {}, list);
    EXPECT_EQ(m.GetLast(), 130);
    EXPECT_EQ(m.items.back(), list) << "the layer keeps the caller's own list";
    Node* first = m.layers.back();
    EXPECT_EQ(first->name(), "130");
    EXPECT_EQ(first->parent(), m.trLayers);

    // The same screen twice stacks two layers; one Close uncovers the other.
    m.Open(130, 1, 3, 4, {}, MakeMenuList({PictureItem(14)}));
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.GetLast(), 130);
    EXPECT_NE(m.layers.back(), first);
    m.Close();
    EXPECT_EQ(m.layers.back(), first);
    EXPECT_EQ(m.GetLast(), 130);
    m.Close();
    EXPECT_EQ(m.GetLast(), 0);

    // A closed layer stays until the end of the frame, then it is gone from the scene.
    s.Frames(1);
    EXPECT_TRUE(m.trLayers->children().empty());
}

TEST(MenuStack, CloseAllEmptiesBothLists) {
    MenuScene s;
    Menu& m = *s.menu;
    for (int id : {100, 180, 160})
        m.Open(id, 16, 17, 18, {}, MakeMenuList({PictureItem(14)}));
    EXPECT_EQ(m.GetLast(), 160);
    EXPECT_EQ(m.items.size(), 3u);
    m.CloseAll();
    EXPECT_TRUE(m.layers.empty());
    EXPECT_TRUE(m.items.empty());
    EXPECT_EQ(m.GetLast(), 0);
}

TEST(MenuStack, StyleTableHasTheFixedStylesAndGrows) {
    MenuScene s;
    Menu& m = *s.menu;
    ASSERT_EQ(m.styles.size(), static_cast<std::size_t>(kStyleCount));
    EXPECT_EQ(m.styles[9].fontColor, Main::HexToColor("9C4200"));
    EXPECT_EQ(m.styles[9].itemColor, Main::HexToColor("444444"));
    EXPECT_EQ(m.styles[9].bgColor, Main::HexToColor("999999"));
    EXPECT_EQ(m.styles[16].bgColor, Main::HexToColor("0000009c"));
    EXPECT_EQ(m.styles[21].padding, Vec2(0.0f, -1.5f));
    EXPECT_EQ(m.styles[26].size, Vec2(200.0f, 0.0f));
    EXPECT_EQ(m.styles[7].size, m.styles[19].size);
    EXPECT_EQ(m.styles[5].itemColor, Color(0, 0, 0, 1));
    EXPECT_EQ(m.styles[0].bgColor, Color(0.0f));
    menuStyle extra;
    extra.fontSize = 3.0f;
    m.AddStyle(extra);
    ASSERT_EQ(m.styles.size(), static_cast<std::size_t>(kStyleCount) + 1);
    EXPECT_EQ(m.styles[kStyleCount].fontSize, 3.0f);
}

// --- Open: layer, head and list geometry ---

TEST(MenuOpen, ScreenLayerLeavesTheTopThirdFree) {
    MenuScene s(1080, 1920);
    s.main->baseUnit = 1.0f;  // Open recomputes it
    s.menu->Open(100, 1, 2, 4, {}, MakeMenuList({PictureItem(14)}));
    EXPECT_FLOAT_EQ(s.main->baseUnit, 80.64f);
    Node& layer = *s.menu->layers.back();
    const UiRect& r = MenuScene::Rect(layer);
    EXPECT_FLOAT_EQ(r.size.x, 1080.0f);
    EXPECT_FLOAT_EQ(r.size.y, 1286.4f);
    EXPECT_FLOAT_EQ(r.position.x, 0.0f);
    EXPECT_FLOAT_EQ(r.position.y, -316.8f);
    // On screen it touches the bottom and both sides.
    const ScreenRect sr = UiScreenRect(layer);
    EXPECT_NEAR(sr.min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(sr.min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(sr.max.x, 1080.0f, 1e-3f);
    EXPECT_NEAR(sr.max.y, 1286.4f, 1e-3f);
}

TEST(MenuOpen, ListFillsTheLayerBelowTheHeadAndItsItemsHangFromTheTop) {
    MenuScene s(1080, 1920);
    // Intro styles: black layer over the whole screen, a head of half the screen less 1.5u.
    s.menu->Open(170, 20, 21, 22, {}, MakeMenuList({PictureItem(23)}));
    const float u = s.main->baseUnit;
    Node& layer = *s.menu->layers.back();
    EXPECT_EQ(layer.Get<Image>()->tint, Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(MenuScene::Rect(layer).size.y, 1920.0f);
    const float hh = 960.0f - 1.5f * u;
    EXPECT_NEAR(MenuScene::Rect(*layer.Child("Head")).size.y, hh, 1e-3f);
    const UiRect& area = MenuScene::Rect(*layer.Child("Items"));
    EXPECT_NEAR(area.position.y, 960.0f - hh, 1e-3f);
    EXPECT_NEAR(area.size.y, 1920.0f - hh, 1e-3f);
    EXPECT_FLOAT_EQ(area.size.x, 1080.0f);

    // The logo, 6.05u wide, is centred at the top of the list, below the head.
    Node& logo = s.ListItem(0);
    const ScreenRect lr = UiScreenRect(logo);
    EXPECT_NEAR(lr.Size().x, 6.05f * u, 1e-2f);
    EXPECT_NEAR(lr.Center().x, 540.0f, 1e-2f);
    EXPECT_NEAR(lr.max.y, 1920.0f - hh, 1e-2f);
    // The content is as high as its items plus the list style's bottom padding (0 here).
    EXPECT_NEAR(MenuScene::Rect(*layer.Find("Items/Viewport/Content")).size.y, 3.0f * u, 1e-3f);
}

struct HeadCase {
    const char* name;
    int headStyle;
    int headItems;  // number of 2u square pictures in the head, one per line
    bool built;
    float heightUnits;  // expected head height in base units
};

void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(MenuHead, IsBuiltOnlyWhenItHasItemsOrAStyleHeight) {
    const HeadCase& c = GetParam();
    MenuScene s(1080, 1920);
    std::vector<menuItem> head(static_cast<std::size_t>(c.headItems), PictureItem(14));
    s.menu->Open(110, 1, c.headStyle, 4, head, MakeMenuList({PictureItem(14)}));
    const float u = s.main->baseUnit;
    Node& layer = *s.menu->layers.back();
    const UiRect& hr = MenuScene::Rect(*layer.Child("Head"));
    const UiRect& lr = MenuScene::Rect(layer);
    const float hh = c.heightUnits * u;
    if (c.built) {
        EXPECT_NEAR(hr.size.y, hh, 1e-3f);
        EXPECT_FLOAT_EQ(hr.size.x, lr.size.x);
        EXPECT_FLOAT_EQ(hr.position.y, lr.size.y / 2.0f);
    } else {
        EXPECT_EQ(hr.size, Vec2(0.0f)) << "an unbuilt head is left as the template made it";
    }
    EXPECT_EQ(layer.Child("Head")->children().size(), static_cast<std::size_t>(c.headItems));
    const UiRect& area = MenuScene::Rect(*layer.Child("Items"));
    EXPECT_NEAR(area.position.y, lr.size.y / 2.0f - hh, 1e-3f);
    EXPECT_NEAR(area.size.y, lr.size.y - hh, 1e-3f);
    // List style 4 adds 1.3u below the last item.
    EXPECT_NEAR(MenuScene::Rect(*layer.Find("Items/Viewport/Content")).size.y, 2 * u + 1.3f * u,
                1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuHead,
                         ::testing::Values(HeadCase{"NoItemsNoStyleHeight", 22, 0, false, 0.0f},
                                           HeadCase{"StylePaddingOnly", 3, 0, true, 0.7f},
                                           HeadCase{"StyleSizeOnly", 2, 0, true, 0.6f},
                                           HeadCase{"ItemsOnly", 22, 2, true, 4.0f},
                                           HeadCase{"ItemsPlusStylePadding", 3, 1, true, 2.7f},
                                           HeadCase{"StyleSizeWinsOverItems", 2, 2, true, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuOpen, EmptyListLeavesTheListAreaUntouched) {
    MenuScene s;
    s.menu->Open(160, 16, 17, 18, {PictureItem(14)}, MakeMenuList());
    Node& layer = *s.menu->layers.back();
    EXPECT_EQ(MenuScene::Rect(*layer.Child("Items")).size, Vec2(0.0f));
    EXPECT_TRUE(layer.Find("Items/Viewport/Content")->children().empty());
    EXPECT_EQ(layer.Child("Head")->Child("Item_0")->name(), "Item_0");
    // A missing list is an empty one.
    s.menu->Open(180, 16, 17, 18, {}, nullptr);
    EXPECT_EQ(s.menu->GetLast(), 180);
    EXPECT_TRUE(s.menu->items.back()->empty());
}

// --- Buttons and value choosers ---

TEST(MenuButtons, TapCallsTheItemsFunctionOnceWithZero) {
    MenuScene s;
    std::vector<int> calls;
    menuItem withFun;
    withFun.type = kItemTextButton;
    withFun.style = 7;
    withFun.text = "Play";
    withFun.fun = [&](int v) { calls.push_back(v); };
    menuItem pictureWithFun = withFun;
    pictureWithFun.type = kItemPictureButton;
    pictureWithFun.style = 5;
    menuItem withoutFun = withFun;
    withoutFun.fun = nullptr;
    s.menu->Open(100, 1, 2, 4, {}, MakeMenuList({withFun, pictureWithFun, withoutFun}));
    s.ListItem(0).Get<Button>()->Tap();
    EXPECT_EQ(calls, std::vector<int>{0});
    s.ListItem(1).Get<Button>()->Tap();
    EXPECT_EQ(calls, (std::vector<int>{0, 0}));
    s.ListItem(2).Get<Button>()->Tap();  // no fun: nothing
    EXPECT_EQ(calls, (std::vector<int>{0, 0}));
}

namespace {

// A layer with one chooser of style 9 at index 1 (a text above it) and a call log.
struct ChooserScreen {
    explicit ChooserScreen(MenuScene& s, int values, int start,
                           std::vector<std::string> names = {}) {
        menuItem caption;
        caption.type = kItemText;
        caption.style = 8;
        caption.text = "Volume";
        menuItem ch;
        ch.type = kItemChooser;
        ch.style = 9;
        ch.id = start;
        ch.names = std::move(names);
        for (int k = 0; k < values; ++k)
            ch.items.push_back(5 + k);
        ch.fun = [this](int v) { calls.push_back(v); };
        list = MakeMenuList({caption, ch});
        s.menu->Open(130, 1, 3, 4, {}, list);
    }
    MenuList list;
    std::vector<int> calls;
};

enum Arrow { L = 1, R = 2 };

struct StepCase {
    const char* name;
    int values;
    int start;
    std::vector<Arrow> taps;
    std::vector<int> calls;  // expected callback arguments, in order
    int shown;               // value shown at the end
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserStep : public ::testing::TestWithParam<StepCase> {};

}  // namespace

TEST_P(ChooserStep, StepsWithinItsRangeAndCallsBackOncePerRealStep) {
    const StepCase& c = GetParam();
    MenuScene s;
    ChooserScreen screen(s, c.values, c.start);
    Node& e = s.ListItem(1);
    for (Arrow a : c.taps)
        e.Find(a == L ? "Button_left" : "Button_right")->Get<Button>()->Tap();
    EXPECT_EQ(screen.calls, c.calls);
    EXPECT_EQ((*screen.list)[1].id, c.shown) << "the caller's list holds the value shown";
    EXPECT_EQ(e.Child("Text")->Get<TextLabel>()->text,
              s.main->phrasesInterface[static_cast<std::size_t>(5 + c.shown)]);
    const menuStyle& st = s.menu->styles[9];
    EXPECT_EQ(MenuScene::Tint(e, "Button_left/Image"), c.shown >= 1 ? st.itemColor : st.bgColor);
    EXPECT_EQ(MenuScene::Tint(e, "Button_right/Image"),
              c.shown < c.values - 1 ? st.itemColor : st.bgColor);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ChooserStep,
    ::testing::Values(StepCase{"ShownAsOpened", 3, 0, {}, {}, 0},
                      StepCase{"OneRightStep", 3, 0, {R}, {1}, 1},
                      StepCase{"RightPastTheEnd", 3, 0, {R, R, R, R}, {1, 2}, 2},
                      StepCase{"LeftAtTheStart", 3, 0, {L}, {}, 0},
                      StepCase{"LeftFromTheEnd", 3, 2, {L, L, L}, {1, 0}, 0},
                      StepCase{"BackAndForth", 4, 1, {R, L, L, R}, {2, 1, 0, 1}, 1},
                      StepCase{"SingleValueIgnoresBoth", 1, 0, {L, R}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuChooser, NamesGiveTheTextsAndItemsTheCount) {
    MenuScene s;
    ChooserScreen screen(s, 2, 0, {"Quiet", "Loud", "Never shown"});
    Node& e = s.ListItem(1);
    EXPECT_EQ(e.Child("Text")->Get<TextLabel>()->text, "Quiet");
    s.menu->ItemSelectAction(1, 2);
    s.menu->ItemSelectAction(1, 2);  // items has two entries: the third name is out of range
    EXPECT_EQ(e.Child("Text")->Get<TextLabel>()->text, "Loud");
    EXPECT_EQ(screen.calls, std::vector<int>{1});
    EXPECT_EQ(e.Child("Text")->Get<TextLabel>()->color, Main::HexToColor("9C4200"));
}

TEST(MenuChooser, RebuiltFromTheSameListShowsTheLastChoice) {
    MenuScene s;
    ChooserScreen screen(s, 3, 0);
    s.menu->ItemSelectAction(1, 2);
    s.menu->ItemSelectAction(1, 2);
    s.menu->Close();
    s.menu->Open(130, 1, 3, 4, {}, screen.list);
    Node& e = s.ListItem(1);
    EXPECT_EQ(e.Child("Text")->Get<TextLabel>()->text, s.main->phrasesInterface[7]);
    EXPECT_EQ(MenuScene::Tint(e, "Button_right/Image"), s.menu->styles[9].bgColor);
}

TEST(MenuChooser, OnlyTheTopLayersChoosersStep) {
    MenuScene s;
    ChooserScreen below(s, 3, 0);
    Node& lower = s.ListItem(1);
    // A message on top, whose list has a text where the chooser is below.
    menuItem text;
    text.type = kItemText;
    text.style = 8;
    text.text = "Rate us";
    s.menu->Open(180, 16, 17, 18, {}, MakeMenuList({text, text}));
    lower.Find("Button_right")->Get<Button>()->Tap();
    EXPECT_TRUE(below.calls.empty());
    EXPECT_EQ((*below.list)[1].id, 0);
    EXPECT_EQ(s.ListItem(1).Get<TextLabel>()->text, "Rate us");
    // Steps asked of the top layer for an index it does not have, or an unknown arrow, are
    // ignored.
    s.menu->ItemSelectAction(7, 2);
    s.menu->ItemSelectAction(-1, 1);
    s.menu->ItemSelectValue(7, 0);
    s.menu->Close();
    s.menu->ItemSelectAction(1, 3);
    EXPECT_TRUE(below.calls.empty());
    lower.Find("Button_right")->Get<Button>()->Tap();
    EXPECT_EQ(below.calls, std::vector<int>{1});
}

TEST(MenuChooser, PointerTapsReachTheArrowsWhereTheyAreDrawn) {
    MenuScene s;
    ChooserScreen screen(s, 3, 0);
    Node& e = s.ListItem(1);
    auto tap = [&](Node& n) {
        const Vec2 p = UiScreenRect(n).Center();
        s.engine->input.InjectPointerDown(p);
        s.Frames(1);
        s.engine->input.InjectPointerUp(p);
        s.Frames(1);
    };
    const ScreenRect row = UiScreenRect(e);
    const ScreenRect right = UiScreenRect(*e.Child("Button_right"));
    EXPECT_NEAR(right.max.x, row.max.x, 1e-2f);
    EXPECT_NEAR(right.max.y, row.max.y, 1e-2f);
    tap(*e.Child("Button_right"));
    tap(*e.Find("Button_right/Image"));  // the arrow's picture belongs to its button
    tap(*e.Child("Button_left"));
    EXPECT_EQ(screen.calls, (std::vector<int>{1, 2, 1}));

    // A pause layer over the whole screen keeps taps from the screen below.
    s.menu->Open(160, 16, 17, 18, {}, MakeMenuList());
    tap(*e.Child("Button_right"));
    EXPECT_EQ(screen.calls, (std::vector<int>{1, 2, 1}));
}

TEST(MenuChooser, CallbackMayRebuildTheScreen) {
    // A part chooser rebuilds its screen from inside its own callback.
    MenuScene s;
    MenuList list;
    std::vector<int> calls;
    auto build = [&](auto& self, int start) -> void {
        menuItem ch;
        ch.type = kItemChooser;
        ch.style = 9;
        ch.id = start;
        ch.names = {"0-9", "10-99"};
        ch.items = {0, 0};
        ch.fun = [&, self](int v) {
            calls.push_back(v);
            s.menu->Close();
            self(self, v);
        };
        list = MakeMenuList({ch});
        s.menu->Open(110, 1, 3, 4, {}, list);
    };
    build(build, 0);
    s.ListItem(0).Find("Button_right")->Get<Button>()->Tap();
    EXPECT_EQ(calls, std::vector<int>{1});
    ASSERT_EQ(s.menu->layers.size(), 1u);
    EXPECT_EQ(s.ListItem(0).Child("Text")->Get<TextLabel>()->text, "10-99");
    s.Frames(1);
    EXPECT_EQ(s.menu->trLayers->children().size(), 1u);
}

// --- The intro logo ---

namespace {

// The intro screen as the game opens it, over a base layer. Its end hands over to the
// controller, which opens the main screen on top of the base when a language was chosen
// before, and the languages screen on a first start.
struct IntroScreen {
    explicit IntroScreen(MenuScene& s, bool firstStart = false) : s(s) {
        s.main->gameLangSrc = firstStart ? 0 : 1;
        s.main->gameLangDest = 0;
        s.menu->Open(999);
        s.Frames(1);  // a frame has run, as when the controller opens the intro
        menuItem logo = PictureItem(23);
        logo.image = std::make_shared<Picture>(Picture{"logo"});
        logo.action = kActionIntroLogo;
        s.menu->Open(kScreenIntro, 20, 21, 22, {}, MakeMenuList({logo}));
        pic = s.ListItem(0).Get<Image>();
    }
    float Alpha() const { return pic->tint.a; }
    bool Ended() const { return s.menu->GetLast() != kScreenIntro; }
    MenuScene& s;
    Image* pic;
};

int FramesFor(float seconds) {
    return static_cast<int>(seconds / MenuScene::kDt + 0.5f);
}

}  // namespace

TEST(MenuIntro, LogoFadesInHoldsFadesOutThenEndsTheIntroOnce) {
    MenuScene s;
    IntroScreen intro(s);
    EXPECT_NEAR(intro.Alpha(), 2.0f * MenuScene::kDt, 1e-4f) << "the first step runs at once";
    EXPECT_EQ(intro.pic->tint.r, 1.0f);

    s.Frames(FramesFor(0.6f));
    EXPECT_EQ(intro.Alpha(), 1.0f);
    s.Frames(FramesFor(0.8f));  // 1.4 s: still held
    EXPECT_EQ(intro.Alpha(), 1.0f);
    EXPECT_FALSE(intro.Ended());
    s.Frames(FramesFor(0.6f));  // 2.0 s: fading out
    EXPECT_GT(intro.Alpha(), 0.1f);
    EXPECT_LT(intro.Alpha(), 0.9f);
    EXPECT_FALSE(intro.Ended());

    s.Frames(FramesFor(0.7f));  // 2.7 s: gone, and the controller has left the intro
    ASSERT_TRUE(intro.Ended());
    ASSERT_EQ(s.menu->layers.size(), 2u);
    EXPECT_EQ(s.menu->GetLast(), kScreenMain);
    Node* mainLayer = s.menu->layers.back();
    s.Frames(FramesFor(3.0f));
    EXPECT_EQ(s.menu->layers.back(), mainLayer) << "the intro was ended more than once";
    EXPECT_EQ(s.menu->layers.size(), 2u);
}

TEST(MenuIntro, ClosingTheIntroStopsTheAnimationWithoutEndingTheIntro) {
    MenuScene s;
    const std::size_t tasksBefore = s.engine->taskCount();
    IntroScreen intro(s);
    EXPECT_EQ(s.engine->taskCount(), tasksBefore + 1);
    s.Frames(FramesFor(1.0f));
    s.menu->Close();
    s.Frames(FramesFor(4.0f));
    EXPECT_EQ(s.menu->GetLast(), 999);
    EXPECT_EQ(s.menu->layers.size(), 1u);
    EXPECT_EQ(s.engine->taskCount(), tasksBefore);
}

TEST(MenuIntro, BackKeyOpensMainOnceWhereverTheAnimationIs) {
    // The back key replaces the intro by the main screen in the controller's step, before
    // the frame's sequences run: the closed layer is still in the scene then, and the logo
    // must not hand over as well, not even when its hand-over is due in that frame. On a
    // first start that hand-over would replace the main screen by the languages screen.
    struct Press {
        const char* when;
        bool atFadeEnd;  // else after one second
    };
    for (const Press p : {Press{"while shown", false}, Press{"as the fade ends", true}}) {
        SCOPED_TRACE(p.when);
        MenuScene s;
        IntroScreen intro(s, /*firstStart=*/true);
        if (p.atFadeEnd) {
            for (int i = 0; i < FramesFor(3.0f) && intro.Alpha() > 0.0f; ++i)
                s.Frames(1);
            ASSERT_EQ(intro.Alpha(), 0.0f);
            ASSERT_FALSE(intro.Ended()) << "the hand-over comes one step after the fade";
        } else {
            s.Frames(FramesFor(1.0f));
        }
        s.engine->input.InjectKeyDown(Key::Escape);
        s.Frames(1);
        s.engine->input.InjectKeyUp(Key::Escape);
        s.Frames(FramesFor(3.0f));
        EXPECT_EQ(s.menu->GetLast(), kScreenMain);
        EXPECT_EQ(s.menu->layers.size(), 2u);
    }
}

TEST(MenuIntro, OtherActionsAndElementsWithoutPicturesEndAtOnce) {
    MenuScene s;
    s.Frames(1);
    const std::size_t tasksBefore = s.engine->taskCount();
    menuItem text;
    text.type = kItemText;
    text.style = 8;
    text.text = "logo";
    text.action = kActionIntroLogo;
    menuItem other = PictureItem(23);
    other.action = 2;
    s.menu->Open(kScreenIntro, 20, 21, 22, {}, MakeMenuList({text, other}));
    EXPECT_EQ(s.engine->taskCount(), tasksBefore);
    s.Frames(FramesFor(3.0f));
    EXPECT_EQ(s.menu->GetLast(), kScreenIntro);
    EXPECT_EQ(s.ListItem(1).Get<Image>()->tint, Color(1.0f)) << "style 23's tint, untouched";
}

}  // namespace mv::test
