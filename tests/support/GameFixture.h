// A whole game on the headless backend: the real scene, a memory store, resources from the
// fixture, a fixed seed. Tests drive it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/Runner.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "tests/support/FakeResources.h"
#include "world/Map.h"
#include "world/MyCamera.h"
#include "world/Player.h"

namespace mv::test {

struct GameOptions {
    std::uint64_t seed = 1;
    float clipLength = 1.0f;
    int width = 1080;
    int height = 1920;
    std::optional<PilotOptions> pilot = std::nullopt;
};

class Game {
public:
    explicit Game(GameOptions o = {}) {
        resources.AddLanguage(0, o.clipLength);
        SessionDesc d;
        d.seed = o.seed;
        d.width = o.width;
        d.height = o.height;
        d.store = &store;
        d.resources = &resources;
        d.pilot = o.pilot;
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }
    Map& map() { return *main().sMap; }
    Player& player() { return *main().sPlayer; }
    MyCamera& camera() { return *main().sCamera; }
    Engine& engine() { return session->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            session->Frame();
    }
    // Runs until the intro has handed over to a menu screen.
    void PastIntro() {
        ASSERT_TRUE(session->RunUntil(
            [&] {
                return main().state == kStateMenus && main().sMenu->GetLast() != kScreenIntro &&
                       main().sMenu->GetLast() != 0;
            },
            61 * 10));
    }

    MemoryStore store;
    FakeResources resources;
    std::unique_ptr<Session> session;
};

}  // namespace mv::test
