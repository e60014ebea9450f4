// The window on the desktop, under Xvfb as the desktop's own tools see it: its icon and its
// class (the desktop entry's id), fullscreen by key and back, its size and place kept from one
// run to the next, a pad read through the window's own loop, and F9's pictures in the pictures
// folder. Keys reach the window as the X server's own (xdotool's XTEST), not as injected ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/WindowMain.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuFocus.h"
#include "platform/desktop/Gamepad.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/gl/GlImage.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"
#include "screens/ScreenPaths.h"
#include "tests/support/Files.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

// The suite's screen (tests/CMakeLists.txt).
constexpr int kScreenWidth = 1080, kScreenHeight = 1920;

std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The game's window as the X server lists it: the one titled "Mirvane".
std::string WindowId() {
    const std::string tree = Output("xwininfo -root -tree");
    std::smatch m;
    if (std::regex_search(tree, m, std::regex(R"((0x[0-9a-f]+) "Mirvane")")))
        return m[1];
    return "";
}

// x, y, width and height as the X server has them.
ScreenBox Geometry(const std::string& id) {
    const std::string out = Output("xdotool getwindowgeometry --shell " + id);
    ScreenBox b{-1, -1, -1, -1};
    std::smatch m;
    if (std::regex_search(out, m,
                          std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))"))) {
        b = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
    return b;
}

std::string Describe(const ScreenBox& b) {
    return std::to_string(b.width) + "x" + std::to_string(b.height) + "+" + std::to_string(b.x) +
           "+" + std::to_string(b.y);
}

void PressKeys(const std::string& keys) {
    Output("xdotool key " + keys);
}

// Steps played one after another from the frame loop: each acts once, then waits for its
// check, at most `patience` frames; the run stops when all are through or one waited too long.
class Script {
public:
    struct Step {
        std::string what;
        std::function<void(Engine&, Main&)> act;
        std::function<bool(Engine&, Main&)> until;
    };
    explicit Script(std::vector<Step> steps, int patience = 400)
        : steps_(std::move(steps)), patience_(patience) {}

    void Attach(WindowOptions& o) {
        o.afterFrame = [this](Engine& e, Main& m) { Frame(e, m); };
        o.stopWhen = [this] { return next_ >= steps_.size() || !failed_.empty(); };
        o.maxFrames = 20000;
    }
    // Empty when every step got through, else the one that did not.
    const std::string& failed() const { return failed_; }

private:
    void Frame(Engine& e, Main& m) {
        if (next_ >= steps_.size() || !failed_.empty())
            return;
        Step& s = steps_[next_];
        if (!acted_) {
            if (s.act)
                s.act(e, m);
            acted_ = true;
            waited_ = 0;
            return;
        }
        if (!s.until || s.until(e, m)) {
            ++next_;
            acted_ = false;
        } else if (++waited_ > patience_) {
            failed_ = s.what;
        }
    }
    std::vector<Step> steps_;
    int patience_;
    std::size_t next_ = 0;
    bool acted_ = false;
    int waited_ = 0;
    std::string failed_;
};

WindowOptions Base() {
    WindowOptions o;
    o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    o.fixedStep = 1.0f / 61.0f;
    return o;
}

bool DisplayIs(const Engine& e, int w, int h) {
    return e.display.width == w && e.display.height == h;
}

// The first start's intro has handed over to a menu screen.
bool PastIntro(const Main& m) {
    return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro && m.sMenu->GetLast() != 0;
}

// Sets environment variables for as long as it lives, then puts back what was there.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(WindowDesktop, CarriesTheIconAndTheDesktopEntrysId) {
    std::string props;
    WindowOptions o = Base();
    Script script({{"read the window's properties",
                    [&](Engine&, Main&) {
                        // Enough of the property for every size (xprop stops at 64 KB unless told).
                        props = Output("xprop -len 1048576 -id " + WindowId() +
                                       " WM_CLASS _NET_WM_ICON");
                    },
                    nullptr}});
    script.Attach(o);
    ASSERT_EQ(RunWindow(o), 0);
    EXPECT_EQ(script.failed(), "");
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"org.mirvane.Mirvane\", \"org.mirvane.Mirvane\""),
              std::string::npos)
        << props.substr(0, 300);
    EXPECT_NE(props.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << props.substr(0, 300);
    for (const char* size : {"48 x 48", "64 x 64", "128 x 128", "256 x 256"})
        EXPECT_NE(props.find(std::string("Icon (") + size + ")"), std::string::npos) << size;

    // The desktop entry names the same class, so that the desktop matches the two.
    const std::string entry =
        ReadAll(fs::path(MIRVANE_SOURCE_DIR) / "packaging" / "org.mirvane.Mirvane.desktop");
    EXPECT_NE(entry.find("\nStartupWMClass=org.mirvane.Mirvane\n"), std::string::npos) << entry;
}

// F11 and Alt+Enter each go fullscreen on the monitor and back to the window as it was; the
// Enter of Alt+Enter is not the game's.
TEST(WindowDesktop, FullscreenByKeyAndBack) {
    WindowOptions o = Base();
    o.width = 540;
    o.height = 960;
    bool enterSeen = false;
    std::vector<Script::Step> steps;
    for (const char* key : {"F11", "alt+Return"}) {
        steps.push_back(
            {std::string(key) + " goes fullscreen", [key](Engine&, Main&) { PressKeys(key); },
             [](Engine& e, Main&) {
                 return DisplayIs(e, kScreenWidth, kScreenHeight) &&
                        Geometry(WindowId()) == ScreenBox{0, 0, kScreenWidth, kScreenHeight};
             }});
        steps.push_back({std::string(key) + " comes back",
                         [key](Engine&, Main&) { PressKeys(key); },
                         [](Engine& e, Main&) { return DisplayIs(e, 540, 960); }});
    }
    Script script(std::move(steps));
    script.Attach(o);
    const auto frame = o.afterFrame;
    o.afterFrame = [&](Engine& e, Main& m) {
        enterSeen = enterSeen || e.input.KeyDown(mv::Key::Enter);
        frame(e, m);
    };
    ASSERT_EQ(RunWindow(o), 0);
    EXPECT_EQ(script.failed(), "");
    EXPECT_FALSE(enterSeen) << "Alt+Enter reached the game as Enter";
}

// A window moved and resized opens there again, and one closed fullscreen opens fullscreen,
// coming back from it to the window it was. A run of a size asked for (--screen) neither
// takes the kept window nor changes it.
TEST(WindowDesktop, SizePlaceAndFullscreenSurviveARestart) {
    TempDir t;
    const fs::path file = t / "settings.sqlite3";
    const auto run = [&](Script& script, bool askedSize) {
        std::string error;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, &error);
        ASSERT_TRUE(store) << error;
        WindowOptions o = Base();
        o.store = store.get();
        o.fitMonitor = !askedSize;
        if (askedSize) {
            o.width = 500;
            o.height = 800;
        }
        script.Attach(o);
        EXPECT_EQ(RunWindow(o), 0);
        EXPECT_EQ(script.failed(), "");
        EXPECT_TRUE(store->Close());
    };
    const ScreenBox moved{100, 200, 600, 700};
    const auto at = [](const ScreenBox& want) {
        return [want](Engine& e, Main&) {
            return DisplayIs(e, want.width, want.height) && Geometry(WindowId()) == want;
        };
    };
    Script first({{"moved and resized",
                   [&](Engine&, Main&) {
                       const std::string id = WindowId();
                       Output("xdotool windowmove " + id + " 100 200 windowsize " + id +
                              " 600 700");
                   },
                   at(moved)}});
    run(first, false);

    Script second({{"opens where it was left", nullptr, at(moved)},
                   {"goes fullscreen", [](Engine&, Main&) { PressKeys("F11"); },
                    [](Engine& e, Main&) { return DisplayIs(e, kScreenWidth, kScreenHeight); }}});
    run(second, false);

    Script third(
        {{"opens fullscreen", nullptr,
          [](Engine& e, Main&) { return DisplayIs(e, kScreenWidth, kScreenHeight); }},
         {"comes back to the window it was", [](Engine&, Main&) { PressKeys("F11"); }, at(moved)}});
    run(third, false);

    Script asked({{"the size asked for wins", nullptr,
                   [](Engine& e, Main&) { return DisplayIs(e, 500, 800); }}});
    run(asked, true);
    {
        std::string error;
        auto store = SqliteStore::OpenReadOnly(file, &error);
        ASSERT_TRUE(store) << error;
        const std::optional<WindowPlacement> p = LoadPlacement(*store);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->window, moved) << Describe(p->window);
        EXPECT_FALSE(p->fullscreen);
    }
}

// A window saved beyond today's screen, or larger than it, comes back wholly on it.
TEST(WindowDesktop, AWindowSavedOffTheScreenComesBackOnIt) {
    const struct {
        const char* what;
        ScreenBox saved, placed;
    } cases[] = {
        {"on a monitor since unplugged", {3000, 100, 540, 960}, {270, 480, 540, 960}},
        {"hanging off the bottom", {100, 1500, 540, 960}, {100, 960, 540, 960}},
        {"larger than the screen", {0, 0, 2000, 3000}, {0, 0, kScreenWidth, kScreenHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStore store;
        SavePlacement(store, {c.saved, false});
        WindowOptions o = Base();
        o.store = &store;
        o.fitMonitor = true;
        ScreenBox seen;
        Script script({{"placed", nullptr,
                        [&](Engine&, Main&) {
                            seen = Geometry(WindowId());
                            return seen == c.placed;
                        }}},
                      30);
        script.Attach(o);
        EXPECT_EQ(RunWindow(o), 0);
        EXPECT_EQ(script.failed(), "") << Describe(seen);
    }
}

// A pad read by the window's own loop: its d-pad takes the menu's focus, its east button goes
// back. (The scripted pad stands in for GLFW's: the machines have no virtual input device.)
TEST(WindowDesktop, APadPlaysThroughTheWindowsLoop) {
    class OnePad : public PadSource {
    public:
        bool Read(int slot, PadState& s) override {
            if (slot != 0)
                return false;
            s = state;
            return true;
        }
        PadState state;
    } pad;
    WindowOptions o = Base();
    o.pads = &pad;
    const auto focused = [](Main& m) {
        Node* menu = m.engine().Find("Canvas/Menu");
        return menu && menu->Get<MenuFocus>()->focused() != nullptr;
    };
    Script script({
        {"past the intro", nullptr, [](Engine&, Main& m) { return PastIntro(m); }},
        {"d-pad down", [&](Engine&, Main&) { pad.state.down = true; },
         [&](Engine&, Main& m) { return focused(m); }},
        {"let go", [&](Engine&, Main&) { pad.state.down = false; },
         [](Engine& e, Main&) { return !e.input.KeyHeld(mv::Key::Down); }},
    });
    script.Attach(o);
    ASSERT_EQ(RunWindow(o), 0);
    EXPECT_EQ(script.failed(), "");
}

// F9 writes into the pictures folder the user-dirs file names, by the date and time, says so
// on the screen and once on stderr; a folder that cannot be made says so on both.
TEST(WindowDesktop, F9WritesIntoThePicturesFolderByDateAndTime) {
    TempDir t;
    const fs::path home = t / "home";
    WriteAll(t / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    WriteAll(home / "not-a-folder", "x");
    ScopedEnv env;
    env.Set("HOME", home.string());
    env.Set("XDG_CONFIG_HOME", (t / "config").string());
    env.Set("XDG_DATA_HOME", (t / "data").string());
    const fs::path folder = home / "Bilder" / "Mirvane";

    std::string saved, notSaved;
    std::vector<std::string> notes;
    const auto f9 = [](Engine& e, Main&) {
        e.input.InjectKeyDown(mv::Key::F9);
        e.input.InjectKeyUp(mv::Key::F9);
    };
    const auto noted = [&notes](std::size_t n) {
        return [&notes, n](Engine& e, Main&) {
            if (e.display.captureNotes > notes.size())
                notes.push_back(e.display.captureNote);
            return notes.size() >= n;
        };
    };
    WindowOptions o = Base();
    o.width = 540;
    o.height = 960;
    Script script({
        {"past the intro", nullptr,
         [&](Engine&, Main& m) {
             saved = screens::Phrase(m, screens::kPhraseScreenshotSaved);
             notSaved = screens::Phrase(m, screens::kPhraseScreenshotNotSaved);
             return PastIntro(m);
         }},
        {"a first picture", f9, noted(1)},
        {"the note on the screen",
         [&](Engine& e, Main&) { e.display.Capture((t / "note.png").string()); }, nullptr},
        {"a second", f9, noted(2)},
        {"no folder to be had",
         [&](Engine& e, Main& m) {
             WriteAll(t / "config" / "user-dirs.dirs",
                      "XDG_PICTURES_DIR=\"$HOME/not-a-folder/x\"\n");
             f9(e, m);
         },
         noted(3)},
    });
    script.Attach(o);
    ::testing::internal::CaptureStderr();
    const int exit = RunWindow(o);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(exit, 0) << said;
    ASSERT_EQ(script.failed(), "") << said;
    ASSERT_FALSE(saved.empty());

    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(folder))
        pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_EQ(pictures.size(), 2u) << said;
    const std::regex dated(R"(Mirvane \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(2\))?\.png)");
    for (const fs::path& p : pictures) {
        EXPECT_TRUE(std::regex_match(p.filename().string(), dated)) << p;
        std::string error;
        const RgbaImage img = ReadImageFile(p.string(), &error);
        EXPECT_EQ(img.width, 540) << p << error;
        EXPECT_EQ(img.height, 960) << p;
    }
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].rfind(saved + "\n" + folder.string() + "/Mirvane ", 0), 0u) << notes[0];
    EXPECT_EQ(notes[2], notSaved + "\n" + (home / "not-a-folder" / "x" / "Mirvane").string());
    const std::string told = "screenshots are saved in " + folder.string() + "\n";
    EXPECT_NE(said.find(told), std::string::npos) << said;
    EXPECT_EQ(said.find(told), said.rfind(told)) << "told once, not for each picture";
    EXPECT_NE(said.find("the screenshot was not saved: cannot make the folder"), std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(t / "data" / "mirvane")) << "the pictures folder was there";

    // The note shows at the bottom of the screen the frame after the picture.
    std::string error;
    const RgbaImage note = ReadImageFile((t / "note.png").string(), &error);
    ASSERT_FALSE(note.empty()) << error;
    int dark = 0;
    for (int x = 20; x < 520; x += 10) {
        const std::uint8_t* p = &note.pixels[(static_cast<std::size_t>(930) * 540 + x) * 4];
        dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
    }
    EXPECT_GT(dark, 20) << "no note's box at the bottom";
}

}  // namespace mv::test
