/*
 * Decodes clips on the calling thread by default, and passes an AudioSource's requests to the
 * engine's AudioDevice after noting them in the source.
 */
#include "platform/scene/Audio.h"

#include "platform/scene/Engine.h"

namespace mv {

bool AudioDevice::Prepare(const std::vector<std::shared_ptr<Clip>>& clips) {
    for (const std::shared_ptr<Clip>& clip : clips) {
        if (clip)
            clip->Warm();
    }
    return true;
}

void AudioSource::PlayOneShot(const std::shared_ptr<Clip>& clip, float volumeScale) {
    if (!clip || !clip->usable())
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
    // Outlasts the call: AlAudio::Play reads it to hold back clips started during the pause.
    paused_ = true;
    engine().audio().Pause(*this);
}

void AudioSource::UnPause() {
    paused_ = false;
    engine().audio().Resume(*this);
}

}  // namespace mv
