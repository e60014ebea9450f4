// A scrolling text graph of the frame rate over the last 50 frames, in the lower left of the
// screen: one line of bars per frame, longer as the frame rate falls below 61.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Node.h"

namespace mv {

class gfps : public Component {
public:
    static constexpr int kLines = 50;
    static constexpr int kMaxBars = 61;

    // Bar count of one frame that lasted `dt` real seconds: none above 60 frames per second,
    // 61 - rate below, at most 61 (a frame time of 0 or less, or no number at all, gives 61).
    static int BarCount(float dt);

    gfps() { f.reserve(kLines); }

    // All lines, oldest first, each followed by "\n".
    std::string GetFps() const;

    void OnFrame() override;
    void OnOverlay() override;

    // The bar lines, oldest first; at most kLines. Only OnFrame writes them.
    std::vector<std::string> f;

private:
    void JoinInto(std::string& out) const;
    std::string text_;     // the joined lines, reused by every drawing
    bool joined_ = false;  // text_ holds the lines as they are
    int sameLines_ = 0;    // how many of the newest lines equal the newest one
};

}  // namespace mv
