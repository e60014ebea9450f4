// The about screen: name and version, and the ways to reach the maker.
#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/Engine.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuAbout() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, 11, "Mirvane " + engine().system.version),
        TextItem(kPlaceCentre, 8, Phrase(*this, 48), Vec2(0.0f, 1.3f)),
        TextButton(kPlaceCentre, 12, contactEmail, Vec2(0.0f, 0.3f), [this](int) { MenuEmail(); }),
        TextButton(kPlaceCentre, 12, Phrase(*this, 45), Vec2(0.0f, 0.7f),
                   [this](int) { MenuHome(); }),
        TextButton(kPlaceCentre, 12, Phrase(*this, 19), Vec2(0.0f), [this](int) { MenuPrivacy(); }),
    });
    sMenu->Open(kScreenAbout, 1, 3, 4, BackHead(*this, Phrase(*this, 3)), list);
}

}  // namespace mv
