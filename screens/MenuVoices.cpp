// Waiting for the learned language's voices: where they come on demand (the web build
// fetches each language's clips once it is chosen), a level asked for before they are in
// waits on this screen, which shows how far they are and starts the level when they are.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/data/Resources.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

constexpr int kShownFailure = -2;

// What the screen shows of a fetch: its percentage, or the failure.
int Shown(const FolderFetch& f) {
    if (f.failed)
        return kShownFailure;
    return static_cast<int>(std::floor(std::clamp(f.progress, 0.0f, 1.0f) * 100.0f));
}

}  // namespace

bool Main::VoicesAskable() const {
    if (!engine().resources().FetchesOnDemand())
        return true;
    return !voicesHeld_ && sMenu->GetLast() != kScreenLanguages;
}

void Main::WhenVoiced(std::function<void()> start) {
    // A level is asked for: its voices are wanted now, and start it at once where they are in.
    voicesHeld_ = false;
    VoicesFollow();
    if (!voicesPending_) {
        start();
        return;
    }
    afterVoices_ = std::move(start);
    voicesShown_ = -1;
    MenuVoices();
}

void Main::VoicesFollow() {
    if (!voicesPending_ || !VoicesAskable())
        return;
    const FolderFetch f = engine().resources().Fetch(VoiceFolder());
    if (f.ready) {
        LoadPhrases();
        if (voicesPending_)
            return;  // gone again meanwhile; the next frame asks anew
        const bool waiting = sMenu->GetLast() == kScreenVoices;
        std::function<void()> start = std::move(afterVoices_);
        afterVoices_ = nullptr;
        if (waiting) {
            sMenu->Close();
            if (start)
                start();
        }
        return;
    }
    if (sMenu->GetLast() == kScreenVoices && Shown(f) != voicesShown_)
        MenuVoices();
}

void Main::MenuVoices() {
    using namespace screens;
    if (sMenu->GetLast() == kScreenVoices)
        sMenu->Close();
    const FolderFetch f = engine().resources().Fetch(VoiceFolder());
    voicesShown_ = Shown(f);
    auto cancel = [this](int) {
        afterVoices_ = nullptr;
        if (sMenu->GetLast() == kScreenVoices)
            sMenu->Close();
    };
    // The cancel stands second whatever the state, so that its place never moves.
    const bool failed = voicesShown_ == kShownFailure;
    // U+00A0 keeps the number with its sign.
    const std::string text = failed ? Phrase(*this, kPhraseVoicesFailed)
                                    : Phrase(*this, kPhraseVoicesComing) + "\n" +
                                          std::to_string(voicesShown_) + "\u00a0%";
    MenuList list = MakeMenuList({
        TextItem(kPlaceCentre, kStyleMessage, text, Vec2(0.0f, 1.3f)),
        TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseCancel), Vec2(0.0f, 0.7f),
                   cancel),
    });
    if (failed) {
        list->push_back(TextButton(kPlaceCentre, kStyleDialogButton, Phrase(*this, kPhraseTryAgain),
                                   Vec2(0.0f, 0.3f), [this](int) {
                                       engine().resources().Retry(VoiceFolder());
                                       MenuVoices();
                                   }));
    }
    sMenu->Open(kScreenVoices, kStyleDialogLayer, kStyleDialogHead, kStyleDialogItems, {}, list);
}

}  // namespace mv
