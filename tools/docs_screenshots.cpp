// docs_screenshots: plays through the screens the README shows, tapping the buttons as a
// player would, and saves one picture of each into a folder (docs/ by default).
//
//   docs_screenshots [--out DIR] [--data DIR]
//
// It needs a display (tools/make_screenshots.sh runs it under Xvfb). Every run starts from an
// empty store with the same seed and a fixed game time per frame, so the pictures come out
// the same on any machine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Pilot.h"
#include "app/WindowMain.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "screens/ScreenPaths.h"

namespace {

namespace fs = std::filesystem;
using namespace mv;

// One stop on the way through the game: wait until `ready` holds, call `prepare` (if any),
// give the screen `settle` frames to finish its animations, save `shot` (if any), then tap
// `tap` (if any).
struct Step {
    const char* what;
    std::function<bool(const Main&)> ready;
    int settle;
    const char* shot;
    std::string tap;
    std::function<void(Main&)> prepare = nullptr;
};

// Past this many frames on one step the game is not going where the script expects.
constexpr int kStepFrameLimit = 61 * 180;

bool Shows(const Main& m, int screen) {
    return m.state == kStateMenus && m.sMenu->GetLast() == screen;
}

std::vector<Step> Script() {
    using namespace screens;
    constexpr int kRussian = 1;  // language slot whose interface texts are Cyrillic
    constexpr int kFrench = 3;   // its written numbers are the longest to read
    auto on = [](int screen) { return [screen](const Main& m) { return Shows(m, screen); }; };
    return {
        // A first start offers the languages: English stays, French is to be learned (two
        // steps on from Russian, the first offered).
        {"the first languages screen", on(kScreenLanguages), 30, nullptr,
         ItemPath(kScreenLanguages, 4) + "/Button_right"},
        {"Spanish chosen",
         [](const Main& m) { return Shows(m, kScreenLanguages) && m.gameLangDest == 2; }, 10,
         nullptr, ItemPath(kScreenLanguages, 4) + "/Button_right"},
        {"French chosen",
         [](const Main& m) { return Shows(m, kScreenLanguages) && m.gameLangDest == kFrench; }, 10,
         nullptr, BackPath(kScreenLanguages)},
        {"the main screen", on(kScreenMain), 90, "main_menu.png", kPathPlay},
        // The first free level of the numbers 10 to 99, as a player would pick it with the
        // choosers: the written number shows with the voice.
        {"the play screen", on(kScreenPlay), 60, "play_screen.png", kPathStart,
         [](Main& m) {
             m.gamePart = 1;
             const auto& row = m.langIntro[static_cast<std::size_t>(m.gameLangDest)][1];
             m.gameLevel = static_cast<int>(row.size()) - 1;
             m.MenuPlay();
         }},
        // A long written number on screen, a moment after it came.
        {"a level with a long written number",
         [](const Main& m) { return m.state == kStatePlaying && m.tmPhrase->text.size() >= 16; },
         20, "level.png", "Canvas/Interface/Menu"},
        {"the pause screen",
         [](const Main& m) {
             return m.state == kStatePaused && m.sMenu->GetLast() == kScreenPause;
         },
         30, "pause.png", kPathPauseContinue},
        {"the finish screen", on(kScreenFinish), 120, "finish.png", {}},
        // The review request as a build with a store page shows it after a perfect level.
        {"the review request", on(kScreenFinish), 30, "message.png", kPathMessageClose,
         [](Main& m) { m.MenuMessage(); }},
        // --- The review of the numbers lost, on the finish screen ---
        // The same French level as if three of its numbers had been lost, one of them twice:
        // a wrong digit, a gate missed, two digits swapped.
        {"the review of the numbers lost",
         on(kScreenFinish),
         90,
         "finish_review.png",
         {},
         [](Main& m) {
             m.levelLost = {{97, {9, 1}, 91}, {74, {7}, -1}, {81, {1, 8}, 18}, {97, {}, -1}};
             m.levelData.framesOk = m.LevelSize() - 4;
             m.MenuFinish();
             // Scrolled down as far as the list goes, as a player would to read it.
             if (Node* items = m.sMenu->layers.back()->Child("Items"))
                 items->Get<ScrollView>()->scroll = UiMaxScroll(*items);
         }},
        // --- end of the review ---
        {"the finish screen again", on(kScreenFinish), 10, nullptr, BackPath(kScreenFinish)},
        {"the main screen again", on(kScreenMain), 30, nullptr, kPathLanguages},
        {"the languages screen", on(kScreenLanguages), 30, nullptr,
         ItemPath(kScreenLanguages, 1) + "/Button_right"},
        {"the languages screen in Russian",
         [](const Main& m) { return Shows(m, kScreenLanguages) && m.gameLangSrc == kRussian; },
         60,
         "languages_ru.png",
         {}},
    };
}

// ---- The correction of a lost frame: its own steps, played after the tour above ----
// A French voice-only level of the numbers 10 to 99; the pilot now steers wrong at times, and
// the picture is taken while a correction shows in the written number's place.
// A step's prepare sets this; the pilot is made again with it before the next frame.
std::optional<PilotOptions> gNextPilot;

std::vector<Step> CorrectionSteps() {
    using namespace screens;
    auto on = [](int screen) { return [screen](const Main& m) { return Shows(m, screen); }; };
    return {
        {"the languages screen, left for the correction", on(kScreenLanguages), 1, nullptr,
         BackPath(kScreenLanguages)},
        {"the main screen, for the correction", on(kScreenMain), 10, nullptr, kPathPlay},
        {"a voice-only level chosen", on(kScreenPlay), 10, nullptr, kPathStart,
         [](Main& m) {
             m.gamePart = 1;
             const auto& row = m.langIntro[static_cast<std::size_t>(m.gameLangDest)][1];
             m.gameLevel = static_cast<int>(row.size()) + 12;  // stage -5: heard, not written
             m.MenuPlay();
             gNextPilot = PilotOptions{0.35f, -1, 5};
         }},
        {"a correction during the level",
         [](const Main& m) { return m.state == kStatePlaying && m.CorrectionShown(); },
         30,
         "correction.png",
         {}},
        // A written level: the correction on its line below the next number's written form.
        {"the voice-only level left",
         [](const Main& m) { return m.state == kStatePlaying; },
         1,
         nullptr,
         {},
         [](Main& m) { m.GameFinish(); }},
        {"a written level chosen",
         on(kScreenFinish),
         10,
         nullptr,
         {},
         [](Main& m) {
             const auto& row = m.langIntro[static_cast<std::size_t>(m.gameLangDest)][1];
             m.gameLevel = static_cast<int>(row.size()) + 2;  // stage -15: written
             m.GameLoad();
         }},
        {"a correction under a written number",
         [](const Main& m) {
             return m.state == kStatePlaying && m.CorrectionShown() && !m.tmPhrase->text.empty();
         },
         20,
         "correction_written.png",
         {}},
    };
}
// ---- end of the correction's steps ----

// ---- The first start's steering hint: a run of its own ----
// A new player on a phone-shaped window (412 x 915, the browser tests' phone): the first
// languages screen's continue, the main screen, the play screen's start, and the first
// level, taken once its first number has been said, before any lane change, with the hint
// low on the screen. Nothing steers in this run, so the hint stays.
std::vector<Step> FirstStartSteps() {
    using namespace screens;
    auto on = [](int screen) { return [screen](const Main& m) { return Shows(m, screen); }; };
    return {
        {"the first languages screen, for the hint", on(kScreenLanguages), 30, nullptr,
         kPathLanguagesContinue},
        {"the main screen, for the hint", on(kScreenMain), 30, nullptr, kPathPlay},
        {"the play screen, for the hint", on(kScreenPlay), 30, nullptr, kPathStart},
        {"the first level's steering hint",
         [](const Main& m) {
             return m.state == kStatePlaying && m.SteerHintShown() && m.replayNum >= 0 &&
                    !m.tmPhrase->text.empty();
         },
         45,
         "first_hint.png",
         {}},
    };
}
// ---- end of the first start's steering hint ----

// ---- The slow voice: a run of its own ----
// A new player on a phone-shaped window chooses the slow voice on the settings screen (taken
// with "Slow" showing) and plays the first level, taken once its first number has been said.
std::vector<Step> SlowVoiceSteps() {
    using namespace screens;
    auto on = [](int screen) { return [screen](const Main& m) { return Shows(m, screen); }; };
    // The voice speed's chooser, the last of the seven settings.
    const std::string speed = ItemPath(kScreenSettings, 13) + "/Button_right";
    return {
        {"the first languages screen, for the slow voice", on(kScreenLanguages), 30, nullptr,
         kPathLanguagesContinue},
        {"the main screen, for the slow voice", on(kScreenMain), 30, nullptr, kPathSettings},
        {"the settings screen", on(kScreenSettings), 30, nullptr, speed},
        {"the slow voice chosen",
         [](const Main& m) {
             return Shows(m, kScreenSettings) && m.gameVoiceSpeed == Main::kVoiceSlow;
         },
         20, "slow_voice_settings.png", BackPath(kScreenSettings)},
        {"the main screen, slow", on(kScreenMain), 30, nullptr, kPathPlay},
        {"the play screen, slow", on(kScreenPlay), 30, nullptr, kPathStart},
        {"a level with the slow voice",
         [](const Main& m) {
             return m.state == kStatePlaying && m.replayNum >= 0 && !m.tmPhrase->text.empty();
         },
         45,
         "slow_voice.png",
         {}},
    };
}
// ---- end of the slow voice ----

// One window run of `steps` from an empty store in memory, at a fixed seed and fixed frame
// steps, so that the pictures come out the same on any machine. `first` prepares the game
// before the first frame's pilot; `steer` lets the pilot steer in levels (it only taps
// otherwise, and a hint that goes at the first lane change stays).
struct Run {
    int width = 540, height = 960;
    std::vector<Step> steps;
    PilotOptions pilot;
    std::function<void(Main&)> first;
    bool steer = true;
};

bool Play(const Run& run, const fs::path& out, const fs::path& data) {
    std::size_t step = 0;
    int waited = 0;    // frames spent on the current step
    int settled = -1;  // frames since the step's screen showed, -1 while it has not
    bool failed = false;
    std::unique_ptr<Pilot> pilot;
    WindowOptions o;
    o.width = run.width;
    o.height = run.height;
    o.seed = 11;
    o.data = data;
    o.captureDir = out;
    o.fixedStep = 1.0f / 61.0f;
    o.afterFrame = [&](Engine& e, Main& m) {
        if (!pilot) {
            // English screens whatever the machine's locale; the intro has not handed over yet.
            e.system.deviceLanguage = "en";
            if (run.first)
                run.first(m);
            pilot = std::make_unique<Pilot>(e, m, run.pilot);
        }
        if (gNextPilot) {
            pilot = std::make_unique<Pilot>(e, m, *gNextPilot);
            gNextPilot.reset();
        }
        // The steering during a level, and the release of each tap.
        if (run.steer || m.state != kStatePlaying)
            pilot->Act();
        if (step >= run.steps.size() || failed)
            return;
        const Step& s = run.steps[step];
        if (++waited > kStepFrameLimit) {
            std::fprintf(stderr, "docs_screenshots: gave up waiting for %s\n", s.what);
            failed = true;
            return;
        }
        if (settled < 0) {
            if (!s.ready(m))
                return;
            settled = 0;
            if (s.prepare)
                s.prepare(m);
        }
        if (settled < s.settle) {
            ++settled;
            if (settled == s.settle && s.shot) {
                e.display.Capture(s.shot);
                std::printf("%s: %s\n", s.shot, s.what);
            }
            return;
        }
        // The tap waits for the pointer to be free (the previous tap's release).
        if (!s.tap.empty() && !pilot->Tap(s.tap))
            return;
        ++step;
        waited = 0;
        settled = -1;
    };
    // One more frame after the last step, so its capture is written.
    bool last = false;
    o.stopWhen = [&] {
        if (failed)
            return true;
        const bool through = step >= run.steps.size();
        const bool stop = through && last;
        last = through;
        return stop;
    };
    return RunWindow(o) == 0 && !failed;
}

[[noreturn]] void Usage(const char* message) {
    std::fprintf(stderr, "docs_screenshots: %s\nusage: docs_screenshots [--out DIR] [--data DIR]\n",
                 message);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(MIRVANE_SOURCE_DIR) / "docs";
    fs::path data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if ((a == "--out" || a == "--data") && i + 1 < argc) {
            (a == "--out" ? out : data) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::puts("usage: docs_screenshots [--out DIR] [--data DIR]");
            return 0;
        } else {
            Usage(("unknown option " + std::string(a)).c_str());
        }
    }

    Run tour;
    tour.steps = Script();
    for (Step& s : CorrectionSteps())
        tour.steps.push_back(std::move(s));
    tour.pilot = PilotOptions{0.0f, -1, 3};
    // The shortest level length keeps the run to a few seconds of play.
    tour.first = [](Main& m) { m.gameLevelSize = 0; };
    if (!Play(tour, out, data))
        return 1;
    // A new player on a phone-shaped window (the browser tests' phone). Nothing steers, so
    // the hint stays.
    Run firstStart;
    firstStart.width = 412;
    firstStart.height = 915;
    firstStart.steps = FirstStartSteps();
    firstStart.steer = false;
    if (!Play(firstStart, out, data))
        return 1;
    Run slowVoice;
    slowVoice.width = 412;
    slowVoice.height = 915;
    slowVoice.steps = SlowVoiceSteps();
    if (!Play(slowVoice, out, data))
        return 1;
    std::printf("screenshots in %s\n", out.c_str());
    return 0;
}
