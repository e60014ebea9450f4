// The real scene on a bare engine, held in the menus with no layer open, for tests that
// drive the menu engine directly: frames of a fixed 1/61 s, fonts from the assets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScene.h"
#include "tests/support/FakeResources.h"

namespace mv::test {

class MenuScene {
public:
    static constexpr float kDt = 1.0f / 61.0f;

    explicit MenuScene(int width = 1080, int height = 1920) {
        resources.AddLanguage(0);
        EngineDesc d;
        d.width = width;
        d.height = height;
        d.store = &store;
        d.resources = &resources;
        engine = std::make_unique<Engine>(d);
        main = &BuildGameScene(*engine);
        engine->Start();
        menu = main->sMenu;
        // Past the start: the controller would open the intro on its first frame.
        main->state = kStateMenus;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Frame(kDt);
    }
    // The element "Item_<i>" of the top layer's scrolling list.
    Node& ListItem(int i) const {
        Node* n = menu->layers.back()->Find("Items/Viewport/Content/Item_" + std::to_string(i));
        EXPECT_NE(n, nullptr) << "no list item " << i;
        return *n;
    }
    static UiRect& Rect(Node& n) { return *n.Get<UiRect>(); }
    static Color Tint(Node& n, const char* path) { return n.Find(path)->Get<Image>()->tint; }
    // A style that makes a picture exactly w x h pixels at base unit u.
    int PictureStyle(float w, float h, float u) {
        menuStyle s;
        s.size = {w / u, h / u};
        menu->AddStyle(s);
        return static_cast<int>(menu->styles.size()) - 1;
    }

    MemoryStore store;
    FakeResources resources;
    std::unique_ptr<Engine> engine;
    Main* main = nullptr;
    Menu* menu = nullptr;
};

}  // namespace mv::test
