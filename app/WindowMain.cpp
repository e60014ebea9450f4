#include "app/WindowMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "app/Autoplay.h"
#include "core/Main.h"
#include "core/TextLines.h"
#include "menu/Menu.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/PicturesFolder.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/gl/GlRenderer.h"
#include "platform/openal/AlAudio.h"
#include "platform/scene/Engine.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/text/FontMetrics.h"
#include "scenes/GameScene.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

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

GlWindowDesc WindowDesc(const WindowOptions& options) {
    GlWindowDesc wd;
    wd.width = options.width;
    wd.height = options.height;
    wd.forceDesktopGl = options.forceDesktopGl;
    wd.fitMonitor = options.fitMonitor;
    // A size asked for is for this run alone: the last run's window is not taken then.
    if (options.fitMonitor && options.store)
        wd.placement = LoadPlacement(*options.store);
    wd.pads = options.pads;
    return wd;
}

bool MakeCaptureFolder(const std::filesystem::path& dir) {
    if (dir.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mirvane: cannot make the capture folder %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

EngineDesc EngineDescFor(const WindowOptions& options, const GlWindow& window, Resources& resources,
                         AudioDevice& audio, const FontTextMetrics& fonts) {
    EngineDesc desc;
    desc.width = window.framebufferWidth();
    desc.height = window.framebufferHeight();
    desc.seed = options.seed;
    desc.store = options.store;
    desc.resources = &resources;
    desc.audio = &audio;
    // The renderer draws with the same font data the game measures with.
    desc.text = &fonts;
    return desc;
}

// The frame loop over what RunWindow made: each frame the pilot moves, the game steps, the
// frame is drawn, captured and shown, and the next waits for its time.
class FrameLoop {
public:
    FrameLoop(const WindowOptions& options, GlWindow& window, Engine& engine, AlAudio& audio,
              GlRenderer& renderer, Main& main, Pilot* pilot, Autoplay* autoplay)
        : options_(options),
          window_(window),
          engine_(engine),
          audio_(audio),
          renderer_(renderer),
          main_(main),
          pilot_(pilot),
          autoplay_(autoplay) {}

    // Until the window closes or the run is over; the process exit code.
    int Run() {
        double last = GlWindow::Now();
        while (window_.Poll()) {
            const double frameStart = GlWindow::Now();
            const float real = static_cast<float>(frameStart - last);
            last = frameStart;
            const float dt = options_.fixedStep > 0.0f ? options_.fixedStep
                                                       : std::clamp(real, 0.0f, kMaxFrameTime);
            if (const std::optional<int> end = Drive())
                return *end;
            engine_.store().OnFrame();
            engine_.Frame(dt, options_.fixedStep > 0.0f ? dt : real);
            audio_.Update();
            if (options_.afterFrame)
                options_.afterFrame(engine_, main_);
            Show();
            if (options_.stopWhen && options_.stopWhen())
                return 0;
            if (options_.maxFrames > 0 && ++frames_ >= options_.maxFrames)
                return 0;
            Pace(frameStart);
        }
        return 0;
    }

private:
    // The pilot's moves for this frame; the exit code once the autoplay is through.
    std::optional<int> Drive() {
        if (autoplay_) {
            if (autoplay_->done())
                return 0;
            if (static_cast<std::uint64_t>(autoplay_->idleFrames()) > kLevelFrameLimit) {
                std::fprintf(stderr, "mirvane: the game got stuck before level %d finished\n",
                             autoplay_->played() + 1);
                return 1;
            }
            autoplay_->Act();
        }
        if (pilot_)
            pilot_->Act();
        return std::nullopt;
    }

    void Show() {
        window_.SetVsync(engine_.display.vsync);
        const int w = window_.framebufferWidth(), h = window_.framebufferHeight();
        renderer_.Draw(w, h);
        CaptureOnSchedule(w, h);
        CaptureNamed(w, h);
        CaptureAskedFor(w, h);
        window_.Swap();
    }

    void CaptureOnSchedule(int w, int h) {
        if (nextCapture_ <= 0.0 || engine_.time.gameTime < nextCapture_)
            return;
        char name[32];
        std::snprintf(name, sizeof name, "%08lld.png",
                      static_cast<long long>(std::llround(engine_.time.gameTime * 100.0)));
        if (!renderer_.Capture(CapturePath(options_.captureDir, name), w, h)) {
            std::fprintf(stderr, "mirvane: cannot write the screenshot %s\n", name);
        }
        // The first slot after now in one step: walking there a slot at a time would never
        // end for an interval far below a frame.
        const double now = engine_.time.gameTime, every = options_.captureEvery;
        nextCapture_ = (std::floor(now / every) + 1.0) * every;
        if (!(nextCapture_ > now))
            nextCapture_ = std::nextafter(now, std::numeric_limits<double>::infinity());
    }

    void CaptureNamed(int w, int h) {
        if (engine_.display.pendingCapture.empty())
            return;
        const std::string path = CapturePath(options_.captureDir, engine_.display.pendingCapture);
        engine_.display.pendingCapture.clear();
        if (!renderer_.Capture(path, w, h)) {
            std::fprintf(stderr, "mirvane: cannot write the screenshot %s\n", path.c_str());
        }
    }

    // The player's screenshot: in the --capture folder when there is one, else in their
    // pictures folder, by the date and time. The player is told where on the screen, and on
    // stderr once for each folder; a picture that cannot be written says why on both.
    void CaptureAskedFor(int w, int h) {
        Display& display = engine_.display;
        if (!display.captureAsked)
            return;
        display.captureAsked = false;
        const std::filesystem::path folder = options_.captureDir.empty()
                                                 ? ScreenshotFolder(UserFolderEnv::FromProcess())
                                                 : options_.captureDir;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::string error;
        std::filesystem::path file = NewScreenshotFile(folder, local, &error);
        if (!file.empty() && !renderer_.Capture(file.string(), w, h)) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            error = "cannot write " + file.string();
            file.clear();
        }
        if (file.empty()) {
            std::fprintf(stderr, "mirvane: the screenshot was not saved: %s\n", error.c_str());
            display.CaptureNote(screens::Phrase(main_, screens::kPhraseScreenshotNotSaved) + "\n" +
                                (folder.empty() ? error : folder.string()));
            return;
        }
        if (folder != toldFolder_) {
            std::fprintf(stderr, "mirvane: screenshots are saved in %s\n", folder.c_str());
            toldFolder_ = folder;
        }
        display.CaptureNote(screens::Phrase(main_, screens::kPhraseScreenshotSaved) + "\n" +
                            file.string());
    }

    void Pace(double frameStart) const {
        // Vsync off: the game keeps its own pace. A fixed-step run is a recording, not play:
        // it goes as fast as the machine draws.
        const int fps = engine_.display.targetFrameRate;
        if (fps > 0 && !engine_.display.vsync && options_.fixedStep <= 0.0f) {
            const double until = frameStart + 1.0 / fps;
            const double wait = until - GlWindow::Now();
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }

    const WindowOptions& options_;
    GlWindow& window_;
    Engine& engine_;
    AlAudio& audio_;
    GlRenderer& renderer_;
    Main& main_;
    Pilot* pilot_;
    Autoplay* autoplay_;
    double nextCapture_ = options_.captureEvery > 0.0f ? options_.captureEvery : -1.0;
    std::uint64_t frames_ = 0;
    std::filesystem::path toldFolder_;  // the folder stderr last named for screenshots
};

}  // namespace

int RunWindow(const WindowOptions& options) {
    FolderResources resources(options.data);
    // The window shows text only with a font it can draw with (the data folder's, else the
    // system's; one that draws what the interface writes first): without one the game could
    // not be played, so it says why and ends before it opens anything.
    std::string error;
    std::unique_ptr<FontTextMetrics> fonts =
        LoadGameFonts(resources, InterfaceCodePoints(resources), &error);
    if (!fonts) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }

    GlWindow window;
    if (!window.Open(WindowDesc(options), &error)) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }
    if (!MakeCaptureFolder(options.captureDir))
        return 1;

    AlAudio audio;
    Engine engine(EngineDescFor(options, window, resources, audio, *fonts));
    UseSystemUrlOpener(engine.system);
    engine.system.deviceLanguage = DeviceLanguage();
    if (options.today)
        engine.system.today = options.today;
    engine.system.deviceRegion = DeviceRegion();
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
    const int code =
        FrameLoop(options, window, engine, audio, renderer, main, pilot.get(), autoplay.get())
            .Run();
    // Where the next run opens; a run of a size asked for leaves the last one's as it was.
    if (options.fitMonitor)
        SavePlacement(engine.store(), window.Placement());
    return code;
}

}  // namespace mv
