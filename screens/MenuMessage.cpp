// The review request, shown over the finish screen a little after a perfect result.
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

Task Main::StartMenuMessage(int n) {
    co_await WaitSeconds{2.0f};
    // A level started meanwhile: drop the request and keep "review" as it was, so a later
    // perfect level in the same window can ask again.
    if (state != kStateMenus)
        co_return;
    // Nothing to review in a build without the game's store page; "review" stays unasked.
    if (appStoreIds[3].empty())
        co_return;
    SavesSave("review", n, true);
    MenuMessage();
}

void Main::MenuMessage() {
    using namespace screens;
    // Opens over whatever screen is showing; its close button removes only this layer.
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, kStyleMessage, Phrase(*this, kPhraseReviewRequest),
                 Vec2(0.0f, 1.3f)),
        TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseRateIt), Vec2(0.0f, 0.7f),
                   [this](int) { MenuReview(); }),
        TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseLater), Vec2(0.0f),
                   [this](int) {
                       if (sMenu->GetLast() == kScreenMessage)
                           sMenu->Close();
                   }),
    });
    sMenu->Open(kScreenMessage, kStyleDialogLayer, kStyleDialogHead, kStyleDialogItems, {}, list);
}

}  // namespace mv
