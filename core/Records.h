// The plain records of a level being played and of one frame of track.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mv {

// A short list of digits or gate values, kept inline so that making frames during play never
// touches the heap. A frame asks for at most five gates.
class DigitList {
public:
    static constexpr std::size_t kCapacity = 8;
    using value_type = std::int32_t;
    using const_iterator = const std::int32_t*;

    DigitList() = default;
    DigitList(std::initializer_list<std::int32_t> values) { assign(values.begin(), values.end()); }
    DigitList(const std::vector<std::int32_t>& values) { assign(values.begin(), values.end()); }
    operator std::vector<std::int32_t>() const { return {begin(), end()}; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::int32_t operator[](std::size_t i) const { return values_[i]; }
    std::int32_t front() const { return values_[0]; }
    std::int32_t back() const { return values_[size_ - 1]; }
    const std::int32_t* begin() const { return values_.data(); }
    const std::int32_t* end() const { return values_.data() + size_; }

    void clear() { size_ = 0; }
    // Values past the capacity are dropped; no frame comes near it.
    void push_back(std::int32_t v) {
        if (size_ < kCapacity)
            values_[size_++] = v;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first)
            push_back(static_cast<std::int32_t>(*first));
    }
    void pop_front() {
        if (size_ == 0)
            return;
        std::copy(values_.begin() + 1, values_.begin() + size_, values_.begin());
        --size_;
    }

    friend bool operator==(const DigitList& a, const DigitList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const DigitList& a, const std::vector<std::int32_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<std::int32_t, kCapacity> values_{};
    std::size_t size_ = 0;
};

// Parameters and counters of the current level.
struct levelStruct {
    std::int32_t dmin = 0;         // smallest number of the part
    std::int32_t dmax = 0;         // largest number of the part
    std::int32_t master = 0;       // stage value: < -18 introduction, -18..-1 free, >= 0 master
    std::int32_t checkDepth = 0;   // recent frames a new number must differ from
    float frameDelay = 0.0f;       // spacing reserve of a frame, seconds of run
    std::int32_t framesTotal = 0;  // number frames added in this level
    std::int32_t framesComplete = 0;
    std::int32_t framesOk = 0;  // the level's score
    std::int32_t stepsOk = 0;
    bool frameSuccess = false;  // no wrong gate yet in the current frame
};

// One stretch of track asking for one number. Gate values are lane * (digit + 10).
struct frameStruct {
    float lpos = 0.0f;      // run position of the last gate
    std::int32_t lloc = 0;  // lane of the last gate
    std::int32_t num = 0;   // the number; for a bonus frame minus the bonus id
    DigitList gates;
    DigitList targets;    // digits still expected, next first
    float start = 0.0f;   // run position where the voice starts
    float finish = 0.0f;  // run position where the frame is passed
    bool play = false;    // the voice has been started
};

// A number frame the runner lost in the level being played: the number, and what the runner
// ran through instead.
struct LostFrame {
    std::int32_t number = 0;
    // The digits the runner ran through in the frame, in order (none: it missed them all).
    DigitList ran;
    // The number those digits spell when at least one of them was wrong and they read as a
    // number of 0-99 ("7", "41"; not "07"); -1 otherwise, as for a digit missed.
    std::int32_t took = -1;
};

}  // namespace mv
