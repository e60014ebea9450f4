/*
 * Lays a strip of curved floor and stands gates on it by run position, a distance along the ring
 * that floorLenghtDegree turns into an angle. OnStart builds the floor, the line and a pool of
 * gates, and Init resets them for a run. AddGate puts the next pool gate beyond lastPos and
 * appends it to activeGates, which therefore stays in rising position; OnFrame relies on this when
 * it retires gates at the front and asks Main for more at the back. GateAction hides an object or
 * starts the coroutine that flies it to the runner.
 */
#include "world/Map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Trigger.h"
#include "world/Player.h"

namespace mv {

void Map::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
    // Degrees of ring per unit of run: 360 / (2 * 90 * pi), about 0.637 with the default radius.
    floorLenghtDegree = 360.0f / ((floorRadius + floorRadius) * 3.1415927f);
    gateVector = Vec3(0.0f, 1.0f, 0.0f) * (floorRadius + gateHeightHalf);
    floorOffset = offsetBack + offsetForward;
    // Rounded down to whole floor steps: the defaults give 30 units, which floorRot turns into
    // about 19.1 degrees.
    floorDist = 2.0f * floorStepHalf * std::floor(offsetForward / (2.0f * floorStepHalf));
    floorRot = AngleAxis(floorLenghtDegree * floorDist, Vec3(1.0f, 0.0f, 0.0f));
    floorColor = Main::HexToColor("FFF1C8");
    lineColor = Main::HexToColor("333333");
    const std::string palette =
        "E21414,B32910,653626,0A8316,00948F,0772EA,0C1EBE,2E0CB7,821682,9F1026";
    std::size_t from = 0;
    while (from <= palette.size()) {
        std::size_t comma = palette.find(',', from);
        // The last entry has no comma after it, so the string's end stands in; from then passes
        // the size and the loop ends.
        if (comma == std::string::npos)
            comma = palette.size();
        gateColors.push_back(
            Main::HexToColor(std::string_view(palette).substr(from, comma - from)));
        from = comma + 1;
    }
}

void Map::OnStart() {
    const float length = offsetBack + 2.0f * offsetForward;
    goFloor = &surfaceTemplate(node());
    goFloor->SetName("Floor");
    FitScreen();

    // As a child of the floor the line turns with each floor jump; decalThreshold lifts it clear
    // of the floor's surface.
    Node& line = surfaceTemplate(*goFloor);
    line.SetName("Line");
    line.localPosition = Vec3(0.0f);
    line.Get<MeshSlot>()->mesh =
        sMain->CreateMeshArc(Vec3(lineWidthHalf, 0, 0), floorStepHalf,
                             floorRadius + sMain->decalThreshold, length, lineColor, 25);

    MakeGatePool();
    lastPos = 0.0f;
    floorPos = 0.0f;
}

void Map::FitScreen() {
    if (!goFloor)
        return;
    // A wider screen sees more of the ring's sides: the floor widens with it, so that no sky
    // shows beside the sand.
    const Display& d = engine().display;
    const float aspect = static_cast<float>(d.width) / static_cast<float>(d.height);
    // Nothing is added up to 9:16, a square screen adds 8.75 to the half width, and 20 is the
    // most.
    const float widen = 20.0f * Clamp(aspect - 0.5625f, 0.0f, 1.0f);
    if (goFloor->Get<MeshSlot>()->mesh && widen == floorWiden_)
        return;
    floorWiden_ = widen;
    const float length = offsetBack + 2.0f * offsetForward;
    std::shared_ptr<Mesh> floor =
        sMain->CreateMeshArc(Vec3(floorWidthHalf + widen, 0, 0), floorStepHalf, floorRadius,
                             floorBackPad + length, floorColor, 100);
    // Turned back by the pad, so that run position 0 still lies at the floor's old start.
    const Quat back = AngleAxis(-floorLenghtDegree * floorBackPad, Vec3(1.0f, 0.0f, 0.0f));
    for (Vec3& v : floor->vertices)
        v = back * v;
    for (Vec3& n : floor->normals)
        n = back * n;
    floor->Changed();
    goFloor->Get<MeshSlot>()->mesh = std::move(floor);
}

// The list keeps each gate's label; the other methods reach the gate itself as the parent of the
// label's node.
void Map::MakeGatePool() {
    for (int i = 0; i < 30; ++i) {
        Node& gate = gateTemplate(node());
        gate.SetName("Gate");
        gate.SetActive(false);
        gate.Get<MeshSlot>()->mesh =
            sMain->CreateMeshCube(Vec3(gateWidthHalf, 0, 0), Vec3(0, gateHeightHalf, 0),
                                  gateDepthHalf, Color(0.5f, 0.5f, 0.5f, 1.0f), 1);
        gate.Get<TriggerBox>()->size =
            Vec3(2.0f * gateWidthHalf, 2.0f * gateHeightHalf, 2.0f * gateDepthHalf);
        Node* text = gate.Child("Text");
        text->localPosition = Vec3(0.0f, 0.0f, -(gateDepthHalf + sMain->decalThreshold));
        gates.push_back(text->Get<TextLabel>());
    }
}

void Map::OnFrame() {
    if (sMain->state != kStatePlaying)
        return;
    const float runPos = sMain->runPos;

    // Gate upkeep: retire one gate behind, or ask for the next frame ahead.
    if (!activeGates.empty()) {
        // The front is the oldest gate, and one at most goes per frame. An empty list requests
        // nothing, so the first gates must be added from elsewhere.
        if (activeGates.front().pos < runPos - offsetBack) {
            gates[activeGates.front().id]->node().parent()->SetActive(false);
            activeGates.erase(activeGates.begin());
        } else if (activeGates.back().pos < runPos + offsetForward) {
            sMain->AddFrame(-1);
        }
    }

    // The floor jumps forward by whole steps so that it always covers the runner's stretch.
    if (runPos > floorOffset + floorPos) {
        goFloor->localRotation = goFloor->localRotation * floorRot;
        floorPos += floorDist;
    }
}

// Must run before the first AddGate of a run: until colorsState is sized here, GetGateColor can
// only return 0. An offset of 1 starts lastPos 6 units ahead of the runner.
void Map::Init(float offset) {
    activeGates.clear();
    for (TextLabel* label : gates)
        label->node().parent()->SetActive(false);
    colorsState.assign(gateColors.size(), 0);
    // The first voice waits for this pad: the note above Main::AddFrame (core/Frames.cpp).
    lastPos = sMain->runPos + (offset + 1.0f) * floorStartPad;
}

void Map::Clear() {
    const Display& d = engine().display;
    // The cut-off follows the screen's shape: 7 units become about 3.9 at 9:16 and 12.4 at 16:9.
    // Gates already passed go too, their difference being negative.
    const float limit = offsetBack * static_cast<float>(d.width) / static_cast<float>(d.height);
    for (int i = static_cast<int>(activeGates.size()) - 1; i >= 0; --i) {
        if (activeGates[i].pos - sMain->runPos < limit) {
            gates[activeGates[i].id]->node().parent()->SetActive(false);
            activeGates.erase(activeGates.begin() + i);
        }
    }
}

float Map::AddGate(std::string_view name, float distance) {
    const int index = GetGateColor();
    return AddGate(name, distance, gateColors[index], Color(1.0f));
}

float Map::AddGate(std::string_view name, float distance, Color color, Color fontColor) {
    // The sign of distance only picks the side: -4 moves lastPos on by 4 and puts the gate at
    // negative x.
    const float side = distance < 0.0f ? -1.0f : 1.0f;
    lastPos += side * distance;

    int index = 0;
    if (!activeGates.empty()) {
        // Pool indices run in a ring, 29 being followed by 0. Live gates must stay within the 30,
        // or the oldest one's object would be taken over.
        const int next = activeGates.back().id + 1;
        index = next < static_cast<int>(gates.size()) ? next : 0;
    }
    TextLabel* label = gates[index];
    Node& gate = *label->node().parent();
    gate.SetActive(true);
    // Player::OnContact switches the trigger off and DoGateActionOk shrinks its object, so a
    // reused gate needs both its trigger and its scale restored.
    gate.Get<TriggerBox>()->enabled = true;
    sMain->MeshSetColor(*gate.Get<MeshSlot>()->mesh, color);
    gate.localScale = Vec3(1.0f);

    const Quat r = AngleAxis(floorLenghtDegree * lastPos, Vec3(1.0f, 0.0f, 0.0f));
    const Vec3 v = r * gateVector;
    gate.localRotation = r;
    gate.localPosition = Vec3(side * trackOffset, v.y, v.z);

    label->text.assign(name.data(), name.size());
    label->color = fontColor;
    activeGates.push_back({index, lastPos});
    return lastPos;
}

// Picks at random among the colours with the lowest count, then raises the counts of the pick and
// its neighbours so that similar places in the palette do not follow at once. From all zeros,
// picking 3 leaves 1, 2, 4, 2, 1 at indices 1 to 5; the next call lowers these to 0, 1, 3, 1, 0,
// so 2, 3 and 4 sit out.
int Map::GetGateColor() {
    const int count = static_cast<int>(colorsState.size());
    if (count == 0)
        return 0;
    int a = colorsState[0];
    for (int i = 0; i < count; ++i) {
        if (colorsState[i] > 0)
            colorsState[i] -= 1;
        if (colorsState[i] < a)
            a = colorsState[i];
    }
    int candidates[64];
    int found = 0;
    for (int i = 0; i < count && found < 64; ++i) {
        if (colorsState[i] == a)
            candidates[found++] = i;
    }
    const int chosen = found > 0 ? candidates[engine().random.Range(0, found)] : 0;
    // Adding count before the second remainder wraps negative indices: -1 of 10 becomes 9.
    auto bump = [&](int at, int by) { colorsState[((at % count) + count) % count] += by; };
    bump(chosen, 4);
    bump(chosen - 1, 2);
    bump(chosen + 1, 2);
    bump(chosen - 2, 1);
    bump(chosen + 2, 1);
    return chosen;
}

void Map::GateAction(Node& obj, int action) {
    if (action != 0) {
        engine().StartTask(*this, DoGateActionOk(obj));
    } else {
        obj.SetActive(false);
    }
}

Task Map::DoGateActionOk(Node& obj) {
    const float base = sMain->playerSpeedBase;
    // A steady slowdown from 2h/T to rest in T covers exactly the height h. At base speed T is
    // 0.25, giving 8.4 units per second at first; at twice the base speed T drops to about 0.167.
    const float T = gateActionTime * base / ((base + sMain->playerSpeed) * 0.5f);
    const float speed = 2.0f * gateActionHeight / T;
    const float acceleration = speed / T;
    float spd = speed;
    const Node& character = sMain->sPlayer->node();

    // The rise: up and a little forward, shrinking.
    while (spd > 0.0f) {
        const int state = sMain->state;
        if (state == kStatePaused) {
            co_await NextFrame{};
            continue;
        }
        // Leaving play ends the task with the object where it is; a pause only holds it.
        if (state != kStatePlaying)
            co_return;
        const float dt = engine().time.deltaTime;
        const float k = spd / speed;
        const float w = Clamp(1.1f * k, 0.0f, 1.0f);
        const Vec3 dir = obj.Up() * spd + obj.Forward() * (sMain->playerSpeed * 1.1f * w);
        obj.SetWorldPosition(obj.WorldPosition() + dir * dt);
        const float s = 0.4f + 0.6f * Clamp01(k);
        obj.localScale = Vec3(s);
        spd -= acceleration * dt;
        co_await NextFrame{};
    }

    // The flight into the runner's back, accelerating from rest.
    spd = 0.0f;
    const Vec3 size = sMain->sPlayer->modelSize;
    const float fw = size.z * 0.5f;
    const float up = size.y * 0.75f;
    Vec3 dir(1.0f);
    Vec3 v(0.0f);
    while (true) {
        const int state = sMain->state;
        if (state == kStatePaused) {
            co_await NextFrame{};
            continue;
        }
        if (state != kStatePlaying)
            co_return;
        const float dt = engine().time.deltaTime;
        const Vec3 target =
            character.WorldPosition() - character.Forward() * fw + character.Up() * up;
        const Vec3 here = obj.WorldPosition();
        dir = target - here;
        const Vec3 n = SafeNormalize(dir);
        v = n * spd * dt;
        obj.SetWorldPosition(here + v);
        spd += acceleration * dt;
        co_await NextFrame{};
        // Tested after the wait, so the last position gets its frame. The object has arrived once
        // its step was at least as long as the distance that was left.
        if (glm::dot(v, v) >= glm::dot(dir, dir)) {
            obj.SetActive(false);
            co_return;
        }
    }
}

}  // namespace mv
