// The menu screens as the player meets them: what each screen offers, what every choice
// changes and saves, where the back key leads, and which outside addresses the links open.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "menu/MenuStyleIds.h"
#include "platform/ui/UiLayout.h"
#include "screens/Phrases.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

using screens::BackPath;
using screens::ItemPath;

// Languages 0, 2, 3 and 6 can be learned; 1 and 4 serve only as interface languages.
ScreenSetup SixLanguages(int src, int dest) {
    return {.learnable = {0, 2, 3, 6},
            .interfaceOnly = {1, 4},
            .saved = {{"src", src}, {"dest", dest}}};
}

struct MainRowsCase {
    int src, dest;
    int app;  // the app listed beside Caspiro: 1, 4, or 0 for none
};

// Covers the web-page rows under the four buttons. Which app stands beside Caspiro depends on both
// the interface and the learned language: the pair 0 and 2 lists app 1, while 0 and 3 lists none.
class MainScreenRows : public ::testing::TestWithParam<MainRowsCase> {};

}  // namespace

TEST_P(MainScreenRows, OfferTheAppsThatFitTheLanguagePair) {
    const MainRowsCase c = GetParam();
    ScreenGame g(SixLanguages(c.src, c.dest));
    Main& m = g.main();
    // The three logos are distinct objects set before the main screen is built, so comparing the
    // pointers in the rows tells which logo was chosen.
    m.logoTembrel = std::make_shared<Picture>(Picture{"tembrel"});
    m.logoTembrelMulti = std::make_shared<Picture>(Picture{"tembrelmulti"});
    m.logoCaspiro = std::make_shared<Picture>(Picture{"caspiro"});
    m.siteRoot = "https://maker.test";
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenMain);
    std::vector<menuItem>& rows = g.list();

    // Four buttons and a heading take rows 0 to 4, and each app adds a logo row and a text row.
    // Two apps give 5 + 4 = 9 rows, Caspiro alone gives 5 + 2 = 7.
    ASSERT_EQ(rows.size(), c.app != 0 ? 9u : 7u);
    EXPECT_EQ(rows[0].text, T(c.src, 1));
    EXPECT_EQ(rows[1].text, T(c.src, 25));
    EXPECT_EQ(rows[4].text, T(c.src, 44));
    const std::size_t caspiro = c.app != 0 ? 8 : 6;  // the text; its logo is just before
    if (c.app != 0) {
        EXPECT_EQ(rows[5].image, c.app == 1 ? m.logoTembrel : m.logoTembrelMulti);
        EXPECT_EQ(rows[5].col, kPlaceGroupStart);
        EXPECT_EQ(rows[6].text, T(c.src, c.app == 1 ? 38 : 46));
        // Logo and text open the same page.
        rows[5].fun(0);
        rows[6].fun(0);
        const std::string page = c.app == 1 ? "/tembrel/" : "/tembrelmulti/";
        ASSERT_EQ(g.opened.size(), 2u);
        // The site root is 18 characters long, so the comparison covers the root and the app's
        // folder. A language folder may follow for some interface languages, which is why the rest
        // is compared only between logo and text.
        EXPECT_EQ(g.opened[0].substr(0, 18 + page.size()), "https://maker.test" + page);
        EXPECT_EQ(g.opened[0], g.opened[1]);
        // Emptied so that the Caspiro link checked below is the only entry.
        g.opened.clear();
    }
    EXPECT_EQ(rows[caspiro - 1].image, m.logoCaspiro);
    EXPECT_EQ(rows[caspiro - 1].col, kPlaceGroupNewLine);
    EXPECT_EQ(rows[caspiro].text, T(c.src, 40));
    // The space above the Caspiro rows depends on what precedes them: 0.3 after another app, 0.6
    // when they come straight after the heading. Logo and text need the same value.
    EXPECT_FLOAT_EQ(rows[caspiro].padding.y, c.app != 0 ? 0.3f : 0.6f);
    EXPECT_FLOAT_EQ(rows[caspiro - 1].padding.y, c.app != 0 ? 0.3f : 0.6f);
    rows[caspiro].fun(0);
    ASSERT_EQ(g.opened.size(), 1u);
    EXPECT_EQ(g.opened[0].rfind("https://maker.test/caspiro/", 0), 0u) << g.opened[0];
}

INSTANTIATE_TEST_SUITE_P(Screens, MainScreenRows,
                         ::testing::Values(MainRowsCase{0, 2, 1}, MainRowsCase{3, 0, 4},
                                           MainRowsCase{4, 0, 0}, MainRowsCase{0, 3, 0},
                                           MainRowsCase{1, 6, 0}, MainRowsCase{2, 0, 1}),
                         [](const auto& info) {
                             return "s" + std::to_string(info.param.src) + "d" +
                                    std::to_string(info.param.dest);
                         });

TEST(MainScreen, ButtonsLeadToTheirScreensAndBack) {
    // Interface and learned language are both saved as 0. Such a pair leads to the languages
    // screen after the intro, whereas a pair of two different languages leads to the main screen.
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"level_0", 1}}});
    g.engine().system.deviceLanguage = "en";
    g.PastIntro();
    // With a single language the first start still shows the languages screen.
    ASSERT_EQ(g.top(), kScreenLanguages);
    g.Tap(BackPath(kScreenLanguages));
    ASSERT_EQ(g.top(), kScreenMain);

    // Each entry names a button, the screen it must open and the phrase that must be that screen's
    // title. The loop comes back to the main screen after each one, because the next button is
    // only reachable from there.
    const struct {
        std::string path;
        int screen;
        int titlePhrase;
    } entries[] = {
        {screens::kPathPlay, kScreenPlay, 1},
        {screens::kPathLanguages, kScreenLanguages, 25},
        {screens::kPathSettings, kScreenSettings, 2},
        {screens::kPathAbout, kScreenAbout, 3},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.screen);
        g.Tap(e.path);
        ASSERT_EQ(g.top(), e.screen);
        EXPECT_EQ(g.Title(), T(0, e.titlePhrase));
        EXPECT_EQ(g.menu().layers.size(), 1u) << "the old screen stays open below";
        g.Tap(BackPath(e.screen));
        EXPECT_EQ(g.top(), kScreenMain);
    }

    g.Tap(screens::kPathPlay);
    g.Tap(screens::kPathStart);
    EXPECT_EQ(g.main().state, kStatePlaying);
    // During play no menu screen is open, and the screen number then reads 0.
    EXPECT_EQ(g.top(), 0);
    // This is the value saved as level_0 above: visiting the other screens must not have changed
    // the level that gets started.
    EXPECT_EQ(g.main().gameLevel, 1);
}

// The count is the fixed 27 levels of part 0 plus the open master levels, and one more master
// level is open than the saved progress: progress 0 gives 27 + 1 = 28, progress 2 gives 27 + 3 =
// 30.
struct PlayListCase {
    int progressMaster;
    std::size_t count;
    const char* lastName;
};

class PlayScreenLevels : public ::testing::TestWithParam<PlayListCase> {};

TEST_P(PlayScreenLevels, ListTheStagesAndTheUnlockedMasterLevels) {
    const PlayListCase c = GetParam();
    // The suffix _0_0 stands for learned language 0 and part 0.
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"progress_master_0_0", c.progressMaster}}});
    g.PastIntro();
    g.main().MenuPlay();
    ASSERT_EQ(g.top(), kScreenPlay);
    const menuItem& part = g.list()[0];
    ASSERT_EQ(part.names.size(), 2u);
    EXPECT_EQ(part.names[0], T(0, 20) + " 0-9");
    EXPECT_EQ(part.names[1], T(0, 20) + " 10-99");
    EXPECT_EQ(part.items.size(), part.names.size());

    // Level indices count from 0 while the names count from 1 within each group. In part 0 the
    // indices 0 to 8, 9 to 17 and 18 to 26 are three groups of nine, and master levels begin at
    // index 27.
    const menuItem& level = g.list()[1];
    ASSERT_EQ(level.names.size(), c.count);
    EXPECT_EQ(level.items.size(), c.count);
    // Ten numbers in the introduction give nine introduction levels.
    EXPECT_EQ(level.names[0], T(0, 21) + " 1");
    EXPECT_EQ(level.names[8], T(0, 21) + " 9");
    EXPECT_EQ(level.names[9], T(0, 22) + " 1");
    EXPECT_EQ(level.names[17], T(0, 22) + " 9");
    EXPECT_EQ(level.names[18], T(0, 23) + " 1");
    EXPECT_EQ(level.names[26], T(0, 23) + " 9");
    EXPECT_EQ(level.names[27], T(0, 39) + " 1");
    EXPECT_EQ(level.names.back(), c.lastName == nullptr ? "" : T(0, 39) + c.lastName);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayScreenLevels,
                         ::testing::Values(PlayListCase{0, 28, " 1"}, PlayListCase{2, 30, " 3"}));

TEST(PlayScreen, ChoosingThePartSavesItAndStartsItsListAtTheFirstLevel) {
    // The two parts have different master progress, 1 and 3, so the test can tell whether the new
    // part's own value was loaded or the old one kept.
    ScreenGame g({.saved = {{"src", 0},
                            {"dest", 0},
                            {"level_0", 4},
                            {"progress_master_0_0", 1},
                            {"progress_master_0_1", 3}}});
    g.PastIntro();
    Main& m = g.main();
    m.MenuPlay();
    EXPECT_EQ(g.list()[1].id, 4);
    g.Tap(ItemPath(kScreenPlay, 0) + "/Button_right");

    EXPECT_EQ(m.gamePart, 1);
    EXPECT_EQ(m.gameLevel, 0);
    // The part and the level are both stored under the learned language alone, so there is one
    // remembered level per language, not one per part. That is why changing the part has to reset
    // the level to 0.
    EXPECT_EQ(g.Saved("part_0"), 1);
    EXPECT_EQ(g.Saved("level_0"), 0);
    EXPECT_EQ(m.progressMaster, 3) << "the master progress of the new part";
    ASSERT_EQ(g.top(), kScreenPlay);
    EXPECT_EQ(g.menu().layers.size(), 1u);
    // The choice rebuilds the screen, so the rows are fetched again instead of being held from
    // before the tap. A single layer shows that the new screen replaced the old one.
    EXPECT_EQ(g.list()[0].id, 1);
    const menuItem& level = g.list()[1];
    EXPECT_EQ(level.id, 0);
    // Part 1 introduces 18 numbers: 17 introduction levels, 18 free ones, master 1 to 4.
    EXPECT_EQ(level.names.size(), 17u + 18u + 4u);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_1/Text"), T(0, 21) + " 1");
}

TEST(PlayScreen, TheChosenLevelIsKeptAndStarted) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    Main& m = g.main();
    m.MenuPlay();
    // The path of the level chooser's right button stays valid for the second tap. Starting from
    // 0, two taps give index 2, which reads as level 3.
    const std::string right = ItemPath(kScreenPlay, 1) + "/Button_right";
    g.Tap(right);
    g.Tap(right);
    EXPECT_EQ(m.gameLevel, 2);
    EXPECT_EQ(g.Saved("level_0"), 2);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_1/Text"), T(0, 21) + " 3");

    g.Escape();
    ASSERT_EQ(g.top(), kScreenMain);
    g.Tap(screens::kPathPlay);
    EXPECT_EQ(g.list()[1].id, 2);

    // A restart shows it too.
    ScreenGame again({.saved = {{"src", 0}, {"dest", 0}, {"level_0", g.Saved("level_0")}}});
    again.PastIntro();
    again.main().MenuPlay();
    EXPECT_EQ(again.list()[1].id, 2);

    // This tap goes to the first game, whose play screen has been open since before the second
    // game was made.
    g.Tap(screens::kPathStart);
    EXPECT_EQ(m.state, kStatePlaying);
    EXPECT_EQ(m.gamePart, 0);
    // The master number is the level index minus the levels before the first master level: 10
    // numbers give 9 introduction levels, and 18 more follow, so index 2 gives 2 - 27 = -25.
    // Negative values are ordinary levels, and index 27 gives 0, the first master level.
    EXPECT_EQ(m.levelData.master, 2 - 10 + 1 - 18);
}

TEST(PlayScreen, ALevelBeyondTheOfferedOnesShowsAndStartsTheLastOffered) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    // 500 is set directly in the game after loading, so the limit has to be applied when the play
    // screen opens. With 28 levels on offer the last index is 27, and it replaces the game's level
    // as well as the one shown.
    g.main().gameLevel = 500;
    g.main().MenuPlay();
    const menuItem& level = g.list()[1];
    ASSERT_EQ(level.names.size(), 28u);
    EXPECT_EQ(level.id, 27);
    EXPECT_EQ(g.main().gameLevel, 27);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_1/Text"), T(0, 39) + " 1");
}

struct SavedResultsCase {
    const char* name;
    std::vector<std::pair<std::string, int>> saved;
    // What follows the drills button: texts as they read, a star earned "*", one not ".".
    std::string shown;
};

class PlayScreenSavedResults : public ::testing::TestWithParam<SavedResultsCase> {};

// The rows after the drills button are turned into one string, so a single comparison covers which
// rows exist, their order and how many stars are earned. A best round outside 0 to 3, such as 9,
// shows three unearned stars and is not cut down to three earned ones.
TEST_P(PlayScreenSavedResults, ShowTheBestRoundOfThePartAndThePerfectLevels) {
    const SavedResultsCase& c = GetParam();
    std::vector<std::pair<std::string, int>> saved{{"src", 0}, {"dest", 0}};
    saved.insert(saved.end(), c.saved.begin(), c.saved.end());
    ScreenGame g({.saved = saved});
    g.PastIntro();
    g.main().MenuPlay();
    const std::vector<menuItem>& list = g.list();
    // Results start at row 5. The two buttons before them are checked by name, so a moved row
    // stops the test with a clear message instead of giving a confusing string.
    ASSERT_GE(list.size(), 5u);
    ASSERT_EQ(list[3].text, T(0, screens::kPhraseProgress)) << "the progress button moved";
    ASSERT_EQ(list[4].text, T(0, screens::kPhraseDrills)) << "the drills button moved";
    std::string shown;
    for (std::size_t i = 5; i < list.size(); ++i) {
        const bool star = list[i].type == kItemPicture;
        const bool afterStar = i > 5 && list[i - 1].type == kItemPicture;
        // A space goes between items except between two neighbouring stars. For a text followed by
        // two earned stars and one unearned, the first star gets a space because a text precedes
        // it and the others do not, which gives the text and then " **.".
        if (!shown.empty() && !(star && afterStar))
            shown += " ";
        shown += star ? (list[i].style == kStyleSmallStarEarned ? "*" : ".") : list[i].text;
    }
    EXPECT_EQ(shown, c.shown);
}

// The last argument turns each case's name into part of the test's name. GoogleTest accepts only
// letters, digits and underscores there and needs each name to be unique within the suite, so new
// cases must follow that.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlayScreenSavedResults,
    ::testing::Values(
        SavedResultsCase{"NothingSaved", {}, ""},
        SavedResultsCase{"ABestRound",
                         {{"practice_rounds_0_0", 3}, {"practice_best_0_0", 2}},
                         T(0, screens::kPhraseBestRound) + " **."},
        SavedResultsCase{"ARoundWithoutAStar",
                         {{"practice_rounds_0_0", 1}},
                         T(0, screens::kPhraseBestRound) + " ..."},
        // The part shown is the one whose best round is shown.
        SavedResultsCase{"OnlyTheOtherPartPractised",
                         {{"practice_rounds_0_1", 3}, {"practice_best_0_1", 3}},
                         ""},
        SavedResultsCase{"ThePartShownIsTheOther",
                         {{"part_0", 1}, {"practice_rounds_0_1", 3}, {"practice_best_0_1", 3}},
                         T(0, screens::kPhraseBestRound) + " ***"},
        SavedResultsCase{
            "PerfectLevels", {{"stars", 12}}, T(0, screens::kPhrasePerfectLevels) + " 12"},
        SavedResultsCase{
            "Both",
            {{"practice_rounds_0_0", 3}, {"practice_best_0_0", 3}, {"stars", 1}},
            T(0, screens::kPhraseBestRound) + " *** " + T(0, screens::kPhrasePerfectLevels) + " 1"},
        // A damaged store shows no stars it never saved and no count below zero.
        SavedResultsCase{"DamagedValues",
                         {{"practice_rounds_0_0", 2}, {"practice_best_0_0", 9}, {"stars", -4}},
                         T(0, screens::kPhraseBestRound) + " ..."}),
    [](const auto& info) { return std::string(info.param.name); });

// Languages 0 to 6 all have interface texts; 0, 2, 3, 4 and 6 can be learned.
ScreenSetup SevenLanguages(int src, int dest, std::vector<std::pair<std::string, int>> more = {}) {
    // Unlike in SixLanguages, language 4 can be learned here. The extra saved values are added
    // after the language pair.
    ScreenSetup s{.learnable = {0, 2, 3, 4, 6}, .interfaceOnly = {1, 5}};
    s.saved = {{"src", src}, {"dest", dest}};
    s.saved.insert(s.saved.end(), more.begin(), more.end());
    return s;
}

TEST(LanguagesScreen, ListsInterfaceLanguagesInThemselvesAndTheOthersInTheInterfaceLanguage) {
    // Level and part are saved for language 3 while language 2 is being learned, so they may only
    // show up once the player switches to language 3.
    ScreenGame g(SevenLanguages(0, 2, {{"level_3", 5}, {"part_3", 1}}));
    g.PastIntro();
    Main& m = g.main();
    m.MenuLanguages();
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.Title(), T(0, 25));
    const menuItem& src = g.list()[1];
    // "N2@0" is the name of language 2 as written in language 0. In the interface chooser each
    // name is written in its own language, so that players can recognise theirs whatever is set at
    // the moment.
    EXPECT_EQ(src.names,
              (std::vector<std::string>{"N0@0", "N1@1", "N2@2", "N3@3", "N4@4", "N5@5", "N6@6"}));
    EXPECT_EQ(src.id, 0);
    // The learned-language chooser leaves out the interface language, 0 here, and its id is a
    // position in the shortened list, not a language number. Position 0 is language 2, and one
    // step right is position 1, language 3.
    const menuItem& dest = g.list()[4];
    EXPECT_EQ(dest.names, (std::vector<std::string>{"N2@0", "N3@0", "N4@0", "N6@0"}));
    EXPECT_EQ(dest.id, 0);

    g.Tap(ItemPath(kScreenLanguages, 4) + "/Button_right");
    EXPECT_EQ(m.gameLangDest, 3);
    EXPECT_EQ(g.Saved("dest"), 3);
    EXPECT_EQ(m.gameLevel, 5) << "the progress of the new learned language";
    EXPECT_EQ(m.gamePart, 1);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_4/Text"), "N3@0");
}

TEST(LanguagesScreen, AnInterfaceLanguageThatIsLearnedMovesTheLearnedOneAway) {
    ScreenGame g(SevenLanguages(0, 2));
    g.PastIntro();
    Main& m = g.main();
    m.MenuLanguages();
    const std::string right = ItemPath(kScreenLanguages, 1) + "/Button_right";
    g.Tap(right);  // 1: interface only, the learned language stays
    EXPECT_EQ(m.gameLangSrc, 1);
    EXPECT_EQ(m.gameLangDest, 2);
    // The second step makes language 2 the interface language while it is also the learned one.
    // The learned language then moves to the first learnable one that differs, which is 0, and
    // both values are saved.
    g.Tap(right);
    EXPECT_EQ(m.gameLangSrc, 2);
    EXPECT_EQ(g.Saved("src"), 2);
    EXPECT_EQ(m.gameLangDest, 0);
    EXPECT_EQ(g.Saved("dest"), 0);
    // The interface phrases must be loaded again at once, because the rebuilt screen takes its
    // title and names from them.
    EXPECT_EQ(m.phrasesInterface[1], T(2, 1));

    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.menu().layers.size(), 1u);
    EXPECT_EQ(g.Title(), T(2, 25));
    EXPECT_EQ(g.list()[1].id, 2);
    const menuItem& dest = g.list()[4];
    EXPECT_EQ(dest.names, (std::vector<std::string>{"N0@2", "N3@2", "N4@2", "N6@2"}));
    EXPECT_EQ(dest.id, 0);
}

// A device language code and the pair it must lead to. An unknown code such as "xx" falls back to
// interface language 0, and the learned language is the first learnable one other than the
// interface language: 2 when that is 0, otherwise 0.
struct FirstStartCase {
    const char* device;
    int src, dest;
};

class FirstStart : public ::testing::TestWithParam<FirstStartCase> {};

TEST_P(FirstStart, PresetsTheInterfaceLanguageFromTheDevice) {
    const FirstStartCase c = GetParam();
    ScreenGame g({.learnable = {0, 2, 3, 4, 6}, .interfaceOnly = {1, 5}});
    // Has to be set before the intro runs out, because the preset is made on the way from the
    // intro to the languages screen.
    g.engine().system.deviceLanguage = c.device;
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.main().gameLangSrc, c.src);
    EXPECT_EQ(g.Saved("src"), c.src);
    EXPECT_EQ(g.main().gameLangDest, c.dest);
    EXPECT_EQ(g.list()[1].id, c.src);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_4/Text"),
              "N" + std::to_string(c.dest) + "@" + std::to_string(c.src));
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStart,
                         ::testing::Values(FirstStartCase{"en", 0, 2}, FirstStartCase{"xx", 0, 2},
                                           FirstStartCase{"fr", 3, 0}, FirstStartCase{"uk", 5, 0},
                                           FirstStartCase{"es", 2, 0}),
                         [](const auto& info) { return std::string(info.param.device); });

TEST(FirstStartLanguages, WithASingleLanguageTheLanguagesScreenStillOffersIt) {
    ScreenGame g;
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenLanguages);
    Main& m = g.main();
    EXPECT_EQ(m.gameLangSrc, 0);
    EXPECT_EQ(m.gameLangDest, 0);
    // With nothing else to learn, the interface language itself stays in the list. An empty
    // chooser would leave no learned language and no phrases to play with.
    EXPECT_EQ(g.list()[4].names, (std::vector<std::string>{"N0@0"}));
    EXPECT_FALSE(m.phrases.empty());
}

TEST(FirstStartLanguages, BackDuringTheIntroSkipsTheLanguagePreset) {
    // Nothing is saved and the device is set to "es", which would preset interface language 2.
    // Finding 0 later therefore proves that the preset did not run.
    ScreenGame g({.learnable = {0, 2}});
    g.engine().system.deviceLanguage = "es";
    g.Frames(3);
    ASSERT_EQ(g.top(), kScreenIntro);
    g.Escape();
    EXPECT_EQ(g.top(), kScreenMain);
    // Enough frames for the intro to have run its course if it were still active. Having been left
    // early, it must not open the languages screen or make the preset afterwards.
    g.Frames(61 * 4);
    EXPECT_EQ(g.top(), kScreenMain);
    EXPECT_EQ(g.main().gameLangSrc, 0);
    // The store answers -1 for a key that was never written, so leaving the intro saved no
    // interface language.
    EXPECT_EQ(g.Saved("src"), -1);

    // Reached this way, the languages screen still never offers the interface language to
    // learn: the learned language moves to the first other one, as the preset does.
    g.Tap(screens::kPathLanguages);
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.main().gameLangSrc, 0);
    EXPECT_EQ(g.main().gameLangDest, 2);
    EXPECT_EQ(g.Saved("dest"), 2);
}

// The first start's languages screen has a clear way on: a "continue" below the choices that
// leads to the main screen. It stays while the player changes the languages there (the
// screen is rebuilt each time), in the new interface language.
TEST(FirstStartLanguages, AContinueBelowTheChoicesLeadsToTheMainScreen) {
    ScreenGame g({.learnable = {0, 2, 3}, .interfaceOnly = {1}});
    g.engine().system.deviceLanguage = "fr";
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenLanguages);
    Main& m = g.main();
    // The usual languages screen has five rows, 0 to 4. The continue button is a sixth at the end,
    // so the choosers keep rows 1 and 4 with or without it.
    ASSERT_EQ(g.list().size(), 6u);
    EXPECT_EQ(g.list()[5].type, kItemTextButton);
    EXPECT_EQ(g.list()[5].text, T(3, screens::kPhraseContinue));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_5/Text"), T(3, screens::kPhraseContinue));

    // Another interface language: the screen comes again, its continue in that language.
    g.Tap(ItemPath(kScreenLanguages, 1) + "/Button_left");
    ASSERT_EQ(m.gameLangSrc, 2);
    ASSERT_EQ(g.top(), kScreenLanguages);
    ASSERT_EQ(g.list().size(), 6u);
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_5/Text"), T(2, screens::kPhraseContinue));
    g.Tap(ItemPath(kScreenLanguages, 4) + "/Button_right");
    EXPECT_EQ(m.gameLangDest, 3);

    g.Tap(screens::kPathLanguagesContinue);
    EXPECT_EQ(g.top(), kScreenMain);
    EXPECT_EQ(g.menu().layers.size(), 1u);
    EXPECT_EQ(g.Saved("src"), 2);
    EXPECT_EQ(g.Saved("dest"), 3);

    // Visited again from the main screen it is the usual screen, without the continue.
    g.Tap(screens::kPathLanguages);
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.list().size(), 5u);
    g.Tap(BackPath(kScreenLanguages));
    EXPECT_EQ(g.top(), kScreenMain);
}

// The first start ends whichever way the player leaves the first languages screen: its back
// arrow, the back key, or the continue. Later visits, and a later start of the game on the
// same store, never offer the continue.
TEST(FirstStartLanguages, OnlyTheFirstStartOffersTheContinue) {
    // Each way out is a function applied to a new game, so the same checks run for all three and
    // the label in the trace tells which one failed.
    const struct {
        const char* way;
        std::function<void(ScreenGame&)> leave;
    } ways[] = {
        {"continue", [](ScreenGame& g) { g.Tap(screens::kPathLanguagesContinue); }},
        {"back arrow", [](ScreenGame& g) { g.Tap(BackPath(kScreenLanguages)); }},
        {"back key", [](ScreenGame& g) { g.Escape(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        std::vector<std::pair<std::string, int>> kept;
        {
            ScreenGame g({.learnable = {0, 2}});
            g.PastIntro();
            ASSERT_EQ(g.top(), kScreenLanguages);
            ASSERT_EQ(g.list().size(), 6u);
            w.leave(g);
            ASSERT_EQ(g.top(), kScreenMain);
            EXPECT_FALSE(g.main().firstLanguages);
            g.Tap(screens::kPathLanguages);
            ASSERT_EQ(g.top(), kScreenLanguages);
            EXPECT_EQ(g.list().size(), 5u);
            for (const auto& [key, value] : g.store.values()) {
                // Stored keys begin with "0_", while the setup takes them without it. The check
                // makes sure that the two characters cut off below really are that prefix, so a
                // key of another form would stop the test instead of being copied wrongly.
                ASSERT_EQ(key.rfind("0_", 0), 0u) << key;
                kept.emplace_back(key.substr(2), value);
            }
        }
        // The next start of the game on that store: the main screen, and the usual languages.
        ScreenGame again({.learnable = {0, 2}, .saved = kept});
        again.PastIntro();
        EXPECT_EQ(again.top(), kScreenMain);
        again.Tap(screens::kPathLanguages);
        ASSERT_EQ(again.top(), kScreenLanguages);
        EXPECT_EQ(again.list().size(), 5u);
    }
}

// A returning player (languages saved) never sees the continue, not even on a screen reached
// by way of the intro.
TEST(FirstStartLanguages, AReturningPlayersLanguagesScreenHasNoContinue) {
    ScreenGame g(SevenLanguages(3, 0));
    g.PastIntro();
    ASSERT_EQ(g.top(), kScreenMain);
    g.Tap(screens::kPathLanguages);
    ASSERT_EQ(g.top(), kScreenLanguages);
    EXPECT_EQ(g.list().size(), 5u);
    // Looks for the element itself as well as the row count, since a button left on the screen
    // without a row would not show in the list.
    EXPECT_EQ(g.menu().layers.back()->Find("Items/Viewport/Content/Item_5"), nullptr);
}

TEST(SettingsScreen, ShowsTheSavedValues) {
    // These saved values differ from the defaults except for voice, so a setting that was not
    // loaded would show up as a wrong choice.
    ScreenGame g({.saved = {{"src", 0},
                            {"dest", 0},
                            {"size", 2},
                            {"voice", 5},
                            {"control", 7},
                            {"video", 3},
                            {"fps", 0},
                            {"cues", 0},
                            {"voice_speed", 1}}});
    g.PastIntro();
    g.main().MenuSettings();
    ASSERT_EQ(g.top(), kScreenSettings);
    const std::vector<menuItem>& rows = g.list();
    ASSERT_EQ(rows.size(), 14u);
    // The choosers stand at the odd rows, 1 to 13. Their items are phrase numbers, and a saved
    // value is a position in that list: size 2 picks phrase 31.
    EXPECT_EQ(rows[1].items, (std::vector<std::int32_t>{29, 30, 31}));
    EXPECT_EQ(rows[3].items, (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(rows[7].items, (std::vector<std::int32_t>{12, 13, 14, 15}));
    EXPECT_EQ(rows[9].items, (std::vector<std::int32_t>{17, 18}));
    EXPECT_EQ(rows[11].items, (std::vector<std::int32_t>{5, 60}));
    EXPECT_EQ(rows[13].items,
              (std::vector<std::int32_t>{screens::kPhraseSpeedNormal, screens::kPhraseSpeedSlow}));
    // Sensitivity has eleven choices, 0 to 10. Only the two ends are phrases, the ones between are
    // plain digits, so here the names are compared instead of the phrase numbers.
    const menuItem& control = rows[5];
    ASSERT_EQ(control.names.size(), 11u);
    EXPECT_EQ(control.items.size(), 11u);
    EXPECT_EQ(control.names.front(), T(0, 33));
    EXPECT_EQ(control.names[1], "1");
    EXPECT_EQ(control.names[9], "9");
    EXPECT_EQ(control.names.back(), T(0, 10));
    const struct {
        int row, id;
        std::string shown;
    } shown[] = {{1, 2, T(0, 31)},
                 {3, 5, T(0, 10)},
                 {5, 7, "7"},
                 {7, 3, T(0, 15)},
                 {9, 0, T(0, 17)},
                 {11, 0, T(0, 5)},
                 {13, 1, T(0, screens::kPhraseSpeedSlow)}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.row);
        EXPECT_EQ(rows[static_cast<std::size_t>(s.row)].id, s.id);
        EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_" + std::to_string(s.row) + "/Text"),
                  s.shown);
    }
}

// The defaults follow from the cases: 1 for size, video, fps and cues, 5 for voice and control, 0
// for voice_speed. Steps are counted from there, so changing a default means changing the steps
// here.
struct SetterCase {
    const char* name;
    int row;    // the chooser's row on the settings screen
    int steps;  // taps: > 0 right, < 0 left, from the defaults
    const char* key;
    int saved;
};

class SettingsSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SettingsSetter, SavesTheChoiceAndAppliesIt) {
    const SetterCase c = GetParam();
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    Main& m = g.main();
    m.MenuSettings();
    const std::string base = ItemPath(kScreenSettings, c.row);
    // The chooser stops at its ends and does not wrap round: seven steps right from sensitivity 5
    // end at 10, the same as five steps.
    for (int i = 0; i < std::abs(c.steps); ++i) {
        g.Tap(base + (c.steps > 0 ? "/Button_right" : "/Button_left"));
    }
    EXPECT_EQ(g.Saved(c.key), c.saved);

    const std::string key = c.key;
    const Display& d = g.engine().display;
    if (key == "size") {
        EXPECT_EQ(m.gameLevelSize, c.saved);
        // Level index 12 lies in the second group of part 0, after the nine introduction levels. A
        // level is loaded first, and its length must then be the array entry picked by the saved
        // choice.
        m.gameLevel = 12;
        m.GameLoad();
        EXPECT_EQ(m.LevelSize(), m.gameLevelSizeArray[static_cast<std::size_t>(c.saved)]);
    } else if (key == "voice") {
        EXPECT_EQ(m.gameVoiceVolume, c.saved);
        m.PlayPhrase(3);
        // Each step is a fifth of full volume: choice 3 plays at 0.6 and choice 0 is silent. A
        // phrase has to be played first, because the volume is read from the last sound.
        EXPECT_FLOAT_EQ(m.asVoice->lastVolume(), 0.2f * static_cast<float>(c.saved));
    } else if (key == "control") {
        EXPECT_EQ(m.gameControlSensitivity, c.saved);
        m.GameLoad();
        // Higher sensitivity means a smaller threshold. At 10 it is 1.36 percent of the display
        // width, and each step down multiplies it by 1.36, so at 0 it is 1.36 to the power 11,
        // about 29.4 percent. The level is loaded before the check so that the threshold is worked
        // out from the new choice.
        EXPECT_NEAR(
            m.playerControlThreshold,
            static_cast<float>(d.width) * 0.01f * std::pow(1.36f, static_cast<float>(11 - c.saved)),
            0.01f);
    } else if (key == "video") {
        EXPECT_EQ(m.gameGraphics, c.saved);
        // The quality preset is the choice plus two: 0 gives 2, 2 gives 4 and 3 gives 5.
        EXPECT_EQ(d.qualityPreset, c.saved == 0 ? 2 : c.saved + 2);
    } else if (key == "fps") {
        EXPECT_EQ(m.gameFPS, c.saved);
        EXPECT_EQ(d.targetFrameRate, c.saved == 0 ? 31 : 61);
    } else if (key == "cues") {
        EXPECT_EQ(m.gameCues, c.saved);
    } else if (key == "voice_speed") {
        EXPECT_EQ(m.gameVoiceSpeed, c.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsSetter,
                         ::testing::Values(SetterCase{"ShortLevels", 1, -1, "size", 0},
                                           SetterCase{"LongLevels", 1, 1, "size", 2},
                                           SetterCase{"SilentVoice", 3, -5, "voice", 0},
                                           SetterCase{"QuieterVoice", 3, -2, "voice", 3},
                                           SetterCase{"LeastSensitive", 5, -5, "control", 0},
                                           SetterCase{"MostSensitive", 5, 5, "control", 10},
                                           SetterCase{"StepPastTheEndChangesNothing", 5, 7,
                                                      "control", 10},
                                           SetterCase{"LowestGraphics", 7, -1, "video", 0},
                                           SetterCase{"HigherGraphics", 7, 1, "video", 2},
                                           SetterCase{"HighestGraphics", 7, 2, "video", 3},
                                           SetterCase{"LowFrameRate", 9, -1, "fps", 0},
                                           SetterCase{"AnswerSoundsOff", 11, -1, "cues", 0},
                                           SetterCase{"SlowVoice", 13, 1, "voice_speed", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// toMain tells whether the back key leads to the main screen. Where it is false, the same screen
// must still be open afterwards.
struct EscapeCase {
    const char* name;
    int screen;
    bool toMain;
};

class BackKey : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(BackKey, ReturnsToTheMainScreenWhereAllowed) {
    const EscapeCase c = GetParam();
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    Main& m = g.main();
    // Screens are opened by direct calls, so each case starts from a known screen without tapping
    // its way there. A pause needs a level that is loaded and has run a few frames, and a message
    // needs the finish screen beneath it.
    switch (c.screen) {
        case kScreenMain:
            m.MenuMain();
            break;
        case kScreenPlay:
            m.MenuPlay();
            break;
        case kScreenLanguages:
            m.MenuLanguages();
            break;
        case kScreenSettings:
            m.MenuSettings();
            break;
        case kScreenAbout:
            m.MenuAbout();
            break;
        case kScreenFinish:
            m.MenuFinish();
            break;
        case kScreenPause:
            m.GameLoad();
            g.Frames(2);
            m.GamePause(true);
            break;
        case kScreenMessage:
            m.MenuFinish();
            m.MenuMessage();
            break;
        default:
            FAIL();
    }
    ASSERT_EQ(g.top(), c.screen);
    // Remembered because the key may change the screen but not the state of the game: in the pause
    // case the level must still be paused.
    const int state = m.state;
    g.Escape();
    EXPECT_EQ(g.top(), c.toMain ? kScreenMain : c.screen);
    // A message lies on top of the finish screen, so both layers must still be there. In the other
    // cases just one layer is open, whether the screen changed or not.
    EXPECT_EQ(g.menu().layers.size(), c.screen == kScreenMessage ? 2u : 1u);
    EXPECT_EQ(m.state, state);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackKey,
                         ::testing::Values(EscapeCase{"Main", kScreenMain, false},
                                           EscapeCase{"Play", kScreenPlay, true},
                                           EscapeCase{"Languages", kScreenLanguages, true},
                                           EscapeCase{"Settings", kScreenSettings, true},
                                           EscapeCase{"About", kScreenAbout, true},
                                           EscapeCase{"Finish", kScreenFinish, true},
                                           EscapeCase{"Pause", kScreenPause, false},
                                           EscapeCase{"Message", kScreenMessage, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackKeyInPlay, IsNotReadDuringPlay) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    g.main().GameLoad();
    g.Escape();
    EXPECT_EQ(g.main().state, kStatePlaying);
    EXPECT_EQ(g.top(), 0);
}

// The browser's Back, called between frames as the page calls it: the screens go back the
// back key's way, a level pauses and stays paused, and only the main screen gives it back to
// the page, which then leaves the site.
TEST(BrowserBack, GoesBackAScreenPausesALevelAndIsRefusedOnTheMainScreen) {
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}}});
    g.PastIntro();
    Main& m = g.main();
    // One call of Back. A missing "before" means the step goes on from where the previous one
    // ended, "taken" is whether the game used the call itself, and state and screen are what must
    // hold one frame later.
    struct Step {
        const char* what;
        std::function<void()> before;
        bool taken;
        int state, screen;
    };
    // The order matters. The progress screen goes back to the play screen, the next step takes
    // that one back to the main screen, and the pause produced by the level step is where the last
    // step starts.
    const Step steps[] = {
        {"the main screen", [&] { m.MenuMain(); }, false, kStateMenus, kScreenMain},
        {"the progress screen", [&] { m.MenuProgress(); }, true, kStateMenus, kScreenPlay},
        {"the play screen", nullptr, true, kStateMenus, kScreenMain},
        {"a level",
         [&] {
             m.GameLoad();
             g.Frames(2);
         },
         true, kStatePaused, kScreenPause},
        {"the pause screen", nullptr, true, kStatePaused, kScreenPause},
    };
    for (const Step& s : steps) {
        if (s.before)
            s.before();
        // False hands the step back to the page. On the pause screen the answer is true although
        // nothing changes, because false would make the page leave the site in the middle of a
        // level.
        EXPECT_EQ(m.Back(), s.taken) << s.what;
        g.Frames(1);
        EXPECT_EQ(m.state, s.state) << s.what;
        EXPECT_EQ(g.top(), s.screen) << s.what;
    }
}

// App numbers 1 to 4 stand for tembrel, caspiro, mirvane and tembrelmulti, and numbers outside
// that range, such as 0 and 5, open nothing.
struct AppPageCase {
    int src, app;
    const char* url;  // after the site root; null: nothing opens
};

class AppPages : public ::testing::TestWithParam<AppPageCase> {};

TEST_P(AppPages, OpenInTheInterfaceLanguagesFolder) {
    const AppPageCase c = GetParam();
    ScreenGame g({.learnable = {0, 2, 3, 6}, .interfaceOnly = {1, 4, 5}});
    Main& m = g.main();
    m.siteRoot = "https://maker.test";
    // The language is set directly and the intro is not run, since the address depends only on the
    // site root, the interface language and the app. Languages 1 and 5 share the folder "ru", and
    // 0 and 4 have no folder of their own.
    m.gameLangSrc = c.src;
    m.MenuApp(c.app);
    if (c.url == nullptr) {
        EXPECT_TRUE(g.opened.empty());
    } else {
        ASSERT_EQ(g.opened.size(), 1u);
        EXPECT_EQ(g.opened[0], std::string("https://maker.test") + c.url);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AppPages,
    ::testing::Values(AppPageCase{5, 2, "/caspiro/ru/"}, AppPageCase{0, 2, "/caspiro/"},
                      AppPageCase{4, 2, "/caspiro/"}, AppPageCase{2, 1, "/tembrel/es/"},
                      AppPageCase{1, 4, "/tembrelmulti/ru/"}, AppPageCase{3, 3, "/mirvane/fr/"},
                      AppPageCase{6, 1, "/tembrel/pt/"}, AppPageCase{0, 0, nullptr},
                      AppPageCase{0, 5, nullptr}));

TEST(OutsideLinks, ComeFromTheBuildSettingsAndOpenNothingWhenEmpty) {
    // The site is given with a slash at the end, and the addresses built from it must still have a
    // single slash before "mirvane".
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}},
                  .configIni = "site = https://maker.test/\ncontact = hello@maker.test\n"
                               "app_mirvane = test.mirvane\napp_caspiro = test.caspiro\n"});
    g.PastIntro();
    Main& m = g.main();
    EXPECT_EQ(m.siteUrl, "https://maker.test/mirvane/");
    EXPECT_EQ(m.privacyUrl, "https://maker.test/mirvane/privacy-policy.html");
    EXPECT_EQ(m.contactEmail, "hello@maker.test");

    m.MenuAbout();
    ASSERT_EQ(g.top(), kScreenAbout);
    const std::vector<menuItem>& rows = g.list();
    EXPECT_EQ(rows[0].text, "Mirvane " + g.engine().system.version);
    EXPECT_EQ(rows[2].text, "hello@maker.test");
    for (int i : {2, 3, 4})
        g.Tap(ItemPath(kScreenAbout, i));
    // Only app 2 has a store identifier among these three calls. App 1 has none set and 7 is no
    // app at all, so both must add nothing to the list compared below.
    m.MenuAppMarket(2);
    m.MenuAppMarket(1);  // no identifier set
    m.MenuAppMarket(7);
    EXPECT_EQ(g.opened,
              (std::vector<std::string>{"mailto:hello@maker.test", "https://maker.test/mirvane/",
                                        "https://maker.test/mirvane/privacy-policy.html",
                                        "market://details?id=test.caspiro"}));

    g.opened.clear();
    m.MenuReview();
    // Choosing to review is stored as 10, which differs from the 1 saved when the game has merely
    // asked. The page opened is the one of the game itself.
    EXPECT_EQ(g.Saved("review"), 10);
    EXPECT_EQ(g.opened, (std::vector<std::string>{"market://details?id=test.mirvane"}));

    // The shipped settings are empty: nothing opens at all.
    ScreenGame bare({.saved = {{"src", 0}, {"dest", 0}}});
    Main& b = bare.main();
    b.MenuEmail();
    b.MenuHome();
    b.MenuPrivacy();
    for (int id = 1; id <= 4; ++id) {
        b.MenuApp(id);
        b.MenuAppMarket(id);
    }
    EXPECT_TRUE(bare.opened.empty());
}

namespace {

// Which outside addresses a build has set; every screen offers only the links that lead
// somewhere.
struct AddressCase {
    const char* name;
    const char* configIni;  // empty: the shipped file
    // What the settings must lead to, written out by hand instead of being worked out from the
    // text. "store" concerns only the game's own page: identifiers of the other apps leave it
    // false.
    bool site, contact, store;
};

class ConfiguredAddresses : public ::testing::TestWithParam<AddressCase> {};

// Rows that show a picture have an empty text, so logos appear as "" in the result and keep their
// place in the comparison.
std::vector<std::string> Texts(const std::vector<menuItem>& rows) {
    std::vector<std::string> out;
    for (const menuItem& it : rows)
        out.push_back(it.text);
    return out;
}

}  // namespace

TEST_P(ConfiguredAddresses, LeaveOutTheLinksThatWouldOpenNothing) {
    const AddressCase c = GetParam();
    // Two perfect levels are already counted and no review has been asked for, so one more perfect
    // level at the end of the test reaches the third.
    ScreenGame g({.saved = {{"src", 0}, {"dest", 0}, {"stars", 2}, {"review", 0}},
                  .configIni = c.configIni});
    g.PastIntro();
    Main& m = g.main();
    // Looks up the element on the screen and not the row in the list. Asked with the list's
    // length, it checks the first position past the end.
    const auto present = [&](int screen, std::size_t i) {
        return g.engine().Find(ItemPath(screen, static_cast<int>(i))) != nullptr;
    };

    // Main screen: the app lines and their heading only with a web site to open.
    m.MenuMain();
    ASSERT_EQ(g.top(), kScreenMain);
    std::vector<std::string> main = {T(0, 1), T(0, 25), T(0, 2), T(0, 3)};
    if (c.site)
        main.insert(main.end(), {T(0, 44), "", T(0, 38), "", T(0, 40)});
    EXPECT_EQ(Texts(g.list()), main);
    EXPECT_FALSE(present(kScreenMain, main.size())) << "an element beyond the list";
    if (c.site) {
        EXPECT_EQ(g.list()[5].image, m.logoTembrel);
        EXPECT_EQ(g.list()[7].image, m.logoCaspiro);
        for (int i = 5; i <= 8; ++i)
            g.Tap(ItemPath(kScreenMain, i));
        // Each address comes twice because the logo and the text of an app are both tapped.
        // Interface language 0 adds no language folder.
        EXPECT_EQ(g.opened, (std::vector<std::string>{
                                "https://maker.test/tembrel/", "https://maker.test/tembrel/",
                                "https://maker.test/caspiro/", "https://maker.test/caspiro/"}));
        g.opened.clear();
    }

    // About screen: the address only with a contact, web site and privacy only with a site;
    // the first link stands 0.3 units under the credit line, whichever it is.
    m.MenuAbout();
    ASSERT_EQ(g.top(), kScreenAbout);
    std::vector<std::string> about = {"Mirvane " + g.engine().system.version, T(0, 48)};
    // Space above each row, kept in step with the texts. With contact and site it becomes 0, 1.3,
    // 0.3, 0.7, 0, and with a site alone 0, 1.3, 0.3, 0, because the web site link is then the
    // first.
    std::vector<float> gaps = {0.0f, 1.3f};
    std::vector<std::string> urls;
    if (c.contact) {
        about.push_back("hello@maker.test");
        gaps.push_back(0.3f);
        urls.push_back("mailto:hello@maker.test");
    }
    if (c.site) {
        about.insert(about.end(), {T(0, 45), T(0, 19)});
        gaps.insert(gaps.end(), {c.contact ? 0.7f : 0.3f, 0.0f});
        urls.insert(urls.end(), {"https://maker.test/mirvane/",
                                 "https://maker.test/mirvane/privacy-policy.html"});
    }
    const std::vector<menuItem>& rows = g.list();
    EXPECT_EQ(Texts(rows), about);
    ASSERT_EQ(rows.size(), gaps.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_FLOAT_EQ(rows[i].padding.y, gaps[i]) << "row " << i;
    EXPECT_FALSE(present(kScreenAbout, about.size())) << "an element beyond the list";
    if (rows.size() > 2) {
        const ScreenRect credit = UiScreenRect(*g.engine().Find(ItemPath(kScreenAbout, 1)));
        const ScreenRect first = UiScreenRect(*g.engine().Find(ItemPath(kScreenAbout, 2)));
        // Measures the drawn gap as well as the padding value. Screen y grows upwards, so the
        // lower edge of the credit line minus the upper edge of the first link is the space
        // between them, and baseUnit turns 0.3 units into pixels.
        EXPECT_NEAR(credit.min.y - first.max.y, 0.3f * m.baseUnit, 0.01f);
    }
    // Rows 0 and 1 are the version and the credit line and carry no link. Without contact and site
    // the loop does not run, and the list of opened addresses must be empty.
    for (std::size_t i = 2; i < about.size(); ++i)
        g.Tap(ItemPath(kScreenAbout, static_cast<int>(i)));
    EXPECT_EQ(g.opened, urls);
    g.opened.clear();

    // The third perfect level asks for a review only when the game has a store page; without
    // one "review" stays as it was.
    m.gameLevel = 12;
    // A perfect level is put together by hand instead of being played: index 12 of part 0 gives
    // the master number 12 - 27 = -15, an ordinary level, and as many right frames as the level is
    // long leave no mistake.
    m.levelData.master = 12 - 27;
    m.levelData.framesOk = m.LevelSize();
    m.MenuFinish();
    // The request for a review does not have to come at once, so the finish screen is given 183
    // frames before the result is read.
    g.Frames(61 * 3);
    EXPECT_EQ(g.Saved("stars"), 3);
    // The perfect level is counted in every case, but "review" goes from 0 to 1 only when the
    // question was really shown. Otherwise the player would be marked as asked without having seen
    // it.
    EXPECT_EQ(g.Saved("review"), c.store ? 1 : 0);
    ASSERT_EQ(g.top(), c.store ? kScreenMessage : kScreenFinish);
    if (c.store) {
        g.Tap(screens::kPathReview);
        EXPECT_EQ(g.opened, (std::vector<std::string>{"market://details?id=test.mirvane"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ConfiguredAddresses,
    ::testing::Values(
        AddressCase{"NoneAsShipped", "", false, false, false},
        AddressCase{"SiteOnly", "site = https://maker.test\n", true, false, false},
        AddressCase{"ContactOnly", "contact = hello@maker.test\n", false, true, false},
        AddressCase{"GameStoreIdOnly", "app_mirvane = test.mirvane\n", false, false, true},
        AddressCase{"OtherAppsStoreIdsOnly",
                    "app_caspiro = test.caspiro\napp_tembrel = test.tembrel\n"
                    "app_tembrelmulti = test.tembrelmulti\n",
                    false, false, false},
        AddressCase{"SiteAndContact", "site = https://maker.test\ncontact = hello@maker.test\n",
                    true, true, false},
        AddressCase{"All",
                    "site = https://maker.test\ncontact = hello@maker.test\n"
                    "app_mirvane = test.mirvane\napp_caspiro = test.caspiro\n"
                    "app_tembrel = test.tembrel\napp_tembrelmulti = test.tembrelmulti\n",
                    true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The about screen in each shipped interface language: the credit line comes from the
// language's own file, and every row fits across the narrowest window the game opens, as a
// phone screen would show it.
TEST(AboutScreen, IsTranslatedAndFitsAPhoneScreen) {
    std::string english;
    for (int slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE(slot);
        // The store and the resources are declared before the session, which gets pointers to
        // them. Locals are destroyed in reverse order, so both outlive it.
        MemoryStore store;
        // Written straight into the store, so the key needs its "0_" prefix here, which the setups
        // of the other tests leave out.
        store.Set("0_src", slot);
        store.Set("0_dest", 0);
        ShippedWithAddresses shipped;
        SessionDesc d;
        d.seed = 1;
        d.width = 540;
        d.height = 960;
        d.store = &store;
        d.resources = &shipped;
        Session session(d);
        Main& m = session.main();
        // Waits for any screen after the intro, whichever it is. In slot 0 both languages are 0,
        // so it need not be the same one as in the other slots.
        ASSERT_TRUE(session.RunUntil(
            [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 610));
        m.MenuAbout();
        session.Frame();
        const std::vector<menuItem>& rows = *m.sMenu->items.back();
        // The version, the credit line and three links: with addresses set, the screen has all its
        // rows, so each of them gets measured below.
        ASSERT_EQ(rows.size(), 5u);
        const std::string& credit = rows[1].text;
        EXPECT_FALSE(credit.empty());
        EXPECT_NE(credit.find("Mirvane"), std::string::npos) << "the name stays as it is";
        // Slot 0 comes first and supplies the English line that the others are compared with. A
        // translation missing from a later slot would show up as the same text.
        if (slot == 0)
            english = credit;
        else
            EXPECT_NE(credit, english) << "left in English";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ScreenRect r =
                UiScreenRect(*session.engine().Find(ItemPath(kScreenAbout, static_cast<int>(i))));
            // Both edges are checked against the window width of 540 set above, since a centred
            // text that is too long would stick out on the left as well as on the right.
            EXPECT_GE(r.min.x, 0.0f) << rows[i].text;
            EXPECT_LE(r.max.x, 540.0f) << rows[i].text;
        }
    }
}

}  // namespace mv::test
