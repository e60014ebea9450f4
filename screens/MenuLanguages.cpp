// The languages screen: the interface language and the learned language.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Main.h"
#include "core/TextLines.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

// Line j of a language's name resource is its name written in language j.
std::vector<std::string> NameLines(Engine& engine, int language) {
    const std::string path = "Languages/" + std::to_string(language) + "/name";
    const std::optional<std::string> text = engine.resources().LoadText(path);
    if (!text) {
        std::fprintf(stderr, "mirvane: %s is missing; the language is shown by its number\n",
                     path.c_str());
        return {};
    }
    return SplitLines(*text);
}

// The name of `language` in language `in`; a short or missing name resource falls back to
// the language's own name, then to its number, so that no choice is left blank.
std::string NameIn(const std::vector<std::string>& lines, int language, int in) {
    const auto at = [&](int j) -> std::string {
        return j >= 0 && j < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(j)]
                                                            : std::string();
    };
    std::string name = at(in);
    if (name.empty())
        name = at(language);
    if (name.empty())
        name = std::to_string(language);
    return name;
}

// The learned languages offered beside interface language `src`: every one but `src`.
// When `src` is the only learnable language it stays on offer, since a list without
// any language would leave nothing to learn.
std::vector<int> LearnedChoices(const Main& m) {
    std::vector<int> choices;
    for (int i : m.langDestArray) {
        if (i != m.gameLangSrc)
            choices.push_back(i);
    }
    if (choices.empty())
        choices = m.langDestArray;
    return choices;
}

int PositionOf(const std::vector<int>& list, int value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

}  // namespace

void Main::MenuLanguages() {
    using namespace screens;
    sMenu->Close();
    // A first start that skipped the intro comes here with both languages still at 0: the
    // learned language moves off the interface language, as the intro's preset does.
    if (gameLangDest == gameLangSrc) {
        const std::vector<int> choices = LearnedChoices(*this);
        if (std::find(choices.begin(), choices.end(), gameLangDest) == choices.end())
            MenuLanguagesDest(0);
    }
    const std::vector<int> learned = LearnedChoices(*this);
    std::vector<std::string> srcNames, destNames;
    for (int i = 0; i < static_cast<int>(langIntro.size()); ++i) {
        const bool src =
            std::find(langSrcArray.begin(), langSrcArray.end(), i) != langSrcArray.end();
        const bool dest = std::find(learned.begin(), learned.end(), i) != learned.end();
        if (!src && !dest)
            continue;
        const std::vector<std::string> lines = NameLines(engine(), i);
        if (src)
            srcNames.push_back(NameIn(lines, i, i));
        if (dest)
            destNames.push_back(NameIn(lines, i, gameLangSrc));
    }
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, kStyleText, Phrase(*this, kPhraseInterfaceLanguage),
                 Vec2(0.0f, 0.4f)),
        NameChooser(kStyleChooser, std::move(srcNames), PositionOf(langSrcArray, gameLangSrc),
                    Vec2(0.0f, 0.3f), [this](int v) { MenuLanguagesSrc(v); }),
        PictureItem(kPlaceCentre, kStyleDownArrow, iconDown, Vec2(0.0f, 0.8f)),
        TextItem(kPlaceCentre, kStyleText, Phrase(*this, kPhraseLanguageToLearn), Vec2(0.0f, 1.0f)),
        NameChooser(kStyleChooser, std::move(destNames), PositionOf(learned, gameLangDest),
                    Vec2(0.0f, 0.3f),
                    [this](int v) {
                        // Portuguese brings its own chooser below, and takes it away again.
                        const int before = gameLangDest;
                        MenuLanguagesDest(v);
                        if ((before == kPortuguese) != (gameLangDest == kPortuguese))
                            MenuLanguages();
                    }),
    });
    // Which Portuguese: the words on screen and the voice, Portugal's or Brazil's.
    if (gameLangDest == kPortuguese && brazilianOffered_) {
        list->push_back(TextItem(kPlaceCentre, kStyleText, Phrase(*this, kPhrasePortugueseVariant),
                                 Vec2(0.0f, 1.0f)));
        list->push_back(PhraseChooser(kStyleChooser, {kPhrasePortugal, kPhraseBrazil},
                                      gamePtVariant, Vec2(0.0f, 0.3f),
                                      [this](int v) { MenuLanguagesVariant(v); }));
    }
    std::vector<menuItem> head = BackHead(*this, Phrase(*this, kPhraseLanguages));
    // On the first start a clear way on, below the choices: the main screen. The back arrow
    // leads there too, and either way the languages screen is an ordinary one from then on.
    if (firstLanguages) {
        const ActionFun onward = [this](int) {
            firstLanguages = false;
            voicesHeld_ = false;
            MenuMain();
        };
        list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseContinue),
                                   Vec2(0.0f, 1.2f), onward));
        head[0].fun = onward;
    }
    sMenu->Open(kScreenLanguages, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems,
                std::move(head), list);
}

void Main::MenuLanguagesSrc(int val) {
    if (val >= 0 && val < static_cast<int>(langSrcArray.size())) {
        gameLangSrc = langSrcArray[static_cast<std::size_t>(val)];
        SavesSave("src", gameLangSrc, true);
        // Nobody learns the language the screens are written in while another is on offer.
        if (gameLangDest == gameLangSrc)
            MenuLanguagesDest(0);
        LoadInterface();
    }
    // Every text and the learned list change with the interface language.
    MenuLanguages();
}

void Main::MenuLanguagesDest(int val) {
    const std::vector<int> learned = LearnedChoices(*this);
    if (val < 0 || val >= static_cast<int>(learned.size()))
        return;
    const int dest = learned[static_cast<std::size_t>(val)];
    gameLangDest = dest;
    SavesSave("dest", gameLangDest, true);
    LoadPhrases();
    SavesLoadProgress();
}

void Main::MenuLanguagesVariant(int val) {
    if (val < 0 || val > 1 || val == gamePtVariant)
        return;
    gamePtVariant = val;
    SavesSave("pt_variant", gamePtVariant, true);
    // The same numbers in other words and another voice: the progress stays as it is.
    LoadPhrases();
}

}  // namespace mv
