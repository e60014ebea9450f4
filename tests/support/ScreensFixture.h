// A headless game for the screen tests: languages of our choosing, a store filled before the
// start, an address opener that only records, and a pilot that taps buttons by their paths.
//
// Interface text k of language s reads "t<s>.<k>", and the name of language i written in
// language j reads "N<i>@<j>", so every text on a screen tells where it came from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "screens/Phrases.h"
#include "screens/ScreenPaths.h"
#include "tests/support/FakeResources.h"
#include "world/Player.h"

namespace mv::test {

struct ScreenSetup {
    std::vector<int> learnable{0};                      // interface texts and voice phrases
    std::vector<int> interfaceOnly{};                   // interface texts only
    std::vector<std::pair<std::string, int>> saved{};   // keys without the user prefix
    std::string configIni{};                            // the build settings file, when not empty
    int width = 1080, height = 1920;                    // the screen
    PilotOptions pilot{};                               // how the pilot plays a level
    std::string deviceLanguage = "en", deviceRegion{};  // the device's, at the scene start
    std::function<void(FakeResources&)> moreFiles{};    // further files, before the start
    std::vector<std::string> coming{};  // folders whose clips come on demand, none in yet
};

class ScreenGame {
public:
    explicit ScreenGame(const ScreenSetup& s = {}) {
        for (int slot : s.learnable)
            AddInterface(slot, true);
        for (int slot : s.interfaceOnly)
            AddInterface(slot, false);
        for (int i = 0; i < 7; ++i) {
            std::string names;
            for (int j = 0; j < 7; ++j)
                names += "N" + std::to_string(i) + "@" + std::to_string(j) + "\n";
            resources.texts["Languages/" + std::to_string(i) + "/name"] = names;
        }
        for (const auto& [key, value] : s.saved)
            store.Set("0_" + key, value);
        for (const std::string& folder : s.coming)
            resources.fetches[folder] = {.ready = false, .failed = false, .progress = 0.0f};
        if (!s.configIni.empty())
            resources.files["config.ini"] = s.configIni;
        if (s.moreFiles)
            s.moreFiles(resources);
        SessionDesc d;
        d.seed = 3;
        d.width = s.width;
        d.height = s.height;
        d.store = &store;
        d.resources = &resources;
        d.pilot = s.pilot;
        d.deviceLanguage = s.deviceLanguage;
        d.deviceRegion = s.deviceRegion;
        session = std::make_unique<Session>(d);
        engine().system.openUrl = [this](std::string_view url) {
            opened.emplace_back(url);
            return true;
        };
    }

    Main& main() { return session->main(); }
    Menu& menu() { return *main().sMenu; }
    Engine& engine() { return session->engine(); }
    int top() { return menu().GetLast(); }
    // The item list of the top layer, as the screen handed it to the menu engine.
    std::vector<menuItem>& list() { return *menu().items.back(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            session->Frame();
    }
    template <class F>
    bool RunUntil(F&& done, int maxFrames = 61 * 10) {
        return session->RunUntil(std::forward<F>(done), maxFrames);
    }
    // Until the intro has handed over to another screen.
    void PastIntro() {
        ASSERT_TRUE(RunUntil([&] {
            return main().state == kStateMenus && top() != kScreenIntro && top() != 0;
        })) << "the intro never handed over";
    }
    // A finger's tap on the button at `path`, press and release, and the frame that follows.
    void Tap(const std::string& path) {
        ASSERT_TRUE(session->pilot()->Tap(path)) << "cannot tap " << path;
        ASSERT_TRUE(RunUntil([&] { return !session->pilot()->tapping(); }, 10));
        Frames(1);
    }
    void Escape() {
        engine().input.InjectKeyDown(Key::Escape);
        Frames(1);
        engine().input.InjectKeyUp(Key::Escape);
        Frames(1);
    }
    // The text shown by the element at `path` below the top layer ("Head/Item_1").
    std::string TextAt(const std::string& path) {
        Node* n = menu().layers.back()->Find(path);
        if (!n)
            return "<missing " + path + ">";
        if (TextLabel* t = n->Get<TextLabel>())
            return t->text;
        if (Node* c = n->Child("Text")) {
            if (TextLabel* t = c->Get<TextLabel>())
                return t->text;
        }
        return "<no text at " + path + ">";
    }
    std::string Title() { return TextAt("Head/Item_1"); }
    // A saved value by its key without the user prefix; -1 when it was never saved.
    int Saved(const std::string& key) { return store.Get("0_" + key).value_or(-1); }

    MemoryStore store;
    FakeResources resources;
    std::unique_ptr<Session> session;
    std::vector<std::string> opened;

private:
    void AddInterface(int slot, bool learnable) {
        resources.AddLanguage(slot, 0.8f);
        const std::string dir = "Languages/" + std::to_string(slot);
        std::string interface;
        for (int k = 1; k <= screens::kPhraseLast; ++k) {
            interface += "t" + std::to_string(slot) + "." + std::to_string(k) + "\n";
        }
        resources.texts[dir + "/interface"] = interface;
        if (!learnable)
            resources.texts.erase(dir + "/phrases");
    }
};

// "t<s>.<k>": interface text k of language s.
inline std::string T(int s, int k) {
    return "t" + std::to_string(s) + "." + std::to_string(k);
}

}  // namespace mv::test
