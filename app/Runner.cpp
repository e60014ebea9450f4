#include "app/Runner.h"

#include <cstdio>

#include "core/Main.h"
#include "menu/Menu.h"
#include "scenes/GameScene.h"

namespace mv {

std::string LevelResult::Json() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"lang\":%d,\"part\":%d,\"level\":%d,\"master\":%d,\"size\":%d,"
                  "\"frames_ok\":%d,\"steps_ok\":%d}",
                  lang, part, level, master, size, framesOk, stepsOk);
    return buf;
}

Session::Session(const SessionDesc& desc) {
    EngineDesc e;
    e.width = desc.width;
    e.height = desc.height;
    e.seed = desc.seed;
    e.store = desc.store;
    e.resources = desc.resources;
    e.audio = &audio_;
    engine_ = std::make_unique<Engine>(e);
    backend_ = std::make_unique<HeadlessBackend>(*engine_, &audio_);
    main_ = &BuildGameScene(*engine_);
    engine_->Start();
    if (desc.pilot) pilot_ = std::make_unique<Pilot>(*engine_, *main_, *desc.pilot);
}

Session::~Session() = default;

void Session::Frame() {
    if (pilot_) pilot_->Act();
    backend_->Frame();
}

std::optional<LevelResult> Session::PlayLevel(int maxFrames) {
    Main& m = *main_;
    // The intro hands over to a menu screen; a level starts from there.
    if (!RunUntil([&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro &&
                               m.sMenu->GetLast() != 0; },
                  maxFrames)) {
        return std::nullopt;
    }
    LevelResult r;
    r.lang = m.gameLangDest;
    r.part = m.gamePart;
    r.level = m.gameLevel;
    m.GameLoad();
    r.master = m.levelData.master;
    r.size = m.LevelSize();
    if (!RunUntil([&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish; },
                  maxFrames)) {
        return std::nullopt;
    }
    r.framesOk = m.levelData.framesOk;
    r.stepsOk = m.levelData.stepsOk;
    return r;
}

}  // namespace mv
