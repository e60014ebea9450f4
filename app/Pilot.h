// The pilot plays like a person would: it looks at the gates ahead and drags the pointer
// left or right so that the runner takes the lane of each expected digit. It acts only
// through injected input.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "core/Drills.h"
#include "platform/base/Math.h"

namespace mv {

class Engine;
class Main;

struct PilotOptions {
    float missProbability = 0.0f;  // chance of steering into the wrong lane at a digit gate
    int missDigitGate = -1;        // steer wrong at exactly this digit gate (0-based), if >= 0
    std::uint64_t seed = 1;        // the pilot's own dice, apart from the game's
    // Of the misses, the share after which the pilot runs through the frame's other gates
    // ahead (its decoys, and digits that come out of turn now) instead of passing them by, as
    // a player who took the number for another would. Rolled on dice of its own, so that the
    // misses fall where they fall without it.
    float wrongLaneShare = 0.0f;
    // Autoplay plays practice rounds ("Tricky numbers") once the play screen offers them.
    bool practice = false;
    // Autoplay plays this drill, again and again, instead of levels; none when it is empty.
    Drill drill{};
};

// The gate the runner approaches: where it is, its lane (-1 left, 1 right), whether the runner
// should run through it (the expected digit, or a bonus) and whether it is a digit gate.
struct GateAhead {
    float pos = 0.0f;
    int id = -1;
    int lane = 0;
    bool take = false;
    bool digit = false;
    // A gate of a number frame with digits still expected that does not show the next one.
    bool decoy = false;
    float frameEnd = 0.0f;  // the last gate's position of the gate's frame: names the frame
};
// Nothing when no gate lies ahead.
std::optional<GateAhead> NextGate(const Main& main);

class Pilot {
public:
    Pilot(Engine& engine, Main& main, PilotOptions options = {});
    // Call once before each frame; queues the input events of that frame.
    void Act();
    int digitGatesSeen() const { return digitGates_; }
    const PilotOptions& options() const { return options_; }

    // Taps the button at `path` (from the scene root) as a finger would: the node must be
    // active and show on screen; a scroll view around it is scrolled to bring it into view;
    // then a press is queued at the centre of its visible part, and Act queues the release
    // there once that press has been through a frame. False, with nothing queued, when the
    // node is missing, inactive or out of sight, when something else lies on top of it, or
    // while the pointer is busy (a drag, a tap not yet released, a finger down).
    bool Tap(const std::string& path);
    // A tap's release is still to come.
    bool tapping() const { return tapPending_; }

private:
    int DesiredLane();
    Engine& engine_;
    Main& main_;
    PilotOptions options_;
    std::mt19937_64 dice_;
    std::mt19937_64 wrongLaneDice_;
    // The frame a miss turned into a wrong lane (by its frameEnd), while it lies ahead.
    std::optional<float> wrongLaneFrame_;
    // Decision for the gate being approached.
    float decidedPos_ = -1e30f;
    int decidedId_ = -1;
    int decidedLane_ = 0;
    int digitGates_ = 0;
    // Drag in progress: 0 none, 1 pressed, 2 dragged.
    int phase_ = 0;
    int dragDir_ = 0;
    // Tap in progress: the release point and the frame count when the press was queued.
    bool tapPending_ = false;
    Vec2 tapAt_{0.0f};
    std::uint64_t tapFrame_ = 0;
};

}  // namespace mv
