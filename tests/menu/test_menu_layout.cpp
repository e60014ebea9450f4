// Placement of menu lists and the sizes of the widgets, on the real templates. Lists are
// laid out in a free parent of known width with a base unit of 80, so every expected
// position below can be worked out by hand from the placement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "menu/MenuFocus.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/GameFixture.h"
#include "tests/support/MenuScene.h"
#include "tests/support/OnScreen.h"

namespace mv::test {

namespace {

constexpr float kU = 80.0f;

struct Placed {
    int col;
    Vec2 size;     // pixels
    Vec2 padding;  // base units
    Vec2 at;       // expected position
};

struct ListCase {
    const char* name;
    std::vector<Placed> items;
    float height;  // returned by the layout
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

const Vec2 kNotPlaced{-1.0f, -1.0f};  // marker: the element keeps the template's position

class ListPlacement : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(ListPlacement, PutsEveryElementWhereTheRulesSay) {
    const ListCase& c = GetParam();
    MenuScene s;
    s.main->baseUnit = kU;
    Node& parent = s.engine->root().AddChild("Parent");
    parent.Add<UiRect>().size = {1000.0f, 2000.0f};
    std::vector<menuItem> list;
    for (const Placed& p : c.items) {
        menuItem it;
        it.type = kItemPicture;
        it.col = p.col;
        it.style = s.PictureStyle(p.size.x, p.size.y, kU);
        it.padding = p.padding;
        list.push_back(it);
    }

    EXPECT_FLOAT_EQ(s.menu->Items(parent, list), c.height);

    ASSERT_EQ(parent.children().size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        Node* e = parent.Child("Item_" + std::to_string(i));
        ASSERT_NE(e, nullptr) << i;
        const UiRect& r = MenuScene::Rect(*e);
        EXPECT_EQ(r.size, c.items[i].size) << "item " << i;
        const Vec2 want = c.items[i].at == kNotPlaced ? Vec2(0.0f) : c.items[i].at;
        EXPECT_FLOAT_EQ(r.position.x, want.x) << "item " << i;
        EXPECT_FLOAT_EQ(r.position.y, want.y) << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ListPlacement,
    ::testing::Values(
        ListCase{"EmptyList", {}, 0.0f},
        ListCase{"TwoCentredItems",
                 {{0, {400, 160}, {0, 1}, {300, -80}}, {0, {200, 160}, {0, 0.5f}, {400, -280}}},
                 440.0f},
        ListCase{"CentredGroupShiftedAtTheEnd",
                 {{6, {100, 100}, {1, 0}, {370, 0}}, {7, {200, 50}, {0.5f, 0}, {510, 0}}},
                 100.0f},
        ListCase{"GroupOfTwoLinesCentredByItsWidestLine",
                 {{6, {100, 100}, {1, 0}, {410, 0}}, {8, {300, 50}, {0.5f, 0.5f}, {370, -140}}},
                 190.0f},
        ListCase{"IconWithTwoColumnTexts",
                 {{1, {160, 160}, {0.5f, 0.25f}, {40, -20}},
                  {4, {300, 60}, {0.25f, 0.25f}, {220, -20}},
                  {4, {300, 60}, {0.25f, 0.25f}, {220, -100}}},
                 180.0f},
        ListCase{"ColumnDeeperThanItsLine",
                 {{1, {100, 50}, {0, 0}, {0, 0}},
                  {4, {100, 40}, {0, 0}, {100, 0}},
                  {4, {100, 40}, {0, 0}, {100, -40}},
                  {0, {100, 10}, {0, 0}, {450, -80}}},
                 90.0f},
        ListCase{"LeftNextRightAndCentredOnTheLine",
                 {{1, {100, 50}, {0.5f, 0.25f}, {40, -20}},
                  {3, {200, 100}, {0.25f, 0}, {160, 0}},
                  {2, {100, 100}, {1, 0}, {820, -100}},
                  {5, {200, 40}, {0, 0.5f}, {400, -240}}},
                 280.0f},
        // Code 11 is left where it was made and changes nothing of the layout, but it ends
        // the open group, which is centred before it.
        ListCase{"UnknownPlacementEndsTheGroupOnly",
                 {{6, {100, 100}, {1, 0}, {490, 0}},
                  {11, {50, 50}, {3, 3}, kNotPlaced},
                  {3, {100, 100}, {0, 0}, {180, 0}}},
                 100.0f},
        // A form whose widest label, the gap and the widest value (300 + 80 + 400) fit in the
        // width less a unit at each side: the labels end at 410, the values start at 490,
        // each row as high as its value, the label centred in it; only the first label's gap
        // is used, above the form.
        ListCase{"FormRowsOnOneLineWhereAllFit",
                 {{9, {300, 60}, {0, 1}, {110, -130}},
                  {10, {400, 160}, {0, 0.5f}, {490, -80}},
                  {9, {200, 60}, {0, 1}, {210, -290}},
                  {10, {300, 160}, {0, 0.5f}, {490, -240}}},
                 400.0f},
        // One row too wide (300 + 80 + 600 > 840) puts every label over its value, centred.
        ListCase{"FormStacksWhereARowIsTooWide",
                 {{9, {300, 60}, {0, 1}, {350, -80}},
                  {10, {600, 160}, {0, 0.5f}, {200, -180}},
                  {9, {100, 60}, {0, 1}, {450, -420}},
                  {10, {100, 160}, {0, 0.5f}, {450, -520}}},
                 680.0f},
        // A label that no value follows is no row: centred on its own line, and not measured.
        ListCase{"FormLabelWithoutItsValueStandsAlone",
                 {{9, {100, 60}, {0, 1}, {360, -130}},
                  {10, {100, 160}, {0, 0.5f}, {540, -80}},
                  {9, {300, 60}, {0, 1}, {350, -320}},
                  {0, {200, 100}, {0, 0}, {400, -380}}},
                 480.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuLayout, KindsThatBuildNothingTakeNoPlace) {
    MenuScene s;
    s.main->baseUnit = kU;
    Node& parent = s.engine->root().AddChild("Parent");
    parent.Add<UiRect>().size = {1000.0f, 2000.0f};
    std::vector<menuItem> list(3);
    list[0].type = 4;
    list[1].type = kItemPicture;
    list[1].style = s.PictureStyle(100, 100, kU);
    list[2].type = 42;
    EXPECT_FLOAT_EQ(s.menu->Items(parent, list), 100.0f);
    EXPECT_EQ(parent.Child("Item_0"), nullptr);
    EXPECT_NE(parent.Child("Item_1"), nullptr);
    EXPECT_EQ(parent.Child("Item_2"), nullptr);
}

// --- Widgets ---

struct TextCase {
    const char* name;
    int style;
    float fontSize;  // base units
    Vec2 fixed;      // expected box minus the preferred size: (-1, -1) per fitted dimension
    Vec2 extra;      // what is added to a fitted dimension
};

class TextBox : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextBox, FixedDimensionsLessPaddingFittedOnesPlusPadding) {
    const TextCase& c = GetParam();
    MenuScene s;
    s.menu->Open(100);  // sets the base unit of the 1080 x 1920 screen
    const float u = s.main->baseUnit;
    Node& parent = s.engine->root().AddChild("Parent");
    parent.Add<UiRect>().size = {1000.0f, 2000.0f};
    menuItem it;
    it.type = kItemText;
    it.style = c.style;
    it.text = "Settings";
    UiRect& r = s.menu->ItemText("T", parent, it);
    const TextLabel& label = *r.node().Get<TextLabel>();
    EXPECT_EQ(label.text, "Settings");
    EXPECT_FLOAT_EQ(label.fontSize, std::trunc(c.fontSize * u));
    const Vec2 pref(label.PreferredWidth(), label.PreferredHeight());
    EXPECT_GT(pref.x, 0.0f);
    const float w = c.fixed.x >= 0.0f ? c.fixed.x : pref.x + c.extra.x * u;
    const float h = c.fixed.y >= 0.0f ? c.fixed.y : pref.y + c.extra.y * u;
    EXPECT_NEAR(r.size.x, w, 1e-3f);
    EXPECT_NEAR(r.size.y, h, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, TextBox,
    ::testing::Values(
        // Style 8: fitted, one base unit wider than the text.
        TextCase{"FittedWithPadding", 8, 0.8f, {-1, -1}, {1, 0}},
        // Style 7: two base units high, fitted width.
        TextCase{"FixedHeight", 7, 1.0f, {-1, 2 * 80.64f}, {1, 0}},
        // Style 26: 100 % of the screen width less 10 %, fitted height.
        TextCase{"ScreenRelativeWidth", 26, 0.8f, {1080.0f - 108.0f, -1}, {0, 0}},
        // Style 12: one and a half base units high.
        TextCase{"FixedBaseUnitHeight", 12, 0.8f, {-1, 1.5f * 80.64f}, {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuWidgets, ButtonsWrapTheirChildInTheStylePadding) {
    MenuScene s;
    s.menu->Open(100);
    const float u = s.main->baseUnit;
    Node& parent = s.engine->root().AddChild("Parent");
    parent.Add<UiRect>().size = {1000.0f, 2000.0f};

    menuItem text;
    text.type = kItemTextButton;
    text.style = 8;  // size (0, 0), padding (1, 0): text is its preferred size + u wide
    text.text = "Play";
    UiRect& b = *s.menu->Item(0, parent, text);
    UiRect& t = MenuScene::Rect(*b.node().Child("Text"));
    EXPECT_NEAR(t.size.x, t.node().Get<TextLabel>()->PreferredWidth() + u, 1e-3f);
    EXPECT_NEAR(b.size.x, t.size.x + u, 1e-3f);
    // A text lower than a fingertip sits in the middle of a button that is not.
    ASSERT_LT(t.size.y, kMinTapUnits * u);
    EXPECT_NEAR(b.size.y, kMinTapUnits * u, 1e-3f);
    EXPECT_NEAR(t.position.x, u / 2.0f, 1e-3f);
    EXPECT_NEAR(t.position.y, -(b.size.y - t.size.y) / 2.0f, 1e-3f);
    EXPECT_NE(b.node().Get<Button>(), nullptr);

    // A text as high as a fingertip or more fills its button's height.
    menuItem tall = text;
    tall.style = 7;  // two units high
    UiRect& tb = *s.menu->Item(3, parent, tall);
    UiRect& tt = MenuScene::Rect(*tb.node().Child("Text"));
    EXPECT_NEAR(tb.size.y, tt.size.y, 1e-3f);
    EXPECT_EQ(tt.position, Vec2(u / 2.0f, 0.0f));

    menuItem pic;
    pic.type = kItemPictureButton;
    pic.style = 5;  // size (2, 2), padding (1, 1): the button comes out exactly 2u square
    pic.image = std::make_shared<Picture>(Picture{"back"});
    UiRect& pb = *s.menu->Item(1, parent, pic);
    Node& img = *pb.node().Child("Image");
    EXPECT_NEAR(pb.size.x, 2 * u, 1e-3f);
    EXPECT_NEAR(pb.size.y, 2 * u, 1e-3f);
    EXPECT_NEAR(MenuScene::Rect(img).size.x, u, 1e-3f);
    EXPECT_EQ(MenuScene::Rect(img).position, Vec2(u / 2.0f, -u / 2.0f));
    EXPECT_EQ(img.Get<Image>()->picture, pic.image);
    EXPECT_EQ(img.Get<Image>()->tint, Color(0, 0, 0, 1));  // style 5's itemColor

    // A picture without its own keeps the template's; the tint still follows the style.
    menuItem plain;
    plain.type = kItemPicture;
    plain.style = 14;
    UiRect& p = *s.menu->Item(2, parent, plain);
    EXPECT_EQ(p.node().Get<Image>()->picture, nullptr);
    EXPECT_EQ(p.node().Get<Image>()->tint, Main::HexToColor("3F3D3A"));
}

struct ChooserCase {
    const char* name;
    int style;                       // -1: a fixed-size style added for the case
    std::vector<std::string> names;  // empty: the values are phrases
    std::vector<int> phrases;
};

class ChooserBuild : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(ChooserBuild, SizesItselfForItsWidestValueAndLeavesItsPartsInStyleZero) {
    const ChooserCase& c = GetParam();
    MenuScene s;
    s.menu->Open(100);
    const float u = s.main->baseUnit;
    int style = c.style;
    if (style < 0) {
        menuStyle fixed = s.menu->styles[9];
        fixed.size = {6.0f, 1.5f};
        fixed.padding = {1.0f, 0.25f};
        s.menu->AddStyle(fixed);
        style = static_cast<int>(s.menu->styles.size()) - 1;
    }
    const menuStyle st = s.menu->styles[static_cast<std::size_t>(style)];
    Node& parent = s.engine->root().AddChild("Parent");
    parent.Add<UiRect>().size = {1000.0f, 2000.0f};
    menuItem it;
    it.type = kItemChooser;
    it.style = style;
    it.names = c.names;
    it.items = c.names.empty() ? c.phrases : std::vector<int>(c.names.size(), 0);
    it.id = static_cast<int>(it.items.size()) - 1;
    it.fun = [](int) {};

    UiRect& ch = *s.menu->Item(0, parent, it);

    float mw = 0.0f, mh = 0.0f;
    const float fs = std::trunc(st.fontSize * u);
    for (std::size_t k = 0; k < it.items.size(); ++k) {
        const std::string& txt =
            c.names.empty() ? s.main->phrasesInterface[static_cast<std::size_t>(it.items[k])]
                            : c.names[k];
        const Vec2 m = s.engine->textMetrics().Measure(txt, fs);
        mw = std::max(mw, m.x);
        mh = std::max(mh, m.y);
    }
    const float qx = st.padding.x * u, qy = st.padding.y * u;
    const float H = std::max(st.size.y > 0.0f ? st.size.y * u : qy + mh, kMinTapUnits * u);
    const float W = st.size.x > 0.0f ? st.size.x * u : qx + mw + 2.0f * H;
    EXPECT_NEAR(ch.size.x, W, 1e-3f);
    EXPECT_NEAR(ch.size.y, H, 1e-3f);
    EXPECT_EQ(ch.node().Get<Image>()->tint, Color(0.0f));

    Node& cn = ch.node();
    ASSERT_EQ(cn.children().size(), 3u);
    EXPECT_EQ(cn.children()[0]->name(), "Text");
    EXPECT_EQ(cn.children()[1]->name(), "Button_left");
    EXPECT_EQ(cn.children()[2]->name(), "Button_right");
    const UiRect& t = MenuScene::Rect(*cn.Child("Text"));
    EXPECT_NEAR(t.size.x, W - 2 * H - qx, 1e-3f);
    EXPECT_NEAR(t.size.y, H - qy, 1e-3f);
    EXPECT_NEAR(t.position.x, qx / 2 + H, 1e-3f);
    EXPECT_NEAR(t.position.y, -qy / 2, 1e-3f);
    const UiRect& l = MenuScene::Rect(*cn.Child("Button_left"));
    const UiRect& r = MenuScene::Rect(*cn.Child("Button_right"));
    EXPECT_NEAR(l.size.x, qx / 2 + H, 1e-3f);
    EXPECT_EQ(l.position, Vec2(0.0f));
    EXPECT_NEAR(r.position.x + r.size.x, W, 1e-3f);  // the row is filled exactly
    const UiRect& li = MenuScene::Rect(*cn.Find("Button_left/Image"));
    const UiRect& ri = MenuScene::Rect(*cn.Find("Button_right/Image"));
    EXPECT_NEAR(li.size.x, H - qy, 1e-3f);
    EXPECT_NEAR(li.size.y, H - qy, 1e-3f);
    EXPECT_NEAR(li.position.x, qy / 2, 1e-3f);
    EXPECT_NEAR(ri.position.x, qy / 2 + qx / 2, 1e-3f);
    EXPECT_EQ(cn.Find("Button_left/Image")->Get<Image>()->picture, s.menu->iconLeft);
    EXPECT_EQ(cn.Find("Button_right/Image")->Get<Image>()->picture, s.menu->iconRight);
    // The value shown is the chooser's own (the last), in the style's text colour.
    const TextLabel& label = *cn.Child("Text")->Get<TextLabel>();
    EXPECT_EQ(label.text, c.names.empty()
                              ? s.main->phrasesInterface[static_cast<std::size_t>(it.items.back())]
                              : c.names.back());
    EXPECT_EQ(label.color, st.fontColor);

    const menuStyle& zero = s.menu->styles[0];
    EXPECT_NEAR(zero.size.x, H / u, 1e-4f);
    EXPECT_NEAR(zero.size.y, H / u, 1e-4f);
    EXPECT_NEAR(zero.padding.x, qy / u, 1e-4f);
    EXPECT_NEAR(zero.padding.y, qy / u, 1e-4f);
    EXPECT_EQ(zero.fontSize, 0.0f);
    EXPECT_EQ(zero.itemColor, Color(0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ChooserBuild,
    ::testing::Values(ChooserCase{"NamedValues", 9, {"0-9", "a much longer value", "x"}, {}},
                      ChooserCase{"PhraseValues", 9, {}, {5, 6, 7, 8, 9, 10}},
                      ChooserCase{"FixedSize", -1, {"short", "longer"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Turning the screen with menus open ---

namespace {

struct Shape {
    int w, h;
    SafeArea inset;
};

struct OpenCase {
    const char* name;
    std::function<void(Main&)> open;  // from the main screen
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

// What a layer shows, element by element: where, how big its text, whether it shows.
struct Look {
    ScreenRect rect;
    float fontSize = 0.0f;
    bool active = false;
};

void Record(const Node& n, const std::string& path, std::map<std::string, Look>& out) {
    Look& l = out[path];
    l.rect = UiScreenRect(n);
    l.active = n.ActiveInHierarchy();
    if (const TextLabel* t = n.Get<TextLabel>())
        l.fontSize = t->fontSize;
    for (const auto& c : n.children()) {
        if (!c->destroyed())
            Record(*c, path + "/" + c->name(), out);
    }
}

// Every open layer, bottom first, unscrolled.
std::map<std::string, Look> LooksOf(Menu& menu) {
    std::map<std::string, Look> out;
    for (Node* layer : menu.layers) {
        if (Node* items = layer->Child("Items"))
            items->Get<ScrollView>()->scroll = 0.0f;
        Record(*layer, layer->name(), out);
    }
    return out;
}

void ExpectSameLooks(const std::map<std::string, Look>& relaid,
                     const std::map<std::string, Look>& fresh) {
    for (const auto& [path, look] : fresh) {
        const auto it = relaid.find(path);
        if (it == relaid.end()) {
            ADD_FAILURE() << path << " is missing after the turn";
            continue;
        }
        const Look& r = it->second;
        EXPECT_EQ(r.active, look.active) << path;
        EXPECT_NEAR(r.fontSize, look.fontSize, 0.01f) << path;
        EXPECT_NEAR(r.rect.min.x, look.rect.min.x, 0.05f) << path;
        EXPECT_NEAR(r.rect.min.y, look.rect.min.y, 0.05f) << path;
        EXPECT_NEAR(r.rect.max.x, look.rect.max.x, 0.05f) << path;
        EXPECT_NEAR(r.rect.max.y, look.rect.max.y, 0.05f) << path;
    }
    for (const auto& [path, look] : relaid) {
        EXPECT_TRUE(fresh.count(path)) << path << " is one too many after the turn";
    }
}

constexpr SafeArea kPortraitNotch{.top = 126, .right = 0, .bottom = 63, .left = 0};
constexpr SafeArea kLandscapeNotch{.top = 0, .right = 0, .bottom = 63, .left = 126};
const std::vector<Shape> kTurns[] = {
    {{1080, 1920, {}}, {1920, 1080, {}}, {1080, 1920, {}}},
    {{1082, 2402, kPortraitNotch}, {2402, 1082, kLandscapeNotch}, {1082, 2402, kPortraitNotch}},
};

class MenuTurn : public ::testing::TestWithParam<OpenCase> {};

}  // namespace

// A screen open during a turn is laid out for the new shape as if it had just opened there,
// on the same elements: its buttons keep inside the safe area and under a finger, its scroll
// stays within the list, and the keyboard focus stays on its element.
TEST_P(MenuTurn, LaysTheOpenLayersOutForTheNewShape) {
    for (const std::vector<Shape>& turns : kTurns) {
        const Shape& first = turns.front();
        SCOPED_TRACE(std::to_string(first.w) + "x" + std::to_string(first.h) +
                     (first.inset == SafeArea{} ? "" : " with a notch"));
        Game g({.width = first.w, .height = first.h});
        g.session->backend().Resize(first.w, first.h, first.inset);
        g.PastIntro();
        Main& m = g.main();
        m.MenuMain();
        GetParam().open(m);
        g.Frames(2);
        MenuFocus& focus = *g.engine().Find("Canvas/Menu")->Get<MenuFocus>();
        g.engine().input.InjectKeyDown(Key::Down);
        g.Frames(1);
        g.engine().input.InjectKeyUp(Key::Down);
        const Node* focused = focus.focused();
        ASSERT_NE(focused, nullptr);
        Node* top = m.sMenu->layers.back();
        ScrollView* view = top->Child("Items") ? top->Child("Items")->Get<ScrollView>() : nullptr;
        if (view)
            view->scroll = UiMaxScroll(*top->Child("Items"));  // at the list's end

        for (std::size_t i = 1; i < turns.size(); ++i) {
            const Shape& s = turns[i];
            const std::string when = std::to_string(s.w) + "x" + std::to_string(s.h);
            g.session->backend().Resize(s.w, s.h, s.inset);
            g.Frames(1);
            ASSERT_EQ(m.sMenu->layers.back(), top) << "the same layer, laid out again";
            EXPECT_EQ(focus.focused(), focused) << when;
            if (view) {
                EXPECT_LE(view->scroll, UiMaxScroll(*top->Child("Items")) + 0.01f) << when;
            }
            std::vector<const Node*> buttons;
            CollectButtons(*top, buttons);
            EXPECT_FALSE(buttons.empty());
            for (const Node* b : buttons)
                EXPECT_TRUE(Tappable(g.engine(), *b)) << when;
            // The ring goes round the focused element where it stands now.
            g.Frames(1);
            const ScreenRect el = UiScreenRect(*focused);
            const float reach = 0.5f * m.baseUnit;
            const ScreenRect left = UiScreenRect(*focus.ring()->Child("Left"));
            const ScreenRect right = UiScreenRect(*focus.ring()->Child("Right"));
            EXPECT_NEAR(left.max.x, el.min.x, reach) << when;
            EXPECT_NEAR(right.min.x, el.max.x, reach) << when;

            const std::map<std::string, Look> relaid = LooksOf(*m.sMenu);
            // The same screens opened afresh on this shape.
            m.sMenu->CloseAll();
            g.Frames(1);
            m.MenuMain();
            GetParam().open(m);
            g.Frames(1);
            ExpectSameLooks(relaid, LooksOf(*m.sMenu));
            top = m.sMenu->layers.back();
            view = top->Child("Items") ? top->Child("Items")->Get<ScrollView>() : nullptr;
            g.engine().input.InjectKeyDown(Key::Down);
            g.Frames(1);
            g.engine().input.InjectKeyUp(Key::Down);
            focused = focus.focused();
            ASSERT_NE(focused, nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuTurn,
    ::testing::Values(OpenCase{"Main", [](Main&) {}},
                      OpenCase{"Play", [](Main& m) { m.MenuPlay(); }},
                      OpenCase{"Settings", [](Main& m) { m.MenuSettings(); }},
                      OpenCase{"Languages", [](Main& m) { m.MenuLanguages(); }},
                      OpenCase{"About", [](Main& m) { m.MenuAbout(); }},
                      OpenCase{"Progress",
                               [](Main& m) {
                                   m.MenuPlay();
                                   m.MenuProgress();
                               }},
                      OpenCase{"MessageOverMain", [](Main& m) { m.MenuMessage(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuTurn, TheIntroHandsOverOnceAfterATurn) {
    Game g;
    g.Frames(30);  // the logo fading in
    ASSERT_EQ(g.main().sMenu->GetLast(), kScreenIntro);
    g.session->backend().Resize(1920, 1080);
    g.Frames(1);
    Node* logo = g.main().sMenu->layers.back()->Find("Items/Viewport/Content/Item_0");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(InSafeArea(g.engine(), *logo));
    g.PastIntro();
    const int after = g.main().sMenu->GetLast();
    const std::size_t depth = g.main().sMenu->layers.size();
    g.Frames(61 * 5);
    EXPECT_EQ(g.main().sMenu->GetLast(), after) << "one hand-over, not one per layout";
    EXPECT_EQ(g.main().sMenu->layers.size(), depth);
}

TEST(MenuSafeArea, TheBackArrowAndTheTitleKeepOutOfTheNotch) {
    for (const Shape s : {Shape{2402, 1082, kLandscapeNotch},
                          Shape{2402, 1082, {.top = 0, .right = 126, .bottom = 63, .left = 0}},
                          Shape{1082, 2402, kPortraitNotch}}) {
        Game g({.width = s.w, .height = s.h});
        g.session->backend().Resize(s.w, s.h, s.inset);
        g.PastIntro();
        g.main().MenuPlay();
        g.Frames(1);
        const ScreenRect safe = SafeRect(g.engine().display);
        Node& layer = *g.main().sMenu->layers.back();
        const ScreenRect back = UiScreenRect(*layer.Find("Head/Item_0"));
        EXPECT_NEAR(back.min.x, safe.min.x, 0.01f) << "against the safe area's edge";
        EXPECT_LE(back.max.y, safe.max.y + 0.01f);
        EXPECT_TRUE(Tappable(g.engine(), *layer.Find("Head/Item_0")));
        EXPECT_TRUE(InSafeArea(g.engine(), *layer.Find("Head/Item_1")));
        // The screen's colour still reaches under a notch at the left or the bottom.
        EXPECT_EQ(UiScreenRect(layer).min, Vec2(0.0f));
    }
}

}  // namespace mv::test
