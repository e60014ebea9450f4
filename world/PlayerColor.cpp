/*
 * Polls eight colour indices each frame and, when one differs from its last seen copy, turns them
 * all into colours and repaints the player's mesh through Main.
 */
#include "world/PlayerColor.h"

#include <vector>

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"
#include "world/Player.h"

namespace mv {

void PlayerColor::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
}

void PlayerColor::OnStart() {
    // With both arrays equal, nothing is repainted until some index is set to a nonzero value.
    for (int i = 0; i < 8; ++i)
        color[i] = lcolor[i] = 0;
}

void PlayerColor::OnFrame() {
    bool changed = false;
    Color cells[8];
    for (int i = 0; i < 8; ++i) {
        if (color[i] != lcolor[i]) {
            lcolor[i] = color[i];
            changed = true;
        }
        // Cells 0, 2 and 3 wear the shoes, shorts and shirt lists; the rest is skin.
        const std::vector<std::string>* list = nullptr;
        const auto& set = sMain->sPlayer->colorSet;
        if (i == 0)
            list = &set[2];
        if (i == 2)
            list = &set[1];
        if (i == 3)
            list = &set[0];
        // Valid indices run from 0 to size - 1: with five entries, -1 or 5 gives grey 777777, as
        // does a cell without a list.
        if (list && lcolor[i] >= 0 && lcolor[i] < static_cast<int>(list->size())) {
            cells[i] = Main::HexToColor((*list)[lcolor[i]]);
        } else {
            cells[i] = Main::HexToColor("777777");
        }
    }
    // Only an index change gets past here; new contents in colorSet alone do not repaint.
    if (!changed)
        return;
    Node* model = engine().Find("Main/PlayerBase/Player/Character/Model");
    SkinnedModel* r = model ? model->Get<SkinnedModel>() : nullptr;
    if (r && r->mesh)
        sMain->MeshSetColor(*r->mesh, std::vector<Color>(cells, cells + 8));
}

}  // namespace mv
