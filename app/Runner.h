// A headless game session: the engine, the scene, the backend and, when asked, the pilot.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Pilot.h"
#include "platform/Engine.h"
#include "platform/headless/HeadlessBackend.h"

namespace mv {

class Main;

struct SessionDesc {
    int width = 1080;
    int height = 1920;
    std::uint64_t seed = 1;
    Store* store = nullptr;          // default: in memory
    Resources* resources = nullptr;  // default: none
    std::optional<PilotOptions> pilot;
};

// What one finished level came to.
struct LevelResult {
    int lang = 0, part = 0, level = 0, master = 0;
    int size = 0, framesOk = 0, stepsOk = 0;
    std::string Json() const;
};

class Session {
public:
    explicit Session(const SessionDesc& desc);
    ~Session();

    Engine& engine() { return *engine_; }
    Main& main() { return *main_; }
    Pilot* pilot() { return pilot_.get(); }

    // One displayed frame (the pilot acts first).
    void Frame();
    // Frames until `done` holds or `maxFrames` have run; false on running out.
    template <class F>
    bool RunUntil(F&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Waits for the menus, starts the current level and plays it to the finish screen.
    std::optional<LevelResult> PlayLevel(int maxFrames = 61 * 60 * 30);

private:
    HeadlessAudio audio_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessBackend> backend_;
    std::unique_ptr<Pilot> pilot_;
    Main* main_ = nullptr;
};

}  // namespace mv
