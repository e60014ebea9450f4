// The menu engine's layer stack. Screens open layers named by their screen id on top of
// each other under "Layers"; closing one destroys it at the end of the frame.
//
// For now a layer carries only its id: the style table, layout and widgets come with the
// menu engine proper.
#pragma once

#include <vector>

#include "platform/Node.h"

namespace mv {

class Main;

class Menu : public Component {
public:
    void OnCreate() override;

    // Opens an empty layer named `id` on top.
    Node& Open(int id);
    void Close();
    void CloseAll();
    // Screen id of the top layer, 0 when none is open.
    int GetLast() const;

    Main* sMain = nullptr;
    Node* trLayers = nullptr;

private:
    struct Layer {
        int id;
        Node* node;
    };
    std::vector<Layer> layers_;
};

}  // namespace mv
