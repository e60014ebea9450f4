// The developer read-outs (frame-rate graph, averaged counter, screenshot key) and the
// immediate overlay they draw through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "diagnostics/Screenshot.h"
#include "diagnostics/fps.h"
#include "diagnostics/gfps.h"
#include "platform/scene/Engine.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

// An engine with one node carrying the component under test, started.
template <class T>
struct Bench {
    Engine engine;
    // Declared after `engine` because members are initialised in declaration order and this
    // initialiser already calls `engine.root()`.
    T& component = engine.root().AddChild("Diagnostics").Add<T>();
    // The start comes in the constructor body, after the member initialisers, so the component is
    // already in the scene when the engine starts.
    Bench() { engine.Start(); }
    // One frame lasting `realDt` on the real clock.
    void Frame(float realDt) { engine.Frame(0.016f, realDt); }
    // Draws the overlay and expects exactly one command from it. The reference points into the
    // overlay's own list, so read it before the next draw or `Clear`.
    const OverlayCommand& OnlyLabel() {
        engine.DrawOverlay();
        const auto& list = engine.overlay.commands();
        EXPECT_EQ(list.size(), 1u);
        return list.front();
    }
};

}  // namespace

// The expected count is 61 less the whole frames per second, held between 0 and 61: 0.05 s is 20
// fps and gives 41 bars, 2 s is 0.5 fps, truncates to 0 and gives 61. Negative, zero, endless and
// NaN times also give the full 61. 1e-40 joins them because its reciprocal overflows a float to
// infinity, while 1e-12 still has a finite, huge rate and gives none.
TEST(FrameGraph, BarsGrowAsTheFrameRateFalls) {
    const float kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float dt;
        int bars;
    } cases[] = {
        {"61 fps", 1.0f / 61.0f, 0},
        {"100 fps", 0.01f, 0},
        // The nearest float to 1/60 is a hair longer, which truncates to 59; this one is not.
        {"60 fps", std::nextafter(1.0f / 60.0f, 0.0f), 1},
        {"20 fps", 0.05f, 41},
        {"1 fps", 1.0f, 60},
        {"0 fps", 2.0f, 61},
        {"a frame time of 0", 0.0f, 61},
        {"a frame time of -0", -0.0f, 61},
        {"a vanishing frame time", 1e-40f, 61},
        {"a tiny frame time", 1e-12f, 0},
        {"a negative frame time", -0.5f, 61},
        {"an endless frame", kInf, 61},
        {"no frame time at all", std::numeric_limits<float>::quiet_NaN(), 61},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gfps::BarCount(c.dt), c.bars) << c.name;
    }
}

TEST(FrameGraph, KeepsTheLastFiftyLinesOldestFirst) {
    Bench<gfps> b;
    EXPECT_TRUE(b.component.f.empty()) << "nothing happens at creation";
    b.Frame(2.0f);  // 61 bars, the oldest line
    // With the slow frame before and the one after, these 48 make exactly 50 lines, so the list is
    // full but nothing has been dropped yet.
    for (int i = 0; i < 48; ++i)
        b.Frame(0.01f);
    b.Frame(0.05f);  // 41 bars, the newest line
    ASSERT_EQ(b.component.f.size(), 50u);
    EXPECT_EQ(b.component.f.front(), std::string(61, '|'));
    EXPECT_EQ(b.component.f.back(), std::string(41, '|'));
    EXPECT_EQ(b.component.f[1], "");

    // The 51st line: the list stays at 50, and the 41-bar line moves from index 49 to 48.
    b.Frame(0.0f);  // pushes the oldest out
    ASSERT_EQ(b.component.f.size(), 50u);
    EXPECT_EQ(b.component.f.front(), "");
    EXPECT_EQ(b.component.f[48], std::string(41, '|'));
    EXPECT_EQ(b.component.f.back(), std::string(61, '|'));

    // Fifty fast frames replace the whole list. An empty line still counts as a line, so the text
    // keeps its height of 50 line breaks.
    for (int i = 0; i < 50; ++i)
        b.Frame(0.01f);
    EXPECT_EQ(b.component.GetFps(), std::string(50, '\n')) << "fast frames: line breaks only";
}

TEST(FrameGraph, FollowsANewRateAfterALongSteadyRun) {
    Bench<gfps> b;
    // More than twice the 50 lines kept, so the list has been dropping its oldest line for a long
    // time before the rate changes.
    for (int i = 0; i < 120; ++i)
        b.Frame(0.05f);
    std::string steady;
    for (int i = 0; i < 50; ++i)
        steady += std::string(41, '|') + "\n";
    EXPECT_EQ(b.engine.overlay.TextOf(b.OnlyLabel()), steady);

    b.Frame(0.01f);
    ASSERT_EQ(b.component.f.size(), 50u);
    EXPECT_EQ(b.component.f.front(), std::string(41, '|'));
    EXPECT_EQ(b.component.f.back(), "");
    b.engine.overlay.Clear();
    // One line is 41 bars and a line break, 42 characters. Cutting those off the front and adding
    // a bare line break is the same text scrolled by one line.
    EXPECT_EQ(b.engine.overlay.TextOf(b.OnlyLabel()), steady.substr(42) + "\n");

    // Back to the old rate: the one fast line scrolls up and out again.
    for (int i = 0; i < 49; ++i)
        b.Frame(0.05f);
    // After 49 more frames the fast line has climbed from the last index to the first; the next
    // frame pushes it out.
    EXPECT_EQ(b.component.f.front(), "");
    b.Frame(0.05f);
    EXPECT_EQ(b.component.GetFps(), steady);
}

TEST(FrameGraph, DrawsItsLinesAtTheLowerLeftInSmallBlackText) {
    Bench<gfps> b;
    b.engine.display.width = 720;
    b.engine.display.height = 1280;
    b.Frame(0.05f);
    b.Frame(1.0f);
    const OverlayCommand& c = b.OnlyLabel();
    ASSERT_EQ(c.kind, OverlayCommand::Kind::Label);
    EXPECT_EQ(b.engine.overlay.TextOf(c),
              std::string(41, '|') + "\n" + std::string(60, '|') + "\n");
    EXPECT_EQ(b.engine.overlay.TextOf(c), b.component.GetFps());
    EXPECT_FLOAT_EQ(c.rect.x, 20.0f);
    EXPECT_FLOAT_EQ(c.rect.y, 0.0f);
    // The rectangle is the display less 20 on each axis: 720 - 20 = 700 wide and 1280 - 20 = 1260
    // high.
    EXPECT_FLOAT_EQ(c.rect.width, 700.0f);
    EXPECT_FLOAT_EQ(c.rect.height, 1260.0f);
    EXPECT_EQ(c.style.anchor, TextAnchor::LowerLeft);
    EXPECT_FLOAT_EQ(c.style.fontSize, 8.0f);
    EXPECT_FALSE(c.style.wordWrap);
    EXPECT_EQ(c.style.color, Color(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(FrameRateCounter, AveragesTheLastFramesOnTheRealClock) {
    Bench<fps> b;
    // The game clock runs slow-motion: the counter must not follow it.
    b.engine.time.timeScale = 0.25f;
    // Ten frames but only five times kept, so the average is 5 / (5 * 0.02) = 50. If the scaled
    // game clock were used, the result would differ.
    for (int i = 0; i < 10; ++i)
        b.Frame(0.02f);
    EXPECT_EQ(b.component.frameTimes.size(), 5u);
    EXPECT_NEAR(b.component.calculateFPS(), 50.0f, 1e-3f);
    // The last rate is a static member, shared by every `fps` instance; stepping the component
    // refreshes it, as the check after the 0.1 s frames shows without calling `calculateFPS`
    // itself.
    EXPECT_NEAR(fps::lastFPSCalculated, 50.0f, 1e-3f);
    EXPECT_EQ(b.component.GetCurrentFPS(), fps::lastFPSCalculated);

    const OverlayCommand& c = b.OnlyLabel();
    EXPECT_EQ(b.engine.overlay.TextOf(c), "50") << "0.02 s frames in floats add up to 50.000004";
    EXPECT_FLOAT_EQ(c.rect.x, 0.0f);
    EXPECT_FLOAT_EQ(c.rect.y, 50.0f);
    EXPECT_FLOAT_EQ(c.rect.width, 1080.0f);
    EXPECT_FLOAT_EQ(c.rect.height, 1920.0f);
    EXPECT_EQ(c.style.anchor, TextAnchor::UpperCenter);
    EXPECT_FLOAT_EQ(c.style.fontSize, 36.0f);
    EXPECT_FALSE(c.style.wordWrap);
    EXPECT_EQ(c.style.color, Color(1.0f, 0.0f, 0.0f, 1.0f));

    // Newest frames replace the oldest: five frames of 0.1 s later the rate is 10.
    for (int i = 0; i < 5; ++i)
        b.Frame(0.1f);
    EXPECT_NEAR(fps::lastFPSCalculated, 10.0f, 1e-3f);
}

// A component added to a running engine is started in the next frame, before its first step. Times
// put into its list beforehand must be gone by then, leaving only the 0.5 s of that frame; without
// the reset the list would hold three entries.
TEST(FrameRateCounter, StartsAfreshWhenItsSceneStarts) {
    Bench<fps> b;
    b.Frame(0.02f);
    fps& late = b.engine.root().AddChild("Late").Add<fps>();
    late.frameTimes = {1.0f, 2.0f};
    fps::lastFPSCalculated = 99.0f;
    b.engine.Frame(0.016f, 0.5f);  // starts `late` before its first step
    EXPECT_EQ(late.frameTimes, std::vector<float>{0.5f});
}

TEST(FrameRateCounter, EdgeRatesAreNumbersNotCrashes) {
    Bench<fps> b;
    EXPECT_TRUE(std::isnan(b.component.calculateFPS())) << "an empty list is 0 / 0";
    b.component.frameTimes = {0.0f, 0.0f};
    EXPECT_TRUE(std::isinf(b.component.calculateFPS()));
    b.component.frameTimes = {0.25f, 0.25f};
    EXPECT_FLOAT_EQ(b.component.calculateFPS(), 4.0f);
}

// A fraction counts as a whole frame more, so 1234.01 reads 1235, but an excess as small as float
// error is ignored and 50.000004 stays 50. -0.5 rounds up to a plain 0 without a minus sign, and
// infinity and NaN are spelled out as words.
TEST(FrameRateCounter, LabelRoundsUpToAWholeNumber) {
    const float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float rate;
        const char* text;
    } cases[] = {
        {59.2f, "60"},      {60.0f, "60"},
        {50.000004f, "50"}, {60.5f, "61"},
        {0.4f, "1"},        {0.0f, "0"},
        {1234.01f, "1235"}, {-0.5f, "0"},
        {kInf, "Infinity"}, {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) {
        char buf[48];
        const std::size_t n = fps::FormatRate(c.rate, buf, sizeof buf);
        // Built from the returned length, so the check does not depend on a terminating zero in
        // the buffer.
        EXPECT_EQ(std::string(buf, n), c.text) << c.rate;
    }
}

TEST(ScreenshotKey, AsksForAPictureOnlyInTheFrameF9GoesDown) {
    Bench<Screenshot> b;
    b.Frame(0.01f);
    EXPECT_FALSE(b.engine.display.captureAsked);

    b.engine.input.InjectKeyDown(Key::F9);
    // A frame with no real time passing still sees the key press.
    b.Frame(0.0f);
    EXPECT_TRUE(b.engine.display.captureAsked);

    b.engine.display.captureAsked = false;  // as the backend does once it has written it
    b.Frame(0.01f);                         // still held
    EXPECT_FALSE(b.engine.display.captureAsked);
    // Up and down again between two frames counts as a new press, although the key is down in both
    // frames.
    b.engine.input.InjectKeyUp(Key::F9);
    b.engine.input.InjectKeyDown(Key::F9);
    b.Frame(0.0f);
    EXPECT_TRUE(b.engine.display.captureAsked);
}

// What the backend says of a picture shows for a few seconds of real time; a newer note
// starts its own seconds, and the frame whose picture is taken does not show the last one.
TEST(ScreenshotKey, TheBackendsNoteShowsForAWhileButNeverInAPicture) {
    Bench<Screenshot> b;
    // Returns the text of the first label drawn, or an empty string when there is none; other
    // commands, such as the box behind a note, are passed over.
    const auto noteShown = [&b]() -> std::string {
        b.engine.DrawOverlay();
        for (const OverlayCommand& c : b.engine.overlay.commands()) {
            if (c.kind == OverlayCommand::Kind::Label)
                return std::string(b.engine.overlay.TextOf(c));
        }
        return "";
    };
    b.Frame(0.01f);
    EXPECT_EQ(noteShown(), "") << "no note before a picture";

    // The real clock is set by hand from here on and no frame runs, so a note's age is exactly
    // what the test makes it.
    b.engine.time.realtimeSinceStart = 10.0;
    b.engine.display.CaptureNote("Screenshot saved:\n/tmp/a.png");
    EXPECT_EQ(noteShown(), "Screenshot saved:\n/tmp/a.png");
    b.engine.time.realtimeSinceStart = 10.0 + Screenshot::kNoteSeconds - 0.1;
    EXPECT_EQ(noteShown(), "Screenshot saved:\n/tmp/a.png");

    // The request only hides the note for the time being; its seconds go on running.
    b.engine.display.captureAsked = true;
    EXPECT_EQ(noteShown(), "") << "the next picture is being taken";
    b.engine.display.captureAsked = false;
    b.engine.display.CaptureNote("Screenshot saved:\n/tmp/b.png");
    // The first note would have ended one second earlier. The second was given 0.1 s before that
    // end, so it is still within its own seconds.
    b.engine.time.realtimeSinceStart = 10.0 + Screenshot::kNoteSeconds + 1.0;
    EXPECT_EQ(noteShown(), "Screenshot saved:\n/tmp/b.png") << "a new note counts from now";
    // Now `kNoteSeconds` + 1.1 s after the second note was given, so it has run out too.
    b.engine.time.realtimeSinceStart += Screenshot::kNoteSeconds;
    EXPECT_EQ(noteShown(), "");
}

// A path too long for the screen breaks after its slashes and spaces, losing nothing; a name
// with no break in it is made smaller. Never wider than the screen.
TEST(ScreenshotKey, ALongNoteBreaksIntoLinesThatFitTheScreen) {
    const std::string path = "/home/someone/Pictures/Mirvane/Mirvane 2026-12-26 14-03-07 (2).png";
    const struct {
        const char* what;
        std::string note;
        // The note already has one line break of its own, so 3 lines ask for at least one added
        // break, while 2 ask for none and leave the long name to be fitted by a smaller size.
        int minLines;
    } cases[] = {
        {"a deep folder", "Screenshot saved:\n" + path, 3},
        {"a name without breaks", "Screenshot saved:\n/" + std::string(100, 'x') + ".png", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench<Screenshot> b;
        b.engine.display.Resize(540, 960);
        b.engine.display.CaptureNote(c.note);
        b.engine.DrawOverlay();
        const auto& list = b.engine.overlay.commands();
        // The box comes first in the list and the text second, so the text is painted over it.
        ASSERT_EQ(list.size(), 2u);
        const OverlayCommand& box = list[0];
        EXPECT_EQ(box.kind, OverlayCommand::Kind::FillRect);
        EXPECT_GE(box.rect.x, 0.0f);
        EXPECT_LE(box.rect.x + box.rect.width, 540.0f);
        EXPECT_LE(box.rect.y + box.rect.height, 960.0f);
        const std::string shown(b.engine.overlay.TextOf(list[1]));
        const float size = list[1].style.fontSize;
        // Measured at the size the label really uses, which may have been reduced to make the note
        // fit.
        EXPECT_LE(b.engine.textMetrics().Measure(shown, size).x, 540.0f);
        EXPECT_GE(std::count(shown.begin(), shown.end(), '\n') + 1, c.minLines) << shown;
        std::string joined = shown, original = c.note;
        // Line breaks are taken out of both texts, since the original has one too. What remains
        // must match to the byte, so a space or slash at a break has to stay.
        std::erase(joined, '\n');
        std::erase(original, '\n');
        EXPECT_EQ(joined, original) << "nothing lost in the breaking";
    }
}

TEST(ImmediateOverlay, HoldsOneFrameOfCommandsWithTheirTexts) {
    Overlay o;
    o.Line({1.0f, 2.0f}, {3.0f, 4.0f}, Color(1.0f), 2.0f);
    OverlayStyle s = Overlay::DefaultLabelStyle();
    s.fontSize = 20.0f;
    o.Label({0, 0, 10, 10}, "first", s);
    o.FillRect({5, 6, 7, 8}, Color(0.5f));
    // Each letter here takes two bytes in UTF-8, which shows that a stored text is kept by its
    // bytes and apart from the label before it.
    o.Label({0, 0, 10, 10}, "Привет", Overlay::DefaultLabelStyle());
    const auto& list = o.commands();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, OverlayCommand::Kind::Line);
    EXPECT_EQ(list[2].kind, OverlayCommand::Kind::FillRect);
    EXPECT_EQ(o.TextOf(list[1]), "first");
    EXPECT_EQ(o.TextOf(list[3]), "Привет");
    EXPECT_EQ(o.TextOf(list[0]), "") << "a line has no text";
    EXPECT_FLOAT_EQ(list[1].style.fontSize, 20.0f);
    EXPECT_TRUE(list[3].style.wordWrap) << "the default style wraps";
    o.Clear();
    EXPECT_TRUE(o.commands().empty());
}

TEST(ImmediateOverlay, EachDrawingStartsFromAnEmptyList) {
    Bench<fps> b;
    b.engine.root().AddChild("Second").Add<gfps>();
    b.Frame(0.02f);
    b.engine.DrawOverlay();
    EXPECT_EQ(b.engine.overlay.commands().size(), 2u);
    // Drawn again with no `Clear` in between: a list that was only added to would now hold 4
    // commands.
    b.engine.DrawOverlay();
    EXPECT_EQ(b.engine.overlay.commands().size(), 2u);
    b.engine.root().Child("Second")->SetActive(false);
    b.engine.DrawOverlay();
    EXPECT_EQ(b.engine.overlay.commands().size(), 1u) << "inactive nodes draw nothing";
}

TEST(GameDiagnostics, TheSceneCarriesAllThreeAndTheHeadlessFrameKeepsTheList) {
    Game g;
    g.Frames(3);
    const auto& list = g.engine().overlay.commands();
    int graph = 0, counter = 0;
    for (const OverlayCommand& c : list) {
        if (c.kind != OverlayCommand::Kind::Label)
            continue;
        // The labels are told apart by font size, 8 for the graph and 36 for the counter, so a
        // change of either style must be made here as well.
        if (c.style.fontSize == 8.0f)
            ++graph;
        if (c.style.fontSize == 36.0f) {
            ++counter;
            EXPECT_EQ(g.engine().overlay.TextOf(c), "61") << "the headless frame is 1/61 s";
        }
    }
    EXPECT_EQ(graph, 1);
    EXPECT_EQ(counter, 1);

    // The screenshot component draws no label until there is a note, so its presence is shown by
    // its answer to the key instead.
    g.engine().input.InjectKeyDown(Key::F9);
    g.Frames(1);
    EXPECT_TRUE(g.engine().display.captureAsked);
}

}  // namespace mv::test
