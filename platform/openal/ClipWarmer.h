// Decoding the learned language's clips ahead of their first use, for the OpenAL device.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define MIRVANE_CLIP_THREADS 1
#include <thread>
#else
#define MIRVANE_CLIP_THREADS 0
#endif

#include "platform/data/Clip.h"
#include "platform/openal/OpenAlBackend.h"

namespace mv {

// Decodes clips ahead of their first use, so that the frame that needs one finds it ready: on
// a worker thread of its own, or, where there are no threads (the web build), a few clips per
// Step() from the frame loop.
class ClipWarmer {
public:
    ClipWarmer() = default;
    ~ClipWarmer() { Stop(); }
    ClipWarmer(const ClipWarmer&) = delete;
    ClipWarmer& operator=(const ClipWarmer&) = delete;

    // Drops the clips given before (a clip being decoded is finished first) and warms these.
    void Warm(std::vector<std::shared_ptr<Clip>> clips);
    // Drops the clips given before; returns once no decode of them runs.
    void Stop();
    // Without threads: decodes waiting clips for about `budget`, at least one. With threads
    // nothing: the worker does it.
    void Step(std::chrono::microseconds budget);
    // Clips given to the last Warm() that are decoded or released.
    bool done() const;

private:
    std::vector<std::shared_ptr<Clip>> clips_;
#if MIRVANE_CLIP_THREADS
    std::jthread worker_;
#else
    std::size_t next_ = 0;
#endif
};

}  // namespace mv
