#include "app/WindowMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/Autoplay.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/gl/GlRenderer.h"
#include "platform/openal/AlAudio.h"
#include "platform/scene/Engine.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/text/FontMetrics.h"
#include "scenes/GameScene.h"

namespace mv {

namespace {

// A long frame (the window dragged, the machine busy) must not throw the run far ahead.
constexpr float kMaxFrameTime = 0.1f;
// As the headless runner: a level that takes longer than half an hour at 61 frames a second
// is stuck.
constexpr std::uint64_t kLevelFrameLimit = 61ull * 60 * 30;

std::string CapturePath(const std::filesystem::path& dir, const std::string& name) {
    const std::filesystem::path p(name);
    if (p.is_absolute() || dir.empty())
        return p.string();
    return (dir / p).string();
}

}  // namespace

int RunWindow(const WindowOptions& options) {
    FolderResources resources(options.data);
    // The window shows text only with a font it can draw (the data folder's, else the
    // system's): without one the game could not be played, so it says why and ends before it
    // opens anything.
    std::string error;
    std::unique_ptr<FontTextMetrics> fonts = LoadGameFonts(resources, &error);
    if (!fonts) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }

    GlWindow window;
    GlWindowDesc wd;
    wd.width = options.width;
    wd.height = options.height;
    wd.forceDesktopGl = options.forceDesktopGl;
    wd.fitMonitor = options.fitMonitor;
    if (!window.Open(wd, &error)) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }
    if (!options.captureDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.captureDir, ec);
        if (ec) {
            std::fprintf(stderr, "mirvane: cannot make the capture folder %s: %s\n",
                         options.captureDir.c_str(), ec.message().c_str());
            return 1;
        }
    }

    AlAudio audio;

    EngineDesc desc;
    desc.width = window.framebufferWidth();
    desc.height = window.framebufferHeight();
    desc.seed = options.seed;
    desc.store = options.store;
    desc.resources = &resources;
    desc.audio = &audio;
    // The renderer draws with the same font data the game measures with.
    desc.text = fonts.get();
    Engine engine(desc);
    UseSystemUrlOpener(engine.system);
    engine.system.deviceLanguage = DeviceLanguage();
    window.Attach(engine);

    GlRenderer renderer(engine);
    renderer.SetExactPresets(options.exactPresets);
    if (!renderer.Init(window.es(), fonts.get(), &error)) {
        std::fprintf(stderr, "mirvane: %s (%s)\n", error.c_str(), window.glVersion().c_str());
        return 1;
    }

    Main& main = BuildGameScene(engine);
    if (Node* d = engine.Find("Diagnostics"))
        d->SetActive(options.diagnostics);
    engine.Start();
    std::unique_ptr<Pilot> pilot;
    std::unique_ptr<Autoplay> autoplay;
    if (options.pilot) {
        pilot = std::make_unique<Pilot>(engine, main, *options.pilot);
        autoplay = std::make_unique<Autoplay>(main, *pilot, options.autoplay);
        autoplay->onLevel = options.onLevel;
    }

    double last = GlWindow::Now();
    double nextCapture = options.captureEvery > 0.0f ? options.captureEvery : -1.0;
    std::uint64_t frames = 0;
    while (window.Poll()) {
        const double frameStart = GlWindow::Now();
        const float real = static_cast<float>(frameStart - last);
        last = frameStart;
        const float dt =
            options.fixedStep > 0.0f ? options.fixedStep : std::clamp(real, 0.0f, kMaxFrameTime);

        if (autoplay) {
            if (autoplay->done())
                return 0;
            if (static_cast<std::uint64_t>(autoplay->idleFrames()) > kLevelFrameLimit) {
                std::fprintf(stderr, "mirvane: the game got stuck before level %d finished\n",
                             autoplay->played() + 1);
                return 1;
            }
            autoplay->Act();
        }
        if (pilot)
            pilot->Act();
        engine.Frame(dt, options.fixedStep > 0.0f ? dt : real);
        audio.Update();
        if (options.afterFrame)
            options.afterFrame(engine, main);

        window.SetVsync(engine.display.vsync);
        const int w = window.framebufferWidth(), h = window.framebufferHeight();
        renderer.Draw(w, h);
        if (nextCapture > 0.0 && engine.time.gameTime >= nextCapture) {
            char name[32];
            std::snprintf(name, sizeof name, "%08lld.png",
                          static_cast<long long>(std::llround(engine.time.gameTime * 100.0)));
            if (!renderer.Capture(CapturePath(options.captureDir, name), w, h)) {
                std::fprintf(stderr, "mirvane: cannot write the screenshot %s\n", name);
            }
            while (nextCapture <= engine.time.gameTime)
                nextCapture += options.captureEvery;
        }
        if (!engine.display.pendingCapture.empty()) {
            const std::string path = CapturePath(options.captureDir, engine.display.pendingCapture);
            engine.display.pendingCapture.clear();
            if (!renderer.Capture(path, w, h)) {
                std::fprintf(stderr, "mirvane: cannot write the screenshot %s\n", path.c_str());
            }
        }
        window.Swap();
        if (options.stopWhen && options.stopWhen())
            return 0;

        if (options.maxFrames > 0 && ++frames >= options.maxFrames)
            return 0;
        // Vsync off: the game keeps its own pace. A fixed-step run is a recording, not play:
        // it goes as fast as the machine draws.
        const int fps = engine.display.targetFrameRate;
        if (fps > 0 && !engine.display.vsync && options.fixedStep <= 0.0f) {
            const double until = frameStart + 1.0 / fps;
            const double wait = until - GlWindow::Now();
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return 0;
}

}  // namespace mv
