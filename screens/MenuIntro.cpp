// The intro screen: the logo fades in and out, then the controller decides where to go.
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuIntro() {
    using namespace screens;
    sMenu->Close();
    menuItem logo = PictureItem(kPlaceCentre, kStyleLogo, iconLogo);
    // The menu engine calls GameIntroOk when the fade ends, unless the layer was left first.
    logo.action = kActionIntroLogo;
    sMenu->Open(kScreenIntro, kStyleIntroLayer, kStyleIntroHead, kStyleIntroItems, {},
                MakeMenuList({logo}));
}

}  // namespace mv
