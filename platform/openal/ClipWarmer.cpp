/*
 * Calls Clip::Warm on a list of shared clips, on one worker thread or in slices from Step, as
 * MIRVANE_CLIP_THREADS decides at compile time. Warm ends the previous run through Stop before it
 * takes a new list.
 */
#include "platform/openal/ClipWarmer.h"

namespace mv {

void ClipWarmer::Warm(std::vector<std::shared_ptr<Clip>> clips) {
    Stop();
    clips_ = std::move(clips);
#if MIRVANE_CLIP_THREADS
    if (clips_.empty())
        return;
    // The worker holds the clips too: they live until it is done with them, whatever the game
    // drops meanwhile.
    worker_ = std::jthread([clips = clips_](std::stop_token stop) {
        for (const std::shared_ptr<Clip>& clip : clips) {
            // Checked between clips, so Stop waits for one decode at most, not for the rest of the
            // list.
            if (stop.stop_requested())
                return;
            if (clip)
                clip->Warm();
        }
    });
#endif
}

void ClipWarmer::Stop() {
#if MIRVANE_CLIP_THREADS
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
#else
    next_ = 0;
#endif
    clips_.clear();
}

void ClipWarmer::Step([[maybe_unused]] std::chrono::microseconds budget) {
#if !MIRVANE_CLIP_THREADS
    const auto until = std::chrono::steady_clock::now() + budget;
    while (next_ < clips_.size()) {
        if (const std::shared_ptr<Clip>& clip = clips_[next_++])
            clip->Warm();
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
#endif
}

bool ClipWarmer::done() const {
    for (const std::shared_ptr<Clip>& clip : clips_) {
        // Null entries count as done, and so does an empty list.
        if (clip && !clip->decoded())
            return false;
    }
    return true;
}

}  // namespace mv
