/*
 * Holds a clip's samples with the length worked out from them, and passes a source's calls on to
 * the engine's audio device once the source's own state is updated.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

namespace mv {

// The length is counted from samples_ because the move has emptied the argument: 22050 samples at
// 44100 give 0.5.
Clip::Clip(std::vector<std::int16_t> samples, int sampleRate)
    : samples_(std::move(samples)),
      sampleRate_(sampleRate),
      length_(sampleRate > 0 ? static_cast<float>(samples_.size()) / sampleRate : 0.0f) {}

void Clip::Release() {
    samples_.clear();
    samples_.shrink_to_fit();
    loaded_ = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<Clip>& clip, float volumeScale) {
    if (!clip)
        return;
    ++playCount_;
    lastVolume_ = volumeScale;
    lastClip_ = clip.get();
    engine().audio().Play(*this, *clip, volumeScale);
}

void AudioSource::Stop() {
    paused_ = false;
    engine().audio().Stop(*this);
}

void AudioSource::Pause() {
    paused_ = true;
    engine().audio().Pause(*this);
}

void AudioSource::UnPause() {
    paused_ = false;
    engine().audio().Resume(*this);
}

}  // namespace mv
