// The about screen: name and version, and the ways to reach the maker.
#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuAbout() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, 11, "Mirvane " + engine().system.version),
        TextItem(kPlaceCentre, 8, Phrase(*this, 48), Vec2(0.0f, 1.3f)),
    });
    // Only the ways that lead somewhere in this build are offered. The first of them stands
    // close under the credit line, the web site apart from the address, the privacy policy
    // right under the web site.
    const auto gap = [&](float apart) { return Vec2(0.0f, list->size() == 2 ? 0.3f : apart); };
    if (!contactEmail.empty()) {
        list->push_back(
            TextButton(kPlaceCentre, 12, contactEmail, gap(0.3f), [this](int) { MenuEmail(); }));
    }
    if (!siteUrl.empty()) {
        list->push_back(TextButton(kPlaceCentre, 12, Phrase(*this, 45), gap(0.7f),
                                   [this](int) { MenuHome(); }));
    }
    if (!privacyUrl.empty()) {
        list->push_back(TextButton(kPlaceCentre, 12, Phrase(*this, 19), gap(0.0f),
                                   [this](int) { MenuPrivacy(); }));
    }
    sMenu->Open(kScreenAbout, 1, 3, 4, BackHead(*this, Phrase(*this, 3)), list);
}

}  // namespace mv
