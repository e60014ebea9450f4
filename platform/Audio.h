// Sound clips and the source that plays them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define MIRVANE_CLIP_THREADS 1
#include <thread>
#else
#define MIRVANE_CLIP_THREADS 0
#endif

#include "platform/Node.h"

namespace mv {

// Mono 16-bit PCM. A clip is made either of its samples or of its encoded bytes and the
// function that decodes them: then it decodes once, on the first call that needs the samples
// or the length, on whichever thread asks first; a thread asking meanwhile waits for that one
// decode. A clip whose bytes do not decode is not usable: no samples, a length of 0. The length
// stays known after the samples are released.
//
// samples() and Release() belong to the thread that plays the clip (the engine's); the other
// calls may come from any thread.
class Clip {
public:
    // The decoded clip, or null when the bytes cannot be decoded (the function says why
    // where it should).
    using Decoder = std::function<std::shared_ptr<Clip>(std::string_view encoded)>;

    Clip(std::vector<std::int16_t> samples, int sampleRate);
    Clip(std::string encoded, Decoder decode);
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    float length() const;
    int sampleRate() const;
    const std::vector<std::int16_t>& samples() const;
    // Decoded to samples; false for damaged bytes, which the game treats as a missing clip.
    bool usable() const;
    // Usable and not released.
    bool loaded() const;
    void Release();

    // Decodes now unless done already or released: what a warm-up calls ahead of the game.
    void Warm() const;
    // Whether the decode has run, without waiting for it or starting it.
    bool decoded() const { return decoded_.load(std::memory_order_acquire); }

private:
    void Decode() const;
    void DecodeLocked() const;

    mutable std::mutex mutex_;
    mutable std::atomic<bool> decoded_;
    mutable std::string encoded_;
    mutable Decoder decode_;
    mutable std::vector<std::int16_t> samples_;
    mutable int sampleRate_ = 0;
    mutable float length_ = 0.0f;
    mutable bool usable_ = false;
    bool released_ = false;
};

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

class AudioSource;

// Where a source's sound goes. The headless backend keeps time only; the gl backend plays.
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
