/*
 * Repaints the node's mesh when color differs from the last one painted. A new index only sets
 * color, after that comparison, so its repaint follows on the next frame.
 */
#include "world/GateColor.h"

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"
#include "world/Map.h"

namespace mv {

void GateColor::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
    lindex = index;
}

void GateColor::OnFrame() {
    MeshSlot* slot = node().Get<MeshSlot>();
    if (!slot || !slot->mesh)
        return;
    Mesh& m = *slot->mesh;
    // Zero alpha in last means nothing has been painted yet, so the mesh's own colour replaces
    // color.
    if (last.a == 0.0f && !m.uv2.empty() && !m.uv3.empty()) {
        color = Color(m.uv2[0].x, m.uv2[0].y, m.uv3[0].x, 1.0f);
    }
    const Color diff = color - last;
    if (glm::dot(diff, diff) >= 1e-10f) {
        sMain->MeshSetColor(m, color);
        last = color;
    }
    if (index != lindex) {
        const auto& palette = sMain->sMap->gateColors;
        if (index >= 0 && index < static_cast<int>(palette.size()))
            color = palette[index];
        lindex = index;
    }
}

}  // namespace mv
