// The headless backend: no window, no sound card, a fixed frame time. Everything it does is
// repeatable, so tests, benchmarks and the pilot run the real game deterministically.
#pragma once

// A backend: only app/, the tests, the benchmarks and the tools include it (ARCHITECTURE.md).
#if !defined(MIRVANE_BACKEND_HEADLESS)
#error "platform/headless/ is a backend: only app/, tests, bench and tools include it"
#endif

#include <vector>

#include "platform/scene/Engine.h"

namespace mv {

// Keeps the time of every clip a source plays, as a sound card would, without output.
class HeadlessAudio : public AudioDevice {
public:
    void Play(AudioSource& source, const Clip& clip, float volume) override;
    void Stop(AudioSource& source) override;
    void Pause(AudioSource& source) override;
    void Resume(AudioSource& source) override;
    // Advances the clips of sources that are not paused.
    void Advance(float seconds);
    // Clips still sounding on `source`.
    int Playing(const AudioSource& source) const;

private:
    struct Voice {
        const AudioSource* source;
        float remaining;
        float volume;
        bool paused;
    };
    std::vector<Voice> voices_;
};

class HeadlessBackend {
public:
    static constexpr float kFrameTime = 1.0f / 61.0f;

    explicit HeadlessBackend(Engine& engine, HeadlessAudio* audio = nullptr,
                             float frameTime = kFrameTime)
        : engine_(engine), audio_(audio), frameTime_(frameTime) {}

    void Frame();
    float frameTime() const { return frameTime_; }
    // A resize or a turn of the screen, with the safe area of the new shape, as a window or a
    // phone makes one between two frames; the game follows it in the next frame.
    void Resize(int width, int height, SafeArea inset = {}) {
        engine_.display.Resize(width, height, inset);
    }

private:
    Engine& engine_;
    HeadlessAudio* audio_;
    float frameTime_;
};

}  // namespace mv
