// The play overlay and the screen set-up on the whole headless game: display settings, the
// layout unit, the overlay's layout when a level starts, its slides and the written number.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "platform/gl/GlRenderer.h"
#include "platform/text/FontMetrics.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "scenes/GameScene.h"
#include "screens/ScreenPaths.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OnScreen.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

UiRect& RectAt(Game& g, const char* path) {
    Node* n = g.engine().Find(path);
    EXPECT_TRUE(n) << path;
    return *n->Get<UiRect>();
}

Node& Overlay(Game& g) {
    return *g.engine().Find("Canvas/Interface");
}

// How far the overlay stands above its place.
float OverlayY(Game& g) {
    return Overlay(g).Get<UiRect>()->position.y;
}

// Frames of exactly 1/8 s of game time, so the slides' arithmetic has no rounding.
constexpr float kStep = 0.125f;

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
float Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(Color top, Color under) {
    return Color(Vec3(top) * top.a + Vec3(under) * (1.0f - top.a), 1.0f);
}

}  // namespace

TEST(PlayOverlay, EveryTextReadsOverTheSkyAndTheFloor) {
    Game g;
    g.PastIntro();
    const Color sky(GlRenderer::kSky[0], GlRenderer::kSky[1], GlRenderer::kSky[2], 1.0f);
    const Color floor = g.map().floorColor;
    for (const char* path : {"Canvas/Interface/Score", "Canvas/Interface/Phrase",
                             "Canvas/Interface/Menu/Text", "Canvas/Interface/Hint"}) {
        const TextLabel& t = *g.engine().Find(path)->Get<TextLabel>();
        ASSERT_GT(t.outline.a, 0.0f) << path;
        // The ring must be wide enough to be seen: a few pixels at the overlay's sizes.
        EXPECT_GE(t.outlineWidth * g.engine().display.height * 0.045f, 3.0f) << path;
        for (const Color behind : {sky, floor}) {
            const Color ring = Over(t.outline, behind);
            EXPECT_GE(Contrast(t.color, ring), 4.5f) << path;
            EXPECT_GE(Contrast(ring, behind), 4.5f) << path;
        }
    }
}

TEST(ScreenSetUp, QualityPresetAndFrameRateFollowTheSettings) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    const struct {
        int graphics, fpsIndex, preset, rate;
    } cases[] = {
        {0, 0, 2, 31}, {1, 1, 3, 61}, {2, 0, 4, 31}, {3, 1, 5, 61}, {4, 1, 2, 61}, {-1, 0, 2, 31},
    };
    for (const auto& c : cases) {
        Display& d = g.engine().display;
        d.vsync = true;
        d.qualityPreset = -7;
        m.gameGraphics = c.graphics;
        m.gameFPS = c.fpsIndex;
        m.ScreenInit();
        EXPECT_FALSE(d.vsync) << "graphics " << c.graphics;
        EXPECT_EQ(d.qualityPreset, c.preset) << "graphics " << c.graphics;
        EXPECT_EQ(d.targetFrameRate, c.rate) << "fps index " << c.fpsIndex;
    }
}

TEST(ScreenSetUp, BaseUnitFollowsTheNarrowerMeasureOfTheScreen) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    EXPECT_NEAR(m.baseUnit, 80.64f, 1e-3f) << "portrait 1080 x 1920 after start";
    const struct {
        int w, h;
        float unit;
    } cases[] = {
        {1920, 1080, 45.36f},  // landscape: the height decides
        {540, 960, 40.32f},
        {1000, 1000, 42.0f},
        {600, 2400, 48.0f},  // very tall: the width decides
    };
    for (const auto& c : cases) {
        g.engine().display.width = c.w;
        g.engine().display.height = c.h;
        m.baseUnit = 0.0f;
        m.ScreenScale();
        EXPECT_NEAR(m.baseUnit, c.unit, 1e-3f) << c.w << " x " << c.h;
        m.baseUnit = 0.0f;
        m.ScreenInit();
        EXPECT_NEAR(m.baseUnit, c.unit, 1e-3f) << c.w << " x " << c.h;
    }
}

TEST(PlayOverlay, OpensWithItsLayoutForTheScreen) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.tmScore->text = "stale score";
    m.tmPhrase->text = "stale phrase";
    m.GameLoad();

    const float hw = 540.0f, hh = 960.0f, fs = 1920.0f * 0.045f;
    EXPECT_TRUE(Overlay(g).activeSelf());

    EXPECT_FLOAT_EQ(m.tmScore->fontSize, fs);
    EXPECT_NE(m.tmScore->text, "stale score");
    const UiRect& score = RectAt(g, "Canvas/Interface/Score");
    EXPECT_FLOAT_EQ(score.size.x, 0.9f * hw);
    EXPECT_FLOAT_EQ(score.size.y, 1.2f * fs);
    EXPECT_FLOAT_EQ(score.position.x, -0.9f * hw);
    EXPECT_FLOAT_EQ(score.position.y, 0.97f * hh);

    const TextLabel& pauseText = *g.engine().Find("Canvas/Interface/Menu/Text")->Get<TextLabel>();
    EXPECT_FLOAT_EQ(pauseText.fontSize, fs);
    const UiRect& label = RectAt(g, "Canvas/Interface/Menu/Text");
    // Measured with the shipped font at the overlay's size.
    EXPECT_FLOAT_EQ(label.size.x,
                    g.engine().textMetrics().Measure(pauseText.text, fs, pauseText.style).x);
    EXPECT_GT(label.size.x, 0.0f);
    EXPECT_FLOAT_EQ(label.size.y, 1.2f * fs);
    EXPECT_FLOAT_EQ(label.position.x, -0.125f * fs - 0.1f * hw);
    EXPECT_FLOAT_EQ(label.position.y, -0.03f * hh);

    const UiRect& button = RectAt(g, "Canvas/Interface/Menu");
    EXPECT_FLOAT_EQ(button.size.x, 2.25f * fs);
    EXPECT_FLOAT_EQ(button.size.y, 0.06f * hh + 1.2f * fs);
    EXPECT_FLOAT_EQ(button.position.x, hw);
    EXPECT_FLOAT_EQ(button.position.y, hh);

    EXPECT_FLOAT_EQ(m.tmPhrase->fontSize, 1.3f * fs);
    EXPECT_EQ(m.tmPhrase->text, "");
    const UiRect& phrase = RectAt(g, "Canvas/Interface/Phrase");
    EXPECT_FLOAT_EQ(phrase.size.x, 1.8f * hw);
    EXPECT_FLOAT_EQ(phrase.size.y, 0.7f * hh);
    EXPECT_FLOAT_EQ(phrase.position.x, 0.0f);
    EXPECT_FLOAT_EQ(phrase.position.y, hh);
}

TEST(PlayOverlay, ElementsLandInTheirCornersOfTheScreen) {
    Game g;
    g.PastIntro();
    g.main().GameLoad();
    for (int i = 0; i < 61; ++i)
        g.engine().Frame(kStep);  // slid in
    const float w = 1080.0f, h = 1920.0f;
    const auto rect = [&](const char* path) { return UiScreenRect(*g.engine().Find(path)); };
    const ScreenRect all = rect("Canvas/Interface");
    EXPECT_EQ(all.min, Vec2(0.0f, 0.0f));
    EXPECT_EQ(all.max, Vec2(w, h));

    const ScreenRect score = rect("Canvas/Interface/Score");
    EXPECT_NEAR(score.min.x, 0.05f * w, 0.01f);
    EXPECT_NEAR(score.max.x, 0.5f * w, 0.01f) << "reaches the middle";
    EXPECT_NEAR(score.max.y, h - 0.015f * h, 0.01f) << "just below the top edge";

    const ScreenRect button = rect("Canvas/Interface/Menu");
    EXPECT_NEAR(button.max.x, w, 0.01f);
    EXPECT_NEAR(button.max.y, h, 0.01f);
    const ScreenRect label = rect("Canvas/Interface/Menu/Text");
    EXPECT_GE(label.min.x, button.min.x);
    EXPECT_LE(label.max.x, button.max.x);
    EXPECT_GE(label.min.y, button.min.y);
    EXPECT_LE(label.max.y, button.max.y);

    const ScreenRect phrase = rect("Canvas/Interface/Phrase");
    EXPECT_NEAR(phrase.Center().x, 0.5f * w, 0.01f);
    EXPECT_NEAR(phrase.max.y, h, 0.01f);
    EXPECT_NEAR(phrase.min.y, h - 0.35f * h, 0.01f);
}

TEST(PlayOverlay, PauseButtonOnlyPausesTheLevel) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    Button& button = *g.engine().Find("Canvas/Interface/Menu")->Get<Button>();
    int stale = 0;
    button.AddListener([&] { ++stale; });
    m.GameLoad();
    // Opened twice (a repeated level): still one handler.
    m.InterfaceOpen();
    ASSERT_EQ(m.state, kStatePlaying);
    button.Tap();
    EXPECT_EQ(stale, 0) << "handlers from before the level must be gone";
    EXPECT_EQ(m.state, kStatePaused);
    button.Tap();
    EXPECT_EQ(m.state, kStatePaused);
}

struct ScreenSize {
    int w, h;
};

class PauseButtonOnScreen : public ::testing::TestWithParam<ScreenSize> {};

// The glyph "II" sits 0.1 hw in from the right edge, so on a wide screen it lies further in
// than on a portrait one; a tap on it must still land on the button.
TEST_P(PauseButtonOnScreen, CoversItsGlyphAndATapOnTheGlyphPauses) {
    const ScreenSize s = GetParam();
    Game g({.width = s.w, .height = s.h});
    g.PastIntro();
    Main& m = g.main();
    m.GameLoad();
    for (int i = 0; i < 61; ++i)
        g.engine().Frame(kStep);  // slid in
    ASSERT_EQ(m.state, kStatePlaying);

    const float fs = static_cast<float>(s.h) * 0.045f;
    Node& menu = *g.engine().Find("Canvas/Interface/Menu");
    const ScreenRect button = UiScreenRect(menu);
    const ScreenRect label = UiScreenRect(*menu.Child("Text"));
    ASSERT_FALSE(label.Empty());
    EXPECT_GE(label.min.x, button.min.x);
    EXPECT_LE(label.max.x, button.max.x);
    EXPECT_GE(label.min.y, button.min.y);
    EXPECT_LE(label.max.y, button.max.y);
    // The button keeps its corner, and the glyph its place from the rules.
    EXPECT_NEAR(button.max.x, static_cast<float>(s.w), 0.01f);
    EXPECT_NEAR(button.max.y, static_cast<float>(s.h), 0.01f);
    EXPECT_NEAR(label.max.x, s.w - 0.125f * fs - 0.05f * s.w, 0.01f);
    // Left of the glyph at least the room a 9:16 portrait screen leaves (2.25 fs less the
    // glyph and its 0.75 fs from the right edge), and no more unless the button kept its
    // 2.25 fs.
    const float margin = label.min.x - button.min.x;
    const float portraitMargin = 1.5f * fs - label.Size().x;
    EXPECT_GE(margin, portraitMargin - 0.01f);
    if (button.Size().x > 2.25f * fs + 0.01f) {
        EXPECT_NEAR(margin, portraitMargin, 0.01f);
    }

    const Vec2 glyph = label.Center();
    EXPECT_EQ(UiInput::HitTest(g.engine(), glyph).button, menu.Get<Button>());
    g.engine().input.InjectPointerDown(glyph);
    g.engine().Frame(kStep);
    g.engine().input.InjectPointerUp(glyph);
    g.engine().Frame(kStep);
    EXPECT_EQ(m.state, kStatePaused);
    EXPECT_EQ(m.sMenu->GetLast(), kScreenPause);
}

INSTANTIATE_TEST_SUITE_P(Overlay, PauseButtonOnScreen,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920},
                                           ScreenSize{1080, 2400}, ScreenSize{1920, 1080},
                                           ScreenSize{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// A landscape phone: the overlay's font follows the short side, and the button would be less
// than a fingertip; it is kept to 48 CSS pixels both ways, and a press anywhere on it pauses.
TEST(PlayOverlay, PauseButtonIsAFingertipOnALandscapePhone) {
    Game g({.width = 2402, .height = 1082});
    g.engine().display.pixelsPerCss = 2.625f;
    g.PastIntro();
    Main& m = g.main();
    m.GameLoad();
    for (int i = 0; i < 61; ++i)
        g.engine().Frame(kStep);
    Node& menu = *g.engine().Find("Canvas/Interface/Menu");
    const ScreenRect button = UiScreenRect(menu);
    EXPECT_GE(button.Size().x, 48.0f * 2.625f - 0.01f);
    EXPECT_GE(button.Size().y, 48.0f * 2.625f - 0.01f);
    const Vec2 corner = button.min + Vec2(4.0f);
    EXPECT_EQ(UiInput::HitTest(g.engine(), corner).button, menu.Get<Button>());
    g.engine().input.InjectPointerDown(corner);
    g.engine().Frame(kStep);
    g.engine().input.InjectPointerUp(corner);
    g.engine().Frame(kStep);
    EXPECT_EQ(m.state, kStatePaused);
}

// One row per step of a slide: the overlay's height above its place.
std::vector<float> Slide(Game& g, bool open, int maxSteps) {
    std::vector<float> ys;
    ys.push_back(OverlayY(g));
    for (int i = 0; i < maxSteps && Overlay(g).activeSelf(); ++i) {
        g.engine().Frame(kStep);
        ys.push_back(OverlayY(g));
        if (open && ys.size() > 2 && ys.back() == ys[ys.size() - 2])
            break;
    }
    return ys;
}

TEST(PlayOverlay, SlidesInFromTwoFontSizesAboveAndOutTheSameWay) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    // Half a slide value per second: 8 steps of 1/8 s make the whole slide of 1 s.
    m.sCamera->transitionSpeed = 1.0f;
    // The first step runs at once and moves by the duration of the frame before it.
    g.engine().Frame(kStep);
    m.GameLoad();
    const float fs = m.tmScore->fontSize;

    std::vector<float> in = Slide(g, true, 20);
    ASSERT_GE(in.size(), 9u);
    // The first step has already moved by one frame from 2 font sizes above.
    EXPECT_LT(in.front(), 2.0f * fs);
    EXPECT_GT(in.front(), 1.5f * fs);
    // Each slide runs over half of the smooth step: in fast, settling gently into place.
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_LT(in[i], in[i - 1]) << "step " << i;
        if (i >= 2) {
            EXPECT_LT(in[i - 1] - in[i], in[i - 2] - in[i - 1]) << "step " << i;
        }
    }
    EXPECT_FLOAT_EQ(in[7], 0.0f) << "in place after 1 / transitionSpeed seconds";
    EXPECT_FLOAT_EQ(in.back(), 0.0f);
    EXPECT_TRUE(Overlay(g).activeSelf());

    m.GameFinish();
    ASSERT_TRUE(Overlay(g).activeSelf()) << "hidden only once it has slid out";
    std::vector<float> out = Slide(g, false, 20);
    EXPECT_FALSE(Overlay(g).activeSelf());
    // The way out mirrors the way in: step k out stands where step 7 - k in stood.
    ASSERT_GE(out.size(), 8u);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(out[k], in[6 - k], 1e-3f) << "step " << k;
    }
    EXPECT_FLOAT_EQ(out[7], 2.0f * fs);
    // It is hidden on the step after it arrived: one frame, not more.
    EXPECT_EQ(out.size(), 9u);
}

TEST(PlayOverlay, ScheduledPhraseShowsEvenAfterTheLevelEnded) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.sCamera->transitionSpeed = 1.0f;
    m.GameLoad();
    g.engine().StartTask(m, m.InterfacePhrase("47", 0.5f));
    EXPECT_EQ(m.tmPhrase->text, "");
    m.GameFinish();
    EXPECT_EQ(m.tmPhrase->text, "");
    for (int i = 0; i < 3; ++i)
        g.engine().Frame(kStep);
    EXPECT_EQ(m.tmPhrase->text, "") << "0.375 s of 0.5";
    g.engine().Frame(kStep);
    g.engine().Frame(kStep);
    EXPECT_EQ(m.tmPhrase->text, "47");
    for (int i = 0; i < 10; ++i)
        g.engine().Frame(kStep);
    EXPECT_EQ(m.tmPhrase->text, "47");
    EXPECT_FALSE(Overlay(g).activeSelf()) << "the overlay itself is hidden by then";

    m.InterfacePhrase(std::string("5"));
    EXPECT_EQ(m.tmPhrase->text, "5") << "without a delay the text changes at once";
    m.InterfaceClose();
    EXPECT_EQ(m.tmPhrase->text, "");
}

TEST(PlayOverlay, ALevelStartedWhileSlidingOutKeepsItsOverlay) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    // At 60 frames per second the float steps of the slide out take one frame longer than
    // the wait for the finish screen, so that screen opens while the overlay is still shown.
    const float dt = 1.0f / 60.0f;
    g.engine().Frame(dt);
    m.GameLoad();
    for (int i = 0; i < 60; ++i)
        g.engine().Frame(dt);
    m.GameFinish();
    for (int i = 0; i < 200 && m.sMenu->GetLast() != kScreenFinish; ++i)
        g.engine().Frame(dt);
    ASSERT_EQ(m.sMenu->GetLast(), kScreenFinish);
    ASSERT_TRUE(Overlay(g).activeSelf()) << "the old slide has not ended yet";
    // A level started at once from there, as the headless runner does, keeps its overlay.
    m.GameLoad();
    for (int i = 0; i < 60; ++i)
        g.engine().Frame(dt);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(Overlay(g).activeSelf());
    EXPECT_FLOAT_EQ(OverlayY(g), 0.0f);
}

// --- Turning the screen mid-level ---

namespace {

// One shape of the screen: its size and what the system covers of it.
struct Shape {
    int w, h;
    SafeArea inset;
};

struct TurnCase {
    const char* name;
    std::vector<Shape> shapes;  // the first is where the level starts
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenTurn : public ::testing::TestWithParam<TurnCase> {};

// What a player needs of the overlay during play: every element inside the safe area, and
// the pause button and the speaker under a finger at their middles.
void ExpectOverlayInPlace(Game& g, const char* when) {
    SCOPED_TRACE(when);
    Engine& e = g.engine();
    for (const char* path :
         {"Canvas/Interface/Score", "Canvas/Interface/Menu", "Canvas/Interface/Menu/Text",
          "Canvas/Interface/Phrase", "Canvas/Interface/Correction", "Canvas/Interface/Replay",
          "Canvas/Interface/Replay/Icon"}) {
        EXPECT_TRUE(InSafeArea(e, *e.Find(path)));
    }
    EXPECT_TRUE(Tappable(e, *e.Find("Canvas/Interface/Menu/Text")));
    EXPECT_TRUE(Tappable(e, *e.Find("Canvas/Interface/Replay/Icon")));
    // The written number and the correction stand below the score's row, not over it.
    const ScreenRect score = UiScreenRect(*e.Find("Canvas/Interface/Score"));
    const ScreenRect pause = UiScreenRect(*e.Find("Canvas/Interface/Menu"));
    EXPECT_LE(score.max.x, pause.min.x + 0.5f) << "the score runs under the pause button";
}

// Plays a level with the pilot, turning the screen through the case's shapes between two
// frames while no finger is down; after the last turn it pauses with a tap on the pause
// button, turns back once more on the pause screen, and goes on with a tap on "continue".
// Returns the level's result line, or "" when it did not finish.
std::string PlayTurning(Game& g, const std::vector<Shape>& shapes, bool check) {
    Main& m = g.main();
    Engine& e = g.engine();
    Pilot& pilot = *g.session->pilot();
    g.PastIntro();
    m.GameLoad();
    const LevelResult started = LevelResult::Started(m);
    g.Frames(61 * 2);
    if (check) {
        ExpectOverlayInPlace(g, "the level's start");
    }
    const auto turn = [&](const Shape& s) {
        // Between two frames, with no finger down: the pilot's drags stay whole.
        for (int i = 0; i < 61 && e.input.PointerHeld(); ++i)
            g.Frames(1);
        g.session->backend().Resize(s.w, s.h, s.inset);
    };
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        g.Frames(61 * 3);
        if (m.state != kStatePlaying)
            return "";
        turn(shapes[i]);
        const float runPos = m.runPos;
        const int judged = m.levelData.framesComplete;
        g.Frames(1);
        if (!check)
            continue;
        const std::string when = std::to_string(shapes[i].w) + "x" + std::to_string(shapes[i].h);
        EXPECT_EQ(m.state, kStatePlaying) << when;
        EXPECT_GT(m.runPos, runPos) << "the run goes on at " << when;
        EXPECT_GE(m.levelData.framesComplete, judged) << when;
        ExpectOverlayInPlace(g, when.c_str());
    }
    // Pause by a tap, turn on the pause screen, go on by a tap.
    bool tapped = false;
    for (int i = 0; i < 61 && !(tapped = pilot.Tap("Canvas/Interface/Menu/Text")); ++i)
        g.Frames(1);
    if (check) {
        EXPECT_TRUE(tapped) << "the pause button after the turns";
    }
    g.Frames(2);
    if (check) {
        EXPECT_EQ(m.state, kStatePaused);
        EXPECT_EQ(m.sMenu->GetLast(), kScreenPause);
    }
    turn(shapes[shapes.size() - 2]);
    g.Frames(1);
    if (check) {
        std::vector<const Node*> buttons;
        CollectButtons(*m.sMenu->layers.back(), buttons);
        EXPECT_GE(buttons.size(), 2u) << "finish and continue";
        for (const Node* b : buttons) {
            EXPECT_TRUE(Tappable(e, *b)) << "on the pause screen, turned";
        }
    }
    for (int i = 0; i < 61 && !(tapped = pilot.Tap(screens::kPathPauseContinue)); ++i)
        g.Frames(1);
    if (check) {
        EXPECT_TRUE(tapped) << "continue on the turned pause screen";
    }
    g.Frames(2);
    if (check) {
        EXPECT_EQ(m.state, kStatePlaying);
        ExpectOverlayInPlace(g, "going on after the pause");
    }
    if (!g.session->RunUntil([&] { return m.sMenu->GetLast() == kScreenFinish; }, 61 * 600))
        return "";
    LevelResult r = started;
    r.Finished(m);
    return r.Json();
}

// A phone of 412 x 915 CSS pixels at 2.625 device pixels each, turned; with a notch it has
// the cut-out at the top in portrait and at the left in landscape, and a gesture bar below.
constexpr SafeArea kPortraitNotch{.top = 126, .right = 0, .bottom = 63, .left = 0};
constexpr SafeArea kLandscapeNotch{.top = 0, .right = 0, .bottom = 63, .left = 126};

}  // namespace

TEST_P(ScreenTurn, TheOverlayFollowsEachTurnAndTheLevelGoesOn) {
    const TurnCase& c = GetParam();
    const Shape& first = c.shapes.front();
    Game turned({.width = first.w, .height = first.h, .pilot = PilotOptions{}});
    turned.session->backend().Resize(first.w, first.h, first.inset);
    const std::string result = PlayTurning(turned, c.shapes, true);
    ASSERT_FALSE(result.empty()) << "the level did not finish";

    // The same level on a screen that never turns, paused and resumed alike: the turns
    // changed nothing of the play.
    Game still({.width = first.w, .height = first.h, .pilot = PilotOptions{}});
    still.session->backend().Resize(first.w, first.h, first.inset);
    EXPECT_EQ(result, PlayTurning(still, std::vector<Shape>(c.shapes.size(), first), false));
    EXPECT_EQ(turned.main().levelData.framesOk, LevelResult::Started(turned.main()).size)
        << "the pilot lost frames: " << result;
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, ScreenTurn,
    ::testing::Values(TurnCase{"Tablet", {{1080, 1920, {}}, {1920, 1080, {}}, {1080, 1920, {}}}},
                      TurnCase{"Phone", {{1082, 2402, {}}, {2402, 1082, {}}, {1082, 2402, {}}}},
                      TurnCase{"PhoneWithNotch",
                               {{1082, 2402, kPortraitNotch},
                                {2402, 1082, kLandscapeNotch},
                                {1082, 2402, kPortraitNotch}}},
                      TurnCase{"WindowResized", {{540, 960, {}}, {1600, 900, {}}, {700, 700, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drag after a turn covers the same share of the screen's width as before it.
TEST(PlayOverlay, TheSteeringThresholdFollowsATurn) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.GameLoad();
    const float portrait = m.playerControlThreshold;
    EXPECT_FLOAT_EQ(portrait, m.SteeringThreshold());
    g.session->backend().Resize(1920, 1080, SafeArea{});
    g.Frames(1);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_FLOAT_EQ(m.playerControlThreshold, portrait * 1920.0f / 1080.0f);
}

TEST(PlayOverlay, KeepsOutOfTheSafeAreaInsets) {
    // The score and the pause button against the notch and the round corners, on both turns.
    for (const Shape s : {Shape{1082, 2402, kPortraitNotch}, Shape{2402, 1082, kLandscapeNotch},
                          Shape{2402, 1082, {.top = 30, .right = 126, .bottom = 0, .left = 0}}}) {
        Game g({.width = s.w, .height = s.h});
        g.session->backend().Resize(s.w, s.h, s.inset);
        g.PastIntro();
        g.main().GameLoad();
        g.Frames(61 * 2);
        const ScreenRect score = UiScreenRect(*g.engine().Find("Canvas/Interface/Score"));
        const ScreenRect pause = UiScreenRect(*g.engine().Find("Canvas/Interface/Menu"));
        const ScreenRect safe = SafeRect(g.engine().display);
        EXPECT_GE(score.min.x, safe.min.x) << s.w << "x" << s.h;
        EXPECT_LE(score.max.y, safe.max.y) << s.w << "x" << s.h;
        // Against the corner of the safe area, as it is against the screen's without one.
        EXPECT_NEAR(pause.max.x, safe.max.x, 0.01f) << s.w << "x" << s.h;
        EXPECT_NEAR(pause.max.y, safe.max.y, 0.01f) << s.w << "x" << s.h;
        ExpectOverlayInPlace(g, "with insets");
    }
}

// ---- The first level's steering hint ----

namespace {

constexpr const char* kHint = "Canvas/Interface/Hint";

const TextLabel& Hint(Game& g) {
    return *g.engine().Find(kHint)->Get<TextLabel>();
}

// A drag low on the screen from the left lane to the right one, a frame for each step.
void DragRight(Game& g) {
    Input& in = g.engine().input;
    const Vec2 at(0.4f * 1080.0f, 0.2f * 1920.0f);
    in.InjectPointerDown(at);
    g.Frames(1);
    in.InjectPointerMove(at + Vec2(1.5f * g.main().playerControlThreshold, 0.0f));
    g.Frames(1);
    in.InjectPointerUp(at + Vec2(1.5f * g.main().playerControlThreshold, 0.0f));
    g.Frames(1);
}

void Press(Game& g, Key k) {
    g.engine().input.InjectKeyDown(k);
    g.Frames(1);
    g.engine().input.InjectKeyUp(k);
    g.Frames(1);
}

}  // namespace

// The first level a player starts shows how to steer, low on the screen, until the first lane
// change; the next level, the same one again included, shows nothing.
TEST(SteerHint, ShowsOnTheFirstLevelUntilTheFirstLaneChange) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    ASSERT_EQ(m.gamePart, 0);
    ASSERT_EQ(m.gameLevel, 0);
    m.GameLoad();
    EXPECT_TRUE(m.SteerHintShown());
    EXPECT_EQ(Hint(g).text, m.phrasesInterface[screens::kPhraseHintDrag]);
    g.Frames(61 * 3);
    ASSERT_EQ(m.sPlayer->stateMove, -1);
    EXPECT_EQ(Hint(g).text, m.phrasesInterface[screens::kPhraseHintDrag]) << "gone by itself";
    // On the screen, under the middle of the runner's way, in the lower part of the screen.
    const ScreenRect r = UiScreenRect(*g.engine().Find(kHint));
    EXPECT_GE(r.min.y, 0.0f);
    EXPECT_GE(r.min.x, 0.0f);
    EXPECT_LE(r.max.x, 1080.0f);
    EXPECT_LT(r.max.y, 0.2f * 1920.0f);
    EXPECT_NEAR(r.Center().x, 540.0f, 0.5f);

    // A drag that stays in the lane it is in changes nothing; the one that changes it ends
    // the hint.
    Input& in = g.engine().input;
    const Vec2 low(0.6f * 1080.0f, 0.2f * 1920.0f);
    in.InjectPointerDown(low);
    g.Frames(1);
    in.InjectPointerMove(low - Vec2(2.0f * m.playerControlThreshold, 0.0f));
    g.Frames(1);
    in.InjectPointerUp(low - Vec2(2.0f * m.playerControlThreshold, 0.0f));
    g.Frames(1);
    EXPECT_TRUE(m.SteerHintShown());
    DragRight(g);
    ASSERT_EQ(m.sPlayer->stateMove, 1);
    EXPECT_FALSE(m.SteerHintShown());
    EXPECT_EQ(Hint(g).text, "");
    // Pausing and coming back brings nothing back.
    Press(g, Key::P);
    Press(g, Key::P);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(Hint(g).text, "");

    // The same level again, and the next one: no hint.
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        m.GameFinish();
        ASSERT_TRUE(
            g.session->RunUntil([&] { return m.sMenu->GetLast() == kScreenFinish; }, 61 * 5));
        m.gameLevel = level;
        m.GameLoad();
        EXPECT_FALSE(m.SteerHintShown());
        EXPECT_EQ(Hint(g).text, "");
    }
}

// A level that ends with the hint still on takes it away with the overlay.
TEST(SteerHint, EndsWithTheLevel) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.GameLoad();
    ASSERT_TRUE(m.SteerHintShown());
    m.GameFinish();
    EXPECT_FALSE(m.SteerHintShown());
    EXPECT_EQ(Hint(g).text, "");
}

// Keyboard players see the keys: the last input before the level was a key of the menus. An
// arrow key's lane change ends the hint. A hint on show follows the input the player turns to.
TEST(SteerHint, NamesTheKeysAfterAKeyAndTheDragAfterAPress) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    Press(g, Key::Down);  // the keyboard focus on the languages screen
    m.GameLoad();
    g.Frames(2);
    ASSERT_TRUE(m.SteerHintShown());
    EXPECT_EQ(Hint(g).text, m.phrasesInterface[screens::kPhraseHintKeys]);
    // A press of the pointer that does not steer: the hint speaks of dragging now.
    const Vec2 low(540.0f, 0.2f * 1920.0f);
    g.engine().input.InjectPointerDown(low);
    g.Frames(1);
    g.engine().input.InjectPointerUp(low);
    g.Frames(1);
    EXPECT_EQ(Hint(g).text, m.phrasesInterface[screens::kPhraseHintDrag]);
    Press(g, Key::Up);
    EXPECT_EQ(Hint(g).text, m.phrasesInterface[screens::kPhraseHintKeys]);
    // The arrow towards the lane the runner is in changes no lane: the hint stays.
    Press(g, Key::Left);
    EXPECT_TRUE(m.SteerHintShown());
    Press(g, Key::Right);
    ASSERT_EQ(m.sPlayer->stateMove, 1);
    EXPECT_FALSE(m.SteerHintShown());
    EXPECT_EQ(Hint(g).text, "");
}

// In the interface language, whichever it is; only the very first level, which is level 0 of
// the numbers 0-9 with nothing of any learned language played, and not a practice round.
TEST(SteerHint, OnlyTheFirstLevelInTheInterfaceLanguage) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> saved;
        int part, level;
        bool practice, shown;
    } cases[] = {
        {"the first level", {}, 0, 0, false, true},
        {"another level first", {}, 0, 1, false, false},
        {"the numbers 10-99 first", {}, 1, 0, false, false},
        {"a practice round first", {}, 0, 0, true, false},
        {"another learned language played", {{"progress_added_2", 20}}, 0, 0, false, false},
        {"this one played", {{"progress_added_0", 20}}, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenSetup setup{.learnable = {0, 2}, .interfaceOnly = {3}, .saved = c.saved};
        setup.saved.push_back({"src", 3});
        setup.saved.push_back({"dest", 0});
        ScreenGame g(setup);
        g.PastIntro();
        Main& m = g.main();
        ASSERT_EQ(m.gameLangSrc, 3);
        m.gamePart = c.part;
        m.gameLevel = c.level;
        if (c.practice) {
            for (int n = 0; n <= 9; ++n)
                m.numberRecords.Answer(n, false);
            ASSERT_TRUE(m.PracticeReady());
            m.PracticeStart();
            ASSERT_TRUE(m.practice);
        } else {
            m.GameLoad();
        }
        ASSERT_EQ(m.state, kStatePlaying);
        EXPECT_EQ(m.SteerHintShown(), c.shown);
        EXPECT_EQ(m.tmHint->text, c.shown ? T(3, screens::kPhraseHintDrag) : "");
    }
}

// The hint is shown and nothing else: the same level played by the same pilot with and
// without it lays out the same gates, steers the same and ends with the same result and the
// same store (but for the key that kept it away).
TEST(SteerHint, ChangesNoGateAndNoResult) {
    struct Run {
        std::vector<std::string> trace;  // each frame: the run position, lane and newest frame
        std::string result;
        std::map<std::string, std::int32_t, std::less<>> store;
        bool hinted = false;
    };
    auto play = [](bool hint) {
        ScreenSetup setup{.learnable = {0, 2}, .pilot = {.missProbability = 0.3f}};
        setup.saved = {{"src", 2}, {"dest", 0}};
        if (!hint)
            setup.saved.push_back({"progress_added_2", 1});
        ScreenGame g(setup);
        g.PastIntro();
        Main& m = g.main();
        m.GameLoad();
        Run r;
        r.hinted = m.SteerHintShown();
        const LevelResult started = LevelResult::Started(m);
        const bool finished = g.RunUntil(
            [&] {
                const frameStruct& f = m.frames.empty() ? frameStruct{} : m.frames.back();
                std::string line = std::to_string(m.runPos) + " " +
                                   std::to_string(m.sPlayer->stateMove) + " " +
                                   std::to_string(f.num) + " " + std::to_string(f.lpos);
                for (const int gate : f.gates)
                    line += " " + std::to_string(gate);
                r.trace.push_back(std::move(line));
                return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish;
            },
            61 * 60 * 5);
        EXPECT_TRUE(finished);
        LevelResult done = started;
        done.Finished(m);
        r.result = done.Json();
        r.store = g.store.values();
        r.store.erase("0_progress_added_2");
        return r;
    };
    const Run with = play(true), without = play(false);
    EXPECT_TRUE(with.hinted);
    EXPECT_FALSE(without.hinted);
    EXPECT_EQ(with.result, without.result);
    EXPECT_EQ(with.store, without.store);
    ASSERT_EQ(with.trace.size(), without.trace.size());
    for (std::size_t i = 0; i < with.trace.size(); ++i)
        ASSERT_EQ(with.trace[i], without.trace[i]) << "frame " << i;
    EXPECT_NE(with.result.find("\"frames_ok\""), std::string::npos);
}

}  // namespace mv::test
