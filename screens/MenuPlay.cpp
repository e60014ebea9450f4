// The play screen: the part, the level, the start of a level, the ways to the progress
// picture and to the drills, and what the store keeps of the learner's results: the best
// practice round of the part shown, once one was played, and the count of levels finished
// with three stars, once there is one. They come last, so that the buttons keep their places
// (screens/ScreenPaths.h).
#include <limits>
#include <string>
#include <vector>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

// The names of the levels of the learned language and part the player may choose: the
// introduction levels, nine free levels with text, nine with the voice alone, and the master
// levels unlocked so far plus the next one.
std::vector<std::string> LevelNames(const Main& m) {
    using namespace screens;
    std::size_t introCount = 0;
    if (m.gameLangDest >= 0 && m.gameLangDest < static_cast<int>(m.langIntro.size())) {
        const auto& rows = m.langIntro[static_cast<std::size_t>(m.gameLangDest)];
        if (m.gamePart >= 0 && m.gamePart < static_cast<int>(rows.size())) {
            introCount = rows[static_cast<std::size_t>(m.gamePart)].size();
        }
    }
    std::vector<std::string> names;
    const auto add = [&](int phrase, int count) {
        const std::string word = Phrase(m, phrase) + " ";
        for (int n = 1; n <= count; ++n)
            names.push_back(word + std::to_string(n));
    };
    // The first introduction level brings in two numbers, so there is one level fewer than
    // numbers.
    add(kPhraseStageIntro, static_cast<int>(introCount) - 1);
    add(kPhraseStageWithText, 9);
    add(kPhraseStageVoiceOnly, 9);
    add(kPhraseStageMaster, m.progressMaster + 1);
    return names;
}

// The best practice round of the part shown and the perfect levels, after the buttons.
void AddSavedResults(Main& m, const MenuList& list) {
    using namespace screens;
    constexpr int kMaxCount = std::numeric_limits<int>::max();
    const std::string key = std::to_string(m.gameLangDest) + "_" + std::to_string(m.gamePart);
    float top = 0.9f;
    if (m.SavesLoadInRange("practice_rounds_" + key, 0, 0, kMaxCount) > 0) {
        const int best = m.SavesLoadInRange("practice_best_" + key, 0, 0, 3);
        list->push_back(TextItem(kPlaceGroupStart, kStyleSavedText, Phrase(m, kPhraseBestRound),
                                 Vec2(0.0f, top)));
        for (int k = 1; k <= 3; ++k) {
            // A star stands a little lower than its words: their line is a little taller.
            list->push_back(PictureItem(kPlaceGroupNext,
                                        best >= k ? kStyleSmallStarEarned : kStyleSmallStarMissing,
                                        m.iconStar, Vec2(k == 1 ? 0.3f : 0.08f, top + 0.06f)));
        }
        top = 0.25f;
    }
    const int perfect = m.SavesLoadInRange("stars", 0, 0, kMaxCount);
    if (perfect > 0) {
        list->push_back(TextItem(kPlaceGroupStart, kStyleSavedText, Phrase(m, kPhrasePerfectLevels),
                                 Vec2(0.0f, top)));
        list->push_back(
            TextItem(kPlaceGroupNext, kStyleSavedText, std::to_string(perfect), Vec2(0.3f, top)));
    }
}

}  // namespace

void Main::MenuPlay() {
    using namespace screens;
    sMenu->Close();
    const std::string word = Phrase(*this, kPhraseNumbers);
    menuItem part = NameChooser(kStyleChooser, {word + " 0-9", word + " 10-99"}, gamePart,
                                Vec2(0.0f), [this](int v) { MenuPlayPart(v); });
    menuItem level = NameChooser(kStyleChooser, LevelNames(*this), gameLevel, Vec2(0.0f),
                                 [this](int v) { MenuPlayLevel(v); });
    // The start button plays what the chooser shows, also when the stored level lay outside
    // the levels offered now.
    gameLevel = level.id;
    MenuList list = MakeMenuList({
        part,
        level,
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseStart), Vec2(0.0f, 0.7f),
                   [this](int) {
                       WhenVoiced([this] {
                           practice = false;
                           drilling = false;
                           GameLoad();
                       });
                   }),
    });
    // Practice of the numbers most often wrong, once the part's record holds enough.
    if (PracticeReady()) {
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseTrickyNumbers),
                                   Vec2(0.0f, 0.3f),
                                   [this](int) { WhenVoiced([this] { PracticeStart(); }); }));
    }
    list->push_back(TextButton(kPlaceCentre, kStyleText, Phrase(*this, kPhraseProgress),
                               Vec2(0.0f, 0.5f), [this](int) { MenuProgress(); }));
    // The drills come after the progress, so that the buttons before keep their places.
    list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseDrills),
                               Vec2(0.0f, 0.5f), [this](int) { MenuDrills(); }));
    AddSavedResults(*this, list);
    sMenu->Open(kScreenPlay, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems,
                BackHead(*this, Phrase(*this, kPhrasePlay)), list);
}

void Main::MenuPlayPart(int val) {
    gamePart = val;
    SavesSave("part_" + std::to_string(gameLangDest), gamePart, true);
    // A new part starts again at its first level.
    MenuPlayLevel(0);
    SavesLoadProgress();
    MenuPlay();
}

void Main::MenuPlayLevel(int val) {
    gameLevel = val;
    SavesSave("level_" + std::to_string(gameLangDest), gameLevel, true);
}

}  // namespace mv
