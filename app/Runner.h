// A headless game session: the engine, the scene, the backend and, when asked, the pilot.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/Pilot.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/scene/Engine.h"

namespace mv {

class Main;

struct SessionDesc {
    int width = 1080;
    int height = 1920;
    std::uint64_t seed = 1;
    Store* store = nullptr;             // default: in memory
    Resources* resources = nullptr;     // default: none
    const TextMetrics* text = nullptr;  // default: the engine's, from `resources`
    std::optional<PilotOptions> pilot;
    // The device's language and territory, as the scene start finds them (System).
    std::string deviceLanguage = "en";
    std::string deviceRegion;
    // Asked before each frame of RunAutoplay; true ends it there, as a finished run (a
    // signal to stop: the program then ends as it always does, saving what waits).
    std::function<bool()> stop;
    // Today's date for the game (System::today); null: the device's.
    std::function<int()> today;
};

class Session {
public:
    explicit Session(const SessionDesc& desc);
    ~Session();

    Engine& engine() { return *engine_; }
    Main& main() { return *main_; }
    Pilot* pilot() { return pilot_.get(); }
    HeadlessBackend& backend() { return *backend_; }

    // One displayed frame (the pilot acts first, the store tries what waits).
    void Frame();
    // Frames until `done` holds or `maxFrames` have run; false on running out.
    template <class F>
    bool RunUntil(F&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // Waits for the menus, starts the current level and plays it to the finish screen.
    std::optional<LevelResult> PlayLevel(int maxFrames = 61 * 60 * 30);
    // Plays `levels` levels (< 0: no limit) from the current screen by tapping through the
    // menus (needs a pilot); with `maxFrames` > 0 it ends after that many frames whatever it
    // has played, and when `stop` (SessionDesc) says so. False when the game stays
    // `maxIdleFrames` frames without starting or finishing a level.
    bool RunAutoplay(int levels, const std::function<void(const LevelResult&)>& onLevel,
                     std::uint64_t maxFrames = 0, int maxIdleFrames = 61 * 60 * 10);

private:
    HeadlessAudio audio_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessBackend> backend_;
    std::unique_ptr<Pilot> pilot_;
    std::unique_ptr<Autoplay> autoplay_;
    std::function<bool()> stop_;
    Main* main_ = nullptr;
};

}  // namespace mv
