// Every screen of the game, laid out with the shipped texts and fonts in every interface
// language and every learned language at phone, tablet and desktop sizes: each text must fit
// its box, each box the screen (or, inside a scrolling list, the reach of its scrolling), and
// no two elements of a list may overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/data/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "screens/Phrases.h"
#include "screens/ScreenPaths.h"
#include "tests/support/ShippedAssets.h"
#include "tests/support/ShippedSession.h"

namespace mv::test {
namespace {

constexpr int kInterfaceLanguages[] = {0, 1, 2, 3, 4, 5, 6};
constexpr int kLearnedLanguages[] = {0, 2, 3, 4, 6};

struct ScreenSize {
    int width, height;
};

std::string Describe(const Node& n, const TextLabel& l) {
    return n.Path() + " \"" + l.text + "\"";
}

// Checks every text drawn under `root` and returns how many it checked.
int CheckTexts(const Node& root, const Engine& engine, const std::string& where) {
    const float w = static_cast<float>(engine.display.width);
    const float h = static_cast<float>(engine.display.height);
    constexpr float slack = 0.5f;  // pixels of rounding
    int checked = 0;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (!n.activeSelf() || n.destroyed())
            return;
        const TextLabel* label = n.Get<TextLabel>();
        if (label && !label->world && !label->text.empty() && label->color.a > 0.0f &&
            n.Get<UiRect>()) {
            ++checked;
            const UiFrame frame = UiNodeFrame(n);
            const ScreenRect& r = frame.rect;
            const TextBlock& block = label->Layout();
            const Vec2 extent = block.Size() * frame.scale;
            EXPECT_FALSE(block.text.cutWord)
                << where << ": a word of " << Describe(n, *label) << " is cut";
            EXPECT_LE(extent.x, r.Size().x + slack)
                << where << ": " << Describe(n, *label) << " is wider than its box";
            EXPECT_LE(extent.y, r.Size().y + slack)
                << where << ": " << Describe(n, *label) << " is taller than its box";
            // Where the text stands: aligned in the box's width, centred in its height.
            const float cy = r.Center().y;
            EXPECT_GE(r.min.x, -slack)
                << where << ": " << Describe(n, *label) << " leaves the left";
            EXPECT_LE(r.max.x, w + slack)
                << where << ": " << Describe(n, *label) << " leaves the right";
            EXPECT_LE(cy + 0.5f * extent.y, h + slack)
                << where << ": " << Describe(n, *label) << " leaves the top";
            // In a scrolling list the bottom is wherever scrolling can bring it.
            float bottom = 0.0f;
            for (const Node* p = n.parent(); p; p = p->parent()) {
                if (p->Get<ScrollView>()) {
                    bottom = UiScreenRect(UiViewport(*p)).min.y - UiMaxScroll(*p) * frame.scale.y;
                    break;
                }
            }
            EXPECT_GE(cy - 0.5f * extent.y, bottom - slack)
                << where << ": " << Describe(n, *label) << " leaves the bottom";
        }
        for (const auto& c : n.children())
            walk(*c);
    };
    walk(root);
    return checked;
}

// The elements of the top layer's list must not overlap one another: a row laid over another
// hides it or takes its taps.
void CheckApart(const Menu& menu, const std::string& where) {
    const Node* content = menu.layers.back()->Find("Items/Viewport/Content");
    if (!content)
        return;
    constexpr float slack = 0.5f;
    std::vector<std::pair<const Node*, ScreenRect>> boxes;
    for (const auto& c : content->children()) {
        if (c->activeSelf() && !c->destroyed())
            boxes.emplace_back(c.get(), UiScreenRect(*c));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            ScreenRect a = boxes[i].second, b = boxes[j].second;
            a.min += Vec2(slack);
            a.max -= Vec2(slack);
            EXPECT_TRUE(Intersect(a, b).Empty()) << where << ": " << boxes[i].first->name()
                                                 << " overlaps " << boxes[j].first->name();
        }
    }
}

// Numbers lost in a level, with long written forms in every learned language, each way a
// frame can be lost; `count` of them, different numbers.
std::vector<LostFrame> LostNumbers(int count) {
    const LostFrame kinds[] = {
        {97, {9, 1}, 91}, {77, {7}, -1}, {79, {}, -1}, {71, {1, 7}, 17}, {99, {0, 9}, -1},
    };
    std::vector<LostFrame> lost;
    for (int k = 0; k < count; ++k) {
        LostFrame f = kinds[k % 5];
        f.number -= k / 5;
        lost.push_back(f);
        if (k == 0)
            lost.push_back(f);  // one lost twice: the row with its count
    }
    return lost;
}

class ScreenLayout : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ScreenLayout, EveryTextFitsItsBoxAndTheScreenInEveryLanguage) {
    const ScreenSize size = GetParam();
    // Silent clips: decoding a hundred real ones per language change would only slow it.
    ShippedSession game(size.width, size.height, 7);
    Session& session = *game.session;
    Main& m = game.main();
    Engine& engine = game.engine();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    const Node* canvas = engine.Find("Canvas");
    ASSERT_NE(canvas, nullptr);

    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"main", [&] { m.MenuMain(); }},
        {"play", [&] { m.MenuPlay(); }},
        // With the record of a part ready to practise: the practice button below the start.
        {"play with practice",
         [&] {
             m.numberRecords = {};
             for (int n = 0; n <= 9; ++n)
                 m.numberRecords.Answer(n, false);
             m.MenuPlay();
             EXPECT_EQ((*m.sMenu->items.back())[3].text, m.phrasesInterface[49])
                 << "no practice button";
         }},
        // With the best round of the part and some perfect levels saved below the buttons.
        {"play with saved results",
         [&] {
             const std::string key =
                 std::to_string(m.gameLangDest) + "_" + std::to_string(m.gamePart);
             m.SavesSave("practice_rounds_" + key, 4, true);
             m.SavesSave("practice_best_" + key, 2, true);
             m.SavesSave("stars", 137, true);
             m.MenuPlay();
             EXPECT_GE(m.sMenu->items.back()->size(), 10u) << "no saved results";
         }},
        {"languages", [&] { m.MenuLanguages(); }},
        // The first start's languages screen, with its continue below the choices.
        {"first languages",
         [&] {
             m.firstLanguages = true;
             m.MenuLanguages();
             m.firstLanguages = false;
         }},
        {"settings", [&] { m.MenuSettings(); }},
        {"about", [&] { m.MenuAbout(); }},
        {"pause", [&] { m.MenuPause(); }},
        {"finish",
         [&] {
             m.levelData.master = -1;
             m.levelData.framesOk = 4;
             m.MenuFinish();
         }},
        {"finish with a review",
         [&] {
             m.levelLost = LostNumbers(4);
             m.levelData.master = -1;
             m.levelData.framesOk = 15;
             m.MenuFinish();
         }},
        // A master level of 50 frames with 30 lost: the list scrolls.
        {"finish with a long review",
         [&] {
             m.levelLost = LostNumbers(30);
             m.levelData.master = 0;
             m.levelData.framesOk = 20;
             m.MenuFinish();
             m.levelLost.clear();
         }},
        {"message", [&] { m.MenuMessage(); }},
        // Waiting for the voices, and the failure with its two buttons.
        {"waiting for the voices",
         [&] {
             game.resources.fetch = {.ready = false, .failed = false, .progress = 0.99f};
             m.MenuVoices();
             game.resources.fetch = {};
         }},
        {"voices failed",
         [&] {
             game.resources.fetch = {.ready = false, .failed = true, .progress = 0.5f};
             m.MenuVoices();
             game.resources.fetch = {};
         }},
        {"finish of a practice round",
         [&] {
             m.practice = true;
             m.levelData.master = -5;
             m.levelData.framesOk = 9;
             m.MenuFinish();
             m.practice = false;
         }},
        // The drills with mix-ups of the record, the longest names the chooser gives them.
        {"drills",
         [&] {
             m.numberRecords = {};
             m.numberRecords.lang = m.gameLangDest;
             for (const auto& [a, b] : {std::pair{97, 79}, {77, 71}, {88, 98}, {45, 54}, {3, 13}})
                 m.numberRecords.Answer(a, false, b);
             m.MenuDrills();
             const std::vector<menuItem>& list = *m.sMenu->items.back();
             EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const menuItem& it) {
                 return it.text == m.phrasesInterface[screens::kPhraseDrillMixUps];
             })) << "no mix-ups";
         }},
        {"finish of a drill",
         [&] {
             m.practice = true;
             m.drilling = true;
             m.drill = DrillAlike(m.gameLangDest).back();
             m.levelData.master = -5;
             m.levelData.framesOk = 9;
             m.MenuFinish();
             m.practice = false;
             m.drilling = false;
         }},
        {"progress",
         [&] {
             // Some numbers heard, some not: every look of a cell on the screen.
             for (int n = 0; n < 100; n += 3)
                 m.numberRecords.Answer(n, n % 2 == 0);
             m.MenuProgress();
         }},
    };
    const std::string shape = std::to_string(size.width) + "x" + std::to_string(size.height);
    for (int src : kInterfaceLanguages) {
        for (int dest : kLearnedLanguages) {
            if (dest == src)
                continue;
            m.gameLangSrc = src;
            m.gameLangDest = dest;
            m.LoadInterface();
            m.LoadPhrases();
            const std::string pair =
                shape + " interface " + std::to_string(src) + " learned " + std::to_string(dest);
            for (const auto& [name, open] : screens) {
                m.sMenu->CloseAll();
                open();
                session.Frame();
                const int checked = CheckTexts(*canvas, engine, pair + " " + name);
                EXPECT_GT(checked, 0) << pair << " " << name << " shows no text";
                CheckApart(*m.sMenu, pair + " " + name);
                if (::testing::Test::HasFailure())
                    return;  // one screen's report is enough to go on
            }
            m.sMenu->CloseAll();
        }
    }

    // The play overlay with every written number of every learned language.
    m.sMenu->CloseAll();
    m.InterfaceOpen();
    for (int i = 0; i < 61 * 2; ++i)  // the overlay's slide in
        session.Frame();
    // The replay's speaker and its band: on the screen, clear of the score's box and of the
    // pause button.
    const ScreenRect score = UiScreenRect(*engine.Find("Canvas/Interface/Score"));
    const ScreenRect pause = UiScreenRect(*engine.Find("Canvas/Interface/Menu"));
    for (const char* path : {"Canvas/Interface/Replay", "Canvas/Interface/Replay/Icon"}) {
        const ScreenRect r = UiScreenRect(*engine.Find(path));
        const std::string what = shape + " " + path;
        EXPECT_FALSE(r.Empty()) << what;
        EXPECT_GE(r.min.x, 0.0f) << what << " leaves the left";
        EXPECT_GE(r.min.y, 0.0f) << what << " leaves the bottom";
        EXPECT_LE(r.max.x, static_cast<float>(size.width)) << what << " leaves the right";
        EXPECT_LE(r.max.y, static_cast<float>(size.height)) << what << " leaves the top";
        EXPECT_TRUE(Intersect(r, score).Empty()) << what << " meets the score";
        EXPECT_TRUE(Intersect(r, pause).Empty()) << what << " meets the pause button";
    }
    for (int dest : kLearnedLanguages) {
        m.gameLangDest = dest;
        m.LoadPhrases();
        for (int n = 0; n < 100; ++n) {
            m.InterfacePhrase(m.GetPhrase(n));
            m.InterfaceScores(n * 37);
            CheckTexts(*engine.Find("Canvas/Interface"), engine,
                       shape + " overlay learned " + std::to_string(dest) + " number " +
                           std::to_string(n));
            EXPECT_LE(m.tmPhrase->Layout().text.lines.size(), 2u)
                << shape << " learned " << dest << " number " << n << ": " << m.tmPhrase->text;
            // A tap anywhere on the written number replays it: the band holds the text.
            const UiFrame phrase = UiNodeFrame(m.tmPhrase->node());
            const Vec2 extent = m.tmPhrase->Layout().Size() * phrase.scale;
            const ScreenRect band = UiScreenRect(*engine.Find("Canvas/Interface/Replay"));
            EXPECT_LE(extent.x, band.Size().x + 0.5f) << shape << ": " << m.tmPhrase->text;
            EXPECT_LE(phrase.rect.Center().y + 0.5f * extent.y, band.max.y + 0.5f)
                << shape << ": " << m.tmPhrase->text << " stands above the replay band";
            EXPECT_GE(phrase.rect.Center().y - 0.5f * extent.y, band.min.y - 0.5f)
                << shape << ": " << m.tmPhrase->text << " stands below the replay band";
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The first level's steering hint, both of its texts in every interface language: it fits its
// box in at most two lines, stays on the screen, low in its lower part, and clear of the
// score, the pause button, the replay band and its speaker, and the written number's box.
TEST_P(ScreenLayout, TheSteeringHintFitsTheOverlayInEveryInterfaceLanguage) {
    const ScreenSize size = GetParam();
    ShippedWithAddresses resources(true);
    MemoryStore store;
    SessionDesc d;
    d.width = size.width;
    d.height = size.height;
    d.seed = 7;
    d.store = &store;
    d.resources = &resources;
    Session session(d);
    Main& m = session.main();
    Engine& engine = session.engine();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    // The first level, as a new player starts it.
    m.GameLoad();
    ASSERT_TRUE(m.SteerHintShown());
    for (int i = 0; i < 61 * 2; ++i)  // the overlay's slide in
        session.Frame();
    ASSERT_TRUE(m.SteerHintShown());
    const std::string shape = std::to_string(size.width) + "x" + std::to_string(size.height);
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const Node& hintNode = m.tmHint->node();
    const ScreenRect hint = UiScreenRect(hintNode);
    EXPECT_GE(hint.min.x, 0.0f) << shape;
    EXPECT_GE(hint.min.y, 0.0f) << shape;
    EXPECT_LE(hint.max.x, w) << shape;
    EXPECT_LE(hint.max.y, 0.25f * h) << shape << ": the hint stands above the lowest quarter";
    for (const char* path : {"Canvas/Interface/Score", "Canvas/Interface/Menu",
                             "Canvas/Interface/Replay", "Canvas/Interface/Replay/Icon",
                             "Canvas/Interface/Phrase", "Canvas/Interface/Correction"}) {
        EXPECT_TRUE(Intersect(hint, UiScreenRect(*engine.Find(path))).Empty())
            << shape << ": the hint meets " << path;
    }
    for (int src : kInterfaceLanguages) {
        m.gameLangSrc = src;
        m.LoadInterface();
        for (const int phrase : {64, 65}) {
            m.tmHint->text = m.phrasesInterface[static_cast<std::size_t>(phrase)];
            const std::string what =
                shape + " interface " + std::to_string(src) + " hint " + std::to_string(phrase);
            EXPECT_FALSE(m.tmHint->text.empty()) << what;
            EXPECT_EQ(CheckTexts(hintNode, engine, what), 1) << what;
            const TextBlock& block = m.tmHint->Layout();
            EXPECT_LE(block.text.lines.size(), 2u) << what << ": " << m.tmHint->text;
            // Legible where it had to shrink: letters of at least 4 % of the screen's shorter
            // side (about 14 CSS pixels on a phone 360 wide), as the overlay's own 0.045 h
            // gives on a landscape screen.
            EXPECT_GE(block.fontSize, 0.04f * std::min(w, h)) << what << ": " << m.tmHint->text;
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Where the game is played, in CSS pixels and the page's device pixel ratio; the canvas draws
// at most two pixels per CSS pixel (WebPage::kMaxPixelRatio), as the backend does.
struct Context {
    const char* name;
    int cssWidth, cssHeight;
    float ratio;
};

Context Phone(const char* name, int w, int h, float ratio) {
    return {name, w, h, std::min(ratio, 2.0f)};
}

class TapTargets : public ::testing::TestWithParam<Context> {};

// The settings are a form: on a desktop window or a tablet on its side each setting is one
// line, its name before its chooser, and all seven stand whole without scrolling in every
// interface language; a phone on its side keeps a line each but has room for a few, so the
// list scrolls; on a portrait phone the chooser goes under its name, and the list scrolls.
TEST(SettingsForm, StandsWholeOnWideScreensAndStacksOnNarrowOnes) {
    struct Shape {
        int width, height;
        bool oneLine, scrolls;
    };
    constexpr int kRows = 7;
    for (const Shape shape : {Shape{1920, 1080, true, false}, Shape{1280, 720, true, false},
                              Shape{2360, 1640, true, false}, Shape{915, 412, true, true},
                              Shape{1080, 1920, false, true}}) {
        ShippedSession game(shape.width, shape.height, 7);
        Main& m = game.main();
        ASSERT_TRUE(game.session->RunUntil(
            [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
        for (int src : kInterfaceLanguages) {
            m.gameLangSrc = src;
            m.LoadInterface();
            m.MenuSettings();
            game.session->Frame();
            const std::string where = std::to_string(shape.width) + "x" +
                                      std::to_string(shape.height) + " interface " +
                                      std::to_string(src);
            const Node* area = m.sMenu->layers.back()->Find("Items");
            ASSERT_NE(area, nullptr) << where;
            const Node& content = *area->Find("Viewport/Content");
            ASSERT_NE(content.Child("Item_" + std::to_string(2 * kRows - 1)), nullptr) << where;
            EXPECT_EQ(content.Child("Item_" + std::to_string(2 * kRows)), nullptr) << where;
            if (shape.scrolls)
                EXPECT_GT(UiMaxScroll(*area), 0.0f) << where << ": the settings do not scroll";
            else
                EXPECT_FLOAT_EQ(UiMaxScroll(*area), 0.0f) << where << ": the settings scroll";
            const ScreenRect view = UiScreenRect(*area->Find("Viewport"));
            // Item_2k is a setting's name, Item_2k+1 its chooser.
            for (int row = 0; row < kRows; ++row) {
                const std::string at = where + ", row " + std::to_string(row);
                const ScreenRect name =
                    UiScreenRect(*content.Child("Item_" + std::to_string(2 * row)));
                const ScreenRect chooser =
                    UiScreenRect(*content.Child("Item_" + std::to_string(2 * row + 1)));
                if (shape.oneLine) {
                    EXPECT_LE(name.max.x, chooser.min.x) << at << ": the name is not before";
                    EXPECT_NEAR(name.Center().y, chooser.Center().y, 1.0f) << at;
                } else {
                    EXPECT_GE(name.min.y, chooser.max.y) << at << ": the chooser is not under";
                }
                if (!shape.scrolls) {
                    EXPECT_GE(chooser.min.y, view.min.y - 0.5f) << at << ": below the list";
                    EXPECT_LE(name.max.y, view.max.y + 0.5f) << at << ": above the list";
                }
            }
        }
    }
}

// Every button of every screen is at least 48 CSS pixels (about 9 mm) both ways: a fingertip
// on a phone, an easy mark for a mouse. The progress grid is the one exception: ten numbers
// stand side by side on the narrowest phone and the whole grid in a portrait screen, so its
// cells are at least 0.9 of the 24-pixel unit floor, 21.6 CSS pixels, one unit apart (a tap
// there only says a number again); its numbers are at least 12 CSS pixels, the smallest
// text a phone shows for reading.
TEST_P(TapTargets, EveryButtonTakesAFingertipAndTheGridReads) {
    const Context c = GetParam();
    ShippedSession game(static_cast<int>(std::lround(c.cssWidth * c.ratio)),
                        static_cast<int>(std::lround(c.cssHeight * c.ratio)), 7);
    Session& session = *game.session;
    Main& m = game.main();
    Engine& engine = game.engine();
    engine.display.pixelsPerCss = c.ratio;
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    m.levelLost = LostNumbers(6);
    for (int n = 0; n < 100; n += 3)
        m.numberRecords.Answer(n, n % 2 == 0);

    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"main", [&] { m.MenuMain(); }},
        {"play", [&] { m.MenuPlay(); }},
        {"languages", [&] { m.MenuLanguages(); }},
        {"settings", [&] { m.MenuSettings(); }},
        {"about", [&] { m.MenuAbout(); }},
        {"pause", [&] { m.MenuPause(); }},
        {"finish with a review",
         [&] {
             m.levelData.master = -1;
             m.levelData.framesOk = 15;
             m.MenuFinish();
         }},
        {"message", [&] { m.MenuMessage(); }},
        {"progress", [&] { m.MenuProgress(); }},
        {"drills",
         [&] {
             for (const auto& [a, b] : {std::pair{97, 79}, {77, 71}, {45, 54}})
                 m.numberRecords.Answer(a, false, b);
             m.MenuDrills();
         }},
    };
    const float css = c.ratio;
    for (const auto& [name, open] : screens) {
        m.sMenu->CloseAll();
        open();
        session.Frame();
        const std::string where = std::string(c.name) + " " + name;
        const Node* content = m.sMenu->layers.back()->Find("Items/Viewport/Content");
        int buttons = 0;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            if (!n.activeSelf() || n.destroyed())
                return;
            const Button* b = n.Get<Button>();
            if (b && b->interactable && b->HasListeners() && n.Get<UiRect>()) {
                ++buttons;
                const Vec2 size = UiScreenRect(n).Size() / css;
                const bool cell = std::string_view(name) == "progress" && n.parent() == content &&
                                  n.Child("Text") && size.x < 48.0f;
                const float least = cell ? 0.9f * Main::kMinUnitCss : 48.0f;
                EXPECT_GE(size.x, least - 0.5f) << where << ": " << n.Path() << " is narrow";
                EXPECT_GE(size.y, least - 0.5f) << where << ": " << n.Path() << " is low";
                if (cell) {
                    const TextLabel& number = *n.Child("Text")->Get<TextLabel>();
                    EXPECT_GE(number.Layout().fontSize * UiNodeFrame(n).scale.y / css, 12.0f - 0.1f)
                        << where << ": the grid's number " << number.text << " is small";
                }
            }
            for (const auto& ch : n.children())
                walk(*ch);
        };
        walk(*m.sMenu->layers.back());
        EXPECT_GT(buttons, 0) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(PhonesTabletsAndDesktops, TapTargets,
                         ::testing::Values(Phone("phone_915x412_at_2_625", 915, 412, 2.625f),
                                           Phone("phone_412x915_at_2_625", 412, 915, 2.625f),
                                           Phone("phone_360x640_at_2", 360, 640, 2.0f),
                                           Phone("phone_640x360_at_2", 640, 360, 2.0f),
                                           Phone("tablet_820x1180_at_2", 820, 1180, 2.0f),
                                           Phone("tablet_1180x820_at_2", 1180, 820, 2.0f),
                                           Context{"desktop_540x960", 540, 960, 1.0f},
                                           Context{"desktop_915x412", 915, 412, 1.0f},
                                           Context{"desktop_1920x1080", 1920, 1080, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(PhonesTabletsAndDesktops, ScreenLayout,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920},
                                           ScreenSize{1080, 2400}, ScreenSize{1080, 2520},
                                           ScreenSize{1536, 2048}, ScreenSize{1920, 1080},
                                           ScreenSize{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace mv::test
