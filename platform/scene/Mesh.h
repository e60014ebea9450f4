// Meshes and the components that draw them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Node.h"

namespace mv {

// Positions, triangle indices, normals and three texture channels. The second and third
// channels carry the vertex colour as (r, g) and (b, a); the game's materials read it there.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::int32_t> triangles;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;
    std::vector<Vec2> uv3;
    // Bone of each vertex for rigid skinning; empty for unskinned meshes.
    std::vector<std::uint8_t> bones;
    // Bumped on every change, so a renderer knows when to upload again.
    std::uint32_t version = 0;
    void Changed() { ++version; }
};

// A mesh slot with a material that reads the vertex colour.
class MeshSlot : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

// A skinned model: one shared mesh whose vertices follow the bone nodes rigidly.
class SkinnedModel : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<Node*> bones;
};

}  // namespace mv
