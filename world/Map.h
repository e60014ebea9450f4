// The track: a ring that turns under the runner, its floor and middle line, and the gates.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/base/Task.h"
#include "platform/scene/Node.h"
#include "platform/ui/Ui.h"

namespace mv {

class Main;

// Makes a new object from a scene template under `parent` and returns it.
using Template = std::function<Node&(Node& parent)>;

// One gate on the track: its pool index and run position.
struct gateStruct {
    std::int32_t id = 0;
    float pos = 0.0f;
};

class Map : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    // Lays the floor for the screen's shape as it is now (after a resize or a turn).
    void FitScreen();
    void OnFrame() override;

    void Init(float offset);
    void Clear();
    float AddGate(std::string_view name, float distance);
    float AddGate(std::string_view name, float distance, Color color, Color fontColor);
    int GetGateColor();
    void GateAction(Node& obj, int action);
    Task DoGateActionOk(Node& obj);

    Template surfaceTemplate;
    Template gateTemplate;
    Main* sMain = nullptr;
    float floorRadius = 90.0f;
    float floorWidthHalf = 10.0f;
    float floorStepHalf = 0.5f;
    float floorStartPad = 3.0f;
    float floorFinishPad = 2.0f;
    Color floorColor{1.0f};
    float offsetForward = 30.0f;
    float offsetBack = 7.0f;
    // Floor laid further behind than `offsetBack`, for the menu view alone: on a landscape
    // screen its side view looks that far back at the top corners, and bare sky showed there.
    float floorBackPad = 16.0f;
    float trackOffset = 0.7f;
    float lineWidthHalf = 0.1f;
    Color lineColor{1.0f};
    float gateWidthHalf = 0.5f;
    float gateHeightHalf = 0.5f;
    float gateDepthHalf = 0.05f;
    std::vector<Color> gateColors;
    float gateActionHeight = 1.05f;
    float gateActionTime = 0.25f;
    float floorLenghtDegree = 0.0f;
    Vec3 gateVector{0.0f};
    float floorOffset = 0.0f;
    float floorDist = 0.0f;
    Quat floorRot = Identity();
    float lastPos = 0.0f;
    float floorPos = 0.0f;
    std::vector<int> colorsState;
    std::vector<TextLabel*> gates;
    Node* goFloor = nullptr;
    std::vector<gateStruct> activeGates;

private:
    float floorWiden_ = -1.0f;  // how far the floor was widened for the screen's shape
    void MakeGatePool();
};

}  // namespace mv
