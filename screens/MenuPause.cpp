// The pause screen over a frozen level: end it or go on.
#include "core/Main.h"
#include "menu/Menu.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuPause() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        // GameFinish resumes the level first, so nothing is left paused behind the result.
        TextButton(kPlaceCentre, 19, Phrase(*this, 37), Vec2(0.0f, 0.7f),
                   [this](int) { GameFinish(); }),
        TextButton(kPlaceCentre, 19, Phrase(*this, 36), Vec2(0.0f),
                   [this](int) { GamePause(false); }),
    });
    sMenu->Open(kScreenPause, 16, 17, 18, {}, list);
}

}  // namespace mv
