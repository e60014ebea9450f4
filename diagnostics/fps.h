// The frame rate averaged over the last few frames, in large red digits at the top centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/Node.h"

namespace mv {

class fps : public Component {
public:
    fps() { frameTimes.reserve(16); }

    // Appends the last frame's real duration; drops the oldest entry once there are more
    // than MaxFrames. One per call: a MaxFrames lowered while running keeps the longer window
    // until the scene starts again.
    void addFrame();
    // Entries over their sum: 0 / 0 (not a number) for an empty list, infinite when every
    // entry is 0.
    float calculateFPS() const;
    float GetCurrentFPS() const { return lastFPSCalculated; }

    // The label's text for a rate: rounded up to a whole number, without a decimal point.
    // Writes into `out` (at least 16 bytes) and returns the length.
    static std::size_t FormatRate(float rate, char* out, std::size_t size);

    void OnStart() override;
    void OnFrame() override;
    void OnOverlay() override;

    int MaxFrames = 5;
    std::vector<float> frameTimes;  // seconds, oldest first
    // Shared by every counter in the scene: the last one to run wins.
    static inline float lastFPSCalculated = 0.0f;

private:
    // The label's text for the rate last drawn: formatting is dear, and the rate seldom moves.
    std::uint32_t shownRate_ = 0;
    bool shown_ = false;
    char text_[48] = {};
    std::size_t textLength_ = 0;
};

}  // namespace mv
