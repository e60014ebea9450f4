// Where the window stands on the desktop: the monitor it is mostly on, where a window saved
// at the last start opens on the monitors there are now, and the store's keys that keep it.
#pragma once

#include <optional>
#include <span>

#include "platform/data/Store.h"
#include "platform/desktop/DesktopBackend.h"

namespace mv {

// A rectangle in the desktop's screen coordinates (y down), as GLFW gives windows and monitors.
struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenBox&) const = default;
};

struct WindowPlacement {
    ScreenBox window;  // the window as a window, also while it is fullscreen
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

// The monitor holding the largest part of `box`; -1 when none holds any of it.
int MonitorHolding(const ScreenBox& box, std::span<const ScreenBox> monitors);

// Where a window saved as `saved` opens on `monitors` (their work areas, the primary one
// first): on the monitor holding most of it, else (its monitor is gone) on the first; no
// larger than that monitor and wholly on it. `saved` as it is when there are no monitors.
ScreenBox PlaceOnMonitors(const ScreenBox& saved, std::span<const ScreenBox> monitors);

// The placement saved in `store` by SavePlacement; none when it is missing or unusable.
std::optional<WindowPlacement> LoadPlacement(const Store& store);
void SavePlacement(Store& store, const WindowPlacement& placement);

}  // namespace mv
