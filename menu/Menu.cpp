#include "menu/Menu.h"

#include <string>

#include "core/Main.h"
#include "platform/Engine.h"

namespace mv {

void Menu::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
    trLayers = node().Child("Layers");
    if (!trLayers) trLayers = &node().AddChild("Layers");
}

Node& Menu::Open(int id) {
    sMain->ScreenScale();
    Node& layer = trLayers->AddChild(std::to_string(id));
    layers_.push_back({id, &layer});
    return layer;
}

void Menu::Close() {
    if (layers_.empty()) return;
    layers_.back().node->Destroy();
    layers_.pop_back();
}

void Menu::CloseAll() {
    while (!layers_.empty()) Close();
}

int Menu::GetLast() const { return layers_.empty() ? 0 : layers_.back().id; }

}  // namespace mv
