// The play rules that tie the frames to the run: how a level load fills the track, where its
// first gate may stand, when the voice and the written number come, how the last frame is
// stretched and when the level ends, and how many steps a sequence takes in the frame that
// starts it. Real levels on the headless scene, stepped frame by frame; expected values are
// worked out by hand from the level rules. Then what a finished level earns (core/Rules.h):
// stars, the way on, the unlock of master levels and the review requests, as tables of plain
// values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Rules.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LaidOutLevel.h"

namespace mv::test {

namespace {

// English part 0: ten numbers to introduce, so `master` = level - 27.
struct Loaded {
    explicit Loaded(int level, GameOptions o = {}, float runPos = -1.0f) : g(o) {
        g.PastIntro();
        m().gameLevel = level;
        if (runPos >= 0.0f)
            m().runPos = runPos;  // as after earlier levels: the run is never reset
        m().GameLoad();
    }
    Main& m() { return g.main(); }
    Game g;
};

// Counts its steps; started by a component during a frame.
Task CountSteps(int& steps) {
    while (true) {
        ++steps;
        co_await NextFrame{};
    }
}

class StartsASequenceInItsStep : public Component {
public:
    int steps = 0;
    bool start = false;
    void OnFrame() override {
        if (std::exchange(start, false))
            engine().StartTask(*this, CountSteps(steps));
    }
};

}  // namespace

TEST(LevelLoad, AddsAFrameBeforeLookingHowFarTheTrackReaches) {
    struct Case {
        const char* name;
        int level;
        float runPos;  // negative: a fresh start, run position 7 (the track's offsetBack)
        int framesTotal;
    };
    // Far along the run every frame ends beyond offsetForward (30), so the load adds exactly
    // one frame after the fixed first frames: 4 + 1 on the first level, 2 + 1 on later ones.
    const Case cases[] = {
        {"first introduction level, far along", 0, 500.0f, 5},
        {"later introduction level, far along", 3, 500.0f, 3},
        {"last introduction level, far along", 8, 500.0f, 3},
        {"free level, far along", 12, 500.0f, 1},
        {"master level, far along", 27, 500.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l(c.level, {}, c.runPos);
        EXPECT_EQ(l.m().levelData.framesTotal, c.framesTotal);
        EXPECT_EQ(l.m().progressAdded, c.framesTotal);
        EXPECT_EQ(static_cast<int>(l.m().frames.size()), c.framesTotal);
    }

    // From a fresh start the frames stop with the first one that reaches offsetForward; the
    // four fixed frames of level 0 reach it by themselves and are still followed by one.
    struct Fresh {
        int level;
        std::size_t fixed;
    };
    for (const Fresh& c : {Fresh{0, 4}, Fresh{3, 2}, Fresh{12, 0}, Fresh{17, 0}, Fresh{27, 0}}) {
        SCOPED_TRACE(testing::Message() << "fresh start, level " << c.level);
        Loaded l(c.level);
        const auto& frames = l.m().frames;
        const float reach = l.g.map().offsetForward;
        ASSERT_GT(frames.size(), c.fixed);
        EXPECT_GE(frames.back().lpos, reach);
        if (frames.size() >= c.fixed + 2) {
            EXPECT_LT(frames[frames.size() - 2].lpos, reach);
        }
    }
}

TEST(LevelLoad, TheFirstGateStandsBehindTheStageOffset) {
    // The track lets the first gate stand (offset + 1) x floorStartPad (3) after the run
    // position, with offset = max(0, (master + 10) / 9). Voice clips of half a second keep
    // the first gate's own distance at the gate gap 2.1 on the later levels; on level 9
    // (frameDelay 1) it is 3 + 0.35 + 1.5.
    struct Case {
        int level;
        float pad;
        float firstDistance;
    };
    const Case cases[] = {
        {9, 3.0f, 4.85f},                          // master -18: the offset stays 0
        {17, 3.0f, 2.1f},                          // master -10: 0
        {18, (1.0f / 9.0f + 1.0f) * 3.0f, 2.1f},   // master -9: 1/9
        {26, 6.0f, 2.1f},                          // master -1: 1
        {27, (10.0f / 9.0f + 1.0f) * 3.0f, 2.1f},  // master 0: 10/9
        {35, 9.0f, 2.1f},                          // master 8: 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Loaded l(c.level, {.clipLength = 0.5f}, 40.0f);
        const Map& map = l.g.map();
        ASSERT_FALSE(map.activeGates.empty());
        EXPECT_NEAR(map.activeGates.front().pos, 40.0f + c.pad + c.firstDistance, 1e-3f);
    }
}

TEST(Voice, StartsWhenTheRunReachesTheFrameAndTheWrittenNumberFollowsOnEarlyLevels) {
    struct Case {
        int level;
        bool written;
    };
    const Case cases[] = {
        {8, true},    // master -19: introduction
        {9, true},    // master -18: the first free level
        {17, true},   // master -10: the last with the written number
        {18, false},  // master -9: the first with the voice alone
        {26, false},  // master -1
        {27, false},  // master 0: the first master level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Loaded l(c.level);
        Main& m = l.m();
        const AudioSource& voice = *m.asVoice;
        const frameStruct first = m.frames.front();
        ASSERT_GT(first.start, m.runPos);
        const int played = voice.playCount();

        // Not a frame early, not a frame late.
        while (m.runPos < first.start) {
            EXPECT_FALSE(m.frames.front().play);
            EXPECT_EQ(voice.playCount(), played);
            l.g.Frames(1);
            ASSERT_EQ(m.state, kStatePlaying);
        }
        EXPECT_TRUE(m.frames.front().play);
        EXPECT_EQ(voice.playCount(), played + 1);
        EXPECT_EQ(voice.lastClip(), m.phrasesAudio[first.num].get());

        // The written number waits soundDelay (0.1 s) on the game clock.
        const double shownAt = l.g.engine().time.gameTime + static_cast<double>(m.soundDelay);
        EXPECT_EQ(m.tmPhrase->text, "");
        int frames = 0;
        while (l.g.engine().time.gameTime < shownAt) {
            l.g.Frames(1);
            ++frames;
            if (l.g.engine().time.gameTime < shownAt) {
                EXPECT_EQ(m.tmPhrase->text, "") << frames << " frames after the voice";
            }
        }
        EXPECT_EQ(m.tmPhrase->text, c.written ? m.GetPhrase(first.num) : "");
        l.g.Frames(30);
        if (!c.written) {
            EXPECT_EQ(m.tmPhrase->text, "");
        }
    }
}

TEST(LastFrame, IsStretchedWhenItsVoiceStartsAndTheLevelEndsAFrameAfterItIsPassed) {
    // A free level cut short: the frames the load put down are all it has.
    Loaded l(12);
    Main& m = l.m();
    m.levelData.framesTotal = m.LevelSize();
    const std::vector<frameStruct> loaded = m.frames;
    ASSERT_GE(loaded.size(), 2u);
    const float pad = l.g.map().floorFinishPad;
    ASSERT_GT(pad, 0.0f);

    std::size_t voiced = 0;  // frames whose voice has started
    bool passedLast = false;
    for (int frame = 0; frame < 61 * 60 && m.state == kStatePlaying; ++frame) {
        l.g.Frames(1);
        if (m.state != kStatePlaying) {
            EXPECT_TRUE(passedLast) << "ended before its last frame was passed";
            break;
        }
        // The frames still on the list are the loaded ones from some index on.
        const std::size_t offset = loaded.size() - m.frames.size();
        for (std::size_t k = 0; k < m.frames.size(); ++k) {
            const frameStruct& f = m.frames[k];
            const frameStruct& was = loaded[offset + k];
            ASSERT_EQ(f.start, was.start);
            const bool last = offset + k + 1 == loaded.size();
            if (f.play && last) {
                EXPECT_FLOAT_EQ(f.finish, was.finish + pad);
            } else {
                EXPECT_EQ(f.finish, was.finish) << "frame " << offset + k;
            }
            if (f.play && offset + k + 1 > voiced)
                voiced = offset + k + 1;
        }
        if (m.frames.empty()) {
            EXPECT_FALSE(passedLast) << "the level should end in the frame after";
            passedLast = true;
        }
    }
    EXPECT_TRUE(passedLast);
    EXPECT_EQ(voiced, loaded.size());
    EXPECT_EQ(m.state, kStateMenus);
    EXPECT_EQ(m.levelData.framesComplete, static_cast<int>(loaded.size()));
    EXPECT_GE(m.runPos, loaded.back().finish + pad);
}

TEST(Sequences, OneStartedDuringAFrameTakesOneStepInIt) {
    Engine e;
    auto& starter = e.root().AddChild("Starter").Add<StartsASequenceInItsStep>();
    e.Start();
    e.Frame(1.0f / 61.0f);
    starter.start = true;
    e.Frame(1.0f / 61.0f);
    EXPECT_EQ(starter.steps, 1) << "the first step, and no second one in the same frame";
    for (int n = 2; n <= 4; ++n) {
        e.Frame(1.0f / 61.0f);
        EXPECT_EQ(starter.steps, n);
    }
}

TEST(Sequences, AGateHitInAFrameRisesOneStepInIt) {
    // Rise time T = 0.25 s at the base speed; the gate's scale is 0.4 + 0.6 x (speed left),
    // and the speed left drops by dt / T with every step after the first.
    LaidOutLevel j(12);
    Main& m = j.m();
    m.sMap->lastPos = m.runPos - 1.0f;  // the gate stands 1.1 ahead, in the runner's lane
    Node& gate = *j.AddFrame(4, {-14})[0];
    const Vec3 placed = gate.localPosition;
    int frames = 0;
    while (m.levelData.stepsOk == 0 && frames < 61) {
        j.g.Frames(1);
        ++frames;
    }
    ASSERT_EQ(m.levelData.stepsOk, 1) << "the runner never reached the gate";
    const float dt = j.g.engine().time.deltaTime;
    EXPECT_EQ(gate.localScale.x, 1.0f) << "a second step would read " << 1.0f - 0.6f * dt / 0.25f;
    // One step: up at 2 x 1.05 / T = 8.4 per second and forward at 1.1 x the run speed 3.
    const float step = glm::length(Vec3(8.4f, 3.3f, 0.0f)) * dt;
    EXPECT_NEAR(glm::length(gate.localPosition - placed), step, 1e-3f);
    j.g.Frames(1);
    EXPECT_NEAR(gate.localScale.x, 1.0f - 0.6f * dt / 0.25f, 1e-4f);
}

TEST(LevelResult, StarsFollowTheShareRightAndHowFewFramesWereMissed) {
    struct Case {
        int framesOk, size, stars;
    };
    const Case cases[] = {
        // 20 frames: 100 % three, 90 % two (19 is also one short), 80 % one, below none.
        {20, 20, 3},
        {19, 20, 2},
        {18, 20, 2},
        {17, 20, 1},
        {16, 20, 1},
        {15, 20, 0},
        {0, 20, 0},
        // 10 frames: 8 is 80 % and two short at once.
        {10, 10, 3},
        {9, 10, 2},
        {8, 10, 1},
        {7, 10, 0},
        // 50 frames (master level 1): two short is still 96 %, two stars.
        {50, 50, 3},
        {48, 50, 2},
        {45, 50, 2},
        {44, 50, 1},  // 88 %
        {40, 50, 1},
        {39, 50, 0},  // 78 %
        // 60 frames (master level 2).
        {54, 60, 2},
        {53, 60, 1},
        {48, 60, 1},
        {47, 60, 0},
        // 210 frames (master level 17): the share is rounded down, 188 is 89.5 % and 167 is
        // 79.5 %.
        {189, 210, 2},
        {188, 210, 1},
        {168, 210, 1},
        {167, 210, 0},
        // Tiny levels: one or two short earn stars whatever the share.
        {2, 3, 2},
        {1, 3, 1},
        {0, 3, 0},
        {0, 2, 1},
        {0, 1, 2},
        // A level without frames earns nothing.
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelStars(c.framesOk, c.size), c.stars) << c.framesOk << " of " << c.size;
    }
}

TEST(LevelResult, MasterLevelsLeadOnAndUnlockOnlyWhenPerfect) {
    struct Case {
        const char* name;
        int master, stars, progressMaster;
        bool leadsOn, unlocks;
    };
    const Case cases[] = {
        {"introduction level, no star", -25, 0, 0, true, false},
        {"last free level, perfect", -1, 3, 0, true, false},
        {"master level 1, perfect, first time", 0, 3, 0, true, true},
        {"master level 1, perfect, already unlocked", 0, 3, 1, true, false},
        {"master level 1, two stars", 0, 2, 0, false, false},
        {"master level 1, none", 0, 0, 0, false, false},
        {"master level 3, perfect, highest open", 2, 3, 2, true, true},
        {"master level 3, perfect, more open", 2, 3, 5, true, false},
        {"master level 3, one star", 2, 1, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LeadsToNextLevel(c.master, c.stars), c.leadsOn);
        EXPECT_EQ(UnlocksNextMaster(c.master, c.stars, c.progressMaster), c.unlocks);
    }
}

TEST(LevelResult, ReviewRequestsComeAfterThe3rd13thAnd33rdPerfectLevel) {
    struct Case {
        int perfectLevels, review, request;
    };
    const Case cases[] = {
        // The first window: 3 to 5, while nothing was shown.
        {2, 0, 0},
        {3, 0, 1},
        {5, 0, 1},
        {6, 0, 0},
        {4, 1, 0},
        // The second: 13 to 15, also when the first was never shown.
        {12, 1, 0},
        {13, 1, 2},
        {13, 0, 2},
        {15, 1, 2},
        {16, 1, 0},
        {14, 2, 0},
        // The third: 33 to 35.
        {33, 2, 3},
        {35, 0, 3},
        {36, 2, 0},
        {34, 3, 0},
        // Once the store page was opened from a request, never again.
        {3, 10, 0},
        {13, 10, 0},
        {33, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReviewRequestDue(c.perfectLevels, c.review), c.request)
            << c.perfectLevels << " perfect levels, review state " << c.review;
    }
}

}  // namespace mv::test
