#include "app/Pilot.h"

#include <cmath>
#include <string>

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Trigger.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

Pilot::Pilot(Engine& engine, Main& main, PilotOptions options)
    : engine_(engine),
      main_(main),
      options_(options),
      dice_(options.seed),
      wrongLaneDice_(options.seed ^ 0xD1B54A32D192ED03ull) {}

std::optional<GateAhead> NextGate(const Main& main) {
    const Map& map = *main.sMap;
    // The gate being approached: the first one not yet touched and not yet passed. The
    // runner's capsule clears a gate 0.4 past it (radius plus half the gate's depth).
    const float passed = 0.5f * main.sPlayer->modelSize.x + map.gateDepthHalf + 0.05f;
    for (const gateStruct& g : map.activeGates) {
        const TextLabel* label = map.gates[g.id];
        const Node& gate = *label->node().parent();
        if (!gate.activeSelf() || g.pos + passed < main.runPos)
            continue;
        const TriggerBox* box = gate.Get<TriggerBox>();
        if (!box || !box->enabled)
            continue;
        GateAhead ahead;
        ahead.pos = g.pos;
        ahead.id = g.id;
        ahead.lane = gate.localPosition.x < 0.0f ? -1 : 1;
        // The frame the gate belongs to: the first whose last gate is not before it.
        const frameStruct* frame = nullptr;
        for (const frameStruct& f : main.frames) {
            if (f.lpos >= g.pos - 1e-4f) {
                frame = &f;
                break;
            }
        }
        if (frame && frame->num < 0) {
            ahead.take = true;  // bonus: new clothes
        } else if (frame && !frame->targets.empty()) {
            ahead.take = label->text == std::to_string(frame->targets.front());
            ahead.digit = ahead.take;
            ahead.decoy = !ahead.take;
        }
        if (frame)
            ahead.frameEnd = frame->lpos;
        return ahead;
    }
    return std::nullopt;
}

int Pilot::DesiredLane() {
    const std::optional<GateAhead> g = NextGate(main_);
    if (!g)
        return 0;
    if (g->pos != decidedPos_ || g->id != decidedId_) {
        decidedPos_ = g->pos;
        decidedId_ = g->id;
        bool take = g->take;
        if (g->digit) {
            bool miss = digitGates_ == options_.missDigitGate;
            if (options_.missProbability > 0.0f) {
                std::uniform_real_distribution<float> u(0.0f, 1.0f);
                miss = miss || u(dice_) < options_.missProbability;
            }
            if (miss) {
                take = false;
                if (options_.wrongLaneShare > 0.0f) {
                    std::uniform_real_distribution<float> u(0.0f, 1.0f);
                    if (u(wrongLaneDice_) < options_.wrongLaneShare)
                        wrongLaneFrame_ = g->frameEnd;
                }
            }
            ++digitGates_;
        } else if (g->decoy && wrongLaneFrame_ == g->frameEnd) {
            take = true;
        }
        decidedLane_ = take ? g->lane : -g->lane;
    }
    return decidedLane_;
}

namespace {

// What of `n` can be seen: its rectangle within the display and its scroll views.
ScreenRect VisiblePart(const Engine& engine, const Node& n) {
    ScreenRect r = Intersect(UiScreenRect(n), UiDisplayFrame(engine).rect);
    if (const auto clip = UiClipRect(n))
        r = Intersect(r, *clip);
    return r;
}

// Scrolls every scroll view around `n`, innermost first, so that `n` lies in its viewport
// (its top edge, when it is taller than the viewport).
void ScrollIntoView(const Node& n) {
    for (const Node* p = n.parent(); p; p = p->parent()) {
        ScrollView* view = p->Get<ScrollView>();
        if (!view)
            continue;
        const Node& viewport = UiViewport(*p);
        const UiFrame vf = UiNodeFrame(viewport);
        if (vf.scale.y <= 0.0f)
            continue;
        const ScreenRect r = UiScreenRect(n);
        float moveUp = 0.0f;  // pixels the content must move up
        if (r.max.y > vf.rect.max.y || r.Size().y > vf.rect.Size().y) {
            moveUp = vf.rect.max.y - r.max.y;
        } else if (r.min.y < vf.rect.min.y) {
            moveUp = vf.rect.min.y - r.min.y;
        }
        view->scroll = Clamp(view->scroll + moveUp / vf.scale.y, 0.0f, UiMaxScroll(*p));
    }
}

}  // namespace

bool Pilot::Tap(const std::string& path) {
    Input& in = engine_.input;
    if (tapPending_ || phase_ != 0 || in.PointerHeld())
        return false;
    const Node* n = engine_.Find(path);
    if (!n || !n->ActiveInHierarchy() || !n->Get<UiRect>())
        return false;
    ScrollIntoView(*n);
    const ScreenRect seen = VisiblePart(engine_, *n);
    if (seen.Empty())
        return false;
    // The button the finger is meant for: the node's own, or the nearest one above it.
    const Button* wanted = nullptr;
    for (const Node* p = n; p && !wanted; p = p->parent()) {
        if (const Button* b = p->Get<Button>(); b && b->interactable)
            wanted = b;
    }
    const Vec2 at = seen.Center();
    if (!wanted || UiInput::HitTest(engine_, at).button != wanted)
        return false;
    in.InjectPointerDown(at);
    tapPending_ = true;
    tapAt_ = at;
    tapFrame_ = engine_.time.frameCount;
    return true;
}

void Pilot::Act() {
    Input& in = engine_.input;
    if (tapPending_) {
        // Release only after a frame has seen the press, so the tap spans two frames.
        if (engine_.time.frameCount > tapFrame_) {
            in.InjectPointerUp(tapAt_);
            tapPending_ = false;
        }
        return;
    }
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
    if (main_.state != kStatePlaying)
        return;

    const int lane = DesiredLane();
    if (lane == 0 || lane == main_.sPlayer->stateMove)
        return;
    dragDir_ = lane;
    in.InjectPointerDown({centre - 0.5f * reach * static_cast<float>(dragDir_), 0.3f * width});
    phase_ = 1;
}

}  // namespace mv
