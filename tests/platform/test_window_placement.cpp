// Where the window opens again: the monitor holding most of it, a saved window brought back
// onto the monitors of now, and the store's keys for it, damaged ones refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/WindowPlacement.h"

namespace mv::test {

namespace {

// Two monitors side by side, the primary first: 1920x1080 with a panel of 40 at its top,
// then a 1080x1920 one standing to its right.
const std::vector<ScreenBox> kTwo = {{0, 40, 1920, 1040}, {1920, 0, 1080, 1920}};
const std::vector<ScreenBox> kOne = {{0, 40, 1920, 1040}};

}  // namespace

TEST(WindowPlacement, TheMonitorHoldingMostOfTheWindow) {
    const struct {
        const char* what;
        ScreenBox box;
        int monitor;
    } cases[] = {
        {"wholly on the first", {100, 100, 540, 960}, 0},
        {"wholly on the second", {2000, 100, 540, 960}, 1},
        {"astride, mostly on the second", {1800, 100, 540, 960}, 1},
        {"astride, mostly on the first", {1600, 100, 540, 960}, 0},
        {"on neither", {-3000, 100, 540, 960}, -1},
        {"touching an edge only", {1920 + 1080, 0, 100, 100}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorHolding(c.box, kTwo), c.monitor) << c.what;
}

TEST(WindowPlacement, ASavedWindowComesBackWhollyOnAMonitorOfNow) {
    const struct {
        const char* what;
        ScreenBox saved;
        const std::vector<ScreenBox>* monitors;
        ScreenBox placed;
    } cases[] = {
        {"where it was", {300, 100, 540, 960}, &kTwo, {300, 100, 540, 960}},
        {"on the second monitor", {2100, 300, 540, 960}, &kTwo, {2100, 300, 540, 960}},
        {"under the panel", {300, 0, 540, 960}, &kTwo, {300, 40, 540, 960}},
        {"hanging off the right", {1700, 60, 540, 960}, &kOne, {1380, 60, 540, 960}},
        {"astride: onto the monitor holding most",
         {1800, 100, 540, 960},
         &kTwo,
         {1920, 100, 540, 960}},
        {"taller than its monitor", {100, 40, 540, 2000}, &kOne, {100, 40, 540, 1040}},
        {"larger than its monitor both ways", {0, 0, 4000, 4000}, &kOne, {0, 40, 1920, 1040}},
        // Saved on the standing monitor, which is gone: the middle of the primary one,
        // shrunk to fit it.
        {"on a monitor since unplugged", {2000, 200, 540, 1500}, &kOne, {690, 40, 540, 1040}},
        {"far off every monitor", {-9000, -9000, 540, 960}, &kTwo, {690, 80, 540, 960}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenBox p = PlaceOnMonitors(c.saved, *c.monitors);
        EXPECT_EQ(p, c.placed) << p.x << "," << p.y << " " << p.width << "x" << p.height;
    }
    const ScreenBox saved{5, 6, 7, 8};
    EXPECT_EQ(PlaceOnMonitors(saved, {}), saved) << "no monitors known: as it was";
}

TEST(WindowPlacement, TheStoreKeepsItAndRefusesDamagedValues) {
    MemoryStore store;
    EXPECT_FALSE(LoadPlacement(store).has_value()) << "nothing saved yet";
    const WindowPlacement saved{{-200, 300, 600, 700}, true};
    SavePlacement(store, saved);
    EXPECT_EQ(LoadPlacement(store), saved);
    for (const char* key :
         {"window_x", "window_y", "window_width", "window_height", "window_fullscreen"})
        EXPECT_TRUE(store.Has(key)) << key;

    const struct {
        const char* key;
        int value;
    } damaged[] = {
        {"window_width", 0},       {"window_height", -5},    {"window_width", 1 << 30},
        {"window_x", -2000000000}, {"window_y", 2000000000},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.key);
        MemoryStore s;
        SavePlacement(s, saved);
        s.Set(d.key, d.value);
        EXPECT_FALSE(LoadPlacement(s).has_value());
    }
    MemoryStore partial;
    partial.Set("window_x", 1);
    partial.Set("window_y", 1);
    partial.Set("window_width", 500);
    EXPECT_FALSE(LoadPlacement(partial).has_value()) << "a key missing";
    partial.Set("window_height", 500);
    EXPECT_EQ(LoadPlacement(partial), (WindowPlacement{{1, 1, 500, 500}, false}))
        << "no fullscreen key: a window";
}

}  // namespace mv::test
