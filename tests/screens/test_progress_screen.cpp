// The progress picture: reached from the play screen, it shows the learned language's record
// as a grid of the numbers 0 to 99 (a fill level and a colour by the share of right answers,
// a look of its own for a number never heard), says a number when its cell is tapped, and
// leads back to the play screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "menu/MenuFocus.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/Contrast.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/ShippedAssets.h"
#include "world/Map.h"

namespace mv::test {

namespace {

using screens::ProgressCellPath;

struct Heard {
    int number, heard, wrong;
};

// The stored value of a number's record: heard * 100000 + wrong.
std::pair<std::string, int> RecordKey(int lang, const Heard& h) {
    return {"record_" + std::to_string(lang) + "_" + std::to_string(h.number),
            h.heard * 100000 + h.wrong};
}

ScreenSetup WithRecord(const std::vector<Heard>& heard, int lang = 0) {
    ScreenSetup s;
    for (const Heard& h : heard)
        s.saved.push_back(RecordKey(lang, h));
    return s;
}

Node& Cell(ScreenGame& g, int n) {
    Node* c = g.engine().Find(ProgressCellPath(n));
    EXPECT_NE(c, nullptr) << "no cell for " << n;
    return *c;
}

// How far the cell is filled: the fill's height over the inside's, 0 without a fill shown.
float FillShare(Node& cell) {
    Node* inside = cell.Child("Image");
    Node* fill = inside ? inside->Child("Fill") : nullptr;
    if (!fill || !fill->ActiveInHierarchy())
        return 0.0f;
    return UiScreenRect(*fill).Size().y / UiScreenRect(*inside).Size().y;
}

bool Framed(Node& cell) {
    return cell.Get<Image>()->tint.a > 0.0f;
}

void OpenProgress(ScreenGame& g) {
    g.PastIntro();
    g.main().MenuMain();
    g.Frames(1);
    g.Tap(screens::kPathPlay);
    ASSERT_EQ(g.top(), kScreenPlay);
    g.Tap(screens::kPathProgress);
    ASSERT_EQ(g.top(), kScreenProgress);
}

}  // namespace

TEST(ProgressScreen, TheGridShowsEveryNumberAsTheRecordHoldsIt) {
    const std::vector<Heard> heard = {
        {0, 4, 0},    // always right
        {7, 4, 1},    // three in four
        {42, 2, 2},   // never right
        {63, 3, 2},   // one in three
        {99, 10, 5},  // half
    };
    ScreenGame g(WithRecord(heard));
    OpenProgress(g);
    EXPECT_EQ(g.Title(), T(0, 51));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_101"), T(0, 52));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_103"), T(0, 53));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_105"), T(0, 54));

    std::vector<float> share(100, -1.0f);
    for (const Heard& h : heard)
        share[static_cast<std::size_t>(h.number)] =
            static_cast<float>(h.heard - h.wrong) / static_cast<float>(h.heard);
    Color heardText{0.0f}, unheardText{0.0f};
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE("number " + std::to_string(n));
        Node& cell = Cell(g, n);
        const TextLabel& label = *cell.Child("Text")->Get<TextLabel>();
        EXPECT_EQ(label.text, std::to_string(n));
        const float want = share[static_cast<std::size_t>(n)];
        if (want >= 0.0f) {
            EXPECT_TRUE(Framed(cell));
            EXPECT_NEAR(FillShare(cell), want, 0.01f);
            heardText = label.color;
        } else {
            EXPECT_FALSE(Framed(cell)) << "a number never heard has no frame";
            EXPECT_EQ(FillShare(cell), 0.0f);
            unheardText = label.color;
        }
    }
    EXPECT_NE(heardText, unheardText);
    // A never-right number and a never-heard one both have no fill: the frame and the inside
    // tell them apart.
    const Color neverRight = Cell(g, 42).Child("Image")->Get<Image>()->tint;
    const Color neverHeard = Cell(g, 43).Child("Image")->Get<Image>()->tint;
    EXPECT_NE(neverRight, neverHeard);
    // The colour runs from red to green with the share of right answers.
    const Color always = Cell(g, 0).Find("Image/Fill")->Get<Image>()->tint;
    EXPECT_GT(always.g, always.r);
    EXPECT_GT(neverRight.r, neverRight.g);
    const Color half = Cell(g, 99).Find("Image/Fill")->Get<Image>()->tint;
    EXPECT_NE(half, always);
}

// A number's digits lie over its pale inside and, where it is heard, over the fill rising
// from the bottom: both must carry them, for every share of right answers.
TEST(ProgressScreen, EveryNumberReadsOnItsCell) {
    std::vector<Heard> heard;
    for (int k = 0; k <= 8; ++k)
        heard.push_back({k, 8, 8 - k});  // a share of k / 8 right
    ScreenGame g(WithRecord(heard));
    g.PastIntro();
    g.main().MenuProgress();  // with so many misses the play screen offers a practice round
    g.Frames(1);
    ASSERT_EQ(g.top(), kScreenProgress);
    const Color sand = LitFloor(g.main().sMap->floorColor);
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE("number " + std::to_string(n));
        Node& cell = Cell(g, n);
        const Color text = cell.Child("Text")->Get<TextLabel>()->color;
        Node& inside = *cell.Child("Image");
        EXPECT_GE(Contrast(text, Over(inside.Get<Image>()->tint, sand)), 4.5f) << "on the inside";
        Node* fill = inside.Child("Fill");
        if (fill && fill->ActiveInHierarchy()) {
            EXPECT_GE(Contrast(text, Over(fill->Get<Image>()->tint, sand)), 4.5f) << "on the fill";
        }
    }
}

TEST(ProgressScreen, TheGridFollowsTheLearnedLanguageAndWhatPlayCountedIn) {
    // Language 2's record is in the store too; the grid shows the language being learned.
    // Language 3 is the interface; 0 is learned, then 2.
    ScreenSetup s = WithRecord({{5, 2, 1}}, 0);
    s.learnable = {0, 2, 3};
    s.saved.push_back(RecordKey(2, {6, 4, 0}));
    s.saved.push_back({"src", 3});
    s.saved.push_back({"dest", 0});
    ScreenGame g(s);
    OpenProgress(g);
    EXPECT_NEAR(FillShare(Cell(g, 5)), 0.5f, 0.01f);
    EXPECT_FALSE(Framed(Cell(g, 6)));

    Main& m = g.main();
    ASSERT_EQ(m.gameLangDest, 0);
    m.MenuLanguagesDest(1);  // the second language that can be learned: 2
    ASSERT_EQ(m.gameLangDest, 2);
    m.MenuProgress();
    g.Frames(1);
    EXPECT_FALSE(Framed(Cell(g, 5)));
    EXPECT_NEAR(FillShare(Cell(g, 6)), 1.0f, 0.01f);

    // Frames judged in play count into the record at once, before it is written.
    m.numberRecords.Answer(6, false);
    m.numberRecords.Answer(8, true);
    m.MenuProgress();
    g.Frames(1);
    EXPECT_NEAR(FillShare(Cell(g, 6)), 0.8f, 0.01f);
    EXPECT_NEAR(FillShare(Cell(g, 8)), 1.0f, 0.01f);
}

TEST(ProgressScreen, ATapOnACellSaysThatNumberAtTheVoiceVolume) {
    ScreenGame g(WithRecord({{37, 3, 1}}));
    OpenProgress(g);
    Main& m = g.main();
    m.gameVoiceVolume = 4;
    for (int n : {0, 37, 58, 99}) {  // heard or not, every number is said
        SCOPED_TRACE("number " + std::to_string(n));
        const int count = m.asVoice->playCount();
        g.Tap(ProgressCellPath(n));
        EXPECT_EQ(m.asVoice->playCount(), count + 1);
        EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[static_cast<std::size_t>(n)].get());
        EXPECT_FLOAT_EQ(m.asVoice->lastVolume(), 4 * 0.2f);
        EXPECT_EQ(g.top(), kScreenProgress);
        EXPECT_EQ(m.state, kStateMenus);
    }
    // Hearing a number is no answer: the record stays as it was.
    EXPECT_EQ(m.numberRecords[37].heard, 3);
    EXPECT_EQ(m.numberRecords[58].heard, 0);
    EXPECT_FALSE(m.numberRecords.changed.any());
}

TEST(ProgressScreen, TheKeyboardWalksTheCellsAndEnterSaysTheNumber) {
    ScreenGame g;
    OpenProgress(g);
    Main& m = g.main();
    // The back arrow first, then the cells in order: three steps land on number 1.
    for (int k = 0; k < 3; ++k) {
        g.engine().input.InjectKeyDown(Key::Down);
        g.Frames(1);
        g.engine().input.InjectKeyUp(Key::Down);
        g.Frames(1);
    }
    const MenuFocus* focus = g.engine().Find("Canvas/Menu")->Get<MenuFocus>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->focused(), &Cell(g, 1));
    const int count = m.asVoice->playCount();
    g.engine().input.InjectKeyDown(Key::Enter);
    g.Frames(1);
    g.engine().input.InjectKeyUp(Key::Enter);
    g.Frames(1);
    EXPECT_EQ(m.asVoice->playCount(), count + 1);
    EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[1].get());
}

TEST(ProgressScreen, TheBackArrowAndTheBackKeyReturnToThePlayScreen) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back arrow");
        ScreenGame g;
        OpenProgress(g);
        if (key) {
            g.Escape();
        } else {
            g.Tap(screens::BackPath(kScreenProgress));
        }
        EXPECT_EQ(g.top(), kScreenPlay);
        EXPECT_EQ(g.menu().layers.size(), 1u);
        EXPECT_EQ(g.Title(), T(0, 1));
    }
}

namespace {

struct Shape {
    int width, height;
};

class ProgressOnScreen : public ::testing::TestWithParam<Shape> {};

}  // namespace

// With the shipped texts of every interface language: the whole grid and its legend show
// without scrolling (the days below them may need it), the cells stay square, apart and big
// enough to tap, and the legend keeps to the screen. (That every text fits its box is checked
// with the other screens in screens/test_screen_layout.cpp.)
TEST_P(ProgressOnScreen, GridAndLegendFitWithoutScrollingInEveryLanguage) {
    const Shape shape = GetParam();
    ShippedWithAddresses resources(true);
    MemoryStore store;
    SessionDesc d;
    d.width = shape.width;
    d.height = shape.height;
    d.seed = 7;
    d.store = &store;
    d.resources = &resources;
    Session session(d);
    Main& m = session.main();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    const float w = static_cast<float>(shape.width);
    for (int src = 0; src < 7; ++src) {
        SCOPED_TRACE("interface " + std::to_string(src));
        m.gameLangSrc = src;
        m.gameLangDest = src == 3 ? 0 : 3;
        m.LoadInterface();
        m.MenuProgress();
        session.Frame();
        Node& layer = *m.sMenu->layers.back();
        Node& items = *layer.Child("Items");
        const ScreenRect view = UiScreenRect(UiViewport(items));
        const ScreenRect first = UiScreenRect(*session.engine().Find(ProgressCellPath(0)));
        const ScreenRect next = UiScreenRect(*session.engine().Find(ProgressCellPath(1)));
        const ScreenRect below = UiScreenRect(*session.engine().Find(ProgressCellPath(10)));
        EXPECT_NEAR(first.Size().x, first.Size().y, 0.5f);
        EXPECT_GE(first.Size().y, 0.85f * m.baseUnit);
        EXPECT_GT(next.min.x, first.max.x) << "cells touch";
        EXPECT_LT(below.max.y, first.min.y) << "rows touch";
        // Every element of the grid and its legend (cells, samples, words) lies inside the
        // viewport.
        for (int k = 0; k < kRecordNumbers + 6; ++k) {
            const Node* c = layer.Find("Items/Viewport/Content/Item_" + std::to_string(k));
            ASSERT_NE(c, nullptr) << k;
            const ScreenRect r = UiScreenRect(*c);
            EXPECT_GE(r.min.x, 0.0f) << c->name();
            EXPECT_LE(r.max.x, w) << c->name();
            EXPECT_GE(r.min.y, view.min.y - 0.5f) << c->name();
            EXPECT_LE(r.max.y, view.max.y + 0.5f) << c->name();
        }
        // The grid is centred.
        const ScreenRect last = UiScreenRect(*session.engine().Find(ProgressCellPath(99)));
        EXPECT_NEAR(first.min.x, w - last.max.x, 1.0f);
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(PhonesTabletsAndDesktops, ProgressOnScreen,
                         ::testing::Values(Shape{540, 960}, Shape{1080, 1920}, Shape{1080, 2400},
                                           Shape{1080, 2520}, Shape{1536, 2048}, Shape{1920, 1080},
                                           Shape{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The pilot that plays levels by itself finds its way back from the progress screen, as from
// the other screens off the way to a level.
TEST(ProgressScreen, ThePilotGoesBackFromItAndPlaysOn) {
    ShippedWithAddresses resources(true);
    MemoryStore store;
    SessionDesc d;
    d.seed = 7;
    d.store = &store;
    d.resources = &resources;
    d.pilot = PilotOptions{};
    Session session(d);
    Main& m = session.main();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    m.MenuProgress();
    int levels = 0;
    EXPECT_TRUE(session.RunAutoplay(1, [&](const LevelResult&) { ++levels; }));
    EXPECT_EQ(levels, 1);
}

}  // namespace mv::test
