// Sound through OpenAL Soft: each clip played gets a voice of its own, so clips sound on top of
// one another; a source's voices stop, pause and resume together. Without a sound device the
// game runs muted and says so once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/openal/ClipWarmer.h"
#include "platform/openal/OpenAlBackend.h"
#include "platform/scene/Audio.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace mv {

class AlAudio : public AudioDevice {
public:
    // Opens the default device (or the loopback device, for tests that render samples).
    explicit AlAudio(bool loopback = false);
    ~AlAudio() override;
    AlAudio(const AlAudio&) = delete;
    AlAudio& operator=(const AlAudio&) = delete;

    bool open() const { return context_ != nullptr; }

    void Play(AudioSource& source, const Clip& clip, float volume) override;
    void Stop(AudioSource& source) override;
    void Pause(AudioSource& source) override;
    void Resume(AudioSource& source) override;
    // Decodes the clips in the background (ClipWarmer): the frame that loads a language does
    // not wait for them. Returns false: they are not decoded yet.
    bool Prepare(const std::vector<std::shared_ptr<Clip>>& clips) override;

    // Frees the voices that have finished and, without threads, decodes a few clips given to
    // Prepare; called once a frame.
    void Update();
    // Voices of `source` that still sound (or wait paused).
    int Playing(const AudioSource& source);
    // Loopback only: mixes `frames` mono 16-bit samples at 22050 Hz into `out`.
    void Render(std::int16_t* out, int frames);

private:
    struct Voice {
        const AudioSource* source;
        unsigned alSource;
        unsigned buffer;  // its own copy of the samples, freed with the voice
    };
    void Reap(bool all, const AudioSource* only);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::vector<Voice> voices_;
    ClipWarmer warmer_;
};

}  // namespace mv
