// Procedural meshes: quads, boxes and bent strips, their recolouring, and colour strings.
// The vertex colour travels in the second (r, g) and third (b, a) texture channels.
#include "mesh/MeshBuilder.h"

#include <charconv>
#include <cmath>

namespace mv {

namespace {

// Every CreateMesh function starts here, so one builder can be reused for mesh after mesh; the
// MeshAdd functions skip it and append to what is there.
void Reset(meshStruct& m) {
    m = meshStruct();
}

// The arrays are copied, so the mesh keeps its data when the builder is next reset.
std::shared_ptr<Mesh> Build(const meshStruct& b) {
    auto m = std::make_shared<Mesh>();
    m->vertices = b.vert;
    m->triangles = b.tris;
    m->normals = b.norm;
    m->uv = b.uv;
    m->uv2 = b.uv2;
    m->uv3 = b.uv3;
    return m;
}

// Corners come as lower left, lower right, upper left, upper right. Indices start from the vertex
// count before the push: with 4 vertices present, the triangles are 4,6,7 and 4,7,5.
void AddCorners(meshStruct& m, const Vec3 (&p)[4]) {
    const auto s = static_cast<std::int32_t>(m.vert.size());
    for (const Vec3& v : p)
        m.vert.push_back(v);
    for (std::int32_t i : {s, s + 2, s + 3, s, s + 3, s + 1})
        m.tris.push_back(i);
}

void AddColour(meshStruct& m, Color col) {
    for (int i = 0; i < 4; ++i) {
        m.uv2.emplace_back(col.r, col.g);
        m.uv3.emplace_back(col.b, col.a);
    }
}

}  // namespace

void MeshAddQuad(meshStruct& mesh, const Vec3 (&points)[4], Color col) {
    AddCorners(mesh, points);
    // Up cross right: with right +x and up +y the normal is -z.
    const Vec3 n = SafeNormalize(glm::cross(points[2] - points[0], points[1] - points[0]));
    for (int i = 0; i < 4; ++i)
        mesh.norm.push_back(n);
    mesh.uv.insert(mesh.uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)});
    AddColour(mesh, col);
}

// The normals point from the origin through the middle of each edge, so the arc must be centred
// there; neighbours share an edge and thus its normal, which shades the bend smoothly.
void MeshAddQuadArc(meshStruct& mesh, const Vec3 (&points)[4], Color col, int qnum, int qmax) {
    AddCorners(mesh, points);
    const Vec3 lower = SafeNormalize((points[0] + points[1]) * 0.5f);
    const Vec3 upper = SafeNormalize((points[2] + points[3]) * 0.5f);
    mesh.norm.insert(mesh.norm.end(), {lower, lower, upper, upper});
    const float lo = static_cast<float>(qnum) / static_cast<float>(qmax);
    const float hi = static_cast<float>(qnum + 1) / static_cast<float>(qmax);
    mesh.uv.insert(mesh.uv.end(), {Vec2(0, lo), Vec2(1, lo), Vec2(0, hi), Vec2(1, hi)});
    AddColour(mesh, col);
}

// `right` and `up` are half extents: the quad is centred on the origin and twice as long each way.
std::shared_ptr<Mesh> CreateMeshQuad(meshStruct& mesh, Vec3 right, Vec3 up, Color col) {
    Reset(mesh);
    const Vec3 p[4] = {-right - up, right - up, -right + up, right + up};
    MeshAddQuad(mesh, p, col);
    return Build(mesh);
}

std::shared_ptr<Mesh> CreateMeshCube(meshStruct& mesh, Vec3 right, Vec3 up, float depthHalf,
                                     Color col, int type) {
    Reset(mesh);
    const Vec3 D = SafeNormalize(glm::cross(up, right)) * depthHalf;
    // Bit 0 of a corner's index means +right, bit 1 +up, bit 2 the -D side.
    const Vec3 c[8] = {
        D - right - up,  D + right - up,  D - right + up,  D + right + up,
        -D - right - up, -D + right - up, -D - right + up, -D + right + up,
    };
    // Each face gets four vertices of its own, so its normal stays flat up to the edges.
    auto face = [&](int a, int b, int e, int f) {
        const Vec3 p[4] = {c[a], c[b], c[e], c[f]};
        MeshAddQuad(mesh, p, col);
    };
    face(0, 1, 2, 3);  // +D side
    face(1, 5, 3, 7);  // +right side
    face(4, 0, 6, 2);  // -right side
    if (type == 0)
        face(5, 4, 7, 6);  // -D side
    face(2, 3, 6, 7);      // top
    if (type == 0)
        face(4, 5, 0, 1);  // bottom
    return Build(mesh);
}

std::shared_ptr<Mesh> CreateMeshArc(meshStruct& mesh, Vec3 right, float elemHalf, float radius,
                                    float lenght, Color col, int fill) {
    Reset(mesh);
    // The angle in degrees whose chord is one element, 2 x elemHalf; needs 0 < elemHalf <= radius.
    // With 0.5 and radius 1 it is 60, and a length of 2 (114.6 degrees) rounds up to 2 elements.
    const float A = (std::asin(elemHalf / radius) * 57.29578f) * 2.0f;
    const int c =
        static_cast<int>(std::ceil(((lenght * 360.0f) / ((radius + radius) * 3.1415927f)) / A));
    const Quat full = AngleAxis(A, right);
    Quat part = full, gap = full;
    int e = 0, qmax = c;
    // The hundreds of `fill` count whole elements, the rest is the percentage of one more,
    // followed by a gap that completes it. 250 gives two whole, a half and a half gap: 4 steps
    // over 3 elements, so c = 6 becomes 8 steps.
    if (fill != 100) {
        e = fill / 100;
        const int r = fill % 100;
        const float m = static_cast<float>(r) * 0.01f;
        part = AngleAxis(m * A, right);
        gap = AngleAxis((1.0f - m) * A, right);
        qmax = c * (e + 2) / (e + 1);
    }

    std::vector<Vec3> points;
    points.reserve(2 * static_cast<std::size_t>(qmax + 1));
    Vec3 p(0.0f, radius, 0.0f);
    for (int i = 0; i <= qmax; ++i) {
        points.push_back(p - right);
        points.push_back(p + right);
        const Quat* step = &full;
        if (fill != 100) {
            const int k = i % (e + 2);
            if (k == e)
                step = &part;
            if (k == e + 1)
                step = &gap;
        }
        p = *step * p;
    }
    for (int qnum = 0; qnum < qmax; ++qnum) {
        // Gap steps draw nothing but still count in qnum, so the texture runs on across them.
        if (fill != 100 && qnum % (e + 2) == e + 1)
            continue;
        const std::size_t at = 2 * static_cast<std::size_t>(qnum);
        const Vec3 quad[4] = {points[at], points[at + 1], points[at + 2], points[at + 3]};
        MeshAddQuadArc(mesh, quad, col, qnum, qmax);
    }
    return Build(mesh);
}

void MeshSetColor(Mesh& m, Color col) {
    const std::size_t n = m.uv.size();
    m.uv2.assign(n, Vec2(col.r, col.g));
    m.uv3.assign(n, Vec2(col.b, col.a));
    m.Changed();
}

// Takes up to nine colours as a 3 x 3 grid over the texture, row by row from v = 0. A vertex at
// (1, 0.5) gets row 3 + column 2, colour 5; cells past the list's end turn white.
void MeshSetColor(Mesh& m, const std::vector<Color>& colors) {
    const std::size_t n = m.uv.size();
    m.uv2.resize(n);
    m.uv3.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 t = m.uv[i];
        const int row = t.y > 0.75f ? 6 : (t.y > 0.25f ? 3 : 0);
        const int column = t.x > 0.75f ? 2 : (t.x > 0.25f ? 1 : 0);
        const std::size_t cell = static_cast<std::size_t>(row + column);
        const Color c = cell < colors.size() ? colors[cell] : Color(1.0f);
        m.uv2[i] = Vec2(c.r, c.g);
        m.uv3[i] = Vec2(c.b, c.a);
    }
    m.Changed();
}

Color HexToColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8)
        return Color(1.0f);
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // Parsing stops at the first character that is no hex digit, so a partly read string also
    // gives white.
    if (ec != std::errc() || ptr != hex.data() + hex.size())
        return Color(1.0f);
    // With eight digits alpha takes the low byte and moves the colours up by 8 bits: "0000009c" is
    // black at 156/255 alpha.
    auto byte = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.0f; };
    if (hex.size() == 6)
        return Color(byte(16), byte(8), byte(0), 1.0f);
    return Color(byte(24), byte(16), byte(8), byte(0));
}

}  // namespace mv
