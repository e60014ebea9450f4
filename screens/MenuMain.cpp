// The main screen: the four entries and the links to the maker's other apps.
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

// Which of the maker's apps the main screen offers beside Caspiro: 1 Tembrel, 4 its
// multi-language variant, 0 none. Each only makes sense for some pairs of languages.
int SisterApp(int src, int dest) {
    if ((dest == 0 || dest == 2) && (src == 0 || src == 1 || src == 2 || src == 5))
        return 1;
    if (dest == 0 && (src == 3 || src == 6))
        return 4;
    return 0;
}

}  // namespace

void Main::MenuMain() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhrasePlay), Vec2(0.0f),
                   [this](int) { MenuPlay(); }),
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseLanguages), Vec2(0.0f),
                   [this](int) { MenuLanguages(); }),
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseSettings), Vec2(0.0f),
                   [this](int) { MenuSettings(); }),
        TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseAbout), Vec2(0.0f),
                   [this](int) { MenuAbout(); }),
    });

    // The links to the maker's other apps open their pages on its web site: a build without
    // one offers none, and then no heading above them either.
    if (!siteRoot.empty()) {
        list->push_back(
            TextItem(kPlaceCentre, kStyleText, Phrase(*this, kPhraseMoreFromUs), Vec2(0.0f, 1.3f)));
        const int app = SisterApp(gameLangSrc, gameLangDest);
        if (app != 0) {
            const ActionFun open = [this, app](int) { MenuApp(app); };
            list->push_back(PictureButton(kPlaceGroupStart, kStyleAppLogo,
                                          app == 1 ? logoTembrel : logoTembrelMulti,
                                          Vec2(0.0f, 0.6f), open));
            list->push_back(
                TextButton(kPlaceGroupNext, kStyleAppLink,
                           Phrase(*this, app == 1 ? kPhraseTembrel : kPhraseTembrelMulti),
                           Vec2(0.0f, 0.6f), open));
        }
        // Alone, the Caspiro line takes the larger gap the missing line would have had.
        const float g = app != 0 ? 0.3f : 0.6f;
        const ActionFun caspiro = [this](int) { MenuApp(2); };
        list->push_back(
            PictureButton(kPlaceGroupNewLine, kStyleAppLogo, logoCaspiro, Vec2(0.0f, g), caspiro));
        list->push_back(TextButton(kPlaceGroupNext, kStyleAppLink, Phrase(*this, kPhraseCaspiro),
                                   Vec2(0.0f, g), caspiro));
    }
    sMenu->Open(kScreenMain, kStyleScreenLayer, kStyleMainHead, kStyleScreenItems, {}, list);
}

}  // namespace mv
