#include "app/Autoplay.h"

#include <cstdio>

#include "app/Pilot.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/Engine.h"
#include "screens/ScreenPaths.h"

namespace mv {

std::string LevelResult::Json() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"lang\":%d,\"part\":%d,\"level\":%d,\"master\":%d,\"size\":%d,"
                  "\"frames_ok\":%d,\"steps_ok\":%d,\"stars\":%d}",
                  lang, part, level, master, size, framesOk, stepsOk, stars);
    return buf;
}

Autoplay::Autoplay(Main& main, Pilot& pilot, int levels)
    : main_(main), pilot_(pilot), levels_(levels) {}

void Autoplay::TapFirst(const std::string& a, const std::string& b) {
    if (pilot_.Tap(a))
        return;
    if (!b.empty())
        pilot_.Tap(b);
}

void Autoplay::Act() {
    ++idle_;
    Main& m = main_;
    if (m.state == kStatePlaying && !inLevel_) {
        inLevel_ = true;
        finishSeen_ = false;
        idle_ = 0;
        current_ = {};
        current_.lang = m.gameLangDest;
        current_.part = m.gamePart;
        current_.level = m.gameLevel;
        current_.master = m.levelData.master;
        current_.size = m.LevelSize();
    }
    if (done() || pilot_.tapping() || m.state != kStateMenus)
        return;

    using namespace screens;
    const int top = m.sMenu->GetLast();
    if (top == kScreenFinish && inLevel_ && !finishSeen_) {
        finishSeen_ = true;
        inLevel_ = false;
        idle_ = 0;
        current_.framesOk = m.levelData.framesOk;
        current_.stepsOk = m.levelData.stepsOk;
        current_.stars = m.finishStars;
        ++played_;
        if (onLevel)
            onLevel(current_);
        if (done())
            return;
    }
    switch (top) {
        case kScreenMain:
            TapFirst(kPathPlay);
            break;
        case kScreenPlay:
            TapFirst(kPathStart);
            break;
        case kScreenFinish:
            TapFirst(kPathNext, kPathRepeat);
            break;
        case kScreenMessage:
            TapFirst(kPathMessageClose);
            break;
        case kScreenPause:
            TapFirst(kPathPauseContinue);
            break;
        case kScreenLanguages:
        case kScreenSettings:
        case kScreenAbout:
            TapFirst(BackPath(top));
            break;
        default:
            break;  // the intro, or nothing yet
    }
}

}  // namespace mv
