// The mesh builders: quads, boxes and bent strips built in a working buffer, the two
// recolourings of a finished mesh, and colour strings. The vertex colour travels in the second
// (r, g) and third (b, a) texture channels. The controller's members of the same names forward
// here with its own buffer, Main::mesh.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "mesh/MeshStruct.h"
#include "platform/base/Math.h"
#include "platform/scene/Mesh.h"

namespace mv {

// Appends one flat quad (corners lower left, lower right, upper left, upper right) with its
// normal, the texture corners 0..1 and the colour.
void MeshAddQuad(meshStruct& mesh, const Vec3 (&points)[4], Color col);
// Appends quad `qnum` of `qmax` along a bent strip: normals point away from the ring's centre
// and v runs along the strip.
void MeshAddQuadArc(meshStruct& mesh, const Vec3 (&points)[4], Color col, int qnum, int qmax);

// A quad of half extents `right` and `up` about the origin.
std::shared_ptr<Mesh> CreateMeshQuad(meshStruct& mesh, Vec3 right, Vec3 up, Color col);
// A box of half extents `right`, `up` and `depthHalf`; type 0 closed, otherwise without its
// back and bottom faces.
std::shared_ptr<Mesh> CreateMeshCube(meshStruct& mesh, Vec3 right, Vec3 up, float depthHalf,
                                     Color col, int type);
// A strip `2 elemHalf` wide bent over a ring of `radius` for `lenght` of arc; `fill` 100 is
// solid, otherwise e * 100 + r: e full quads, one quad r percent long, then a gap.
std::shared_ptr<Mesh> CreateMeshArc(meshStruct& mesh, Vec3 right, float elemHalf, float radius,
                                    float lenght, Color col, int fill);

// Gives every vertex of `m` one colour.
void MeshSetColor(Mesh& m, Color col);
// Colours each vertex by the cell of a 3 x 3 grid its texture point falls in (row-major from
// the bottom left); cells past the end of `colors` are white.
void MeshSetColor(Mesh& m, const std::vector<Color>& colors);

// "RRGGBB" or "RRGGBBAA" in hexadecimal; white for anything else.
Color HexToColor(std::string_view hex);

}  // namespace mv
