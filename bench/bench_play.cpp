// Speed and memory of the play loop on the headless backend, with the real assets and the
// pilot steering through injected drags, as in the end-to-end tests.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/Runner.h"
#include "bench/AllocationCounter.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/data/Resources.h"

namespace mv {
namespace {

struct Game {
    explicit Game(std::uint64_t seed) : resources(MIRVANE_SOURCE_DIR "/assets") {
        SessionDesc d;
        d.seed = seed;
        d.store = &store;
        d.resources = &resources;
        d.pilot = PilotOptions{0.0f, -1, seed};
        session = std::make_unique<Session>(d);
        // Past the intro, into a menu screen.
        session->RunUntil(
            [&] {
                Main& m = session->main();
                return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro &&
                       m.sMenu->GetLast() != 0;
            },
            61 * 10);
    }
    Main& main() { return session->main(); }
    std::uint64_t engine_frames() { return session->engine().time.frameCount; }
    // Starts the longest level (the first master level: 50 frames) and runs into steady play.
    void StartLongLevel() {
        main().gameLevel = 27;
        main().GameLoad();
        for (int i = 0; i < 61 * 3; ++i)
            session->Frame();
    }
    MemoryStore store;
    FolderResources resources;
    std::unique_ptr<Session> session;
};

// One displayed frame in the middle of a level: the pilot, steering, ring, gates, triggers,
// judging, camera and sequences. Reports heap allocations per frame.
void SteadyPlayFrame(benchmark::State& state) {
    Game g(3);
    g.StartLongLevel();
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    const bool trace = std::getenv("MIRVANE_TRACE_ALLOCATIONS") != nullptr;
    for (auto _ : state) {
        if (g.main().state != kStatePlaying) {
            state.PauseTiming();
            g.StartLongLevel();
            state.ResumeTiming();
        }
        const std::uint64_t before = bench::AllocationCount();
        bench::TraceAllocations(trace);
        g.session->Frame();
        bench::TraceAllocations(false);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    // Sanitizer builds give every coroutine frame its own allocation (platform/base/Task.h).
    if (!kTaskFramePool)
        state.SetLabel("frame pool off: sequences started in a frame count as allocations");
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(SteadyPlayFrame);

// A whole 20-frame free level, from GameLoad to the finish screen.
void WholeLevel(benchmark::State& state) {
    Game g(5);
    std::int64_t frames = 0;
    for (auto _ : state) {
        g.main().gameLevel = 12;
        const std::uint64_t before = g.engine_frames();
        auto r = g.session->PlayLevel();
        benchmark::DoNotOptimize(r);
        frames += static_cast<std::int64_t>(g.engine_frames() - before);
    }
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_level"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(WholeLevel)->Unit(benchmark::kMillisecond);

// What `mirvane --headless --autoplay 20` does: a fresh game from the intro, through the
// first-start languages screen, twenty levels played by tapping through the menus.
void AutoplayTwentyLevels(benchmark::State& state) {
    std::int64_t frames = 0, levels = 0;
    for (auto _ : state) {
        MemoryStore store;
        FolderResources resources(MIRVANE_SOURCE_DIR "/assets");
        SessionDesc d;
        d.seed = 1;
        d.store = &store;
        d.resources = &resources;
        d.pilot = PilotOptions{0.0f, -1, 1};
        Session session(d);
        const bool ok = session.RunAutoplay(20, [&](const LevelResult&) { ++levels; });
        if (!ok)
            state.SkipWithError("the game got stuck");
        frames += static_cast<std::int64_t>(session.engine().time.frameCount);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(AutoplayTwentyLevels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mv
