/*
 * Turns queued input events into the state of one frame and draws random numbers. Injected events
 * wait in the queue until BeginFrame clears the flags of the previous frame, applies the events in
 * order and empties the queue. Held states and positions carry over between frames.
 */
#include "platform/base/Services.h"

namespace mv {

void Input::Push(const Event& e) {
    queue_.push_back(e);
}

void Input::BeginFrame() {
    pointerDown_ = pointerUp_ = false;
    wheel_ = 0.0f;
    for (bool& k : keyDown_)
        k = false;
    // A press and release queued together set both the down and up flags but leave the pointer not
    // held, so a quick tap is still seen.
    for (const Event& e : queue_) {
        switch (e.kind) {
            case EventKind::PointerDown:
                pointerDown_ = true;
                pointerHeld_ = true;
                pointerPos_ = e.pos;
                pressPos_ = e.pos;
                break;
            case EventKind::PointerMove:
                pointerPos_ = e.pos;
                break;
            case EventKind::PointerUp:
                pointerUp_ = true;
                pointerHeld_ = false;
                pointerPos_ = e.pos;
                break;
            case EventKind::Wheel:
                wheel_ += e.lines;
                wheelPos_ = e.pos;
                break;
            case EventKind::KeyDown:
                keyDown_[static_cast<int>(e.key)] = true;
                keyHeld_[static_cast<int>(e.key)] = true;
                break;
            case EventKind::KeyUp:
                keyHeld_[static_cast<int>(e.key)] = false;
                break;
        }
    }
    queue_.clear();
}

int Random::Range(int a, int b) {
    if (b <= a)
        return a;
    // Widened to 64 bits before subtracting, since the span between two ints can exceed an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps the draw uniform for every span.
    std::uint64_t limit = gen_.max() - gen_.max() % span;
    std::uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    std::uint64_t r = gen_() >> 40;
    return static_cast<float>(r) / 16777215.0f;
}

}  // namespace mv
