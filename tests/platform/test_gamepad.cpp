// Gamepads through the input layer: a scripted device stands in for GLFW's pads (there is no
// virtual kernel device on the test machines), PadKeys turns it into keys, and the headless
// game plays on them: the stick's dead zone and the repeat of held directions, pads plugged
// in and pulled out, and the game steered, its menus walked and pressed, backed out of and
// paused.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "menu/MenuFocus.h"
#include "platform/desktop/Gamepad.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

// Pads by slot, as the test plugs them in and moves their controls.
class ScriptedPads : public PadSource {
public:
    bool Read(int slot, PadState& state) override {
        const std::optional<PadState>& pad = slots[static_cast<std::size_t>(slot)];
        if (pad)
            state = *pad;
        return pad.has_value();
    }
    PadState& Plug(int slot) { return slots[static_cast<std::size_t>(slot)].emplace(); }
    void Pull(int slot) { slots[static_cast<std::size_t>(slot)].reset(); }
    PadState& operator[](int slot) { return *slots[static_cast<std::size_t>(slot)]; }

    std::array<std::optional<PadState>, kSlots> slots;
};

// PadKeys on a bare Input, one frame at a time on the frame clock.
struct Rig {
    ScriptedPads pads;
    PadKeys keys;
    Input input;
    double now = 0.0;
    bool active = true;
    void Frame(double seconds = 1.0 / 61.0) {
        keys.Update(pads, now, active, input);
        input.BeginFrame();
        now += seconds;
    }
};

// The same in front of a headless game: the pads are read before each of its frames, as the
// window's Poll does.
template <class G>
struct PadGame {
    G game;
    ScriptedPads pads;
    PadKeys keys;
    double now = 0.0;
    template <class... A>
    explicit PadGame(A&&... a) : game(std::forward<A>(a)...) {}
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            keys.Update(pads, now, true, game.engine().input);
            game.session->Frame();
            now += 1.0 / 61.0;
        }
    }
    // A button or direction pushed for a frame, then let go for one.
    template <class Set>
    void Push(int slot, Set set) {
        set(pads[slot], true);
        Frames(1);
        set(pads[slot], false);
        Frames(1);
    }
};

const auto kSouth = [](PadState& p, bool on) { p.south = on; };
const auto kEast = [](PadState& p, bool on) { p.east = on; };
const auto kStart = [](PadState& p, bool on) { p.start = on; };
const auto kDpadDown = [](PadState& p, bool on) { p.down = on; };

}  // namespace

TEST(GamepadKeys, TheStickIsADirectionOnlyPastItsDeadZone) {
    const struct {
        const char* what;
        float x, y;
        Key key;  // Key::Count: none
    } cases[] = {
        {"at rest", 0.0f, 0.0f, Key::Count},
        {"resting off centre", 0.3f, -0.2f, Key::Count},
        {"just short of a push", -0.49f, 0.0f, Key::Count},
        {"pushed left", -0.5f, 0.0f, Key::Left},
        {"pushed right", 0.9f, 0.1f, Key::Right},
        {"pushed up (y grows down)", 0.0f, -0.8f, Key::Up},
        {"pushed down", 0.2f, 0.7f, Key::Down},
        {"a diagonal takes its larger axis", -0.6f, 0.7f, Key::Down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        PadState& pad = r.pads.Plug(0);
        pad.leftX = c.x;
        pad.leftY = c.y;
        r.Frame();
        for (const Key k : {Key::Up, Key::Down, Key::Left, Key::Right})
            EXPECT_EQ(r.input.KeyHeld(k), k == c.key) << static_cast<int>(k);
    }
}

TEST(GamepadKeys, AStickLetsGoOnlyWellInsideWhereItPressed) {
    Rig r;
    PadState& pad = r.pads.Plug(0);
    const struct {
        float x;
        bool down, held;
    } steps[] = {
        {-0.6f, true, true},     // pushed
        {-0.4f, false, true},    // eased back past the push, still short of the release
        {-0.6f, false, true},    // a tremble at the edge is no second push
        {-0.3f, false, false},   // let go
        {-0.45f, false, false},  // not far enough to push again
        {-0.55f, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        pad.leftX = s.x;
        r.Frame();
        EXPECT_EQ(r.input.KeyDown(Key::Left), s.down);
        EXPECT_EQ(r.input.KeyHeld(Key::Left), s.held);
    }
}

// Up and Down walk on through a menu while held, as a keyboard repeats them; Left, Right and
// the buttons act once however long they are held.
TEST(GamepadKeys, HeldUpAndDownRepeatTheOthersDoNot) {
    Rig r;
    PadState& pad = r.pads.Plug(0);
    pad.down = true;
    pad.leftX = -1.0f;
    pad.south = true;
    int downs = 0, lefts = 0, enters = 0;
    for (int frame = 0; frame < 61; ++frame) {  // one second
        r.Frame();
        downs += r.input.KeyDown(Key::Down);
        lefts += r.input.KeyDown(Key::Left);
        enters += r.input.KeyDown(Key::Enter);
        if (frame == 20) {  // 0.33 s: before the repeat delay
            EXPECT_EQ(downs, 1);
        }
    }
    // The press, then one at 0.4 s and every 0.1 s after: 0.4, 0.5, ..., 0.9 s, each on the
    // first frame at or past it.
    EXPECT_EQ(downs, 7);
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(r.input.KeyHeld(Key::Down));
}

TEST(GamepadKeys, EachButtonIsItsKey) {
    const struct {
        const char* what;
        void (*set)(PadState&);
        Key key;
    } cases[] = {
        {"south", [](PadState& p) { p.south = true; }, Key::Enter},
        {"east", [](PadState& p) { p.east = true; }, Key::Escape},
        {"start", [](PadState& p) { p.start = true; }, Key::P},
        {"d-pad up", [](PadState& p) { p.up = true; }, Key::Up},
        {"d-pad down", [](PadState& p) { p.down = true; }, Key::Down},
        {"d-pad left", [](PadState& p) { p.left = true; }, Key::Left},
        {"d-pad right", [](PadState& p) { p.right = true; }, Key::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        c.set(r.pads.Plug(2));
        r.Frame();
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            EXPECT_EQ(r.input.KeyDown(static_cast<Key>(k)), static_cast<Key>(k) == c.key) << k;
    }
}

// Pads come and go: a key two pads hold lets go when the last lets go, a pad pulled out while
// held lets go of what it held, one plugged in later plays at once, and a window that loses
// the focus keeps nothing held.
TEST(GamepadKeys, PlugAndPullLeaveNothingHeld) {
    Rig r;
    r.pads.Plug(0).south = true;
    r.Frame();
    ASSERT_TRUE(r.input.KeyHeld(Key::Enter));

    r.pads.Plug(5).south = true;  // a second pad, holding the same button
    r.Frame();
    EXPECT_FALSE(r.input.KeyDown(Key::Enter)) << "still the same press";
    r.pads[0].south = false;
    r.Frame();
    EXPECT_TRUE(r.input.KeyHeld(Key::Enter)) << "the other pad holds it";

    r.pads.Pull(5);  // pulled out mid-press
    r.Frame();
    EXPECT_FALSE(r.input.KeyHeld(Key::Enter));

    r.pads[0].leftX = 1.0f;  // the stick of the pad that stayed
    r.Frame();
    ASSERT_TRUE(r.input.KeyHeld(Key::Right));
    r.pads.Pull(0);
    r.Frame();
    EXPECT_FALSE(r.input.KeyHeld(Key::Right));

    PadState& late = r.pads.Plug(9);  // plugged in mid-game, its stick already pushed
    late.leftY = -1.0f;
    r.Frame();
    EXPECT_TRUE(r.input.KeyDown(Key::Up));

    r.active = false;
    r.Frame();
    EXPECT_FALSE(r.input.KeyHeld(Key::Up)) << "the window lost the focus";
    r.active = true;
    r.Frame();
    EXPECT_TRUE(r.input.KeyDown(Key::Up)) << "back in focus, the push counts anew";
}

// A pad plays a level: the stick and the d-pad take their lanes, Start pauses and resumes, and
// a pad plugged in during the level steers too.
TEST(GamepadPlay, SteersPausesAndResumesALevel) {
    PadGame<Game> g(GameOptions{.seed = 4, .clipLength = 0.8f});
    g.pads.Plug(0);
    g.game.PastIntro();
    Main& m = g.game.main();
    m.gameLevel = 12;
    m.GameLoad();
    g.Frames(61 * 3);
    ASSERT_EQ(m.state, kStatePlaying);

    const struct {
        const char* what;
        int slot;
        void (*set)(PadState&, bool);
        int lane;
    } moves[] = {
        {"stick right", 0, [](PadState& p, bool on) { p.leftX = on ? 0.9f : 0.0f; }, 1},
        {"stick left", 0, [](PadState& p, bool on) { p.leftX = on ? -0.9f : 0.0f; }, -1},
        {"d-pad right", 0, [](PadState& p, bool on) { p.right = on; }, 1},
        {"a pad plugged in mid-level, d-pad left", 3, [](PadState& p, bool on) { p.left = on; },
         -1},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        if (!g.pads.slots[static_cast<std::size_t>(move.slot)])
            g.pads.Plug(move.slot);
        g.Push(move.slot, move.set);
        g.Frames(30);
        EXPECT_EQ(g.game.player().stateMove, move.lane);
    }

    g.Push(0, kStart);
    ASSERT_EQ(m.state, kStatePaused);
    EXPECT_EQ(m.sMenu->GetLast(), kScreenPause);
    const float runPos = m.runPos;
    g.Frames(30);
    EXPECT_EQ(m.runPos, runPos) << "the paused level moved on";
    g.Push(0, kStart);
    EXPECT_EQ(m.state, kStatePlaying);
    g.Frames(30);
    EXPECT_GT(m.runPos, runPos) << "the level did not go on";

    // Pulled out with the stick pushed: the runner is not left steering.
    g.pads[0].leftX = 1.0f;
    g.Frames(1);
    g.pads.Pull(0);
    g.Frames(1);
    EXPECT_FALSE(g.game.engine().input.KeyHeld(Key::Right));
}

// The menus from a pad: the d-pad walks the focus ring, south presses what it is on, east goes
// back.
TEST(GamepadPlay, WalksPressesAndLeavesTheMenus) {
    PadGame<ScreenGame> g(ScreenSetup{.learnable = {0, 2}, .saved = {{"src", 0}, {"dest", 2}}});
    g.pads.Plug(1);
    g.game.PastIntro();
    ASSERT_EQ(g.game.top(), kScreenMain);
    MenuFocus& focus = *g.game.engine().Find("Canvas/Menu")->Get<MenuFocus>();
    ASSERT_EQ(focus.focused(), nullptr);

    g.Push(1, kDpadDown);
    const Node* first = focus.focused();
    ASSERT_NE(first, nullptr) << "the first push takes the first stop";
    g.Push(1, kDpadDown);
    ASSERT_NE(focus.focused(), first) << "the second walks on";
    g.Push(1, [](PadState& p, bool on) { p.leftY = on ? -1.0f : 0.0f; });  // the stick, up
    EXPECT_EQ(focus.focused(), first);

    g.Push(1, kSouth);
    ASSERT_TRUE(g.game.RunUntil([&] { return g.game.top() != kScreenMain; }, 61))
        << "south pressed nothing";
    const int opened = g.game.top();
    g.Push(1, kEast);
    EXPECT_TRUE(g.game.RunUntil([&] { return g.game.top() == kScreenMain; }, 61))
        << "east did not go back from screen " << opened;
}

}  // namespace mv::test
