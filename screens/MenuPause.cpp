// The pause screen over a frozen level: end it or go on.
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuPause() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        // GameFinish resumes the level first, so nothing is left paused behind the result.
        TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseEndLevel),
                   Vec2(0.0f, 0.7f), [this](int) { GameFinish(); }),
        TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseContinue), Vec2(0.0f),
                   [this](int) { GamePause(false); }),
    });
    sMenu->Open(kScreenPause, kStyleDialogLayer, kStyleDialogHead, kStyleDialogItems, {}, list);
}

}  // namespace mv
