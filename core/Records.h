// The plain records of a level being played and of one frame of track.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace mv {

// A list that every copy of its record shares: removing a digit through one copy of a frame
// changes the frame held in the list.
using SharedInts = std::shared_ptr<std::vector<std::int32_t>>;

inline SharedInts MakeInts(std::vector<std::int32_t> values = {}) {
    return std::make_shared<std::vector<std::int32_t>>(std::move(values));
}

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
    SharedInts gates = MakeInts();
    SharedInts targets = MakeInts();  // digits still expected, next first
    float start = 0.0f;               // run position where the voice starts
    float finish = 0.0f;              // run position where the frame is passed
    bool play = false;                // the voice has been started
};

}  // namespace mv
