// The menus from the keyboard: which stops the focus walks and in what order, what Enter,
// Space, Left and Right do there, when the focus starts afresh, the ring that shows it, and
// the scrolling that keeps a focused row in sight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/MenuFocus.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "screens/ScreenItems.h"
#include "tests/support/MenuScene.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

// Paths below a layer: the head's back arrow and the rows of the scrolling list.
const std::string kBack = "Head/Item_0";
std::string Row(int i) {
    return "Items/Viewport/Content/Item_" + std::to_string(i);
}

// The keys as a player presses them, one frame down and one frame up.
void Press(Engine& e, Key k) {
    e.input.InjectKeyDown(k);
    e.Frame(MenuScene::kDt);
    e.input.InjectKeyUp(k);
    e.Frame(MenuScene::kDt);
}

MenuFocus& FocusOf(Engine& e) {
    return *e.Find("Canvas/Menu")->Get<MenuFocus>();
}

// The focused element's path below the top layer; "" when nothing is focused.
std::string FocusedPath(Engine& e, const Menu& menu) {
    const Node* f = FocusOf(e).focused();
    if (!f)
        return "";
    const std::string layer = menu.layers.back()->Path() + "/";
    const std::string path = f->Path();
    if (path.rfind(layer, 0) != 0)
        return "<not on the top layer: " + path + ">";
    return path.substr(layer.size());
}

class KeyGame : public ScreenGame {
public:
    using ScreenGame::ScreenGame;

    MenuFocus& focus() { return FocusOf(engine()); }
    void Push(Key k) { Press(engine(), k); }
    void BackTab() {
        engine().input.InjectKeyDown(Key::Shift);
        Push(Key::Tab);
        engine().input.InjectKeyUp(Key::Shift);
        Frames(1);
    }
    std::string Focused() { return FocusedPath(engine(), menu()); }
    bool RingShown() { return focus().ring()->activeSelf(); }
    ScreenRect Bar(const char* name) { return UiScreenRect(*focus().ring()->Child(name)); }
};

// A player who chose their languages before: the intro leads to the main screen, which
// shows the app rows of a build with a web site.
ScreenSetup Returning() {
    return {.learnable = {0, 2},
            .saved = {{"src", 0}, {"dest", 2}},
            .configIni = "site = https://example.org\n"};
}

}  // namespace

TEST(MenuFocus, DownWalksTheMainScreenInReadingOrderAndWrapsAround) {
    KeyGame g(Returning());
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenMain);
    EXPECT_EQ(g.Focused(), "");
    EXPECT_FALSE(g.RingShown()) << "no ring before a key";

    // Row 4 is the "more from us" text; the app logos and names are buttons of their own.
    const std::vector<std::string> order = {Row(0), Row(1), Row(2), Row(3),
                                            Row(5), Row(6), Row(7), Row(8)};
    ASSERT_EQ(g.list().size(), 9u);
    for (const std::string& path : order) {
        g.Push(Key::Down);
        EXPECT_EQ(g.Focused(), path);
        EXPECT_TRUE(g.RingShown());
    }
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(0)) << "past the last stop comes the first";
    g.Push(Key::Up);
    EXPECT_EQ(g.Focused(), Row(8)) << "and before the first the last";
    g.Push(Key::Up);
    EXPECT_EQ(g.Focused(), Row(7));
    EXPECT_EQ(g.top(), kScreenMain) << "moving presses nothing";
}

TEST(MenuFocus, TheFirstKeyTakesTheFirstStopWhicheverWayItPoints) {
    for (const Key k : {Key::Down, Key::Up, Key::Tab}) {
        KeyGame g(Returning());
        g.PastIntro();
        g.Push(k);
        EXPECT_EQ(g.Focused(), Row(0)) << static_cast<int>(k);
    }
}

TEST(MenuFocus, TheRingSurroundsTheFocusedElementAndLetsThePointerThrough) {
    KeyGame g(Returning());
    g.PastIntro();
    const float u = g.main().baseUnit;
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        g.Push(Key::Down);
        ASSERT_EQ(g.Focused(), Row(row));
        const ScreenRect e = UiScreenRect(*g.focus().focused());
        const ScreenRect top = g.Bar("Top"), bottom = g.Bar("Bottom");
        const ScreenRect left = g.Bar("Left"), right = g.Bar("Right");
        EXPECT_GT(top.min.y, e.max.y);
        EXPECT_LT(bottom.max.y, e.min.y);
        EXPECT_LT(left.max.x, e.min.x);
        EXPECT_GT(right.min.x, e.max.x);
        EXPECT_LE(top.min.x, left.min.x);
        EXPECT_GE(top.max.x, right.max.x);
        EXPECT_NEAR(top.Size().y, 0.08f * u, 0.01f) << "the line follows the layout unit";
        EXPECT_NEAR(left.Size().x, 0.08f * u, 0.01f);
        EXPECT_GE(left.Size().y, e.Size().y);
    }
    const Color tint = g.focus().ring()->Child("Top")->Get<Image>()->tint;
    EXPECT_EQ(tint, Main::HexToColor("9C4200"));

    // What lies under a bar is what lay there before the ring came.
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) {
        const Vec2 at = g.Bar(name).Center();
        const UiHit withRing = UiInput::HitTest(g.engine(), at);
        g.focus().ring()->SetActive(false);
        const UiHit without = UiInput::HitTest(g.engine(), at);
        g.focus().ring()->SetActive(true);
        EXPECT_EQ(withRing.target, without.target) << name;
        EXPECT_EQ(withRing.button, without.button) << name;
    }

    // The back arrow touches the screen's left edge: the ring stays on the screen, whole.
    g.main().MenuSettings();
    g.Push(Key::Down);
    ASSERT_EQ(g.Focused(), kBack);
    const ScreenRect back = UiScreenRect(*g.focus().focused());
    ASSERT_LE(back.min.x, 0.0f);
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) {
        const ScreenRect b = g.Bar(name);
        EXPECT_TRUE(g.focus().ring()->Child(name)->activeSelf()) << name;
        EXPECT_GE(b.min.x, 0.0f) << name;
        EXPECT_LE(b.max.y, 1920.0f) << name;
    }
    EXPECT_NEAR(g.Bar("Left").Size().x, 0.08f * u, 0.01f);
    g.main().MenuMain();

    // A press of the pointer takes the focus away; the next key starts afresh.
    g.Push(Key::Down);
    g.Push(Key::Down);
    ASSERT_EQ(g.Focused(), Row(1));
    g.engine().input.InjectPointerDown({5.0f, 5.0f});
    g.Frames(1);
    g.engine().input.InjectPointerUp({5.0f, 5.0f});
    g.Frames(1);
    EXPECT_EQ(g.Focused(), "");
    EXPECT_FALSE(g.RingShown());
    EXPECT_EQ(g.top(), kScreenMain);
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(0));
}

TEST(MenuFocus, EnterOrSpacePressesTheFocusedButtonAndTheNewScreenStartsAfresh) {
    for (const Key press : {Key::Enter, Key::Space}) {
        SCOPED_TRACE(static_cast<int>(press));
        KeyGame g(Returning());
        g.PastIntro();
        g.Push(press);
        EXPECT_EQ(g.top(), kScreenMain) << "nothing focused, nothing pressed";

        g.Push(Key::Down);
        ASSERT_EQ(g.Focused(), Row(0));
        g.Push(press);
        ASSERT_EQ(g.top(), kScreenPlay);
        EXPECT_EQ(g.Focused(), "");
        EXPECT_FALSE(g.RingShown());

        // The head comes first: the back arrow, then part, level and start.
        g.Push(Key::Down);
        EXPECT_EQ(g.Focused(), kBack);
        g.Push(press);
        ASSERT_EQ(g.top(), kScreenMain);
        g.Push(Key::Down);
        g.Push(press);
        ASSERT_EQ(g.top(), kScreenPlay);
        for (const std::string& path : {kBack, Row(0), Row(1), Row(2)}) {
            g.Push(Key::Down);
            EXPECT_EQ(g.Focused(), path);
        }
        g.Push(press);
        EXPECT_EQ(g.main().state, kStatePlaying);
        EXPECT_EQ(g.top(), 0);
        EXPECT_FALSE(g.RingShown());
    }
}

TEST(MenuFocus, TabAndShiftTabWalkTheSettingsScreenBothWays) {
    KeyGame g(Returning());
    g.PastIntro();
    g.main().MenuSettings();
    ASSERT_EQ(g.top(), kScreenSettings);
    // The section titles are texts; each chooser is one stop.
    for (const std::string& path :
         {kBack, Row(1), Row(3), Row(5), Row(7), Row(9), Row(11), Row(13), kBack}) {
        g.Push(Key::Tab);
        EXPECT_EQ(g.Focused(), path);
    }
    for (const std::string& path : {Row(13), Row(11)}) {
        g.BackTab();
        EXPECT_EQ(g.Focused(), path);
    }
    g.Push(Key::Tab);
    EXPECT_EQ(g.Focused(), Row(13)) << "Shift let go: forward again";
}

TEST(MenuFocus, LeftAndRightStepTheFocusedChooserAndSaveTheChoice) {
    KeyGame g(Returning());
    g.PastIntro();
    Main& m = g.main();
    m.MenuSettings();
    for (int i = 0; i < 3; ++i)
        g.Push(Key::Tab);
    ASSERT_EQ(g.Focused(), Row(3));  // the voice volume, 5 of 0 to 5
    ASSERT_EQ(g.list()[3].id, 5);

    g.Push(Key::Left);
    EXPECT_EQ(g.Saved("voice"), 4);
    EXPECT_EQ(m.gameVoiceVolume, 4);
    EXPECT_EQ(g.list()[3].id, 4);
    EXPECT_EQ(g.TextAt(Row(3) + "/Text"), T(0, 9));
    g.Push(Key::Right);
    g.Push(Key::Right);  // past the end: nothing
    EXPECT_EQ(g.Saved("voice"), 5);
    EXPECT_EQ(g.list()[3].id, 5);
    EXPECT_EQ(g.Focused(), Row(3));

    // Enter on a chooser, and Left or Right on a button, do nothing.
    g.Push(Key::Enter);
    EXPECT_EQ(g.list()[3].id, 5);
    g.BackTab();
    g.BackTab();
    ASSERT_EQ(g.Focused(), kBack);
    g.Push(Key::Left);
    g.Push(Key::Right);
    EXPECT_EQ(g.top(), kScreenSettings);
    EXPECT_EQ(g.Focused(), kBack);
}

TEST(MenuFocus, AChooserThatRedrawsItsScreenKeepsTheFocusOnIt) {
    // A choice of interface language or of part builds its screen anew; the player stays
    // where they were.
    KeyGame g({.learnable = {0, 2}, .saved = {{"src", 0}, {"dest", 2}}});
    g.PastIntro();
    Main& m = g.main();
    m.MenuLanguages();
    const std::uint64_t changes = g.menu().layerChanges;
    g.Push(Key::Down);
    g.Push(Key::Down);
    ASSERT_EQ(g.Focused(), Row(1));
    g.Push(Key::Right);
    EXPECT_EQ(m.gameLangSrc, 2);
    EXPECT_GT(g.menu().layerChanges, changes) << "the screen was rebuilt";
    EXPECT_EQ(g.Title(), T(2, 25));
    EXPECT_EQ(g.Focused(), Row(1));
    EXPECT_TRUE(g.RingShown());
    const ScreenRect e = UiScreenRect(*g.focus().focused());
    EXPECT_GT(g.Bar("Top").min.y, e.max.y) << "the ring is on the new element";
    EXPECT_LT(g.Bar("Bottom").max.y, e.min.y);
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(4));

    m.MenuPlay();
    g.Push(Key::Down);
    g.Push(Key::Down);
    ASSERT_EQ(g.Focused(), Row(0));
    g.Push(Key::Right);
    EXPECT_EQ(m.gamePart, 1);
    EXPECT_EQ(g.Focused(), Row(0));
}

TEST(MenuFocus, TheMessageLayerTakesTheFocusAndTheFinishScreenUnderItNever) {
    KeyGame g(Returning());
    g.PastIntro();
    Main& m = g.main();
    m.MenuFinish();
    m.MenuMessage();
    ASSERT_EQ(g.top(), kScreenMessage);
    ASSERT_EQ(g.menu().layers.size(), 2u);
    // Review and close; the message text is no stop. Focused() checks the top layer.
    for (const std::string& path : {Row(1), Row(2), Row(1), Row(2)}) {
        g.Push(Key::Down);
        EXPECT_EQ(g.Focused(), path);
    }
    g.Push(Key::Enter);
    ASSERT_EQ(g.top(), kScreenFinish);
    EXPECT_EQ(g.Focused(), "");
    EXPECT_FALSE(g.RingShown());
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), kBack);
}

TEST(MenuFocus, EscapeStillLeadsBackAndTheFocusStartsAfreshThere) {
    KeyGame g(Returning());
    g.PastIntro();
    g.main().MenuSettings();
    g.Push(Key::Tab);
    g.Push(Key::Tab);
    ASSERT_EQ(g.Focused(), Row(1));
    g.Escape();
    ASSERT_EQ(g.top(), kScreenMain);
    EXPECT_EQ(g.Focused(), "");
    EXPECT_FALSE(g.RingShown());
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(0));
    g.Escape();
    EXPECT_EQ(g.top(), kScreenMain) << "the main screen has no way back";
    EXPECT_EQ(g.Focused(), Row(0));
}

TEST(MenuFocus, StaysOffDuringPlayAndServesThePauseScreen) {
    KeyGame g(Returning());
    g.PastIntro();
    Main& m = g.main();
    m.GameLoad();
    g.Frames(2);
    for (const Key k : {Key::Down, Key::Tab, Key::Enter, Key::Space}) {
        g.Push(k);
        EXPECT_EQ(m.state, kStatePlaying);
        EXPECT_EQ(g.top(), 0);
        EXPECT_FALSE(g.RingShown());
    }

    g.Push(Key::P);
    ASSERT_EQ(g.top(), kScreenPause);
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(0));  // finish
    g.Push(Key::Down);
    EXPECT_EQ(g.Focused(), Row(1));  // continue
    g.Push(Key::Space);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(g.top(), 0);
    EXPECT_FALSE(g.RingShown());
}

TEST(MenuFocus, TheIntroHasNothingToFocus) {
    KeyGame g(Returning());
    g.Frames(3);
    ASSERT_EQ(g.top(), kScreenIntro);
    g.Push(Key::Down);
    g.Push(Key::Enter);
    EXPECT_EQ(g.Focused(), "");
    EXPECT_FALSE(g.RingShown());
    EXPECT_EQ(g.top(), kScreenIntro);
}

TEST(MenuFocus, ScrollsAFocusedRowOfATallListIntoView) {
    // A phone on its side, its unit a fingertip: the settings list is much taller than its view.
    ScreenSetup landscape = Returning();
    landscape.width = 1920;
    landscape.height = 1080;
    KeyGame g(landscape);
    g.PastIntro();
    g.main().engine().display.pixelsPerCss = 2.625f;
    g.main().MenuSettings();
    Node& items = *g.menu().layers.back()->Child("Items");
    const ScrollView& view = *items.Get<ScrollView>();
    const float most = UiMaxScroll(items);
    ASSERT_GT(most, 0.0f);
    const ScreenRect vp = UiScreenRect(UiViewport(items));
    const float eps = 0.5f;
    auto inView = [&](const ScreenRect& r) {
        return r.min.y >= vp.min.y - eps && r.max.y <= vp.max.y + eps;
    };

    float lastScroll = 0.0f;
    for (const std::string& path :
         {kBack, Row(1), Row(3), Row(5), Row(7), Row(9), Row(11), Row(13)}) {
        SCOPED_TRACE(path);
        g.Push(Key::Tab);
        ASSERT_EQ(g.Focused(), path);
        EXPECT_GE(view.scroll, lastScroll) << "going down never scrolls back";
        EXPECT_LE(view.scroll, most);
        lastScroll = view.scroll;
        if (path == kBack)
            continue;
        EXPECT_TRUE(inView(UiScreenRect(*g.focus().focused())));
        for (const char* bar : {"Top", "Bottom", "Left", "Right"}) {
            EXPECT_TRUE(g.focus().ring()->Child(bar)->activeSelf()) << bar;
            EXPECT_TRUE(inView(g.Bar(bar))) << bar;
        }
    }
    EXPECT_GT(view.scroll, 0.0f);

    // Round to the head, which does not scroll the list, then to the first row, which does.
    g.Push(Key::Tab);
    ASSERT_EQ(g.Focused(), kBack);
    EXPECT_FLOAT_EQ(view.scroll, lastScroll);
    g.Push(Key::Tab);
    ASSERT_EQ(g.Focused(), Row(1));
    EXPECT_LT(view.scroll, lastScroll);
    EXPECT_GE(view.scroll, 0.0f);
    EXPECT_TRUE(inView(UiScreenRect(*g.focus().focused())));
}

// Nothing after a list's last stop can take the focus, so reaching that stop shows the rest of
// the list too: on the progress screen, the days and their chart below the grid's last number.
TEST(MenuFocus, TheLastStopOfAListBringsWhatFollowsItIntoView) {
    KeyGame g(Returning());
    g.PastIntro();
    g.main().MenuProgress();
    g.Frames(1);
    Node& items = *g.menu().layers.back()->Child("Items");
    const ScrollView& view = *items.Get<ScrollView>();
    const float most = UiMaxScroll(items);
    ASSERT_GT(most, 0.0f) << "the screen's list needs no scrolling: nothing to show";
    g.Push(Key::Tab);  // the first stop
    g.BackTab();       // round to the last
    const Node* last = g.focus().focused();
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(view.scroll, most) << g.Focused();
    const ScreenRect vp = UiScreenRect(UiViewport(items));
    const ScreenRect r = UiScreenRect(*last);
    EXPECT_GE(r.min.y, vp.min.y - 0.5f);
    EXPECT_LE(r.max.y, vp.max.y + 0.5f);
}

TEST(MenuFocus, SkipsWhatATapWouldNotReach) {
    using namespace screens;
    MenuScene s;
    const ActionFun none = [](int) {};
    std::vector<menuItem> head = {
        PictureButton(kPlaceLeft, 5, nullptr, Vec2(0.0f), none),
        TextItem(kPlaceCentreOnLine, 6, "title"),
    };
    MenuList list = MakeMenuList({
        TextButton(kPlaceCentre, 7, "no callback", Vec2(0.0f), nullptr),
        TextButton(kPlaceCentre, 7, "one", Vec2(0.0f), none),
        TextButton(kPlaceCentre, 7, "switched off", Vec2(0.0f), none),
        TextButton(kPlaceCentre, 7, "hidden", Vec2(0.0f), none),
        NameChooser(9, {"a", "b"}, 0, Vec2(0.0f), [](int) {}),
        PictureItem(kPlaceCentre, 10, nullptr),
        TextButton(kPlaceCentre, 7, "two", Vec2(0.0f), none),
    });
    s.menu->Open(500, 1, 3, 4, head, list);
    s.ListItem(2).Get<Button>()->interactable = false;
    s.ListItem(3).SetActive(false);
    s.Frames(1);
    for (const std::string& path : {kBack, Row(1), Row(4), Row(6), kBack}) {
        Press(*s.engine, Key::Down);
        EXPECT_EQ(FocusedPath(*s.engine, *s.menu), path);
    }
    // The chooser steps as its right arrow would.
    Press(*s.engine, Key::Up);
    Press(*s.engine, Key::Up);
    ASSERT_EQ(FocusedPath(*s.engine, *s.menu), Row(4));
    Press(*s.engine, Key::Right);
    EXPECT_EQ((*list)[4].id, 1);
    EXPECT_EQ(s.ListItem(4).Child("Text")->Get<TextLabel>()->text, "b");
}

}  // namespace mv::test

namespace mv::test {

// Every stop of every screen, at phone, tablet and desktop shapes in both orientations: the
// whole ring shows, a gap clear of the screen's edges, wherever its element stands.
TEST(MenuFocus, TheRingStaysInsideTheScreenAtEveryShape) {
    const struct {
        int w, h;
    } shapes[] = {{360, 640}, {412, 915}, {540, 960},   {1080, 1920}, {768, 1024},
                  {640, 360}, {915, 412}, {1920, 1080}, {1000, 1000}};
    for (const auto& shape : shapes) {
        ScreenSetup setup = Returning();
        setup.width = shape.w;
        setup.height = shape.h;
        KeyGame g(setup);
        g.PastIntro();
        Main& m = g.main();
        const std::pair<const char*, void (Main::*)()> screens[] = {
            {"main", &Main::MenuMain},           {"play", &Main::MenuPlay},
            {"languages", &Main::MenuLanguages}, {"settings", &Main::MenuSettings},
            {"about", &Main::MenuAbout},         {"progress", &Main::MenuProgress},
        };
        for (const auto& [name, open] : screens) {
            (m.*open)();
            g.Frames(1);
            const float gap = g.focus().gap * m.baseUnit;
            const ScreenRect screen = UiDisplayFrame(g.engine()).rect;
            std::string first;
            for (int stop = 0; stop < 200; ++stop) {
                g.Push(Key::Tab);
                const std::string at = g.Focused();
                if (stop > 0 && at == first)
                    break;
                if (stop == 0)
                    first = at;
                SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + name +
                             " " + at);
                for (const char* bar : {"Top", "Bottom", "Left", "Right"}) {
                    ASSERT_TRUE(g.focus().ring()->Child(bar)->activeSelf()) << bar;
                    const ScreenRect b = g.Bar(bar);
                    EXPECT_FALSE(b.Empty()) << bar;
                    EXPECT_GE(b.min.x, screen.min.x + gap - 0.01f) << bar;
                    EXPECT_GE(b.min.y, screen.min.y + gap - 0.01f) << bar;
                    EXPECT_LE(b.max.x, screen.max.x - gap + 0.01f) << bar;
                    EXPECT_LE(b.max.y, screen.max.y - gap + 0.01f) << bar;
                }
            }
        }
    }
}

}  // namespace mv::test
