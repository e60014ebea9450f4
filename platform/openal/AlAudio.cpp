/*
 * Plays each clip through an OpenAL source and buffer of its own, recorded as a Voice that also
 * names the AudioSource that asked for it. Play appends voices, Pause, Resume and Playing pick
 * them out by that pointer, and Reap frees them for Stop, Update and the destructor. A null
 * context_ stands for no sound: Play then makes no voice, so the loops over voices_ have nothing
 * to touch. Decoding is left to warmer_, which works with or without a device.
 */
#include "platform/openal/AlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/alext.h>  // the loopback device of OpenAL Soft, which the browser's OpenAL lacks
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace mv {

namespace {

[[maybe_unused]] constexpr int kLoopbackRate = 22050;
// Where clips are decoded between frames (no threads), about this much of each frame: a
// language's hundred clips are ready within a couple of seconds of the menu.
constexpr std::chrono::microseconds kWarmBudget{3000};

}  // namespace

AlAudio::AlAudio(bool loopback) {
    if (loopback) {
#if !defined(__EMSCRIPTEN__)
        // An extension has to be looked up at run time; where it is absent, device_ stays null and
        // the failure branch below takes over.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (open)
            device_ = open(nullptr);
        if (device_) {
            // Key and value pairs ended by a 0. They fix what Render writes: one 16-bit sample per
            // frame, so 22050 frames are one second.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_MONO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_SHORT_SOFT,
                                    ALC_FREQUENCY,
                                    kLoopbackRate,
                                    0};
            context_ = alcCreateContext(device_, attrs);
        }
#endif
    } else {
        device_ = alcOpenDevice(nullptr);
        if (device_)
            context_ = alcCreateContext(device_, nullptr);
    }
    if (!context_ || !alcMakeContextCurrent(context_)) {
        std::fprintf(stderr, "mirvane: no sound device; the game runs without sound\n");
        if (context_)
            alcDestroyContext(context_);
        if (device_)
            alcCloseDevice(device_);
        // Both are reset because the other methods and the destructor judge by context_ alone.
        context_ = nullptr;
        device_ = nullptr;
        return;
    }
    voices_.reserve(16);
}

AlAudio::~AlAudio() {
    if (!context_)
        return;
    // Voices can only be deleted while their context is current, and the device is closed last,
    // once its context is gone.
    Reap(true, nullptr);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void AlAudio::Play(AudioSource& source, const Clip& clip, float volume) {
    if (!context_ || !clip.loaded() || clip.samples().empty() || clip.sampleRate() <= 0)
        return;
    ALuint buffer = 0, al = 0;
    // Clears any older error, so that the one check below speaks for these three calls only.
    alGetError();
    alGenBuffers(1, &buffer);
    // The size is in bytes: 22050 samples make 44100. OpenAL copies them, so the voice does not
    // depend on the clip afterwards.
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples().data(),
                 static_cast<ALsizei>(clip.samples().size() * sizeof(std::int16_t)),
                 clip.sampleRate());
    alGenSources(1, &al);
    if (alGetError() != AL_NO_ERROR) {
        if (al)
            alDeleteSources(1, &al);
        if (buffer)
            alDeleteBuffers(1, &buffer);
        return;
    }
    // The voice is heard as the listener's own: no position, no distance fall-off.
    alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(al, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(al, AL_GAIN, std::max(0.0f, volume));
    alSourcei(al, AL_BUFFER, static_cast<ALint>(buffer));
    // A clip started on a paused source waits with it.
    if (!source.paused())
        alSourcePlay(al);
    voices_.push_back({&source, al, buffer});
}

void AlAudio::Stop(AudioSource& source) {
    if (context_)
        Reap(true, &source);
}

void AlAudio::Pause(AudioSource& source) {
    for (const Voice& v : voices_) {
        if (v.source != &source)
            continue;
        ALint state = 0;
        alGetSourcei(v.alSource, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            alSourcePause(v.alSource);
    }
}

void AlAudio::Resume(AudioSource& source) {
    for (const Voice& v : voices_) {
        if (v.source != &source)
            continue;
        ALint state = 0;
        alGetSourcei(v.alSource, AL_SOURCE_STATE, &state);
        // Playing a source that already plays or has stopped would start it from the beginning, so
        // a finished voice not yet reaped must be passed over.
        if (state == AL_PAUSED || state == AL_INITIAL)
            alSourcePlay(v.alSource);
    }
}

bool AlAudio::Prepare(const std::vector<std::shared_ptr<Clip>>& clips) {
    warmer_.Warm(clips);
    return false;
}

void AlAudio::Update() {
    if (context_)
        Reap(false, nullptr);
    // Outside the context check, so a muted game has its clips decoded too.
    warmer_.Step(kWarmBudget);
}

int AlAudio::Playing(const AudioSource& source) {
    // Reaps first so that finished voices are not counted; without threads each call also spends a
    // decoding step.
    Update();
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [&](const Voice& v) { return v.source == &source; }));
}

void AlAudio::Render(std::int16_t* out, int frames) {
    if (!context_) {
        std::fill(out, out + frames, std::int16_t{0});
        return;
    }
#if !defined(__EMSCRIPTEN__)
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (render)
        render(device_, out, frames);
#else
    std::fill(out, out + frames, std::int16_t{0});
#endif
}

// With `all` false only stopped voices go, so paused ones and those never started survive. A null
// `only` means the voices of every source.
void AlAudio::Reap(bool all, const AudioSource* only) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (only && v.source != only)
            return false;
        if (!all) {
            ALint state = 0;
            alGetSourcei(v.alSource, AL_SOURCE_STATE, &state);
            if (state != AL_STOPPED)
                return false;
        }
        alSourceStop(v.alSource);
        // OpenAL refuses to delete a buffer still attached to a source, so it is detached first.
        alSourcei(v.alSource, AL_BUFFER, 0);
        alDeleteSources(1, &v.alSource);
        alDeleteBuffers(1, &v.buffer);
        return true;
    });
}

}  // namespace mv
