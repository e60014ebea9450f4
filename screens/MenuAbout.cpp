// The about screen: name and version, and the ways to reach the maker.
#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuAbout() {
    using namespace screens;
    sMenu->Close();
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, kStyleLargeText, "Mirvane " + engine().system.version),
        TextItem(kPlaceCentre, kStyleText, Phrase(*this, kPhraseCredit), Vec2(0.0f, 1.3f)),
    });
    // Only the ways that lead somewhere in this build are offered. The first of them stands
    // close under the credit line, the web site apart from the address, the privacy policy
    // right under the web site.
    const auto gap = [&](float apart) { return Vec2(0.0f, list->size() == 2 ? 0.3f : apart); };
    if (!contactEmail.empty()) {
        list->push_back(TextButton(kPlaceCentre, kStyleLink, contactEmail, gap(0.3f),
                                   [this](int) { MenuEmail(); }));
    }
    if (!siteUrl.empty()) {
        list->push_back(TextButton(kPlaceCentre, kStyleLink, Phrase(*this, kPhraseWebsite),
                                   gap(0.7f), [this](int) { MenuHome(); }));
    }
    if (!privacyUrl.empty()) {
        list->push_back(TextButton(kPlaceCentre, kStyleLink, Phrase(*this, kPhrasePrivacyPolicy),
                                   gap(0.0f), [this](int) { MenuPrivacy(); }));
    }
    sMenu->Open(kScreenAbout, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems,
                BackHead(*this, Phrase(*this, kPhraseAbout)), list);
}

}  // namespace mv
