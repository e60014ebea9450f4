/*
 * Keeps the window's rectangle and fullscreen flag in the store, and fits a saved rectangle to the
 * monitors at hand. LoadPlacement checks only that the numbers are plausible, so its result may
 * still lie off every monitor; PlaceOnMonitors settles that, choosing the monitor through
 * MonitorHolding. No window is touched here: the functions work on plain values.
 */
#include "platform/desktop/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace mv {

namespace {

// A machine's window, not a player's progress: keys of their own, without a player's slot.
constexpr const char* kX = "window_x";
constexpr const char* kY = "window_y";
constexpr const char* kWidth = "window_width";
constexpr const char* kHeight = "window_height";
constexpr const char* kFullscreen = "window_fullscreen";

// Beyond any monitor made: a value past it is a damaged one.
constexpr int kMaxSide = 32768;

// Shared area in square units, summed in 64 bits so that x + width cannot overflow. Boxes spanning
// x 0 to 1920 and 1900 to 2700 share 20 columns; over 600 common rows that is 12000. Without the
// sign test, two negative gaps would multiply into a positive area.
std::int64_t Overlap(const ScreenBox& a, const ScreenBox& b) {
    const std::int64_t w =
        std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
        std::max(a.x, b.x);
    const std::int64_t h =
        std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
        std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

int MonitorHolding(const ScreenBox& box, std::span<const ScreenBox> monitors) {
    int best = -1;
    std::int64_t most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // Strictly more, so a tie keeps the earlier monitor and one without overlap is never
        // chosen.
        if (const std::int64_t o = Overlap(box, monitors[i]); o > most) {
            most = o;
            best = static_cast<int>(i);
        }
    }
    return best;
}

ScreenBox PlaceOnMonitors(const ScreenBox& saved, std::span<const ScreenBox> monitors) {
    if (monitors.empty())
        return saved;
    const int holding = MonitorHolding(saved, monitors);
    const ScreenBox& m = monitors[holding >= 0 ? static_cast<std::size_t>(holding) : 0];
    ScreenBox placed = saved;
    // Size comes before position, which depends on it. The inner max keeps the clamp's bounds in
    // order even for a monitor of no width.
    placed.width = std::clamp(saved.width, 1, std::max(1, m.width));
    placed.height = std::clamp(saved.height, 1, std::max(1, m.height));
    if (holding < 0) {
        // Its monitor is gone: the middle of the first, where a new window would go.
        placed.x = m.x + (m.width - placed.width) / 2;
        placed.y = m.y + (m.height - placed.height) / 2;
    } else {
        // A holding monitor has a positive size and the window is now no larger, so the upper
        // bound is never below the lower. On a monitor from 0 to 1920, a window 800 wide saved at
        // x 1500 moves to 1120.
        placed.x = std::clamp(saved.x, m.x, m.x + m.width - placed.width);
        placed.y = std::clamp(saved.y, m.y, m.y + m.height - placed.height);
    }
    return placed;
}

std::optional<WindowPlacement> LoadPlacement(const Store& store) {
    const auto x = store.Get(kX), y = store.Get(kY);
    const auto w = store.Get(kWidth), h = store.Get(kHeight);
    if (!x || !y || !w || !h)
        return std::nullopt;
    // One value out of range discards the whole placement rather than mixing good and damaged
    // numbers.
    if (*w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide || *x < -kMaxSide || *x > kMaxSide ||
        *y < -kMaxSide || *y > kMaxSide)
        return std::nullopt;
    // The flag alone may be missing, which reads as windowed; any value but 0 means fullscreen.
    return WindowPlacement{{*x, *y, *w, *h}, store.Get(kFullscreen).value_or(0) != 0};
}

void SavePlacement(Store& store, const WindowPlacement& placement) {
    const ScreenBox& b = placement.window;
    const std::pair<std::string, std::int32_t> values[] = {
        {kX, b.x},
        {kY, b.y},
        {kWidth, b.width},
        {kHeight, b.height},
        {kFullscreen, placement.fullscreen ? 1 : 0}};
    store.SetMany(values);
}

}  // namespace mv
