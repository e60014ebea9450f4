// The sound source that plays clips, and the device behind it.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/Clip.h"
#include "platform/scene/Node.h"

namespace mv {

class AudioSource;

// Where a source's sound goes. The headless backend keeps time only; the OpenAL backend plays.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& source, const Clip& clip, float volume) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual void Pause(AudioSource& source) = 0;
    virtual void Resume(AudioSource& source) = 0;
    // The clips the game is about to need (the learned language's voice); they replace those
    // given before. Here they are decoded at once, on the calling thread, so that a run
    // without a sound card finds every damaged clip while the language loads, as the same
    // run always did; true when they all are decoded on return. A device that plays decodes
    // them in the background instead and returns false.
    virtual bool Prepare(const std::vector<std::shared_ptr<Clip>>& clips);
};

// Plays clips once, each on top of what already plays; stops, pauses and resumes them all.
// A clip that is not usable is not played, as if there were none.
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
