/*
 * Stands in for sound with a list of countdowns and steps the engine by a fixed time. A frame runs
 * the engine before the countdowns, so a clip started in it already loses that frame's time.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

namespace mv {

// Adds a voice beside those the source already has; stopping, pausing or resuming the source then
// affects them all.
void HeadlessAudio::Play(AudioSource& source, const Clip& clip, float volume) {
    voices_.push_back({&source, clip.length(), volume, false});
}

void HeadlessAudio::Stop(AudioSource& source) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &source; });
}

void HeadlessAudio::Pause(AudioSource& source) {
    for (Voice& v : voices_) {
        if (v.source == &source)
            v.paused = true;
    }
}

void HeadlessAudio::Resume(AudioSource& source) {
    for (Voice& v : voices_) {
        if (v.source == &source)
            v.paused = false;
    }
}

void HeadlessAudio::Advance(float seconds) {
    for (Voice& v : voices_) {
        if (!v.paused)
            v.remaining -= seconds;
    }
    // With steps of 0.02, a clip of 0.05 goes in the third.
    std::erase_if(voices_, [](const Voice& v) { return v.remaining <= 0.0f; });
}

// Paused voices count too.
int HeadlessAudio::Playing(const AudioSource& source) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [&](const Voice& v) { return v.source == &source; }));
}

void HeadlessBackend::Frame() {
    engine_.Frame(frameTime_);
    // No picture to draw, but the overlay's list is kept for tests, as a window would draw it.
    engine_.DrawOverlay();
    if (audio_)
        audio_->Advance(frameTime_);
}

}  // namespace mv
