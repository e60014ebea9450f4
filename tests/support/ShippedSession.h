// A whole game on the shipped data folder (silent clips) and a memory store, at a chosen
// screen size: for tests that lay out what a player sees.
#pragma once

#include <cstdint>

#include "app/Runner.h"
#include "core/Main.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

struct ShippedSession {
    ShippedSession(int width, int height, std::uint64_t seed = 1) : resources(true) {
        SessionDesc d;
        d.width = width;
        d.height = height;
        d.seed = seed;
        d.store = &store;
        d.resources = &resources;
        d.pilot = PilotOptions{};
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }
    Engine& engine() { return session->engine(); }
    // Waits for the menus, closes them and opens the play overlay, then lets it slide in.
    bool OpenOverlay() {
        Main& m = main();
        if (!session->RunUntil([&] { return m.state == kStateMenus; }, 61 * 10))
            return false;
        m.sMenu->CloseAll();
        m.InterfaceOpen();
        for (int i = 0; i < 61 * 2; ++i)
            session->Frame();
        return true;
    }

    ShippedWithAddresses resources;
    MemoryStore store;
    std::unique_ptr<Session> session;
};

}  // namespace mv::test
