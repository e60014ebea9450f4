// window_play: frame times of the real game in a window while the pilot plays levels. The
// game steps a fixed 1/61 s per frame and is not paced, so each frame lasts as long as the
// machine takes to run and draw it; vsync is off. Only frames of play count, not the menus.
//
//   window_play [FRAMES] [WIDTHxHEIGHT] [PRESET [exact]]  (default: 2000 1080x1920, the game's)
//
// PRESET forces a graphics quality preset (2 to 5) whatever the settings choose; with `exact`
// it is drawn as its table says even on a software rasterizer, where the game draws every
// preset as 3.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WindowMain.h"
#include "bench/FrameStats.h"
#include "core/Main.h"
#include "platform/scene/Engine.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    int width = 1080, height = 1920;
    const int forcedPreset = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool exact = argc > 4 && std::string(argv[4]) == "exact";
    if ((argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) || frames < 1 ||
        width < 16 || height < 16 || (argc > 3 && (forcedPreset < 2 || forcedPreset > 5)) ||
        (argc > 4 && !exact)) {
        std::fprintf(stderr, "usage: window_play [FRAMES] [WIDTHxHEIGHT] [PRESET 2-5 [exact]]\n");
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    Clock::time_point last{};
    bool playing = false;
    int screenW = 0, screenH = 0, preset = 0;
    double firstFrame = -1.0;
    bool drawn = false;
    mv::bench::Memory memory;

    mv::WindowOptions o;
    o.width = width;
    o.height = height;
    o.seed = 3;
    o.data = std::filesystem::path(MIRVANE_SOURCE_DIR) / "assets";
    o.pilot = mv::PilotOptions{};
    o.autoplay = 1000000;  // more than fit in the frames asked for
    o.fixedStep = 1.0f / 61.0f;
    o.exactPresets = exact;
    o.afterFrame = [&](mv::Engine& e, mv::Main& m) {
        e.display.vsync = false;
        if (forcedPreset)
            e.display.qualityPreset = forcedPreset;
        playing = m.state == mv::kStatePlaying;
        screenW = e.display.width;
        screenH = e.display.height;
        preset = e.display.qualityPreset;
    };
    // Called once per loop, after the swap: the time between two calls is one whole frame.
    o.stopWhen = [&] {
        const Clock::time_point now = Clock::now();
        if (!drawn) {
            drawn = true;
            firstFrame = mv::bench::SecondsSinceLaunch();
        }
        if (playing && last != Clock::time_point{})
            times.push_back(std::chrono::duration<double>(now - last).count());
        last = now;
        const bool enough = times.size() >= static_cast<std::size_t>(frames);
        // Read while the game still runs: its window, its sound and its GL objects count.
        if (enough)
            memory = mv::bench::ReadMemory();
        return enough;
    };
    const int code = mv::RunWindow(o);
    if (code != 0 || times.empty())
        return code != 0 ? code : 1;
    char what[96];
    std::snprintf(what, sizeof what, "game in play %dx%d, quality preset %d%s", screenW, screenH,
                  preset, exact ? " (exact)" : "");
    mv::bench::PrintFrameStats(what, "game", preset, std::move(times), firstFrame, memory);
    return 0;
}
