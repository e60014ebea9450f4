#include "diagnostics/gfps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/scene/Engine.h"

namespace mv {

int gfps::BarCount(float dt) {
    // The rate as a whole number, truncated. A quotient with no 32-bit value - a frame time of
    // 0 (infinite) or not a number - counts as the lowest rate and fills the line; a finite
    // rate beyond the range saturates. Converting either directly would be undefined.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t rate = kLowest;
    if (dt != 0.0f && !std::isnan(dt)) {
        const float q = 1.0f / dt;
        if (std::isfinite(q)) {
            if (q >= 2147483648.0f) {
                rate = std::numeric_limits<std::int32_t>::max();
            } else if (q > -2147483648.0f) {
                rate = static_cast<std::int32_t>(q);
            }
        }
    }
    if (rate > 60)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(61 - rate, kMaxBars));
}

void gfps::OnFrame() {
    const int bars = BarCount(engine().time.unscaledDeltaTime);
    const std::size_t length = static_cast<std::size_t>(bars);
    // A steady rate gives the same line every frame: once every line is that line, dropping
    // the oldest and adding the newest changes nothing.
    const int same = !f.empty() && f.back().size() == length ? sameLines_ : 0;
    if (same == kLines)
        return;
    sameLines_ = same + 1;
    joined_ = false;
    if (static_cast<int>(f.size()) >= kLines) {
        // The oldest line's buffer becomes the newest line: no allocation once the graph is full.
        std::rotate(f.begin(), f.begin() + 1, f.end());
    } else {
        f.emplace_back().reserve(kMaxBars);
    }
    f.back().assign(static_cast<std::size_t>(bars), '|');
}

void gfps::JoinInto(std::string& out) const {
    std::size_t size = 0;
    for (const std::string& line : f)
        size += line.size() + 1;
    out.resize(size);
    char* p = out.data();
    for (const std::string& line : f) {
        p = std::copy(line.begin(), line.end(), p);
        *p++ = '\n';
    }
}

std::string gfps::GetFps() const {
    std::string s;
    JoinInto(s);
    return s;
}

void gfps::OnOverlay() {
    if (text_.capacity() < static_cast<std::size_t>(kLines * (kMaxBars + 1))) {
        text_.reserve(static_cast<std::size_t>(kLines * (kMaxBars + 1)));
    }
    if (!joined_) {
        JoinInto(text_);
        joined_ = true;
    }
    OverlayStyle style = Overlay::DefaultLabelStyle();
    style.anchor = TextAnchor::LowerLeft;
    style.fontSize = 8.0f;
    style.wordWrap = false;
    style.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    const float w = static_cast<float>(engine().display.width);
    const float h = static_cast<float>(engine().display.height);
    engine().overlay.Label({20.0f, 0.0f, w - 20.0f, h - 20.0f}, text_, style);
}

}  // namespace mv
