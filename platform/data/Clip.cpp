#include "platform/data/Clip.h"

namespace mv {

namespace {

float LengthOf(std::size_t samples, int sampleRate) {
    return sampleRate > 0 ? static_cast<float>(samples) / sampleRate : 0.0f;
}

}  // namespace

Clip::Clip(std::vector<std::int16_t> samples, int sampleRate)
    : decoded_(true),
      samples_(std::move(samples)),
      sampleRate_(sampleRate),
      length_(LengthOf(samples_.size(), sampleRate)),
      usable_(true) {}

Clip::Clip(std::string encoded, Decoder decode)
    : decoded_(false), encoded_(std::move(encoded)), decode_(std::move(decode)) {}

void Clip::Decode() const {
    if (decoded())
        return;
    std::lock_guard lock(mutex_);
    DecodeLocked();
}

void Clip::DecodeLocked() const {
    if (decoded_.load(std::memory_order_relaxed))
        return;
    const std::shared_ptr<Clip> clip = decode_ ? decode_(encoded_) : nullptr;
    if (clip && clip->usable()) {
        samples_ = std::move(clip->samples_);
        sampleRate_ = clip->sampleRate_;
        length_ = LengthOf(samples_.size(), sampleRate_);
        usable_ = true;
    }
    if (released_) {
        samples_.clear();
        samples_.shrink_to_fit();
    }
    encoded_.clear();
    encoded_.shrink_to_fit();
    decode_ = nullptr;
    decoded_.store(true, std::memory_order_release);
}

void Clip::Warm() const {
    if (decoded())
        return;
    std::lock_guard lock(mutex_);
    // A released clip is decoded only when its length is asked for.
    if (!released_)
        DecodeLocked();
}

float Clip::length() const {
    Decode();
    return length_;
}

int Clip::sampleRate() const {
    Decode();
    return sampleRate_;
}

const std::vector<std::int16_t>& Clip::samples() const {
    Decode();
    return samples_;
}

bool Clip::usable() const {
    Decode();
    return usable_;
}

bool Clip::loaded() const {
    return !released_ && usable();
}

void Clip::Release() {
    // Waits for a decode of this clip that runs elsewhere; one that has not started keeps its
    // bytes, so that the length can still be found.
    std::lock_guard lock(mutex_);
    released_ = true;
    samples_.clear();
    samples_.shrink_to_fit();
}

}  // namespace mv
