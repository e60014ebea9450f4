// The intro screen: the logo fades in and out, then the controller decides where to go.
#include "core/Main.h"
#include "menu/Menu.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuIntro() {
    using namespace screens;
    sMenu->Close();
    menuItem logo = PictureItem(kPlaceCentre, 23, iconLogo);
    // The menu engine calls GameIntroOk when the fade ends, unless the layer was left first.
    logo.action = kActionIntroLogo;
    sMenu->Open(kScreenIntro, 20, 21, 22, {}, MakeMenuList({logo}));
}

}  // namespace mv
