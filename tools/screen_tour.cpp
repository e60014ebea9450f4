// screen_tour: opens every screen of the game in one language pair at one window size and
// saves a picture of each, for looking the layout over by eye.
//
//   screen_tour --out DIR [--screen WxH] [--lang SRC DEST] [--number N] [--focus K]
//               [--data DIR] [--store FILE] [--today YYYY-MM-DD]
//
// Pictures are named <screen>.png; "level.png" is a level of the learned language with the
// written number N (default 97) in the overlay. With --focus K each menu is shown with the
// keyboard focus moved K times down. With --store the screens show what that store holds
// (read through a copy that is never written back), so the progress picture shows a record
// and the play screen the practice button, for instance from a store the pilot filled with
// `mirvane --headless --autoplay N --miss P --store FILE`; "progress_days.png" is the progress
// screen scrolled to its end, the chart of the last days, as of --today (default: the
// device's date). Needs a display (run it under xvfb-run).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/WindowMain.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/base/Calendar.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "screens/ScreenPaths.h"

namespace {

namespace fs = std::filesystem;
using namespace mv;

[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr,
                 "screen_tour: %s\nusage: screen_tour --out DIR [--screen WxH] [--lang SRC DEST] "
                 "[--number N] [--focus K] [--data DIR] [--store FILE] [--today YYYY-MM-DD]\n",
                 message.c_str());
    std::exit(2);
}

int Int(const char* s) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end != '\0')
        Usage(std::string("not a number: ") + s);
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out, storeFile;
    fs::path data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    int width = 540, height = 960, src = 0, dest = 3, number = 97, focus = 0;
    std::optional<int> today;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc)
                Usage(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--out") {
            out = next();
        } else if (a == "--data") {
            data = next();
        } else if (a == "--store") {
            storeFile = next();
        } else if (a == "--screen") {
            if (std::sscanf(next(), "%dx%d", &width, &height) != 2)
                Usage("--screen takes WIDTHxHEIGHT");
        } else if (a == "--lang") {
            src = Int(next());
            dest = Int(next());
        } else if (a == "--number") {
            number = Int(next());
        } else if (a == "--focus") {
            focus = Int(next());
        } else if (a == "--today") {
            today = ParseIsoDay(next());
            if (!today)
                Usage("--today takes YYYY-MM-DD");
        } else {
            Usage("unknown option " + std::string(a));
        }
    }
    if (out.empty())
        Usage("--out DIR is needed");
    fs::create_directories(out);

    struct Stop {
        const char* shot;
        std::function<void(Main&)> open;
        int settle;
    };
    const std::vector<Stop> stops = {
        {"main.png", [](Main& m) { m.MenuMain(); }, 10},
        {"play.png", [](Main& m) { m.MenuPlay(); }, 10},
        {"languages.png", [](Main& m) { m.MenuLanguages(); }, 10},
        {"settings.png", [](Main& m) { m.MenuSettings(); }, 10},
        {"about.png", [](Main& m) { m.MenuAbout(); }, 10},
        {"finish.png",
         [](Main& m) {
             m.levelData.master = -1;
             m.levelData.framesOk = 4;
             m.streakAtLevelStart = 0;  // as if the level began the streak the store has
             m.MenuFinish();
         },
         10},
        {"message.png", [](Main& m) { m.MenuMessage(); }, 10},
        {"practice.png",
         [](Main& m) {
             m.practice = true;
             m.levelData.master = -5;
             m.levelData.framesOk = 9;
             m.MenuFinish();
             m.practice = false;
         },
         10},
        {"progress.png", [](Main& m) { m.MenuProgress(); }, 10},
        {"drills.png", [](Main& m) { m.MenuDrills(); }, 10},
        {"drill_finish.png",
         [](Main& m) {
             m.practice = true;
             m.drilling = true;
             m.drill = DrillAlike(m.gameLangDest).front();
             m.levelData.master = -5;
             m.levelData.framesOk = 17;
             m.MenuFinish();
             m.practice = false;
             m.drilling = false;
         },
         10},
        {"progress_days.png",
         [](Main& m) {
             m.MenuProgress();
             Node& items = *m.sMenu->layers.back()->Child("Items");
             items.Get<ScrollView>()->scroll = UiMaxScroll(items);
         },
         10},
        {"level.png",
         [](Main& m) {
             m.sMenu->CloseAll();
             m.gamePart = 1;
             m.gameLevel = 10;
             m.GameLoad();
         },
         61 * 3},
    };
    std::size_t stop = 0;
    int settled = -1;
    bool started = false;
    std::unique_ptr<SqliteStore> store;
    if (!storeFile.empty()) {
        std::string error;
        store = SqliteStore::OpenReadOnly(storeFile, &error);
        if (!store)
            Usage("cannot read " + storeFile.string() + ": " + error);
    }
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.seed = 5;
    o.data = data;
    o.store = store.get();
    o.captureDir = out;
    o.fixedStep = 1.0f / 61.0f;
    if (today)
        o.today = [d = *today] { return d; };
    o.afterFrame = [&](Engine& e, Main& m) {
        if (!started) {
            if (m.state != kStateMenus || m.sMenu->GetLast() == kScreenIntro ||
                m.sMenu->GetLast() == 0)
                return;
            m.gameLangSrc = src;
            m.gameLangDest = dest;
            if (store)
                m.SavesLoadProgress();
            m.LoadInterface();
            m.LoadPhrases();
            started = true;
        }
        if (stop >= stops.size())
            return;
        if (settled < 0) {
            m.sMenu->CloseAll();
            stops[stop].open(m);
            settled = 0;
            return;
        }
        if (std::string_view(stops[stop].shot) == "level.png") {
            m.InterfacePhrase(m.GetPhrase(number));
            // (the written number is set again each frame: the level's own would replace it)
        } else if (settled < 2 * focus && settled % 2 == 0) {
            e.input.InjectKeyDown(Key::Down);
        } else if (settled < 2 * focus) {
            e.input.InjectKeyUp(Key::Down);
        }
        const bool level = std::string_view(stops[stop].shot) == "level.png";
        if (++settled == stops[stop].settle + (level ? 0 : 2 * focus)) {
            e.display.Capture(stops[stop].shot);
            ++stop;
            settled = -1;
        }
    };
    bool last = false;
    o.stopWhen = [&] {
        const bool through = stop >= stops.size();
        const bool done = through && last;
        last = through;
        return done;
    };
    return RunWindow(o);
}
