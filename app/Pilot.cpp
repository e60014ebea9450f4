#include "app/Pilot.h"

#include <cmath>
#include <string>

#include "core/Main.h"
#include "platform/Engine.h"
#include "platform/Trigger.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

Pilot::Pilot(Engine& engine, Main& main, PilotOptions options)
    : engine_(engine), main_(main), options_(options), dice_(options.seed) {}

int Pilot::DesiredLane() {
    const Map& map = *main_.sMap;
    // The gate being approached: the first one not yet touched and not yet passed. The
    // runner's capsule clears a gate 0.4 past it (radius plus half the gate's depth).
    const float passed = 0.5f * main_.sPlayer->modelSize.x + map.gateDepthHalf + 0.05f;
    for (const gateStruct& g : map.activeGates) {
        const TextLabel* label = map.gates[g.id];
        const Node& gate = *label->node().parent();
        if (!gate.activeSelf() || g.pos + passed < main_.runPos) continue;
        const TriggerBox* box = gate.Get<TriggerBox>();
        if (!box || !box->enabled) continue;
        const int lane = gate.localPosition.x < 0.0f ? -1 : 1;

        if (g.pos != decidedPos_ || g.id != decidedId_) {
            decidedPos_ = g.pos;
            decidedId_ = g.id;
            // The frame the gate belongs to: the first whose last gate is not before it.
            const frameStruct* frame = nullptr;
            for (const frameStruct& f : main_.frames) {
                if (f.lpos >= g.pos - 1e-4f) {
                    frame = &f;
                    break;
                }
            }
            bool touch = false;
            bool digitGate = false;
            if (frame && frame->num < 0) {
                touch = true;  // bonus: new clothes
            } else if (frame && !frame->targets->empty()) {
                touch = label->text == std::to_string(frame->targets->front());
                digitGate = touch;
            }
            if (digitGate) {
                bool miss = digitGates_ == options_.missDigitGate;
                if (options_.missProbability > 0.0f) {
                    std::uniform_real_distribution<float> u(0.0f, 1.0f);
                    miss = miss || u(dice_) < options_.missProbability;
                }
                if (miss) touch = false;
                ++digitGates_;
            }
            decidedLane_ = touch ? lane : -lane;
        }
        return decidedLane_;
    }
    return 0;
}

void Pilot::Act() {
    Input& in = engine_.input;
    const float width = static_cast<float>(engine_.display.width);
    const float centre = 0.5f * width;
    const float reach = std::min(0.45f * width, 1.5f * main_.playerControlThreshold + 4.0f);

    // Finish a drag that is under way, whatever the state.
    if (phase_ == 1) {
        in.InjectPointerMove({centre + 0.5f * reach * static_cast<float>(dragDir_), 0.3f * width});
        phase_ = 2;
        return;
    }
    if (phase_ == 2) {
        in.InjectPointerUp({centre + 0.5f * reach * static_cast<float>(dragDir_), 0.3f * width});
        phase_ = 0;
        return;
    }
    if (main_.state != kStatePlaying) return;

    const int lane = DesiredLane();
    if (lane == 0 || lane == main_.sPlayer->stateMove) return;
    dragDir_ = lane;
    in.InjectPointerDown({centre - 0.5f * reach * static_cast<float>(dragDir_), 0.3f * width});
    phase_ = 1;
}

}  // namespace mv
