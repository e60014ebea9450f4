// Drills: the sets the chooser offers, the command line's drills, and a drill played from the
// chooser as a practice round that keeps to its numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Drills.h"
#include "core/Main.h"
#include "screens/Phrases.h"
#include "screens/ScreenPaths.h"
#include "tests/support/RoundResults.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {
namespace {

std::vector<int> NumbersOf(const Drill& d) {
    std::vector<int> out;
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (d.numbers.test(static_cast<std::size_t>(n)))
            out.push_back(n);
    }
    return out;
}

std::vector<int> Span(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n)
        out.push_back(n);
    return out;
}

// A name a player reads in any language: digits, the dot between a pair, a dash, spaces.
bool NamedByNumbers(const std::string& name) {
    std::string rest = name;
    for (std::size_t at; (at = rest.find("\u00b7")) != std::string::npos;)
        rest.replace(at, std::string("\u00b7").size(), " ");
    return !name.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '-';
    });
}

TEST(DrillParse, TakesNumbersAndRangesAndSaysWhatIsWrongWithTheRest) {
    const struct {
        const char* given;
        std::vector<int> numbers;  // empty: refused
        const char* said;          // the name, or a piece of the message
    } cases[] = {
        {"13,30,14,40", {13, 14, 30, 40}, "13\u00b714\u00b730\u00b740"},
        {"60-79", Span(60, 79), "60-79"},
        {"5,60-62,0", {0, 5, 60, 61, 62}, "0\u00b75 60-62"},
        {"0-99", Span(0, 99), "0-99"},
        {"7,7,8", {7, 8}, "7\u00b78"},
        {"", {}, "needs numbers from 0 to 99"},
        {"x", {}, "\"x\" is not a number"},
        {"100", {}, "\"100\" is not a number"},
        {"-3", {}, "\"-3\" is not a number"},
        {"1-", {}, "\"1-\" is not a number"},
        {"1-2-3", {}, "\"1-2-3\" is not a number"},
        {" 13,30", {}, "\" 13\" is not a number"},
        {"79-60", {}, "\"79-60\" runs backwards"},
        {"13,,30", {}, "an empty item in \"13,,30\""},
        {"13,30,", {}, "an empty item"},
        {"5", {}, "at least 2 different numbers"},
        {"5,5-5", {}, "at least 2 different numbers"},
    };
    for (const auto& c : cases) {
        Drill d;
        std::string problem;
        const bool taken = DrillParse(c.given, d, problem);
        EXPECT_EQ(taken, !c.numbers.empty()) << c.given << ": " << problem;
        if (taken) {
            EXPECT_EQ(NumbersOf(d), c.numbers) << c.given;
            EXPECT_EQ(d.name, c.said) << c.given;
        } else {
            EXPECT_NE(problem.find(c.said), std::string::npos) << c.given << ": " << problem;
            EXPECT_EQ(problem.rfind("--drill", 0), 0u) << problem;
        }
    }
}

// Each slot's sets are drills of two numbers or more, named by their numbers, each pair of a
// teens-against-tens set a teen and its ten; a slot with no sets of its own (Russian,
// Ukrainian, a slot the game does not know yet) gets the general ones.
TEST(DrillAlike, EveryLanguageGetsSetsOfItsOwnOrTheGeneralOnes) {
    const std::vector<Drill> general = DrillAlike(-1);
    ASSERT_FALSE(general.empty());
    std::bitset<kRecordNumbers> generalNumbers;
    for (const Drill& d : general)
        generalNumbers |= d.numbers;
    for (int teen = 13; teen <= 19; ++teen) {
        EXPECT_TRUE(generalNumbers.test(static_cast<std::size_t>(teen))) << teen;
        EXPECT_TRUE(generalNumbers.test(static_cast<std::size_t>((teen - 10) * 10))) << teen;
    }
    for (const int slot : {1, 5, 7, 99})
        EXPECT_EQ(DrillAlike(slot), general) << slot;

    const struct {
        int slot;
        const char* name;  // one set the language must have
    } own[] = {
        {0, "13\u00b730 14\u00b740 15\u00b750 16\u00b760"},
        {2, "60-79"},
        {3, "60-79"},
        {3, "80-99"},
        {4, "23\u00b732 34\u00b743 45\u00b754 56\u00b765"},
        {6, "60-79"},
    };
    for (const auto& o : own) {
        const std::vector<Drill> sets = DrillAlike(o.slot);
        EXPECT_TRUE(
            std::any_of(sets.begin(), sets.end(), [&](const Drill& d) { return d.name == o.name; }))
            << o.slot << " lacks " << o.name;
    }
    for (int slot = 0; slot <= 6; ++slot) {
        for (const Drill& d : DrillAlike(slot)) {
            EXPECT_GE(d.Count(), kDrillMinNumbers) << slot << " " << d.name;
            EXPECT_TRUE(NamedByNumbers(d.name)) << slot << " " << d.name;
        }
    }
    // The table's name is what the set holds: German's reversed pairs, French's two decades.
    const std::vector<Drill> german = DrillAlike(4);
    const auto reversed = std::find_if(german.begin(), german.end(), [](const Drill& d) {
        return d.name == "23\u00b732 34\u00b743 45\u00b754 56\u00b765";
    });
    ASSERT_NE(reversed, german.end());
    EXPECT_EQ(NumbersOf(*reversed), (std::vector<int>{23, 32, 34, 43, 45, 54, 56, 65}));
    const std::vector<Drill> french = DrillAlike(3);
    const auto seventies = std::find_if(french.begin(), french.end(),
                                        [](const Drill& d) { return d.name == "60-79"; });
    ASSERT_NE(seventies, french.end());
    EXPECT_EQ(NumbersOf(*seventies), Span(60, 79));
}

TEST(DrillBlocks, AreTheDigitsTheTeensTheTensAndEachDecade) {
    const std::vector<Drill> blocks = DrillBlocks();
    ASSERT_EQ(blocks.size(), 11u);
    EXPECT_EQ(NumbersOf(blocks[0]), Span(0, 9));
    EXPECT_EQ(NumbersOf(blocks[1]), Span(10, 19));
    EXPECT_EQ(NumbersOf(blocks[2]), (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90}));
    for (int k = 0; k < 8; ++k) {
        const int tens = 20 + 10 * k;
        EXPECT_EQ(NumbersOf(blocks[3 + k]), Span(tens, tens + 9));
        EXPECT_EQ(blocks[3 + k].name, std::to_string(tens) + "-" + std::to_string(tens + 9));
    }
}

// The pairs the record shows taken for each other: both ways round count as one pair, the
// most often first, of equal counts the smaller pair; a record without mix-ups offers none.
TEST(DrillMixUps, FollowTheRecordMostFrequentFirst) {
    NumberRecords r;
    EXPECT_TRUE(DrillMixUps(r, 8).empty());
    EXPECT_TRUE(DrillMixUpItems(r).empty());
    r.Answer(7, false);  // wrong, but taken for nothing
    EXPECT_TRUE(DrillMixUpItems(r).empty());

    r.Answer(13, false, 30);
    r.Answer(13, false, 30);
    r.Answer(30, false, 13);  // 13/30 three times, either way
    r.Answer(45, false, 54);
    r.Answer(45, false, 54);
    r.Answer(54, false, 45);
    r.Answer(54, false, 45);  // 45/54 four times
    r.Answer(2, false, 12);   // 2/12 and 6/7 once each
    r.Answer(7, false, 6);
    const std::vector<DrillPair> pairs = DrillMixUps(r, 8);
    ASSERT_EQ(pairs.size(), 4u);
    const auto pair = [](const DrillPair& p) { return std::vector<int>{p.a, p.b, p.times}; };
    EXPECT_EQ(pair(pairs[0]), (std::vector<int>{45, 54, 4}));
    EXPECT_EQ(pair(pairs[1]), (std::vector<int>{13, 30, 3}));
    EXPECT_EQ(pair(pairs[2]), (std::vector<int>{2, 12, 1}));
    EXPECT_EQ(pair(pairs[3]), (std::vector<int>{6, 7, 1}));
    EXPECT_EQ(DrillMixUps(r, 2).size(), 2u);

    // The first item joins the most frequent pairs; then each pair on its own.
    const std::vector<Drill> items = DrillMixUpItems(r);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].name, "45\u00b754 13\u00b730 2\u00b712 6\u00b77");
    EXPECT_EQ(NumbersOf(items[0]), (std::vector<int>{2, 6, 7, 12, 13, 30, 45, 54}));
    EXPECT_EQ(items[1].name, "45\u00b754");
    EXPECT_EQ(NumbersOf(items[1]), (std::vector<int>{45, 54}));

    // One pair alone is offered once, not joined to itself.
    NumberRecords one;
    one.Answer(19, false, 90);
    const std::vector<Drill> single = DrillMixUpItems(one);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].name, "19\u00b790");
}

// --- A drill played from the chooser ---

int IndexOf(const std::vector<menuItem>& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].text == text)
            return static_cast<int>(i);
    }
    return -1;
}

// The frames a level laid out, in order, each as its number and its last gate's digit.
struct Laid {
    int num;
    int lastDigit;
};

// Runs the level to its finish and gives every frame it laid out.
std::vector<Laid> PlayToFinish(ScreenGame& g) {
    Main& m = g.main();
    std::vector<Laid> laid;
    std::set<float> seen;
    const auto note = [&] {
        for (const frameStruct& f : m.frames) {
            if (seen.insert(f.lpos).second)
                laid.push_back({f.num, f.gates.empty() ? -1 : std::abs(f.gates.back()) - 10});
        }
    };
    note();
    EXPECT_TRUE(g.RunUntil(
        [&] {
            note();
            return g.top() == kScreenFinish;
        },
        61 * 60 * 10));
    return laid;
}

struct DrillCase {
    const char* name;
    int level;  // the level chosen on the play screen
    int masterUnlocked;
    float miss;
    const char* item;  // the chooser's card
    std::vector<int> numbers;
};

void PrintTo(const DrillCase& c, std::ostream* os) {
    *os << c.name;
}

class DrillRound : public ::testing::TestWithParam<DrillCase> {};

// A drill started from its card: only its numbers, at the pace of the free level a round from
// that level plays, with the free levels' spacing and stars; the record counts it, the level
// progress and the practice keys stay; "Play again" plays the same drill, the way on leads
// back to the chooser.
TEST_P(DrillRound, PlaysOnlyItsNumbersLikeAFreeLevelAndLeavesTheLevelProgress) {
    const DrillCase& c = GetParam();
    std::vector<std::pair<std::string, int>> saved = {
        {"level_0", c.level}, {"progress_master_0_0", c.masterUnlocked}, {"src", 0}, {"dest", 0}};
    ScreenGame g({.saved = saved, .pilot = PilotOptions{.missProbability = c.miss, .seed = 5}});
    Main& m = g.main();
    g.PastIntro();

    // The pace of the free level the same round plays as practice.
    m.practice = true;
    m.drilling = false;
    m.GameLoad();
    const int master = m.levelData.master;
    const float frameDelay = m.levelData.frameDelay, speed = m.playerSpeed;
    const int checkDepth = m.levelData.checkDepth;
    m.GameFinish();
    ASSERT_TRUE(g.RunUntil([&] { return g.top() == kScreenFinish; }));
    m.practice = false;

    m.MenuPlay();
    g.Tap(screens::kPathDrills);
    ASSERT_EQ(g.top(), kScreenDrills);
    EXPECT_EQ(g.Title(), T(0, screens::kPhraseDrills));
    const int at = IndexOf(g.list(), c.item);
    ASSERT_GE(at, 0) << "no card " << c.item;
    const int heardBefore = HeardSum(m.numberRecords);
    const auto before = g.store.values();

    g.Tap(screens::ItemPath(kScreenDrills, at));
    ASSERT_EQ(m.state, kStatePlaying);
    ASSERT_TRUE(m.Drilling());
    EXPECT_EQ(m.tmPhrase->text, T(0, screens::kPhraseThisRound) + "\n" + c.item);
    EXPECT_EQ(m.levelData.master, master);
    EXPECT_LT(m.levelData.master, 0) << "paced as a free level";
    EXPECT_EQ(m.levelData.frameDelay, frameDelay);
    EXPECT_EQ(m.playerSpeed, speed);
    EXPECT_EQ(m.levelData.checkDepth, checkDepth);
    EXPECT_EQ(m.LevelSize(), 20);

    const std::set<int> allowed(c.numbers.begin(), c.numbers.end());
    std::vector<Laid> laid = PlayToFinish(g);
    std::map<int, int> asked;
    for (std::size_t i = 0; i < laid.size(); ++i) {
        const int n = laid[i].num;
        if (n < 0)
            continue;  // a bonus frame
        ++asked[n];
        EXPECT_TRUE(allowed.count(n)) << n << " is not the drill's";
        // The rule that always holds (DrillDraw below has the others).
        if (i >= 2) {
            EXPECT_FALSE(laid[i - 1].num == n && laid[i - 2].num == n)
                << "frame " << i << ": " << n;
        }
    }
    int framesAsked = 0;
    for (const auto& [n, times] : asked)
        framesAsked += times;
    EXPECT_EQ(framesAsked, 20);
    EXPECT_GE(asked.size(), std::min<std::size_t>(allowed.size(), 6)) << "the drill varies";

    const int ok = m.levelData.framesOk;
    if (c.miss == 0.0f) {
        EXPECT_EQ(ok, 20);
    }
    EXPECT_EQ(m.finishStars, FreeLevelStars(ok, 20)) << ok << " right";
    // Named in the head where the name is short, else as the drills.
    Drill named;
    named.name = c.item;
    EXPECT_EQ(g.Title(), named.NameLength() <= 11 ? c.item : T(0, screens::kPhraseDrills));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_4"), T(0, screens::kPhrasePlayAgain));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_5"), T(0, screens::kPhraseDrills));

    // The record took every frame, of the drill's numbers only; the level progress and every
    // other key stayed, and no practice result was kept.
    EXPECT_EQ(HeardSum(m.numberRecords), heardBefore + 20);
    const NumberRecords stored = LoadNumberRecords(g.store, "0_", 0);
    EXPECT_EQ(HeardSum(stored), heardBefore + 20);
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (!allowed.count(n)) {
            EXPECT_EQ(stored[n].heard, 0) << n;
        }
    }
    EXPECT_EQ(m.gameLevel, c.level);
    EXPECT_EQ(m.gamePart, 0);
    EXPECT_EQ(m.progressMaster, c.masterUnlocked);
    const auto counted = [](const std::string& key) {
        return key.rfind("0_record", 0) == 0 || key.rfind("0_day", 0) == 0 || key == "0_stars" ||
               key == "0_progress_added_0";
    };
    for (const auto& [key, value] : before) {
        if (!counted(key)) {
            EXPECT_EQ(g.store.Get(key), value) << key;
        }
    }
    for (const auto& [key, value] : g.store.values())
        EXPECT_TRUE(before.count(key) || counted(key)) << "new key " << key;

    // Play again: the same drill, named again, its numbers only.
    g.Tap(screens::kPathRepeat);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.Drilling());
    EXPECT_EQ(m.tmPhrase->text, T(0, screens::kPhraseThisRound) + "\n" + c.item);
    laid = PlayToFinish(g);
    for (const Laid& l : laid) {
        if (l.num >= 0) {
            EXPECT_TRUE(allowed.count(l.num)) << l.num << " is not the drill's";
        }
    }
    EXPECT_EQ(HeardSum(m.numberRecords), heardBefore + 40);

    // The way on is the chooser; the play screen's start then plays the level, not a drill.
    g.Tap(screens::kPathNext);
    EXPECT_EQ(g.top(), kScreenDrills);
    g.Tap(screens::BackPath(kScreenDrills));
    ASSERT_EQ(g.top(), kScreenPlay);
    g.Tap(screens::kPathStart);
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_FALSE(m.practice);
    EXPECT_FALSE(m.Drilling());
    EXPECT_EQ(m.gameLevel, c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Drills, DrillRound,
    ::testing::Values(
        DrillCase{"ABlockFromAFreeLevel", 12, 0, 0.0f, "60-69", Span(60, 69)},
        DrillCase{"ASetAlikeWithMisses",
                  12,
                  0,
                  0.3f,
                  "13\u00b730 14\u00b740 15\u00b750 16\u00b760",
                  {13, 14, 15, 16, 30, 40, 50, 60}},
        // A master level ends at the first wrong gate and a perfect one unlocks the next: a
        // drill from there does neither, and goes at the last free level's pace.
        DrillCase{"ABlockFromAMasterLevelWithMisses", 27, 1, 0.3f, "0-9", Span(0, 9)},
        DrillCase{"TheTensFromTheFirstLevel",
                  0,
                  0,
                  0.0f,
                  "20\u00b730\u00b740\u00b750\u00b760\u00b770\u00b780\u00b790",
                  {20, 30, 40, 50, 60, 70, 80, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drill's frame keeps the free levels' rules among its own numbers: not one of the frames
// still ahead (the last checkDepth), not opening with the digit of the gate just before; when
// those leave nothing of the drill (a decade opens with one digit only), the leading digit rule
// stays, and then only the rule of no number three times in a row.
TEST(DrillDraw, KeepsTheFreeLevelsRulesAmongTheDrillsNumbers) {
    const struct {
        const char* name;
        std::vector<int> drill;
        std::vector<int> before;  // the frames still on the track, oldest first
        std::set<int> open;       // what the next frame may be
    } cases[] = {
        {"RecentOnesOut", {13, 30, 14, 40, 15, 50, 16, 60}, {13, 30}, {14, 40, 15, 50, 16, 60}},
        {"NotOpeningWithTheDigitJustRun",
         {13, 30, 14, 40, 15, 50, 16, 60},
         {14},
         {13, 30, 15, 50, 16, 60}},
        {"ADecadeAfterItsOwnDigitOnlyNotThriceInARow",
         Span(60, 69),
         {66},
         {60, 61, 62, 63, 64, 65, 66, 67, 68, 69}},
        {"ADecadeAfterTheSameTwice", Span(60, 69), {66, 66}, {60, 61, 62, 63, 64, 65, 67, 68, 69}},
        {"APairAfterItsOpening", {23, 32}, {23}, {23}},
        // Each number's own leading digit, whichever part it is of.
        {"AcrossTheParts", {3, 13, 30}, {21}, {3, 30}},
        {"AOneDigitNumberOpensWithItself", {3, 13, 30}, {13}, {13}},
    };
    for (const auto& c : cases) {
        ScreenGame g;
        Main& m = g.main();
        g.PastIntro();
        m.practice = true;
        m.drilling = true;
        m.drill = Drill{};
        for (const int n : c.drill)
            m.drill.numbers.set(static_cast<std::size_t>(n));
        m.levelData.checkDepth = 5;
        m.levelData.dmin = m.drill.First();
        m.levelData.dmax = m.drill.Last();
        PracticeBeginDrill(m.practiceRound, m.numberRecords, m.drill.numbers);
        m.frames.clear();
        for (const int n : c.before) {
            frameStruct f;
            f.num = n;
            f.gates = {10 + n % 10};
            m.frames.push_back(f);
        }
        std::set<int> drawn;
        for (int k = 0; k < 300; ++k)
            drawn.insert(m.PracticeNumber());
        EXPECT_EQ(drawn, c.open) << c.name;
    }
}

// The chooser: its headings, the mix-ups only once the record has some, the range's two ends
// pushing each other along and the range played; Back and Escape lead to the play screen.
TEST(DrillChooser, OffersTheMixUpsOfTheRecordAndARangeOfTwoNumbersAtLeast) {
    using namespace screens;
    {
        ScreenGame g;
        g.PastIntro();
        g.main().MenuDrills();
        EXPECT_GE(IndexOf(g.list(), T(0, kPhraseDrillBlocks)), 0);
        EXPECT_GE(IndexOf(g.list(), T(0, kPhraseDrillAlike)), 0);
        EXPECT_EQ(IndexOf(g.list(), T(0, kPhraseDrillMixUps)), -1) << "no mix-ups yet";
        g.Escape();
        EXPECT_EQ(g.top(), kScreenPlay);
    }
    ScreenGame g({.saved = {{"record_taken_for_0_13_30", 3},
                            {"record_0_13", 300003},
                            {"record_taken_for_0_45_54", 5},
                            {"record_0_45", 500005}}});
    Main& m = g.main();
    g.PastIntro();
    m.MenuPlay();
    g.Tap(kPathDrills);
    ASSERT_EQ(g.top(), kScreenDrills);
    const std::vector<menuItem>& list = g.list();
    const int mixUps = IndexOf(list, T(0, kPhraseDrillMixUps));
    ASSERT_GE(mixUps, 0);
    EXPECT_EQ(list[static_cast<std::size_t>(mixUps) + 1].text, "45\u00b754 13\u00b730");
    EXPECT_EQ(list[static_cast<std::size_t>(mixUps) + 2].text, "45\u00b754");
    EXPECT_EQ(list[static_cast<std::size_t>(mixUps) + 3].text, "13\u00b730");

    // The range: "from" cannot reach "to", nor "to" go below "from".
    const int range = IndexOf(list, T(0, kPhraseDrillRange));
    ASSERT_GE(range, 0);
    const int from = range + 1, to = range + 2;
    const auto shown = [&](int index) {
        return g.TextAt("Items/Viewport/Content/Item_" + std::to_string(index) + "/Text");
    };
    EXPECT_EQ(shown(from), T(0, kPhraseFrom) + " 20");
    EXPECT_EQ(shown(to), T(0, kPhraseTo) + " 29");
    for (int k = 0; k < 9; ++k)
        m.sMenu->ItemSelectAction(from, 2);
    EXPECT_EQ(shown(from), T(0, kPhraseFrom) + " 29");
    EXPECT_EQ(shown(to), T(0, kPhraseTo) + " 30") << "pushed along";
    for (int k = 0; k < 3; ++k)
        m.sMenu->ItemSelectAction(to, 1);  // 29, 28, 27: "from" goes down with it
    EXPECT_EQ(shown(to), T(0, kPhraseTo) + " 27");
    EXPECT_EQ(shown(from), T(0, kPhraseFrom) + " 26");
    EXPECT_EQ(m.drillFrom, 26);
    EXPECT_EQ(m.drillTo, 27);
    g.Tap(ItemPath(kScreenDrills, to + 1));
    ASSERT_EQ(m.state, kStatePlaying);
    EXPECT_TRUE(m.Drilling());
    EXPECT_EQ(NumbersOf(m.drill), (std::vector<int>{26, 27}));
    EXPECT_EQ(m.tmPhrase->text, T(0, kPhraseThisRound) + "\n26\u00b727");
}

// A language that writes only some numbers: the cards keep the numbers it writes, a card with
// fewer than two of them is left out, and a drill of such numbers does not start.
TEST(DrillChooser, LeavesOutWhatTheLanguageDoesNotWrite) {
    ScreenGame g;
    std::string phrases;
    for (int n = 0; n <= 64; ++n)
        phrases += "n" + std::to_string(n) + "\n";
    g.resources.texts["Languages/0/phrases"] = phrases;  // 0 to 64 only
    Main& m = g.main();
    g.PastIntro();
    ASSERT_EQ(m.GetPhrase(65), "");
    m.MenuDrills();
    const std::vector<menuItem>& list = g.list();
    EXPECT_GE(IndexOf(list, "50-59"), 0);
    EXPECT_EQ(IndexOf(list, "70-79"), -1);
    EXPECT_GE(IndexOf(list, "60-64"), 0) << "the decade cut to what is written";
    EXPECT_GE(IndexOf(list, "20\u00b730\u00b740\u00b750\u00b760"), 0);

    Drill unwritten;
    unwritten.numbers.set(70);
    unwritten.numbers.set(64);
    EXPECT_FALSE(m.DrillStart(unwritten));
    EXPECT_EQ(m.state, kStateMenus);
    EXPECT_FALSE(m.Drilling());
}

}  // namespace
}  // namespace mv::test
