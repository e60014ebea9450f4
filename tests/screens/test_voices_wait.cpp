// Where the learned language's voices come on demand, a level waits for them: its gates are
// laid out by the clips' lengths, so a level started without them would not be the level.
#include <gtest/gtest.h>

#include <set>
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

// Where a pack costs a download, the game asks only for the language the learner takes: not
// before a new player has left the first languages screen, and never for the languages passed
// on a chooser. A returning player's voices are asked for at the start.
TEST(VoicesOnDemand, OnlyTheLanguageTakenIsFetched) {
    using Asked = std::set<std::string, std::less<>>;
    ScreenSetup fresh;
    fresh.learnable = {0, 2, 3};
    fresh.coming = {"Languages/0", "Languages/2", "Languages/3"};
    ScreenGame g(fresh);
    Main& m = g.main();
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenLanguages);
    m.MenuLanguagesDest(0);  // the learned choices leave out the interface language: 2, 3
    m.MenuLanguagesDest(1);
    g.Frames(30);
    EXPECT_EQ(g.resources.asked, Asked{}) << "fetched while the learner chooses";

    g.Tap(screens::kPathLanguagesContinue);
    EXPECT_EQ(g.resources.asked, Asked{"Languages/3"});

    g.Tap(screens::kPathLanguages);
    ASSERT_EQ(g.top(), kScreenLanguages);
    m.MenuLanguagesDest(1);
    m.MenuLanguagesDest(0);
    g.Frames(10);
    EXPECT_EQ(g.resources.asked, Asked{"Languages/3"});
    g.Escape();
    EXPECT_EQ(g.resources.asked, (Asked{"Languages/2", "Languages/3"}));

    ScreenSetup returning = Learning2();
    returning.coming = {kVoices};
    ScreenGame back(returning);
    back.Frames(1);
    EXPECT_EQ(back.resources.asked, Asked{kVoices}) << "a returning player waits for nothing";
}

}  // namespace
}  // namespace mv::test
