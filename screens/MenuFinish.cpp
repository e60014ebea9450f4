// The finish screen: the level's result as stars and a count, the unlock of the next master
// level, the way on, the review of the numbers lost, the days played in a row when the level
// made them grow, and now and then a request to review the game.
//
// The review comes below the way on, so that the buttons keep their places in the list
// (screens/ScreenPaths.h) and stay at the top however long it grows. It holds one row per
// number lost, in the order it was first lost: the number in digits and written, and below
// what the runner ran through instead, every different answer once. A number lost more than
// once is one row, with the count: the learner goes over a number, not over a frame, and the
// list of a long level stays short enough to read.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/Main.h"
#include "core/Rules.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"
#include "world/Player.h"

namespace mv {

namespace {

// The most characters of a drill's name that stand as the finish screen's title.
constexpr int kShortTitle = 11;

// The level's name as the play screen lists it, from its stage value.
std::string LevelTitle(const Main& m) {
    using namespace screens;
    // A drill by its name where the head has room beside the back arrow ("60-79", "13·30"),
    // else as the drills.
    if (m.Drilling())
        return m.drill.NameLength() <= kShortTitle ? m.drill.name : Phrase(m, kPhraseDrills);
    if (m.practice)
        return Phrase(m, kPhraseTrickyNumbers);
    const int master = m.levelData.master;
    int phrase = kPhraseStageIntro, number = m.gameLevel + 1;
    if (master >= 0) {
        phrase = kPhraseStageMaster;
        number = master + 1;
    } else if (master >= -9) {
        phrase = kPhraseStageVoiceOnly;
        number = master + 10;
    } else if (master >= -18) {
        phrase = kPhraseStageWithText;
        number = master + 19;
    }
    return Phrase(m, phrase) + " " + std::to_string(number);
}

// The digits of a number of 0-99, as the gates ask for them.
DigitList DigitsOf(int number) {
    if (number >= 10)
        return {number / 10, number % 10};
    return {number};
}

// Whether the runner ran through a wrong digit in the frame: the digits run are not the
// number's own first ones. Only right digits, or none, is a gate missed.
bool RanWrong(const LostFrame& f) {
    if (f.took >= 0)
        return true;
    const DigitList right = DigitsOf(f.number);
    if (f.ran.size() > right.size())
        return true;
    return !std::equal(f.ran.begin(), f.ran.end(), right.begin());
}

struct ReviewRow {
    int number = 0;
    int times = 0;
    std::vector<DigitList> wrong;  // the different wrong answers, first given first
    bool missed = false;           // a gate missed at least once
};

std::vector<ReviewRow> ReviewRows(const std::vector<LostFrame>& lost) {
    std::vector<ReviewRow> rows;
    for (const LostFrame& f : lost) {
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const ReviewRow& r) { return r.number == f.number; });
        if (row == rows.end()) {
            rows.emplace_back();
            rows.back().number = f.number;
            row = rows.end() - 1;
        }
        row->times += 1;
        if (!RanWrong(f)) {
            row->missed = true;
        } else if (std::find(row->wrong.begin(), row->wrong.end(), f.ran) == row->wrong.end()) {
            row->wrong.push_back(f.ran);
        }
    }
    return rows;
}

// "47 · quarante-sept" and, below, "you ran 4 1, 7 · a gate missed".
std::string ReviewText(const Main& m, const ReviewRow& r) {
    using namespace screens;
    std::string text = std::to_string(r.number) + " \u00b7 " + m.GetPhrase(r.number);
    if (r.times > 1)
        text += "  x" + std::to_string(r.times);
    text += "\n";
    std::string ran;
    for (const DigitList& digits : r.wrong) {
        ran += ran.empty() ? Phrase(m, kPhraseYouRan) : std::string(",");
        // Appended in two steps: g++ 12 at -O3 takes " " + to_string for an overlapping copy
        // (-Wrestrict, a false alarm that stops a Release build with -Werror).
        for (const std::int32_t d : digits) {
            ran += ' ';
            ran += std::to_string(d);
        }
    }
    if (r.missed)
        ran += (ran.empty() ? "" : " \u00b7 ") + Phrase(m, kPhraseGateMissed);
    return text + ran;
}

// The review's rows at the end of the finish screen's list.
void AddReview(Main& m, const MenuList& list) {
    using namespace screens;
    if (m.levelLost.empty()) {
        // Praise for a whole level right only: one left from the pause screen with frames
        // still to come lost none of them, but was not all right.
        if (m.levelData.framesOk > 0 && m.levelData.framesOk >= m.LevelSize()) {
            list->push_back(TextItem(kPlaceCentre, kStyleReviewTitle, Phrase(m, kPhraseAllRight),
                                     Vec2(0.0f, 1.0f)));
        }
        return;
    }
    list->push_back(
        TextItem(kPlaceCentre, kStyleReviewTitle, Phrase(m, kPhraseToGoOver), Vec2(0.0f, 1.0f)));
    const std::vector<ReviewRow> rows = ReviewRows(m.levelLost);
    list->reserve(list->size() + rows.size());
    bool first = true;
    for (const ReviewRow& r : rows) {
        const int number = r.number;
        list->push_back(TextButton(kPlaceCentre, kStyleReviewRow, ReviewText(m, r),
                                   Vec2(0.0f, first ? 0.3f : 0.2f),
                                   [&m, number](int) { m.MenuFinishHear(number); }));
        first = false;
    }
}

}  // namespace

void Main::MenuFinish() {
    using namespace screens;
    sMenu->Close();
    const int master = levelData.master;
    const int size = LevelSize();
    const int framesOk = levelData.framesOk;
    const int stars = LevelStars(framesOk, size);
    finishStars = stars;
    NumberRecordSave();
    if (stars == 3) {
        // Added in the store, with what another game on it adds; a count at the top of the
        // range stays there.
        SavesAdd("stars", SavesLoad("stars", 0, true), 1, std::numeric_limits<int>::max());
    }

    const auto star = [&](int col, int earnedFrom, Vec2 gap) {
        return PictureItem(col, stars >= earnedFrom ? kStyleStarEarned : kStyleStarMissing,
                           iconStar, gap);
    };
    MenuList list = MakeMenuList({
        star(kPlaceGroupStart, 1, Vec2(0.0f, 0.2f)),
        star(kPlaceGroupNext, 2, Vec2(0.3f, 0.2f)),
        star(kPlaceGroupNext, 3, Vec2(0.3f, 0.2f)),
        TextItem(kPlaceCentre, kStyleLargeText,
                 std::to_string(framesOk) + " / " + std::to_string(size), Vec2(0.0f, 0.5f)),
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhrasePlayAgain), Vec2(0.0f, 1.0f),
                   [this](int) { GameLoad(); }),
    });

    bool unlocked = false;
    if (Drilling()) {
        // A drill keeps no results of its own beyond the record; its way on is the chooser.
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseDrills),
                                   Vec2(0.0f), [this](int) { MenuFinishNext(); }));
    } else if (practice) {
        // A practice round keeps its results apart from the levels': the rounds played and
        // the best stars, per learned language and part. Next draws a new round.
        const std::string key = std::to_string(gameLangDest) + "_" + std::to_string(gamePart);
        // Counted in the store, with the rounds another game on it plays.
        const int rounds =
            SavesLoadInRange("practice_rounds_" + key, 0, 0, std::numeric_limits<int>::max() - 1);
        SavesAdd("practice_rounds_" + key, rounds, 1, std::numeric_limits<int>::max());
        if (stars > SavesLoadInRange("practice_best_" + key, 0, 0, 3))
            SavesRaise("practice_best_" + key, stars, 3);
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseNewRound),
                                   Vec2(0.0f), [this](int) { MenuFinishNext(); }));
    } else if (LeadsToNextLevel(master, stars)) {
        if (UnlocksNextMaster(master, stars, progressMaster)) {
            // Raised in the store: another game on it may have unlocked more meanwhile, and
            // then this one goes on from there.
            progressMaster = SavesRaise(
                "progress_master_" + std::to_string(gameLangDest) + "_" + std::to_string(gamePart),
                std::min(progressMaster + 1, kSavedMasterMax), kSavedMasterMax);
            unlocked = true;
        }
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseNextLevel),
                                   Vec2(0.0f), [this](int) { MenuFinishNext(); }));
    }
    AddReview(*this, list);
    // The level made the days played in a row grow: its first numbers of the day. Last, so
    // that the way on and the review keep their places.
    if (const int streak = DaysStreak(); streakAtLevelStart >= 0 && streak > streakAtLevelStart) {
        list->push_back(TextItem(kPlaceCentre, kStyleText,
                                 Phrase(*this, kPhraseDaysInARow) + " " + std::to_string(streak),
                                 Vec2(0.0f, 1.0f)));
    }
    sMenu->Open(kScreenFinish, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems,
                BackHead(*this, LevelTitle(*this)), list);
    // The lost numbers the voice could not say again during play.
    CorrectionAtFinish();

    // A build without a store page for the game never asks: the request's button would open
    // nothing.
    if (stars == 3 && !appStoreIds[3].empty()) {
        const int perfect = SavesLoad("stars", 0, true);
        const int review = SavesLoad("review", 0, true);
        const int request = ReviewRequestDue(perfect, review);
        if (request != 0)
            engine().StartTask(*this, StartMenuMessage(request));
    }

    if (stars == 3) {
        sPlayer->StartAnimation(unlocked ? 13 : 12);
    } else if (stars >= 1) {
        sPlayer->StartAnimation(11);
    }
}

void Main::MenuFinishHear(int num) {
    // Said from its start, not on top of the last one.
    asVoice->Stop();
    PlayPhrase(num);
}

void Main::MenuFinishNext() {
    if (Drilling()) {
        MenuDrills();
        return;
    }
    if (practice) {
        PracticeStart();
        return;
    }
    // The level reached this way is not saved: the saved one stays the one last chosen.
    gameLevel += 1;
    GameLoad();
}

}  // namespace mv
