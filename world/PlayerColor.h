// Recolours the runner's model from grid-cell colour indices set on it.
#pragma once

#include "platform/scene/Node.h"

namespace mv {

class Main;

class PlayerColor : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    Main* sMain = nullptr;
    int color[8] = {};
    int lcolor[8] = {};
};

}  // namespace mv
