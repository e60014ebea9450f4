// The end of a level as the screens show it: stars, the unlock of master levels, the way on,
// the review requests that follow some perfect levels, and the pause screen.
#include <gtest/gtest.h>

#include "menu/MenuFocus.h"
#include "menu/MenuStyleIds.h"
#include "platform/ui/UiLayout.h"
#include "screens/Phrases.h"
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
    bool NextShown() {
        return g->list().size() > 5 && g->list()[5].text == T(0, screens::kPhraseNextLevel);
    }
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

// --- The review of the numbers lost ---

namespace {

struct LostCase {
    const char* name;
    std::vector<LostFrame> lost;
    int framesOk;
    // What follows the way on: the title (or the all-right line), then each row's text.
    std::vector<std::string> shown;
};

class FinishReview : public FinishScreen, public ::testing::WithParamInterface<LostCase> {};

const std::string kDot = " \u00b7 ";

std::string Ran(const std::string& digits) {
    return T(0, screens::kPhraseYouRan) + " " + digits;
}

const std::string kMissed = T(0, screens::kPhraseGateMissed);
const std::string kToGoOver = T(0, screens::kPhraseToGoOver);

}  // namespace

TEST_P(FinishReview, ListsTheNumbersLostAndWhatWasRunInstead) {
    const LostCase& c = GetParam();
    g->main().levelLost = c.lost;
    Finish(12, c.framesOk);
    ASSERT_TRUE(NextShown());
    std::vector<std::string> shown;
    for (std::size_t i = 6; i < g->list().size(); ++i)
        shown.push_back(g->list()[i].text);
    EXPECT_EQ(shown, c.shown);
    // The rows are buttons; the title is not.
    for (std::size_t i = 7; i < g->list().size(); ++i)
        EXPECT_EQ(g->list()[i].type, kItemTextButton) << i;
    // The way on keeps its place.
    EXPECT_EQ(g->list()[4].text, T(0, screens::kPhrasePlayAgain));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FinishReview,
    ::testing::Values(
        LostCase{"NoneLost", {}, 20, {T(0, screens::kPhraseAllRight)}},
        // Left from the pause screen before any frame: nothing to praise, nothing to go over.
        LostCase{"NothingPlayed", {}, 0, {}},
        // Left from the pause screen with frames to come: none lost, but not all right.
        LostCase{"LeftBeforeTheEnd", {}, 4, {}},
        LostCase{
            "AWrongDigit", {{47, {4, 1}, 41}}, 19, {kToGoOver, "47" + kDot + "n47\n" + Ran("4 1")}},
        LostCase{"AWrongFirstDigitAlone",
                 {{47, {1}, 1}},
                 19,
                 {kToGoOver, "47" + kDot + "n47\n" + Ran("1")}},
        // "0 7" spells no number, yet a wrong digit was run.
        LostCase{"ALeadingZero",
                 {{47, {0, 7}, -1}},
                 19,
                 {kToGoOver, "47" + kDot + "n47\n" + Ran("0 7")}},
        LostCase{"TheSecondGateMissed",
                 {{47, {4}, -1}},
                 19,
                 {kToGoOver, "47" + kDot + "n47\n" + kMissed}},
        LostCase{"EveryGateMissed", {{5, {}, -1}}, 19, {kToGoOver, "5" + kDot + "n5\n" + kMissed}},
        // One row per number, in the order first lost; each different answer once.
        LostCase{"SomeTwice",
                 {{12, {2}, 2}, {5, {}, -1}, {12, {1, 3}, 13}, {12, {2}, 2}, {12, {}, -1}},
                 15,
                 {kToGoOver, "12" + kDot + "n12  x4\n" + Ran("2, 1 3") + kDot + kMissed,
                  "5" + kDot + "n5\n" + kMissed}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishScreen, ATapOnAReviewRowSaysItsNumberAndStaysOnTheScreen) {
    Main& m = g->main();
    m.levelLost = {{47, {4, 1}, 41}, {5, {}, -1}};
    m.gameVoiceVolume = 3;
    Finish(12, 18);
    for (int k : {1, 0}) {
        SCOPED_TRACE(k);
        const int count = m.asVoice->playCount();
        g->Tap(screens::FinishReviewRowPath(true, k));
        EXPECT_EQ(m.asVoice->playCount(), count + 1);
        EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[k == 0 ? 47u : 5u].get());
        EXPECT_FLOAT_EQ(m.asVoice->lastVolume(), 3 * 0.2f);
        EXPECT_EQ(g->top(), kScreenFinish);
        EXPECT_EQ(m.state, kStateMenus);
    }
    // Hearing a number is no answer.
    EXPECT_EQ(m.numberRecords[47].heard, 0);
}

// A master level of 50 frames with 30 lost on a small phone: the list scrolls, the way on
// stays at its top, and the keyboard reaches the last row, scrolls it into view and says it.
TEST(FinishReviewLong, ScrollsAndTheKeyboardReachesTheLastRow) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}, .width = 540, .height = 960});
    g.PastIntro();
    Main& m = g.main();
    m.levelLost.clear();
    for (int n = 60; n < 90; ++n)
        m.levelLost.push_back({n, {n / 10, (n + 1) % 10}, n - n % 10 + (n + 1) % 10});
    m.gameLevel = 27;
    m.levelData.master = 0;
    m.levelData.framesOk = 20;
    m.MenuFinish();
    g.Frames(1);
    ASSERT_EQ(g.list().size(), 5u + 1u + 30u) << "no next button, the title, 30 rows";
    Node& items = *g.menu().layers.back()->Child("Items");
    EXPECT_GT(UiMaxScroll(items), 0.0f);
    const ScreenRect view = UiScreenRect(UiViewport(items));
    const ScreenRect repeat = UiScreenRect(*g.engine().Find(screens::kPathRepeat));
    EXPECT_GE(repeat.min.y, view.min.y) << "the repeat button is below the view";
    EXPECT_LE(repeat.max.y, view.max.y);

    // The first key takes the back arrow; the next one wraps back to the last row.
    const auto key = [&](Key k) {
        g.engine().input.InjectKeyDown(k);
        g.Frames(1);
        g.engine().input.InjectKeyUp(k);
        g.Frames(1);
    };
    key(Key::Up);
    key(Key::Up);
    const MenuFocus* focus = g.engine().Find("Canvas/Menu")->Get<MenuFocus>();
    ASSERT_NE(focus, nullptr);
    Node* last = g.engine().Find(screens::FinishReviewRowPath(false, 29));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(focus->focused(), last);
    const ScreenRect r = UiScreenRect(*last);
    EXPECT_GE(r.min.y, view.min.y - 0.5f) << "the focused row was not scrolled into view";
    EXPECT_LE(r.max.y, view.max.y + 0.5f);
    const int count = m.asVoice->playCount();
    key(Key::Enter);
    EXPECT_EQ(m.asVoice->playCount(), count + 1);
    EXPECT_EQ(m.asVoice->lastClip(), m.phrasesAudio[89].get());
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
