// Working buffers of the mesh builders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Math.h"

namespace mv {

struct meshStruct {
    std::vector<Vec3> vert;
    std::vector<std::int32_t> tris;
    std::vector<Vec3> norm;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;  // colour red, green
    std::vector<Vec2> uv3;  // colour blue, alpha
};

}  // namespace mv
