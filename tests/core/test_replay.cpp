// Hearing the current number again during play: the R key, a tap on the written number's band
// and a tap on its speaker replay the clip whose voice started last, at the voice volume, on
// every kind of level, and leave the level, its score and the store exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

constexpr const char* kBand = "Canvas/Interface/Replay";
constexpr const char* kSpeaker = "Canvas/Interface/Replay/Icon";

// Levels of gamePart 0 (ten digits brought in): the written number shows up to master -10.
constexpr int kWrittenLevel = 12;    // master -15
constexpr int kVoiceOnlyLevel = 20;  // master -7: the number is heard, not written
constexpr int kMasterLevel = 27;     // master 0

Vec2 CentreOf(Game& g, const char* path) {
    return UiScreenRect(*g.engine().Find(path)).Center();
}

Button& BandButton(Game& g) {
    return *g.engine().Find(kBand)->Get<Button>();
}

// A press and a release, a frame apart, at `at` (and `to`, where the release lands).
void TapAt(Game& g, Vec2 at, Vec2 to) {
    Input& in = g.engine().input;
    in.InjectPointerDown(at);
    g.Frames(1);
    in.InjectPointerMove(to);
    g.Frames(1);
    in.InjectPointerUp(to);
    g.Frames(1);
}

// The number of the frame whose voice started last, as the level's frames tell it.
int VoicedNumber(const Main& m) {
    int num = -1;
    for (const frameStruct& f : m.frames) {
        if (f.play && f.num >= 0)
            num = f.num;
    }
    return num;
}

// Starts `level` and runs until a number's voice has just started, past the overlay's slide.
void PlayUntilAVoice(Game& g, int level) {
    Main& m = g.main();
    m.gameLevel = level;
    m.GameLoad();
    g.Frames(61 * 2);
    ASSERT_EQ(m.state, kStatePlaying);
    const int before = m.asVoice->playCount();
    ASSERT_TRUE(g.session->RunUntil([&] { return m.asVoice->playCount() > before; }, 61 * 20))
        << "no voice in 20 s of play";
    ASSERT_GE(VoicedNumber(m), 0);
}

struct Way {
    const char* name;
    std::function<void(Game&)> replay;
};

const Way kWays[] = {
    {"R key",
     [](Game& g) {
         g.engine().input.InjectKeyDown(Key::R);
         g.Frames(1);
         g.engine().input.InjectKeyUp(Key::R);
         g.Frames(1);
     }},
    {"tap on the band", [](Game& g) { TapAt(g, CentreOf(g, kBand), CentreOf(g, kBand)); }},
    {"tap on the speaker", [](Game& g) { TapAt(g, CentreOf(g, kSpeaker), CentreOf(g, kSpeaker)); }},
};

}  // namespace

TEST(Replay, EachWayOnEachKindOfLevelSaysTheCurrentNumberAgainAtTheVoiceVolume) {
    const struct {
        const char* kind;
        int level, master;
        bool written;
    } levels[] = {
        {"written", kWrittenLevel, -15, true},
        {"voice only", kVoiceOnlyLevel, -7, false},
        {"master", kMasterLevel, 0, false},
    };
    for (const auto& l : levels) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(l.kind) + ", " + way.name);
            Game g({.seed = 3, .clipLength = 0.8f});
            g.PastIntro();
            Main& m = g.main();
            m.gameVoiceVolume = 3;
            PlayUntilAVoice(g, l.level);
            ASSERT_EQ(m.levelData.master, l.master);
            g.Frames(10);  // the written number shows 0.1 s after the voice starts
            EXPECT_EQ(m.tmPhrase->text.empty(), !l.written);
            // The speaker is there whether or not the number is written.
            const Node& speaker = *g.engine().Find(kSpeaker);
            ASSERT_TRUE(speaker.ActiveInHierarchy());
            EXPECT_GT(speaker.Get<Image>()->tint.a, 0.0f);

            const int num = VoicedNumber(m);
            const int count = m.asVoice->playCount();
            const int lane = m.sPlayer->stateMove;
            way.replay(g);
            ASSERT_EQ(VoicedNumber(m), num) << "the next number came in meanwhile";
            EXPECT_EQ(m.asVoice->playCount(), count + 1);
            EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[num].get());
            EXPECT_FLOAT_EQ(m.asVoice->lastVolume(), 3 * 0.2f);
            EXPECT_EQ(m.state, kStatePlaying);
            EXPECT_EQ(m.sPlayer->stateMove, lane);
        }
    }
}

TEST(Replay, ReplaysThroughoutALevelLeaveItsScoreAndStoreAsTheyWere) {
    struct Outcome {
        std::string result;
        int framesOk, stepsOk, framesTotal, framesComplete, voices;
        std::map<std::string, std::int32_t, std::less<>> store;
    };
    // Replays by R and through the band's button (not by pointer: the pilot's own drags must
    // keep their frames).
    struct Case {
        int level;
        float missProbability;
        int missDigitGate;  // a master level ends at its first wrong gate
    };
    auto play = [](const Case& c, bool replays) {
        PilotOptions pilot;
        pilot.missProbability = c.missProbability;
        pilot.missDigitGate = c.missDigitGate;
        Game g({.seed = 8, .clipLength = 0.8f, .pilot = pilot});
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = c.level;
        m.GameLoad();
        const LevelResult started = LevelResult::Started(m);
        const int voicesBefore = m.asVoice->playCount();
        int frame = 0;
        const bool finished = g.session->RunUntil(
            [&] {
                if (replays && m.state == kStatePlaying) {
                    if (++frame % 23 == 0)
                        g.engine().input.InjectKeyDown(Key::R);
                    else if (frame % 23 == 1)
                        g.engine().input.InjectKeyUp(Key::R);
                    if (frame % 37 == 0)
                        BandButton(g).Tap();
                }
                return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish;
            },
            61 * 60 * 10);
        EXPECT_TRUE(finished);
        LevelResult r = started;
        r.Finished(m);
        return Outcome{r.Json(),
                       m.levelData.framesOk,
                       m.levelData.stepsOk,
                       m.levelData.framesTotal,
                       m.levelData.framesComplete,
                       m.asVoice->playCount() - voicesBefore,
                       g.store.values()};
    };
    const Case cases[] = {
        {kWrittenLevel, 0.25f, -1},
        {kVoiceOnlyLevel, 0.25f, -1},
        {kMasterLevel, 0.0f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const Outcome plain = play(c, false);
        const Outcome replayed = play(c, true);
        EXPECT_EQ(replayed.result, plain.result);
        EXPECT_EQ(replayed.framesOk, plain.framesOk);
        EXPECT_EQ(replayed.stepsOk, plain.stepsOk);
        EXPECT_EQ(replayed.framesTotal, plain.framesTotal);
        EXPECT_EQ(replayed.framesComplete, plain.framesComplete);
        EXPECT_EQ(replayed.store, plain.store);
        EXPECT_GT(replayed.voices, plain.voices + 10) << "the replays were heard";
        EXPECT_GT(plain.framesOk, 0);
    }
}

TEST(Replay, NothingIsSaidBeforeTheFirstVoiceOrOutsidePlay) {
    const struct {
        const char* when;
        std::function<void(Game&)> reach;
    } cases[] = {
        {"in the menus before any level", [](Game&) {}},
        {"at the start of a level, before its first voice",
         [](Game& g) {
             g.main().gameLevel = kWrittenLevel;
             g.main().GameLoad();
             g.Frames(1);
             ASSERT_EQ(g.main().replayNum, -1);
         }},
        {"paused after a voice",
         [](Game& g) {
             PlayUntilAVoice(g, kWrittenLevel);
             g.main().GamePause(true);
             g.Frames(1);
             ASSERT_EQ(g.main().state, kStatePaused);
         }},
        {"on the finish screen after a level",
         [](Game& g) {
             PlayUntilAVoice(g, kWrittenLevel);
             g.main().GameFinish();
             ASSERT_TRUE(g.session->RunUntil(
                 [&] { return g.main().sMenu->GetLast() == kScreenFinish; }, 61 * 5));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Game g({.seed = 3, .clipLength = 0.8f});
        g.PastIntro();
        c.reach(g);
        Main& m = g.main();
        const int state = m.state, screen = m.sMenu->GetLast();
        const int count = m.asVoice->playCount();
        g.engine().input.InjectKeyDown(Key::R);
        g.Frames(1);
        g.engine().input.InjectKeyUp(Key::R);
        g.Frames(1);
        m.ReplayPhrase();  // what a tap on the band would call
        EXPECT_EQ(m.asVoice->playCount(), count);
        EXPECT_EQ(m.state, state);
        EXPECT_EQ(m.sMenu->GetLast(), screen);
    }
}

// A press anywhere steers: one that goes down on the band, on its speaker or on the pause
// sign and moves past the steering threshold is a drag, which changes lanes there as
// anywhere else, and says nothing and pauses nothing; only a press that stays put is a tap.
TEST(Replay, APressFromTheBandThatMovesPastTheThresholdSteersAndSaysNothing) {
    const struct {
        const char* where;
        const char* path;  // null: low on the screen, where nothing of the overlay is
        int lane;          // the runner's lane before: the drag goes towards the other one
        // The drag ends on the button it began on, so that only its being a drag keeps it
        // from tapping (the speaker is narrower than the threshold: the next test comes back
        // to it).
        bool endsOnIt;
    } starts[] = {
        {"on the band", kBand, -1, true},
        {"on the speaker", kSpeaker, -1, false},
        {"on the pause button", "Canvas/Interface/Menu", 1, true},  // in the corner: leftwards
        {"low on the screen", nullptr, -1, false},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.where);
        Game g({.seed = 3, .clipLength = 0.8f});
        g.PastIntro();
        Main& m = g.main();
        PlayUntilAVoice(g, kWrittenLevel);
        ASSERT_EQ(m.sPlayer->stateMove, -1);
        m.sPlayer->Move(c.lane);
        Vec2 at = c.path ? CentreOf(g, c.path) : Vec2(540.0f, 0.2f * 1920.0f);
        if (c.lane > 0 && c.path)  // from the button's right edge, to end on it
            at.x = UiScreenRect(*g.engine().Find(c.path)).max.x - 4.0f;
        const Vec2 drag(-static_cast<float>(c.lane) * 1.5f * m.playerControlThreshold, 0.0f);
        const Button* pressed = UiInput::HitTest(g.engine(), at).button;
        EXPECT_EQ(pressed != nullptr, c.path != nullptr);
        if (c.endsOnIt) {
            ASSERT_EQ(UiInput::HitTest(g.engine(), at + drag).button, pressed);
        }
        const int count = m.asVoice->playCount();
        TapAt(g, at, at + drag);
        EXPECT_EQ(m.sPlayer->stateMove, -c.lane) << "no lane change";
        EXPECT_EQ(m.asVoice->playCount(), count) << "the drag said the number again";
        EXPECT_EQ(m.state, kStatePlaying) << "the drag paused the level";
    }
}

// A press that wanders past the threshold and comes back to where it went down is a drag all
// the same: it took the runner over and back, and says nothing when it ends on the band.
TEST(Replay, APressThatWentAwayAndCameBackToTheBandSaysNothing) {
    for (const char* path : {kBand, kSpeaker}) {
        SCOPED_TRACE(path);
        Game g({.seed = 3, .clipLength = 0.8f});
        g.PastIntro();
        Main& m = g.main();
        PlayUntilAVoice(g, kWrittenLevel);
        const Vec2 at = CentreOf(g, path);
        const float drift = 1.5f * m.playerControlThreshold;
        Input& in = g.engine().input;
        const int count = m.asVoice->playCount();
        in.InjectPointerDown(at);
        g.Frames(1);
        in.InjectPointerMove(at + Vec2(drift, 0.0f));
        g.Frames(1);
        EXPECT_EQ(m.sPlayer->stateMove, 1);
        in.InjectPointerMove(at);
        g.Frames(1);
        EXPECT_EQ(m.sPlayer->stateMove, -1);
        in.InjectPointerUp(at);
        g.Frames(1);
        EXPECT_EQ(m.asVoice->playCount(), count);
        // Moved away downwards and back, changing no lane: a drag too.
        in.InjectPointerDown(at);
        g.Frames(1);
        in.InjectPointerMove(at + Vec2(0.0f, -drift));
        g.Frames(1);
        in.InjectPointerMove(at);
        g.Frames(1);
        in.InjectPointerUp(at);
        g.Frames(1);
        EXPECT_EQ(m.asVoice->playCount(), count);
        EXPECT_EQ(m.sPlayer->stateMove, -1);
        // And the next press that stays put replays again.
        TapAt(g, at, at);
        EXPECT_EQ(m.asVoice->playCount(), count + 1);
    }
}

// A tap that wobbles a little, short of the threshold, on the band or on the speaker, towards
// the other lane: the number again, the lane kept. So too a press, a move and a release all
// in one frame.
TEST(Replay, ATapThatStaysWithinTheThresholdReplaysAndDoesNotSteer) {
    for (const char* path : {kBand, kSpeaker}) {
        SCOPED_TRACE(path);
        Game g({.seed = 3, .clipLength = 0.8f});
        g.PastIntro();
        Main& m = g.main();
        PlayUntilAVoice(g, kWrittenLevel);
        ASSERT_EQ(m.sPlayer->stateMove, -1);
        const Vec2 at = CentreOf(g, path);
        // Short of the threshold, and on the speaker still.
        const float room = 0.45f * UiScreenRect(*g.engine().Find(path)).Size().x;
        const Vec2 wobble(std::min(0.9f * m.playerControlThreshold, room), 0.0f);
        ASSERT_GT(2.0f * wobble.x, m.playerControlThreshold);
        const int num = VoicedNumber(m), count = m.asVoice->playCount();
        TapAt(g, at, at + wobble);
        EXPECT_EQ(m.asVoice->playCount(), count + 1);
        EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[num].get());
        EXPECT_EQ(m.sPlayer->stateMove, -1);

        Input& in = g.engine().input;
        in.InjectPointerDown(at);
        in.InjectPointerMove(at + wobble);
        in.InjectPointerUp(at + wobble);
        g.Frames(1);
        EXPECT_EQ(m.asVoice->playCount(), count + 2);
        // Within one frame too, a move past the threshold is not a tap.
        in.InjectPointerDown(at);
        in.InjectPointerMove(at + 2.0f * wobble);
        in.InjectPointerUp(at + 2.0f * wobble);
        g.Frames(1);
        EXPECT_EQ(m.asVoice->playCount(), count + 2);
        EXPECT_EQ(m.sPlayer->stateMove, -1);
        EXPECT_EQ(m.state, kStatePlaying);
    }
}

struct ScreenSize {
    int w, h;
};

class ReplayOnScreen : public ::testing::TestWithParam<ScreenSize> {};

// The speaker and the band are the replay's and nothing else's: the pause sign keeps its own
// tap, and a tap on the speaker replays at every screen shape.
TEST_P(ReplayOnScreen, TheSpeakerAndTheBandTakeTheTapAndThePauseSignKeepsItsOwn) {
    const ScreenSize s = GetParam();
    Game g({.seed = 3, .clipLength = 0.8f, .width = s.w, .height = s.h});
    g.PastIntro();
    Main& m = g.main();
    PlayUntilAVoice(g, kVoiceOnlyLevel);
    Engine& e = g.engine();
    Button* replay = &BandButton(g);
    Button* pause = e.Find("Canvas/Interface/Menu")->Get<Button>();
    EXPECT_EQ(UiInput::HitTest(e, CentreOf(g, kSpeaker)).button, replay);
    EXPECT_EQ(UiInput::HitTest(e, CentreOf(g, kBand)).button, replay);
    EXPECT_EQ(UiInput::HitTest(e, CentreOf(g, "Canvas/Interface/Menu/Text")).button, pause);
    // Readable: the speaker is drawn at least 40 pixels square.
    EXPECT_GE(UiScreenRect(*e.Find(kSpeaker)).Size().y, 40.0f);

    const int num = VoicedNumber(m), count = m.asVoice->playCount();
    TapAt(g, CentreOf(g, kSpeaker), CentreOf(g, kSpeaker));
    EXPECT_EQ(m.asVoice->playCount(), count + 1);
    EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[num].get());
    EXPECT_EQ(m.state, kStatePlaying);
}

INSTANTIATE_TEST_SUITE_P(Overlay, ReplayOnScreen,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920},
                                           ScreenSize{1920, 1080}, ScreenSize{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace mv::test
