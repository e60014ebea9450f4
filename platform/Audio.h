// Sound clips and the source that plays them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Node.h"

namespace mv {

// Decoded mono 16-bit PCM. The length stays known after the samples are released.
class Clip {
public:
    Clip(std::vector<std::int16_t> samples, int sampleRate);
    float length() const { return length_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    bool loaded() const { return loaded_; }
    void Release();

private:
    std::vector<std::int16_t> samples_;
    int sampleRate_;
    float length_;
    bool loaded_ = true;
};

class AudioSource;

// Where a source's sound goes. The headless backend keeps time only; the gl backend plays.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& source, const Clip& clip, float volume) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual void Pause(AudioSource& source) = 0;
    virtual void Resume(AudioSource& source) = 0;
};

// Plays clips once, each on top of what already plays; stops, pauses and resumes them all.
class AudioSource : public Component {
public:
    void PlayOneShot(const std::shared_ptr<Clip>& clip, float volumeScale);
    void Stop();
    void Pause();
    void UnPause();
    bool paused() const { return paused_; }

    // What was asked of the source, for tests and the headless runner.
    int playCount() const { return playCount_; }
    float lastVolume() const { return lastVolume_; }
    const Clip* lastClip() const { return lastClip_; }

private:
    bool paused_ = false;
    int playCount_ = 0;
    float lastVolume_ = 0.0f;
    const Clip* lastClip_ = nullptr;
};

}  // namespace mv
