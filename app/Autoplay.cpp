#include "app/Autoplay.h"

#include <cstdio>
#include <string>

#include "app/Pilot.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "screens/ScreenPaths.h"

namespace mv {

std::string LevelResult::Json() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"lang\":%d,\"part\":%d,\"level\":%d,\"master\":%d,\"size\":%d,"
                  "\"frames_ok\":%d,\"steps_ok\":%d,\"stars\":%d,",
                  lang, part, level, master, size, framesOk, stepsOk, stars);
    std::string json = buf;
    // A drill names its numbers, as its finish screen does.
    if (!drill.empty())
        json += "\"drill\":\"" + drill + "\",";
    json += "\"lost\":[";
    for (std::size_t i = 0; i < lost.size(); ++i) {
        const int took = lost[i].took;
        std::snprintf(buf, sizeof buf, "%s{\"number\":%d,\"took\":%s}", i ? "," : "",
                      lost[i].number, took < 0 ? "null" : std::to_string(took).c_str());
        json += buf;
    }
    return json + "]}";
}

LevelResult LevelResult::Started(const Main& m) {
    LevelResult r;
    r.lang = m.gameLangDest;
    r.part = m.gamePart;
    r.level = m.gameLevel;
    r.master = m.levelData.master;
    r.size = m.LevelSize();
    if (m.Drilling())
        r.drill = m.drill.name;
    return r;
}

void LevelResult::Finished(const Main& m) {
    framesOk = m.levelData.framesOk;
    stepsOk = m.levelData.stepsOk;
    stars = m.finishStars;
    lost = m.levelLost;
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
        current_ = LevelResult::Started(m);
    }
    if (done() || pilot_.tapping() || m.state != kStateMenus)
        return;

    using namespace screens;
    const int top = m.sMenu->GetLast();
    if (top == kScreenFinish && inLevel_ && !finishSeen_) {
        finishSeen_ = true;
        inLevel_ = false;
        idle_ = 0;
        current_.Finished(m);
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
            // The practice button stands only when the screen offers it, in the place the
            // progress button takes otherwise. A drill of the command line's own numbers is
            // not on the chooser: the pilot starts it as the chooser's cards do.
            if (const Drill& drill = pilot_.options().drill; drill.Count() > 0) {
                if (!drillRefused_) {
                    m.WhenVoiced([this, &m, d = drill] {
                        if (m.DrillStart(d))
                            return;
                        drillRefused_ = true;
                        std::fprintf(stderr,
                                     "mirvane: the learned language writes fewer than "
                                     "two of the drill's numbers\n");
                    });
                }
            } else if (pilot_.options().practice && m.PracticeReady()) {
                TapFirst(kPathPractice, kPathStart);
            } else {
                TapFirst(kPathStart);
            }
            break;
        case kScreenFinish:
            // A practice round goes on with a new round ("next"). A level played while no
            // practice was offered leads back to the play screen once the record holds enough.
            if (m.Drilling()) {
                TapFirst(kPathRepeat);  // "Play again": the same drill
            } else if (pilot_.options().practice && !m.practice && m.PracticeReady()) {
                TapFirst(BackPath(kScreenFinish));
            } else {
                TapFirst(kPathNext, kPathRepeat);
            }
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
        case kScreenProgress:
        case kScreenDrills:
            TapFirst(BackPath(top));
            break;
        default:
            break;  // the intro, or nothing yet
    }
}

}  // namespace mv
