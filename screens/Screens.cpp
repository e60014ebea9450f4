// The screens of the controller. Until the menu engine builds real layouts, each screen
// opens its layer by id and keeps the hand-over its callers rely on.
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/Engine.h"

namespace mv {

namespace {

// The intro's logo animation: fade in 0.5 s, hold 1 s, fade out 1 s, then hand over.
Task IntroLogo(Main& main, Menu& menu) {
    co_await WaitSeconds{2.5f};
    if (menu.GetLast() == kScreenIntro) main.GameIntroOk();
}

}  // namespace

void Main::MenuIntro() {
    sMenu->Close();
    sMenu->Open(kScreenIntro);
    engine().StartTask(*this, IntroLogo(*this, *sMenu));
}

void Main::MenuMain() {
    sMenu->Close();
    sMenu->Open(kScreenMain);
}

void Main::MenuLanguagesSrc(int val) {
    if (val >= 0 && val < static_cast<int>(langSrcArray.size())) {
        gameLangSrc = langSrcArray[val];
        SavesSave("src", gameLangSrc, true);
        LoadInterface();
    }
    sMenu->Close();
    sMenu->Open(kScreenLanguages);
}

void Main::MenuPause() {
    sMenu->Close();
    sMenu->Open(kScreenPause);
}

void Main::MenuFinish() {
    sMenu->Close();
    sMenu->Open(kScreenFinish);
}

}  // namespace mv
