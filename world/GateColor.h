// Keeps an object's mesh colour in step with a colour or a palette index set on it.
#pragma once

#include "platform/scene/Node.h"

namespace mv {

class Main;

class GateColor : public Component {
public:
    void OnCreate() override;
    void OnFrame() override;

    Color color{0.0f};
    Color last{0.0f};
    Main* sMain = nullptr;
    int index = 0;
    int lindex = 0;
};

}  // namespace mv
