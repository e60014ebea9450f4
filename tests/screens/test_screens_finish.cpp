// The end of a level as the screens show it: stars, the unlock of master levels, the way on,
// the review requests that follow some perfect levels, and the pause screen.
#include <gtest/gtest.h>

#include "menu/MenuStyleIds.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

using screens::ItemPath;

// A game on the main screen, ready to show the result of a level set up by the test.
class FinishScreen : public ::testing::Test {
protected:
    FinishScreen() {
        std::vector<std::pair<std::string, int>> saved;
        saved.emplace_back("src", 0);
        saved.emplace_back("dest", 0);
        g = std::make_unique<ScreenGame>(ScreenSetup{.saved = saved});
    }
    void SetUp() override { g->PastIntro(); }

    // The finish screen of a level at `level` that ended with `framesOk` right.
    void Finish(int level, int framesOk, int sizeIndex = 1) {
        Main& m = g->main();
        m.gameLevel = level;
        m.gameLevelSize = sizeIndex;
        m.levelData.master = level - 10 + 1 - 18;
        m.levelData.framesOk = framesOk;
        m.MenuFinish();
    }
    int StarsShown() {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += g->list()[static_cast<std::size_t>(i)].style == kStyleStarEarned;
        return n;
    }
    bool NextShown() { return g->list().size() == 6; }
    int Animation() { return g->main().sPlayer->anim->GetInteger("mode"); }

    std::unique_ptr<ScreenGame> g;
};

struct ResultCase {
    const char* name;
    int level;  // 9 to 26 are free levels, 27 is master level 1 (50 frames)
    int sizeIndex;
    int framesOk;
    int stars;
    bool next;
    int animation;  // 0: none
};

class FinishResult : public FinishScreen, public ::testing::WithParamInterface<ResultCase> {};

}  // namespace

TEST_P(FinishResult, TurnsTheScoreIntoStars) {
    const ResultCase c = GetParam();
    Finish(c.level, c.framesOk, c.sizeIndex);
    ASSERT_EQ(g->top(), kScreenFinish);
    const int size = g->main().LevelSize();
    EXPECT_EQ(StarsShown(), c.stars);
    // The stars shown are the first ones, earned from the left.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->list()[static_cast<std::size_t>(i)].style,
                  i < c.stars ? kStyleStarEarned : kStyleStarMissing)
            << i;
    }
    EXPECT_EQ(g->list()[3].text, std::to_string(c.framesOk) + " / " + std::to_string(size));
    EXPECT_EQ(NextShown(), c.next);
    EXPECT_EQ(Animation(), c.animation);
    EXPECT_EQ(g->Saved("stars"), c.stars == 3 ? 1 : -1);
}

INSTANTIATE_TEST_SUITE_P(Screens, FinishResult,
                         ::testing::Values(ResultCase{"AllOfTwenty", 12, 1, 20, 3, true, 12},
                                           ResultCase{"EighteenOfTwenty", 12, 1, 18, 2, true, 11},
                                           ResultCase{"SeventeenOfTwenty", 12, 1, 17, 1, true, 11},
                                           ResultCase{"FifteenOfTwenty", 12, 1, 15, 0, true, 0},
                                           ResultCase{"EightOfTen", 3, 0, 8, 1, true, 11},
                                           ResultCase{"SevenOfTen", 3, 0, 7, 0, true, 0},
                                           ResultCase{"FortyNineOfFiftyOnAMasterLevel", 27, 1, 49,
                                                      2, false, 11},
                                           ResultCase{"NoneOnAMasterLevel", 27, 1, 0, 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishScreen, APerfectMasterLevelUnlocksTheNextOnce) {
    Main& m = g->main();
    ASSERT_EQ(m.progressMaster, 0);
    Finish(27, 50);
    EXPECT_EQ(m.progressMaster, 1);
    EXPECT_EQ(g->Saved("progress_master_0_0"), 1);
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Animation(), 13);

    g->Frames(61 * 3);  // the animation plays out
    Finish(27, 50);
    EXPECT_EQ(m.progressMaster, 1);
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Animation(), 12);
    EXPECT_EQ(g->Saved("stars"), 2);

    // The next button plays master level 2 without saving it as the chosen level.
    g->Tap(screens::kPathNext);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(m.gameLevel, 28);
    EXPECT_EQ(m.levelData.master, 1);
    EXPECT_EQ(g->Saved("level_0"), -1);
}

TEST_F(FinishScreen, TheRepeatButtonPlaysTheSameLevel) {
    Main& m = g->main();
    Finish(5, 10);
    g->Tap(screens::kPathRepeat);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(m.gameLevel, 5);
    EXPECT_EQ(g->top(), 0);
}

TEST_F(FinishScreen, TitleNamesTheLevelAsThePlayScreenDoes) {
    const struct {
        int level;
        std::string title;
    } cases[] = {
        {0, T(0, 21) + " 1"},  {8, T(0, 21) + " 9"},  {9, T(0, 22) + " 1"},  {17, T(0, 22) + " 9"},
        {26, T(0, 23) + " 9"}, {27, T(0, 39) + " 1"}, {30, T(0, 39) + " 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Finish(c.level, 0);
        EXPECT_EQ(g->Title(), c.title);
    }
}

namespace {

struct ReviewCase {
    const char* name;
    int starsBefore, reviewBefore;
    int reviewAfter;  // -1: never saved
    bool asks;
};

class ReviewRequest : public ::testing::TestWithParam<ReviewCase> {};

}  // namespace

TEST_P(ReviewRequest, FollowsSomePerfectLevelsOnce) {
    const ReviewCase c = GetParam();
    std::vector<std::pair<std::string, int>> saved{
        {"src", 0}, {"dest", 0}, {"stars", c.starsBefore}};
    if (c.reviewBefore >= 0)
        saved.emplace_back("review", c.reviewBefore);
    // A build with a store page for the game: without one it never asks.
    ScreenGame g({.saved = saved, .configIni = "app_mirvane = test.mirvane\n"});
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = 12;
    m.levelData.master = 12 - 27;
    m.levelData.framesOk = m.LevelSize();
    m.MenuFinish();
    EXPECT_EQ(g.Saved("stars"), c.starsBefore + 1);

    g.Frames(61 * 3);
    EXPECT_EQ(g.Saved("review"), c.reviewAfter);
    if (!c.asks) {
        EXPECT_EQ(g.top(), kScreenFinish);
        return;
    }
    ASSERT_EQ(g.top(), kScreenMessage);
    EXPECT_EQ(g.list()[0].text, T(0, 41));
    // The message stands over the finish screen, and closing it uncovers that screen.
    ASSERT_EQ(g.menu().layers.size(), 2u);
    g.Tap(screens::kPathMessageClose);
    EXPECT_EQ(g.top(), kScreenFinish);
    EXPECT_EQ(g.menu().layers.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ReviewRequest,
    ::testing::Values(ReviewCase{"ThirdPerfectLevel", 2, -1, 1, true},
                      ReviewCase{"FourthAfterTheFirstRequest", 3, 1, 1, false},
                      ReviewCase{"SixthNeverAsked", 5, 0, 0, false},
                      ReviewCase{"SecondPerfectLevel", 1, 0, 0, false},
                      ReviewCase{"ThirteenthPerfectLevel", 12, 1, 2, true},
                      ReviewCase{"ThirteenthWhenTheFirstWasMissed", 12, 0, 2, true},
                      ReviewCase{"FifteenthAfterTheSecond", 14, 2, 2, false},
                      ReviewCase{"ThirtyThirdPerfectLevel", 32, 2, 3, true},
                      ReviewCase{"NeverAfterTheStoreWasOpened", 32, 10, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReviewMessage, IsDroppedWhenALevelStartsBeforeItShows) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"stars", 2}},
                  .configIni = "app_mirvane = test.mirvane\n"});
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = 12;
    m.levelData.master = 12 - 27;
    m.levelData.framesOk = m.LevelSize();
    m.MenuFinish();
    g.Frames(30);
    g.Tap(screens::kPathRepeat);
    ASSERT_EQ(m.state, kStatePlaying);
    g.Frames(61 * 3);
    EXPECT_EQ(g.Saved("review"), -1);
    EXPECT_EQ(g.top(), 0);
    EXPECT_EQ(m.state, kStatePlaying);
}

TEST(ReviewMessage, TheReviewButtonOpensTheStoreAndLeavesTheMessageOpen) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}, .configIni = "app_mirvane = test.mirvane\n"});
    g.PastIntro();
    Main& m = g.main();
    m.MenuFinish();
    m.MenuMessage();
    g.Tap(screens::kPathReview);
    EXPECT_EQ(g.opened, (std::vector<std::string>{"market://details?id=test.mirvane"}));
    EXPECT_EQ(g.Saved("review"), 10);
    EXPECT_EQ(g.top(), kScreenMessage);
}

TEST(PauseScreen, ContinuesOrEndsTheLevel) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    Main& m = g.main();
    m.gameLevel = 12;
    m.GameLoad();
    g.Frames(10);
    const float runPos = m.runPos;

    m.GamePause(true);
    ASSERT_EQ(g.top(), kScreenPause);
    EXPECT_EQ(m.state, kStatePaused);
    EXPECT_EQ(g.list()[0].text, T(0, 37));
    EXPECT_EQ(g.list()[1].text, T(0, 36));
    g.Frames(10);
    EXPECT_EQ(m.runPos, runPos) << "the level stands still under the pause screen";

    g.Tap(screens::kPathPauseContinue);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(g.top(), 0);

    g.engine().SendFocus(false);
    ASSERT_EQ(g.top(), kScreenPause);
    g.engine().SendFocus(true);
    g.Frames(5);
    EXPECT_EQ(g.top(), kScreenPause) << "coming back leaves the level paused";

    const int framesOk = m.levelData.framesOk;
    g.Tap(screens::kPathPauseFinish);
    EXPECT_EQ(m.state, kStateMenus);
    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }));
    EXPECT_EQ(g.list()[3].text, std::to_string(framesOk) + " / 20");
    EXPECT_FALSE(m.asVoice->paused());
}

}  // namespace mv::test
