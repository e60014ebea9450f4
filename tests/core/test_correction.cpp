// The correction of a lost frame: the number and its written form in the written number's
// place once the frame is behind the runner, the number said again when it fits before the
// next voice or at the finish, the cues of won and lost frames and their setting; and a level
// that plays exactly the same with all of it off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "platform/gl/GlRenderer.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LaidOutLevel.h"
#include "tests/support/ShippedSession.h"

namespace mv::test {

namespace {

// Levels of gamePart 0 (ten digits brought in).
constexpr int kIntroLevel = 5;       // master -22: written, with the pure first frames
constexpr int kWrittenLevel = 12;    // master -15: written
constexpr int kVoiceOnlyLevel = 22;  // master -5: heard only
constexpr int kMasterLevel = 27;     // master 0: a loss ends the level

constexpr float kFrame = 1.0f / 61.0f;

std::string Corrected(const Main& m, int number) {
    return std::to_string(number) + " \xC2\xB7 " + m.GetPhrase(number);
}

GameOptions WithPilot(std::uint64_t seed, float miss) {
    GameOptions o;
    o.seed = seed;
    o.pilot = PilotOptions{miss, -1, seed + 100};
    return o;
}

// A laid-out level that stays where the test puts it: the track adds no frames and the
// runner does not move while engine frames run the game's timers.
struct StillLevel : LaidOutLevel {
    explicit StillLevel(int level) : LaidOutLevel(level) {
        m().levelData.framesTotal = m().LevelSize();
    }
    // A number frame still to be voiced, `ahead` track units from the runner.
    void AddUnvoiced(int num, float ahead) {
        AddFrame(num, {-(num % 10 + 10), num % 10 < 8 ? 18 : 17});
        frameStruct& f = m().frames.back();
        f.play = false;
        f.start = m().runPos + ahead;
    }
    // Loses the first frame with its digits missed (`Pass`), then freezes the run.
    void LoseFirst() {
        m().playerSpeed = m().playerSpeedBase;
        Pass();
        m().playerSpeed = 0.0f;
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame)
            g.engine().Frame(kFrame);
    }
};

}  // namespace

// --- In play: only behind the runner, only for a loss, in every stage ---

TEST(CorrectionInPlay, AppearsOnlyAsALostFrameIsPassedAndNeverNamesAFrameAhead) {
    const struct {
        const char* stage;
        int level;
        bool written;
    } stages[] = {
        {"introduction", kIntroLevel, true},
        {"written", kWrittenLevel, true},
        {"voice only", kVoiceOnlyLevel, false},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.stage);
        Game g(WithPilot(5, 0.3f));
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = s.level;
        m.GameLoad();
        int appeared = 0, lost = 0, judged = 0;
        int shownNumber = -1;
        std::string shownText;
        for (int i = 0; i < 61 * 200 && m.state == kStatePlaying; ++i) {
            // What GamePlay sees when it passes the frame in front in this displayed frame.
            const frameStruct front = m.frames.empty() ? frameStruct{} : m.frames.front();
            const bool success = m.levelData.frameSuccess;
            const int complete = m.levelData.framesComplete;
            const int cues = m.asCue->playCount();
            g.Frames(1);
            const bool passed = m.levelData.framesComplete > complete && front.num >= 0;
            const bool lostNow = passed && !(front.targets.empty() && success);
            judged += passed;
            lost += lostNow;
            if (passed) {
                EXPECT_EQ(m.asCue->playCount(), cues + 1) << "one cue per judged frame";
            }
            bool askedAgain = false, ahead = false;
            for (const frameStruct& f : m.frames) {
                askedAgain = askedAgain || (f.num == front.num && f.finish > m.runPos);
                ahead = ahead || f.finish > m.runPos;
            }
            const bool shown = m.CorrectionShown();
            const bool appears = shown && (shownNumber < 0 || m.tmCorrection->text != shownText);
            // Only a number asked again ahead keeps its correction back, or the level's end,
            // which comes at once.
            EXPECT_EQ(appears, lostNow && !askedAgain && ahead) << front.num;
            if (appears) {
                ++appeared;
                ASSERT_TRUE(lostNow)
                    << "a correction came with no frame lost: " << m.tmCorrection->text;
                EXPECT_EQ(m.tmCorrection->text, Corrected(m, front.num));
                shownNumber = front.num;
                shownText = m.tmCorrection->text;
                EXPECT_FALSE(askedAgain) << "shows the answer of a frame ahead";
            }
            if (s.written && passed) {
                EXPECT_NE(m.tmPhrase->text, Corrected(m, front.num))
                    << "the written number's own place is the next number's";
            }
            if (!shown) {
                shownNumber = -1;
                shownText.clear();
            }
            // Frames laid later come from far ahead: their voice must not begin under it.
            for (const frameStruct& f : m.frames) {
                if (shown && f.play && f.finish > m.runPos) {
                    ASSERT_NE(f.num, shownNumber) << "shown while its number is asked";
                }
            }
        }
        EXPECT_NE(m.state, kStatePlaying) << "the level did not end";
        EXPECT_GT(lost, 0) << "the pilot lost nothing: the run proves nothing";
        EXPECT_GT(judged, lost);
        EXPECT_GT(appeared, 0);
    }
}

TEST(CorrectionInPlay, AMasterLevelKeepsItForTheFinish) {
    // The runner takes the decoy's lane at the second digit gate: the level ends there.
    GameOptions o;
    o.pilot = PilotOptions{0.0f, 1, 1};
    Game g(o);
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = kMasterLevel;
    m.GameLoad();
    int asked = -1;
    for (int i = 0; i < 61 * 120 && m.state == kStatePlaying; ++i) {
        if (!m.frames.empty() && m.frames.front().num >= 0)
            asked = m.frames.front().num;
        g.Frames(1);
        ASSERT_FALSE(m.CorrectionShown()) << "nothing is shown on a master level";
    }
    ASSERT_EQ(m.state, kStateMenus);
    EXPECT_EQ(m.CorrectionWaiting(), std::vector<int>{asked});
}

// --- Where it shows and what it leaves to the written numbers ---

TEST(CorrectionPlace, ShowsInEveryStageUnlessItWouldTellAnAnswerOrTheLevelEnds) {
    const struct {
        const char* what;
        int level;
        float nextStart;  // where the next voice starts, ahead of the runner; < 0: no frame
        bool nextVoiced;  // the next frame's voice began before the lost one was passed
        bool sameAhead;   // the lost number is asked again ahead
        bool shown;
    } cases[] = {
        // At 3 units a second: the next written number 1.1 s away, or 0.27 s.
        {"introduction", kIntroLevel, 3.0f, false, false, true},
        {"written", kWrittenLevel, 3.0f, false, false, true},
        {"voice only", kVoiceOnlyLevel, 3.0f, false, false, true},
        {"written, next voice in a moment", kWrittenLevel, 0.5f, false, false, true},
        {"voice only, next voice in a moment", kVoiceOnlyLevel, 0.5f, false, false, true},
        {"introduction, next voice begun", kIntroLevel, 3.0f, true, false, true},
        {"written, next voice begun", kWrittenLevel, 3.0f, true, false, true},
        {"voice only, next voice begun", kVoiceOnlyLevel, 3.0f, true, false, true},
        {"written, asked again ahead", kWrittenLevel, 3.0f, false, true, false},
        {"voice only, asked again ahead", kVoiceOnlyLevel, 3.0f, false, true, false},
        {"voice only, the last frame", kVoiceOnlyLevel, -1.0f, false, false, false},
        {"master", kMasterLevel, 3.0f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillLevel l(c.level);
        Main& m = l.m();
        l.AddFrame(47, {-14, 13, -17});
        if (c.nextStart >= 0.0f) {
            l.AddUnvoiced(c.sameAhead ? 47 : 30, c.nextStart);
            m.frames.back().play = c.nextVoiced;
        }
        l.LoseFirst();
        EXPECT_EQ(m.CorrectionShown(), c.shown);
        EXPECT_EQ(m.CorrectionWaiting(), std::vector<int>{47}) << "said at the finish";
        EXPECT_EQ(m.tmCorrection->text, c.shown ? Corrected(m, 47) : "");
        EXPECT_EQ(m.tmPhrase->text, "") << "the written number's place is left alone";
    }
}

TEST(CorrectionPlace, TheNextWrittenNumberShowsBesideItAndNeitherClearsTheOther) {
    StillLevel l(kWrittenLevel);
    Main& m = l.m();
    l.AddFrame(47, {-14, 13, -17});
    l.AddUnvoiced(30, 50.0f);
    l.LoseFirst();
    ASSERT_TRUE(m.CorrectionShown());
    EXPECT_EQ(m.tmCorrection->text, "47 \xC2\xB7 n47");

    // The clear a finished frame makes is for its own written number.
    m.InterfacePhrase(std::string());
    EXPECT_EQ(m.tmCorrection->text, "47 \xC2\xB7 n47");

    // The next frame's voice; its written number comes soundDelay later, in its own place.
    m.frames.front().start = m.runPos;
    l.Run(m.soundDelay + 2.0f * kFrame);
    EXPECT_EQ(m.tmPhrase->text, "n30");
    EXPECT_EQ(m.tmCorrection->text, "47 \xC2\xB7 n47");
    // The correction's own time ends it and leaves the written number.
    l.Run(Main::kCorrectionSeconds);
    EXPECT_FALSE(m.CorrectionShown());
    EXPECT_EQ(m.tmCorrection->text, "");
    EXPECT_EQ(m.tmPhrase->text, "n30");
    EXPECT_NE(m.tmCorrection->color, m.tmPhrase->color) << "a correction is not a next number";
}

TEST(CorrectionPlace, AloneItGoesAfterItsTimeAndTheLevelsEndClearsIt) {
    StillLevel l(kVoiceOnlyLevel);
    Main& m = l.m();
    l.AddFrame(47, {-14, 13, -17});
    l.AddFrame(5, {-15, 16});
    l.AddUnvoiced(30, 50.0f);
    l.LoseFirst();
    ASSERT_TRUE(m.CorrectionShown());
    l.Run(1.0f);
    // The next frame lost too: its correction is the newer text, with a time of its own.
    l.LoseFirst();
    EXPECT_EQ(m.tmCorrection->text, "5 \xC2\xB7 n5");
    l.Run(Main::kCorrectionSeconds - 0.5f);
    EXPECT_EQ(m.tmCorrection->text, "5 \xC2\xB7 n5")
        << "the first correction's time does not end it";
    l.Run(1.0f);
    EXPECT_FALSE(m.CorrectionShown());
    EXPECT_EQ(m.tmCorrection->text, "");

    l.AddFrame(8, {-18, 17});
    std::swap(m.frames.front(), m.frames.back());
    l.LoseFirst();
    ASSERT_TRUE(m.CorrectionShown());
    m.GameFinish();
    EXPECT_FALSE(m.CorrectionShown());
    EXPECT_EQ(m.tmCorrection->text, "");
}

TEST(CorrectionPlace, ItsColourReadsOverTheSkyAndTheFloorInTheOverlaysRing) {
    const auto luminance = [](Color c) {
        const auto lin = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    const auto contrast = [&](Color a, Color b) {
        const float la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    };
    Game g;
    g.PastIntro();
    const TextLabel& phrase = *g.main().tmPhrase;
    EXPECT_EQ(g.main().tmCorrection->color, Main::kCorrectionColor);
    EXPECT_EQ(g.main().tmCorrection->outline, phrase.outline);
    const Color sky(GlRenderer::kSky[0], GlRenderer::kSky[1], GlRenderer::kSky[2], 1.0f);
    for (const Color behind : {sky, g.map().floorColor}) {
        const Color ring(
            Vec3(phrase.outline) * phrase.outline.a + Vec3(behind) * (1.0f - phrase.outline.a),
            1.0f);
        EXPECT_GE(contrast(Main::kCorrectionColor, ring), 4.5f);
    }
    // Not the written number's white: a correction must not pass for the next number.
    EXPECT_NE(Main::kCorrectionColor, phrase.color);
}

// --- Said again: now when it fits, else at the finish ---

TEST(CorrectionVoice, SaidAgainOnlyWhenItEndsBeforeTheNextVoice) {
    // The fixture's clips last 1 s and the run goes 3 units a second: said again after the
    // cue (0.25 s) and with 0.3 s of quiet after it, the number needs 4.65 units.
    const struct {
        const char* what;
        float nextStart;  // where the next voice starts, ahead of the runner; < 0: no frame
        bool nextVoiced;
        bool sameAhead;
        bool now;
    } cases[] = {
        {"far from the next voice", 8.0f, false, false, true},
        {"too near the next voice", 4.0f, false, false, false},
        {"the next voice has begun", 8.0f, true, false, false},
        {"no frame ahead", -1.0f, false, false, false},
        {"the number is asked again ahead", 8.0f, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillLevel l(kVoiceOnlyLevel);
        Main& m = l.m();
        l.AddFrame(47, {-14, 13, -17});
        if (c.nextStart >= 0.0f) {
            l.AddUnvoiced(c.sameAhead ? 47 : 30, c.nextStart);
            m.frames.back().play = c.nextVoiced;
        }
        const int voices = m.asVoice->playCount();
        l.LoseFirst();
        l.Run(0.1f);
        EXPECT_EQ(m.asVoice->playCount(), voices) << "the cue comes first";
        l.Run(0.3f);
        EXPECT_EQ(m.asVoice->playCount(), voices + (c.now ? 1 : 0));
        if (c.now) {
            EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[47].get());
        }
        EXPECT_EQ(m.CorrectionWaiting(), c.now ? std::vector<int>{} : std::vector<int>{47});
    }
}

TEST(CorrectionVoice, TheFinishSaysTheWaitingNumbersOnceEachUntilALevelStarts) {
    StillLevel l(kVoiceOnlyLevel);
    Main& m = l.m();
    for (int num : {47, 5, 47, 62})
        l.AddFrame(num, {-(num % 10 + 10), 18});
    l.AddUnvoiced(30, 2.0f);
    for (int k = 0; k < 4; ++k)
        l.LoseFirst();
    ASSERT_EQ(m.CorrectionWaiting(), (std::vector<int>{47, 5, 62}));
    m.GameFinish();

    // Each clip is 1 s: the numbers come at 0.4 s, then 1.5 s apart.
    m.CorrectionAtFinish();
    EXPECT_TRUE(m.CorrectionWaiting().empty());
    m.CorrectionAtFinish();  // the finish screen shown again says nothing twice
    std::vector<std::pair<float, const Clip*>> said;
    int count = m.asVoice->playCount();
    for (float t = 0.0f; t < 6.0f; t += kFrame) {
        l.g.engine().Frame(kFrame);
        if (m.asVoice->playCount() != count) {
            count = m.asVoice->playCount();
            said.push_back({t, m.asVoice->lastClip()});
        }
    }
    ASSERT_EQ(said.size(), 3u);
    const int order[] = {47, 5, 62};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(said[k].second, m.phrasesAudio[order[k]].get()) << k;
        EXPECT_NEAR(said[k].first, 0.4f + 1.5f * static_cast<float>(k), 0.05f) << k;
    }

    // Lost again, then a new level while the numbers are being said: they stop.
    m.GameLoad();
    m.frames.clear();
    m.levelData.framesTotal = m.LevelSize();
    for (int num : {47, 5})
        l.AddFrame(num, {-(num % 10 + 10), 18});
    l.AddUnvoiced(30, 2.0f);
    l.LoseFirst();
    l.LoseFirst();
    m.GameFinish();
    m.CorrectionAtFinish();
    l.Run(0.5f);
    const int before = m.asVoice->playCount();
    m.GameLoad();
    EXPECT_TRUE(m.CorrectionWaiting().empty()) << "a new level starts with nothing waiting";
    m.playerSpeed = 0.0f;
    l.Run(3.0f);
    EXPECT_EQ(m.asVoice->playCount(), before) << "the old level's numbers are not said";
}

// --- The cues ---

TEST(CorrectionCues, AWonAndALostCueAtTheVoiceVolumeOffBySettingOrSwitch) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    ASSERT_TRUE(m.asCue && m.asCue != m.asVoice);
    const struct {
        const char* what;
        int cues;
        bool teach;
        bool right;
        bool played;
    } cases[] = {
        {"won", 1, true, true, true},           {"lost", 1, true, false, true},
        {"setting off", 0, true, true, false},  {"setting off, lost", 0, true, false, false},
        {"switch off", 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int volume = 0; volume <= 5; ++volume) {
            m.gameCues = c.cues;
            m.teachOnFrame = c.teach;
            m.gameVoiceVolume = volume;
            const int before = m.asCue->playCount();
            m.CorrectionOnFrame(7, c.right);
            ASSERT_EQ(m.asCue->playCount(), before + (c.played ? 1 : 0));
            if (!c.played)
                continue;
            EXPECT_EQ(m.asCue->lastClip(), (c.right ? m.cueWon : m.cueLost).get());
            m.PlayPhrase(7);
            const float voice = m.asVoice->lastVolume();
            EXPECT_FLOAT_EQ(voice, 0.2f * static_cast<float>(volume));
            EXPECT_LE(m.asCue->lastVolume(), 0.8f * voice) << "volume " << volume;
            EXPECT_GT(m.asCue->lastVolume() + (volume == 0 ? 1.0f : 0.0f), 0.0f);
        }
    }
}

TEST(CorrectionCues, MissingOrDamagedFilesLeaveThemSilentAndTheLevelPlays) {
    struct DamagedCue : FakeResources {
        std::shared_ptr<Clip> LoadClip(std::string_view path) override {
            if (path == "Sounds/won")  // bytes that do not decode
                return std::make_shared<Clip>(std::string("OggS garbage"),
                                              [](std::string_view) { return nullptr; });
            return FakeResources::LoadClip(path);  // "Sounds/lost" is missing
        }
    };
    DamagedCue resources;
    resources.AddLanguage(0);
    resources.clips.erase("Sounds/lost");
    MemoryStore store;
    SessionDesc d;
    d.store = &store;
    d.resources = &resources;
    d.pilot = PilotOptions{0.3f, -1, 9};
    ::testing::internal::CaptureStderr();
    Session session(d);
    Main& m = session.main();
    ASSERT_TRUE(session.RunUntil([&] { return m.state == kStateMenus; }, 61 * 10));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Sounds/won cannot be played"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Sounds/lost cannot be played"), std::string::npos) << printed;
    m.gameLevel = kVoiceOnlyLevel;
    m.GameLoad();
    ASSERT_TRUE(session.RunUntil([&] { return m.state != kStatePlaying; }, 61 * 200));
    EXPECT_GT(m.levelData.framesComplete, 0);
    EXPECT_EQ(m.asCue->playCount(), 0);
}

TEST(CorrectionCues, TheShippedCuesAreShortAndSoftUnderTheVoice) {
    FolderResources shipped(MIRVANE_SOURCE_DIR "/assets");
    const auto rms = [](const Clip& c) {
        double sum = 0.0;
        for (std::int16_t s : c.samples())
            sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(c.samples().size())) / 32768.0;
    };
    const std::shared_ptr<Clip> voice = shipped.LoadClip("Languages/3/47");
    ASSERT_TRUE(voice && voice->usable());
    // At the same setting the game plays a cue at 0.7 of the voice's volume or less.
    Game g;
    g.PastIntro();
    Main& m = g.main();
    m.CorrectionOnFrame(7, true);
    m.PlayPhrase(7);
    const float gain = m.asCue->lastVolume() / m.asVoice->lastVolume();
    for (const char* path : {"Sounds/won", "Sounds/lost"}) {
        SCOPED_TRACE(path);
        const std::shared_ptr<Clip> cue = shipped.LoadClip(path);
        ASSERT_TRUE(cue && cue->usable());
        EXPECT_GE(cue->length(), 0.12f);
        EXPECT_LE(cue->length(), 0.25f);
        // About 10 dB under the voice as the game plays them, or more.
        EXPECT_LT(rms(*cue) * gain, 0.33 * rms(*voice));
        // Soft ends: no click at the start or the end.
        const std::vector<std::int16_t>& s = cue->samples();
        EXPECT_LT(std::abs(s.front()), 200);
        EXPECT_LT(std::abs(s.back()), 200);
    }
}

// --- The setting ---

TEST(CorrectionSetting, SavedAndReadBackWithinItsRange) {
    const struct {
        std::optional<int> stored;
        int read;
    } cases[] = {{std::nullopt, 1}, {0, 0}, {1, 1}, {2, 1}, {-1, 1}};
    Game g;
    g.PastIntro();
    for (const auto& c : cases) {
        g.store = MemoryStore();
        if (c.stored)
            g.store.Set("0_cues", *c.stored);
        g.main().SavesLoadAll();
        EXPECT_EQ(g.main().gameCues, c.read) << (c.stored ? *c.stored : -99);
    }
    g.main().MenuSettingsCues(0);
    EXPECT_EQ(g.store.Get("0_cues"), 0);
    EXPECT_EQ(g.main().gameCues, 0);
}

// --- Nothing of the level changes ---

TEST(CorrectionFingerprint, LevelsPlayTheSameWithTheTeachingOnAndOff) {
    struct Run {
        std::vector<std::string> levels;
        std::uint64_t trace = 1469598103934665603ull;
        std::map<std::string, std::int32_t, std::less<>> store;
        int corrections = 0, cues = 0;
    };
    const auto play = [](bool teach, int startLevel) {
        Run run;
        FakeResources resources;
        resources.AddLanguage(0);
        MemoryStore store;
        store.Set("0_level_0", startLevel);
        SessionDesc d;
        d.seed = 21;
        d.store = &store;
        d.resources = &resources;
        d.pilot = PilotOptions{0.3f, -1, 22};
        Main* main = nullptr;
        const auto mix = [&run](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            for (std::size_t i = 0; i < n; ++i)
                run.trace = (run.trace ^ b[i]) * 1099511628211ull;
        };
        bool shown = false;
        d.stop = [&] {
            const Main& m = *main;
            mix(&m.runPos, sizeof m.runPos);
            mix(&m.state, sizeof m.state);
            mix(&m.levelData.framesOk, sizeof m.levelData.framesOk);
            mix(&m.levelData.stepsOk, sizeof m.levelData.stepsOk);
            mix(&m.levelData.framesComplete, sizeof m.levelData.framesComplete);
            for (const frameStruct& f : m.frames) {
                mix(&f.num, sizeof f.num);
                mix(&f.lpos, sizeof f.lpos);
                mix(&f.start, sizeof f.start);
                mix(&f.finish, sizeof f.finish);
                for (std::int32_t v : f.gates)
                    mix(&v, sizeof v);
                const std::size_t left = f.targets.size();
                mix(&left, sizeof left);
            }
            run.corrections += m.CorrectionShown() && !shown;
            shown = m.CorrectionShown();
            return false;
        };
        Session session(d);
        main = &session.main();
        main->teachOnFrame = teach;
        EXPECT_TRUE(session.RunAutoplay(8, [&](const LevelResult& r) {
            run.levels.push_back(r.Json() + " at " + std::to_string(main->runPos));
        }));
        run.store = store.values();
        run.cues = main->asCue->playCount();
        return run;
    };
    // Written and voice-only free levels, then the first master levels.
    for (int startLevel : {kWrittenLevel, kVoiceOnlyLevel}) {
        SCOPED_TRACE(startLevel);
        const Run on = play(true, startLevel);
        const Run off = play(false, startLevel);
        ASSERT_EQ(on.levels.size(), 8u);
        EXPECT_NE(on.levels.front().find("\"level\":" + std::to_string(startLevel)),
                  std::string::npos)
            << on.levels.front();
        EXPECT_EQ(on.levels, off.levels);
        EXPECT_EQ(on.trace, off.trace);
        EXPECT_EQ(on.store, off.store);
        EXPECT_GT(on.cues, 0);
        EXPECT_EQ(off.cues, 0);
        EXPECT_EQ(off.corrections, 0);
        if (startLevel == kVoiceOnlyLevel) {
            EXPECT_GT(on.corrections, 0) << "the run corrected nothing: it proves nothing";
        }
    }
}

// --- On every screen ---

TEST(CorrectionLayout, EveryCorrectionFitsTheOverlayInEveryLanguageAndShape) {
    // The overlay shows no interface text beside the score's digits and the pause sign, so
    // the learned language alone decides what a correction says.
    const struct {
        int width, height;
    } shapes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1080, 2520}, {1920, 1080}};
    for (const auto& shape : shapes) {
        ShippedSession game(shape.width, shape.height);
        Main& m = game.main();
        Engine& engine = game.engine();
        ASSERT_TRUE(game.session->RunUntil([&] { return m.state == kStateMenus; }, 61 * 10));
        m.sMenu->CloseAll();
        const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        // A voice-only level shows it in the written number's place, a written one below the
        // written number, which shows at the same time.
        for (const bool written : {false, true}) {
            m.levelData.master = written ? -15 : -5;
            m.InterfaceOpen();
            for (int i = 0; i < 61 * 2; ++i)
                game.session->Frame();
            const ScreenRect band = UiScreenRect(*engine.Find("Canvas/Interface/Replay"));
            for (int dest : kLearnable) {
                m.gameLangDest = dest;
                m.LoadPhrases();
                for (int n = 0; n < 100; ++n) {
                    const std::string where = std::to_string(shape.width) + "x" +
                                              std::to_string(shape.height) +
                                              (written ? " written" : " voice only") + " learned " +
                                              std::to_string(dest) + " " + Corrected(m, n);
                    m.tmCorrection->text = Corrected(m, n);
                    m.tmPhrase->text = written ? m.GetPhrase(n) : std::string();
                    const TextBlock& block = m.tmCorrection->Layout();
                    const UiFrame frame = UiNodeFrame(m.tmCorrection->node());
                    const Vec2 extent = block.Size() * frame.scale;
                    const ScreenRect& r = frame.rect;
                    const float cy = r.Center().y;
                    EXPECT_FALSE(block.text.cutWord) << where;
                    EXPECT_LE(block.text.lines.size(), written ? 1u : 2u) << where;
                    EXPECT_LE(extent.x, r.Size().x + 0.5f) << where;
                    EXPECT_LE(extent.y, r.Size().y + 0.5f) << where;
                    EXPECT_GE(r.min.x, -0.5f) << where;
                    EXPECT_LE(r.max.x, w + 0.5f) << where;
                    EXPECT_LE(cy + 0.5f * extent.y, h + 0.5f) << where;
                    if (written) {
                        // Below the written number's lines, never over them.
                        const TextBlock& phrase = m.tmPhrase->Layout();
                        const UiFrame pf = UiNodeFrame(m.tmPhrase->node());
                        // (Screen y grows upward.)
                        const float phraseBottom =
                            pf.rect.Center().y - 0.5f * phrase.Size().y * pf.scale.y;
                        EXPECT_LE(cy + 0.5f * extent.y, phraseBottom + 0.5f) << where;
                        EXPECT_GE(cy - 0.5f * extent.y, 0.0f) << where;
                    } else {
                        // Within the band a tap hears from, which keeps below the pause
                        // button.
                        EXPECT_LE(cy + 0.5f * extent.y, band.max.y + 0.5f) << where;
                        EXPECT_GE(cy - 0.5f * extent.y, band.min.y - 0.5f) << where;
                    }
                    // Readable: a font size no smaller than the score's.
                    EXPECT_GE(block.fontSize * frame.scale.y, 0.6f * m.tmScore->fontSize) << where;
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
    }
}

}  // namespace mv::test
