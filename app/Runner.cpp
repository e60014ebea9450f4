/*
 * Builds a game without a window and steps it frame by frame. The constructor wires up engine,
 * backend and scene; PlayLevel's waits and RunAutoplay's loop both advance through Frame, so they
 * share one order of steps.
 */
#include "app/Runner.h"

#include "core/Main.h"
#include "menu/Menu.h"
#include "scenes/GameScene.h"

namespace mv {

Session::Session(const SessionDesc& desc) : stop_(desc.stop) {
    EngineDesc e;
    e.width = desc.width;
    e.height = desc.height;
    e.seed = desc.seed;
    e.store = desc.store;
    e.resources = desc.resources;
    e.text = desc.text;
    e.audio = &audio_;
    engine_ = std::make_unique<Engine>(e);
    if (desc.today)
        engine_->system.today = desc.today;
    backend_ = std::make_unique<HeadlessBackend>(*engine_, &audio_);
    engine_->system.deviceLanguage = desc.deviceLanguage;
    engine_->system.deviceRegion = desc.deviceRegion;
    main_ = &BuildGameScene(*engine_);
    engine_->Start();
    if (desc.pilot)
        pilot_ = std::make_unique<Pilot>(*engine_, *main_, *desc.pilot);
}

// Members go in reverse order of declaration: autoplay and pilot before the engine they were built
// on, audio_ last.
Session::~Session() = default;

void Session::Frame() {
    if (autoplay_)
        autoplay_->Act();
    if (pilot_)
        pilot_->Act();
    engine_->store().OnFrame();
    backend_->Frame();
}

// Both waits get the full maxFrames, so 100 allows up to 200 frames in all; nullopt means one of
// them ran out.
std::optional<LevelResult> Session::PlayLevel(int maxFrames) {
    Main& m = *main_;
    // The intro hands over to a menu screen; a level starts from there.
    if (!RunUntil(
            [&] {
                return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro &&
                       m.sMenu->GetLast() != 0;
            },
            maxFrames)) {
        return std::nullopt;
    }
    m.GameLoad();
    LevelResult r = LevelResult::Started(m);
    if (!RunUntil([&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish; },
                  maxFrames)) {
        return std::nullopt;
    }
    r.Finished(m);
    return r;
}

bool Session::RunAutoplay(int levels, const std::function<void(const LevelResult&)>& onLevel,
                          std::uint64_t maxFrames, int maxIdleFrames) {
    if (!pilot_)
        return false;
    autoplay_ = std::make_unique<Autoplay>(*main_, *pilot_, levels);
    autoplay_->onLevel = onLevel;
    for (std::uint64_t frames = 0; !autoplay_->done() && (maxFrames == 0 || frames < maxFrames);
         ++frames) {
        if (stop_ && stop_())
            break;
        // Tested before the frame runs, so a count equal to maxIdleFrames still gets one more.
        if (autoplay_->idleFrames() > maxIdleFrames) {
            autoplay_.reset();
            return false;
        }
        Frame();
    }
    // Frame lets autoplay_ act whenever it is set; left in place, it would still act in later
    // Frame or PlayLevel calls.
    autoplay_.reset();
    return true;
}

}  // namespace mv
