// Sound clips: decoded samples, or encoded bytes that decode once on first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace mv
