// Where the learned language's voices come on demand, a level waits for them: its gates are
// laid out by the clips' lengths, so a level started without them would not be the level.
#include <gtest/gtest.h>

#include <string>

#include "core/Main.h"
#include "screens/Phrases.h"
#include "screens/ScreenPaths.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {
namespace {

constexpr const char* kVoices = "Languages/2";
constexpr float kClip = 0.8f;  // the fixture's clip length

ScreenSetup Learning2() {
    return {.learnable = {0, 2}, .saved = {{"src", 0}, {"dest", 2}}};
}

// On the play screen of a returning player, the learned language loaded again as when it is
// chosen, with its voices as the test set them.
void ToPlayScreen(ScreenGame& g) {
    g.PastIntro();
    g.main().LoadPhrases();
    g.Tap(screens::kPathPlay);
    ASSERT_EQ(g.top(), kScreenPlay);
}

TEST(VoicesOnDemand, TheStartWaitsShowingHowFarThenPlaysTheLevelWithItsClips) {
    ScreenGame g(Learning2());
    g.resources.fetches[kVoices] = {.ready = false, .failed = false, .progress = 0.0f};
    ToPlayScreen(g);
    Main& m = g.main();
    EXPECT_FALSE(m.VoicesReady());
    EXPECT_EQ(m.phrasesAudio.size(), 0u) << "no clip is looked for before they are in";

    g.Tap(screens::kPathStart);
    ASSERT_EQ(g.top(), kScreenVoices);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_0"),
              T(0, screens::kPhraseVoicesComing) + "\n0\u00a0%");
    g.resources.fetches[kVoices].progress = 0.456f;
    g.Frames(3);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_0"),
              T(0, screens::kPhraseVoicesComing) + "\n45\u00a0%");
    g.Frames(120);
    EXPECT_EQ(m.state, kStateMenus) << "a level started without its voices";

    g.resources.fetches[kVoices] = {};
    g.Frames(1);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(g.top(), 0) << "the waiting screen stays over the level";
    ASSERT_EQ(m.phrasesAudio.size(), 100u);
    for (int n : {0, 47, 99})
        EXPECT_FLOAT_EQ(m.GetPhraseLength(n), kClip) << n;
}

TEST(VoicesOnDemand, AFailureOffersATryAgainThatAsksForThemAgain) {
    ScreenGame g(Learning2());
    g.resources.fetches[kVoices] = {.ready = false, .failed = true, .progress = 0.3f};
    ToPlayScreen(g);
    g.Tap(screens::kPathStart);
    ASSERT_EQ(g.top(), kScreenVoices);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_0"), T(0, screens::kPhraseVoicesFailed));
    g.Frames(30);
    EXPECT_TRUE(g.resources.retried.empty()) << "a failure is not retried by itself";

    g.Tap(screens::kPathVoicesTryAgain);
    ASSERT_EQ(g.resources.retried.size(), 1u);
    EXPECT_EQ(g.resources.retried[0], kVoices);
    g.resources.fetches[kVoices] = {.ready = false, .failed = false, .progress = 0.5f};
    g.Frames(2);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_0"),
              T(0, screens::kPhraseVoicesComing) + "\n50\u00a0%");
    g.resources.fetches[kVoices] = {};
    g.Frames(1);
    EXPECT_EQ(g.main().state, kStatePlaying);
}

// Cancelled by its button or by the back key, the wait starts nothing when the voices come:
// they are loaded all the same, for the next start.
TEST(VoicesOnDemand, ACancelledWaitStartsNothingLater) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "cancel button");
        ScreenGame g(Learning2());
        g.resources.fetches[kVoices] = {.ready = false, .failed = false, .progress = 0.1f};
        ToPlayScreen(g);
        g.Tap(screens::kPathStart);
        ASSERT_EQ(g.top(), kScreenVoices);
        if (byKey)
            g.Escape();
        else
            g.Tap(screens::kPathVoicesCancel);
        EXPECT_EQ(g.top(), kScreenPlay);
        g.resources.fetches[kVoices] = {};
        g.Frames(5);
        EXPECT_EQ(g.main().state, kStateMenus);
        EXPECT_EQ(g.top(), kScreenPlay);
        EXPECT_TRUE(g.main().VoicesReady());
        EXPECT_EQ(g.main().phrasesAudio.size(), 100u);
        g.Tap(screens::kPathStart);
        EXPECT_EQ(g.main().state, kStatePlaying) << "with the voices in, the start plays at once";
    }
}

// Voices on disk are always in: the start plays at once and nothing waits.
TEST(VoicesOnDemand, VoicesOnDiskNeverWait) {
    ScreenGame g(Learning2());
    ToPlayScreen(g);
    EXPECT_TRUE(g.main().VoicesReady());
    g.Tap(screens::kPathStart);
    EXPECT_EQ(g.main().state, kStatePlaying);
}

}  // namespace
}  // namespace mv::test
