// The slow voice: the setting and its stored value, where its clips come from (and what stands
// in where a language has none), and what it changes of a level: the run-up of each frame's
// first gate grows with the longer clip, and the numbers and gates stay the same.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "platform/data/Resources.h"
#include "tests/support/GameFixture.h"

namespace mv::test {
namespace {

constexpr float kNormal = 1.0f;  // the fixture's clips
constexpr float kSlow = 1.5f;

void AddSlowClips(FakeResources& r, int slot, float seconds) {
    for (int k = 0; k < 100; ++k)
        r.clips["Languages/" + std::to_string(slot) + "/slow/" + std::to_string(k)] = seconds;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(VoiceSpeed, SavedAndReadBackADamagedValueReadsAsNormal) {
    const struct {
        std::optional<int> stored;
        int read;
    } cases[] = {{std::nullopt, Main::kVoiceNormal},
                 {0, Main::kVoiceNormal},
                 {1, Main::kVoiceSlow},
                 {2, Main::kVoiceNormal},
                 {-1, Main::kVoiceNormal},
                 {INT_MIN, Main::kVoiceNormal}};
    Game g;
    g.PastIntro();
    for (const auto& c : cases) {
        g.store = MemoryStore();
        if (c.stored)
            g.store.Set("0_voice_speed", *c.stored);
        g.main().SavesLoadAll();
        EXPECT_EQ(g.main().gameVoiceSpeed, c.read) << (c.stored ? *c.stored : -99);
    }
    g.main().MenuSettingsSpeed(Main::kVoiceSlow);
    EXPECT_EQ(g.store.Get("0_voice_speed"), Main::kVoiceSlow);
    g.main().MenuSettingsSpeed(Main::kVoiceNormal);
    EXPECT_EQ(g.store.Get("0_voice_speed"), Main::kVoiceNormal);
}

// Choosing the speed loads the other clips at once: the next level is laid out by them.
TEST(VoiceSpeed, ChoosingItLoadsTheClipsOfThatSpeed) {
    Game g;
    AddSlowClips(g.resources, 0, kSlow);
    g.PastIntro();
    Main& m = g.main();
    ASSERT_FLOAT_EQ(m.GetPhraseLength(47), kNormal);
    m.MenuSettingsSpeed(Main::kVoiceSlow);
    ASSERT_EQ(m.phrasesAudio.size(), 100u);
    for (int n : {0, 47, 99})
        EXPECT_FLOAT_EQ(m.GetPhraseLength(n), kSlow) << n;
    m.MenuSettingsSpeed(Main::kVoiceNormal);
    EXPECT_FLOAT_EQ(m.GetPhraseLength(47), kNormal);
}

// A language without a slow voice is heard at its normal speed, and the player is told once
// on stderr, not once per clip; the setting itself stays as chosen.
TEST(VoiceSpeed, ALanguageWithoutSlowClipsSpeaksAtItsNormalSpeed) {
    Game g;
    g.PastIntro();
    Main& m = g.main();
    testing::internal::CaptureStderr();
    m.MenuSettingsSpeed(Main::kVoiceSlow);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, "Languages/0 has no slow voice"), 1) << said;
    EXPECT_EQ(Count(said, "\n"), 1) << said;
    EXPECT_EQ(m.gameVoiceSpeed, Main::kVoiceSlow);
    ASSERT_EQ(m.phrasesAudio.size(), 100u);
    EXPECT_FLOAT_EQ(m.GetPhraseLength(47), kNormal);
    EXPECT_TRUE(m.VoicesReady());
}

// Where voices come on demand, the slow ones are a folder of their own: choosing them asks
// for that folder, and a level waits until it is in.
TEST(VoiceSpeed, SlowClipsThatComeOnDemandHoldTheLevelUntilTheyAreIn) {
    Game g;
    AddSlowClips(g.resources, 0, kSlow);
    g.PastIntro();
    Main& m = g.main();
    g.resources.fetches["Languages/0/slow"] = {.ready = false, .failed = false, .progress = 0.2f};
    m.MenuSettingsSpeed(Main::kVoiceSlow);
    EXPECT_FALSE(m.VoicesReady());
    EXPECT_TRUE(m.phrasesAudio.empty());
    bool started = false;
    m.WhenVoiced([&] { started = true; });
    g.Frames(10);
    EXPECT_FALSE(started);
    g.resources.fetches.erase("Languages/0/slow");
    g.Frames(1);
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(m.GetPhraseLength(47), kSlow);
}

// A game on the shipped data folder learning `slot` at `speed`, with the first eight frames
// of a level laid out.
struct ShippedLevel {
    ShippedLevel(int slot, int speed, int part, int level, std::uint64_t seed)
        : resources(MIRVANE_SOURCE_DIR "/assets") {
        store.Set("0_src", slot == 0 ? 3 : 0);
        store.Set("0_dest", slot);
        store.Set("0_voice_speed", speed);
        SessionDesc d;
        d.seed = seed;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
        Main& m = main();
        EXPECT_TRUE(session->RunUntil(
            [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
        m.gamePart = part;
        m.gameLevel = level;
        m.GameLoad();
        while (m.frames.size() < 8 && m.AddFrame(-1)) {
        }
    }
    Main& main() { return session->main(); }
    MemoryStore store;
    FolderResources resources;
    std::unique_ptr<Session> session;
};

int Sign(int v) {
    return v < 0 ? -1 : 1;
}

// The same seeded level with the shipped clips at each speed: the same numbers and the same
// gates, and each frame's voice starts further before its gates by just what its slow clip
// lasts longer at the run's speed. Only the lanes of a whole frame may differ: a first gate
// that stands close behind the one before follows that gate's lane instead of a coin toss,
// and the slow voice's longer run-up can take a frame out of that rule.
TEST(VoiceSpeed, ASlowLevelSpacesItsGatesFurtherAndChangesNothingElse) {
    const struct { int part, level; } levels[] = {{0, 12}, {1, 25}};
    for (int slot : {0, 2, 3, 4, 6}) {
        for (const auto& l : levels) {
            SCOPED_TRACE(testing::Message()
                         << "slot " << slot << ", part " << l.part << ", level " << l.level);
            ShippedLevel normal(slot, Main::kVoiceNormal, l.part, l.level, 7);
            ShippedLevel slow(slot, Main::kVoiceSlow, l.part, l.level, 7);
            const Main& a = normal.main();
            const Main& b = slow.main();
            ASSERT_EQ(a.frames.size(), 8u);
            ASSERT_EQ(b.frames.size(), 8u);
            ASSERT_FLOAT_EQ(a.playerSpeed, b.playerSpeed);
            for (std::size_t i = 0; i < a.frames.size(); ++i) {
                const frameStruct& f = a.frames[i];
                const frameStruct& s = b.frames[i];
                ASSERT_EQ(f.num, s.num) << "frame " << i;
                ASSERT_EQ(f.gates.size(), s.gates.size()) << "frame " << i;
                const int mirror = Sign(f.gates[0]) * Sign(s.gates[0]);
                for (std::size_t j = 0; j < f.gates.size(); ++j)
                    EXPECT_EQ(f.gates[j], mirror * s.gates[j]) << "frame " << i << " gate " << j;
                const float longer = b.GetPhraseLength(f.num) - a.GetPhraseLength(f.num);
                EXPECT_GT(longer, 0.0f) << "number " << f.num;
                EXPECT_NEAR((s.lpos - s.start) - (f.lpos - f.start), longer * a.playerSpeed, 1e-3f)
                    << "frame " << i << ", number " << f.num;
            }
            EXPECT_GT(b.frames.back().lpos, a.frames.back().lpos);
        }
    }
}

}  // namespace
}  // namespace mv::test
