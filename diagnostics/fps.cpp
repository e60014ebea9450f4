#include "diagnostics/fps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/scene/Engine.h"

namespace mv {

void fps::addFrame() {
    frameTimes.push_back(engine().time.unscaledDeltaTime);
    if (static_cast<long long>(frameTimes.size()) > MaxFrames)
        frameTimes.erase(frameTimes.begin());
}

float fps::calculateFPS() const {
    float sum = 0.0f;
    for (float t : frameTimes)
        sum += t;
    const float count = static_cast<float>(frameTimes.size());
    if (sum == 0.0f) {
        // Spelled out rather than left to a division by zero.
        return count == 0.0f ? std::numeric_limits<float>::quiet_NaN()
                             : std::copysign(std::numeric_limits<float>::infinity(), sum);
    }
    return count / sum;
}

std::size_t fps::FormatRate(float rate, char* out, std::size_t size) {
    if (std::isnan(rate))
        return static_cast<std::size_t>(std::snprintf(out, size, "NaN"));
    if (std::isinf(rate)) {
        return static_cast<std::size_t>(
            std::snprintf(out, size, rate > 0.0f ? "Infinity" : "-Infinity"));
    }
    // Frame times are floats, so steady 0.02 s frames average to 50.000004: a rate within a
    // thousandth of a whole number is that number, not the next one up.
    const double whole = std::ceil(static_cast<double>(rate) - 1e-3);
    const int n = std::snprintf(out, size, "%.0f", whole == 0.0 ? 0.0 : whole);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
}

void fps::OnStart() {
    lastFPSCalculated = 0.0f;
    frameTimes.clear();
}

void fps::OnFrame() {
    addFrame();
    lastFPSCalculated = calculateFPS();
}

void fps::OnOverlay() {
    // The rate's bits (std::bit_cast is missing from the web build's library).
    std::uint32_t rate = 0;
    static_assert(sizeof rate == sizeof lastFPSCalculated);
    std::memcpy(&rate, &lastFPSCalculated, sizeof rate);
    if (!shown_ || rate != shownRate_) {
        textLength_ = FormatRate(lastFPSCalculated, text_, sizeof text_);
        shownRate_ = rate;
        shown_ = true;
    }
    OverlayStyle style = Overlay::DefaultLabelStyle();
    style.anchor = TextAnchor::UpperCenter;
    style.fontSize = 36.0f;
    style.wordWrap = false;
    style.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    const float w = static_cast<float>(engine().display.width);
    const float h = static_cast<float>(engine().display.height);
    engine().overlay.Label({0.0f, 50.0f, w, h}, std::string_view(text_, textLength_), style);
}

}  // namespace mv
