// The play screen: the part, the level, the start of a level and the way to the progress
// picture.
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
                       practice = false;
                       GameLoad();
                   }),
    });
    // Practice of the numbers most often wrong, once the part's record holds enough.
    if (PracticeReady()) {
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseTrickyNumbers),
                                   Vec2(0.0f, 0.3f), [this](int) { PracticeStart(); }));
    }
    list->push_back(TextButton(kPlaceCentre, kStyleText, Phrase(*this, kPhraseProgress),
                               Vec2(0.0f, 0.5f), [this](int) { MenuProgress(); }));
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
