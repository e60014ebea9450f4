// The finish screen: the level's result as stars and a count, the unlock of the next master
// level, the way on, and now and then a request to review the game.
#include <limits>
#include <string>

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

// The level's name as the play screen lists it, from its stage value.
std::string LevelTitle(const Main& m) {
    using namespace screens;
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
    if (practice) {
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
    sMenu->Open(kScreenFinish, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems,
                BackHead(*this, LevelTitle(*this)), list);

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

void Main::MenuFinishNext() {
    if (practice) {
        PracticeStart();
        return;
    }
    // The level reached this way is not saved: the saved one stays the one last chosen.
    gameLevel += 1;
    GameLoad();
}

}  // namespace mv
