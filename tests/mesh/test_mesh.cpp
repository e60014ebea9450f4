// The procedural meshes: quads, boxes and bent strips, their two recolourings, and colour
// strings. The builders need no scene, so a bare controller object does.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/Main.h"
#include "platform/scene/Mesh.h"

namespace mv::test {

namespace {

// Checks mesh geometry by building through a `Main` object and comparing vertices, indices,
// normals and texture coordinates with values worked out by hand. The shared helpers carry rules
// that hold whatever the shape: `ExpectFrontFacing` ties winding to normals, `ExpectColour` reads
// a colour back out of two texture channels, and `Turn` converts a strip vertex into its angle.
// The tests build on one layout, four vertices and six indices per quad, so vertex `4 * q` starts
// quad `q`. Size assertions come before the loops that index by that layout. The last tests cover
// recolouring and the parsing of colour strings.
constexpr float kEps = 1e-5f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle runs clockwise seen from the side its normals point to: in these left-handed
// axes that makes cross(b - a, c - a) point along the normal.
void ExpectFrontFacing(const Mesh& m) {
    // An ASSERT in a helper returns from the helper only; the calling test carries on.
    ASSERT_EQ(m.triangles.size() % 3, 0u);
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
                   c = m.vertices[m.triangles[t + 2]];
        // Only the first corner's normal is compared. The bound is strict, so a triangle without
        // area fails too, and this helper cannot be used on degenerate quads.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[m.triangles[t]]), 0.0f)
            << "triangle " << t / 3;
    }
}

// A colour is stored per vertex as two pairs, red and green in `uv2`, blue and alpha in `uv3`. The
// comparison is exact, so the builder must store the channels unchanged.
void ExpectColour(const Mesh& m, Color c) {
    ASSERT_EQ(m.uv2.size(), m.vertices.size());
    ASSERT_EQ(m.uv3.size(), m.vertices.size());
    for (std::size_t i = 0; i < m.uv2.size(); ++i) {
        EXPECT_EQ(m.uv2[i], Vec2(c.r, c.g)) << "vertex " << i;
        EXPECT_EQ(m.uv3[i], Vec2(c.b, c.a)) << "vertex " << i;
    }
}

// Angle of a point about +x from the top of the circle, in degrees.
float Turn(Vec3 p) {
    // With z as the first argument of `atan2`, +y is 0 degrees and +z is 90. Results wrap at 180,
    // so this suits only strips shorter than half a circle.
    return std::atan2(p.z, p.y) / kDegToRad;
}

}  // namespace

TEST(MeshQuad, IsOneFlatQuadFacingMinusZ) {
    Main main;
    const Color col(0.1f, 0.2f, 0.3f, 0.4f);
    const auto m = main.CreateMeshQuad(Vec3(1, 0, 0), Vec3(0, 1, 0), col);
    // Corners run -right-up, +right-up, -right+up, +right+up; the arguments are half extents,
    // hence a width of 2. Triangle 0, 2, 3 has edges (0,2,0) and (2,2,0), whose cross product
    // (0,0,-4) points along the expected normal.
    const std::vector<Vec3> corners = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    EXPECT_EQ(m->vertices, corners);
    EXPECT_EQ(m->triangles, (std::vector<std::int32_t>{0, 2, 3, 0, 3, 1}));
    EXPECT_EQ(m->normals, std::vector<Vec3>(4, Vec3(0, 0, -1)));
    EXPECT_EQ(m->uv, (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    ExpectColour(*m, col);
    ExpectFrontFacing(*m);
}

TEST(MeshCube, FacesPointOutAndTheOpenKindLacksTheBackAndBottom) {
    struct Case {
        int type;
        std::vector<Vec3> faceNormals;  // in building order
    };
    // Type 0 has all six faces. Type 1 drops +z and -y, and 7 must give the same four faces as 1.
    // The order matters, because face `f` is looked up at vertex `4 * f`.
    const Case cases[] = {
        {0, {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}}},
        {1, {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}},
        {7, {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}},
    };
    Main main;
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const auto m = main.CreateMeshCube(Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), 0.05f, grey, c.type);
        const std::size_t faces = c.faceNormals.size();
        ASSERT_EQ(m->vertices.size(), 4 * faces);
        ASSERT_EQ(m->triangles.size(), 6 * faces);
        for (std::size_t f = 0; f < faces; ++f) {
            // The box is centred on the origin, so the mean of a face's four corners must lie on
            // the side its normal points to. For the first face that is (0,0,-0.05) against
            // (0,0,-1), giving 0.05.
            Vec3 centre(0.0f);
            for (int k = 0; k < 4; ++k) {
                ExpectNear(m->normals[4 * f + k], c.faceNormals[f]);
                centre += m->vertices[4 * f + k] * 0.25f;
            }
            EXPECT_GT(glm::dot(centre, c.faceNormals[f]), 0.0f) << "face " << f << " points in";
            EXPECT_EQ(m->uv[4 * f], Vec2(0, 0));
            EXPECT_EQ(m->uv[4 * f + 3], Vec2(1, 1));
        }
        // The depth argument is a half extent as well: 0.05 puts the faces at z = -0.05 and +0.05.
        for (const Vec3& v : m->vertices) {
            EXPECT_NEAR(std::fabs(v.x), 0.5f, kEps);
            EXPECT_NEAR(std::fabs(v.y), 0.5f, kEps);
            EXPECT_NEAR(std::fabs(v.z), 0.05f, kEps);
        }
        ExpectColour(*m, grey);
        ExpectFrontFacing(*m);
    }
}

TEST(MeshCube, DepthIsPerpendicularToBothHalfExtents) {
    Main main;
    // Tilted half extents: right along x, up along y and z.
    const Vec3 right(1, 0, 0), up(0, 1, 1);
    const auto m = main.CreateMeshCube(right, up, 0.5f, Color(1.0f), 0);
    // The order of the cross product decides which side comes first: (0,1,1) x (1,0,0) is
    // (0,1,-1), towards -z as in the upright box. Normalizing removes the length of `up`, so the
    // half depth stays 0.5.
    const Vec3 d = glm::normalize(glm::cross(up, right)) * 0.5f;
    // The first face is the +D side.
    ExpectNear(m->vertices[0], d - right - up);
    ExpectNear(m->vertices[3], d + right + up);
    ExpectNear(m->normals[0], glm::normalize(d));
    ExpectFrontFacing(*m);
}

namespace {

// `fill` is the drawn share of a step in percent, and may exceed 100. `qmax` is the number of
// steps the texture is spread over, counting gaps, so it can be larger than the number of quads.
struct ArcCase {
    const char* name;
    float radius, lenght;
    int fill;
    int qmax;
    // Per quad drawn: its step number and its start and end angle in step angles.
    struct Quad {
        int qnum;
        float from, to;
    };
    std::vector<Quad> quads;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshArc : public ::testing::TestWithParam<ArcCase> {};

}  // namespace

// A step is the angle under which a chord of 1 is seen: 5.732 degrees on a radius of 10.
TEST_P(MeshArc, StepsTurnInThePositiveDirectionAndDashesLeaveGaps) {
    const ArcCase& c = GetParam();
    Main main;
    const Color col = Main::HexToColor("333333");
    const Vec3 right(0.1f, 0.0f, 0.0f);
    const auto m = main.CreateMeshArc(right, 0.5f, c.radius, c.lenght, col, c.fill);
    // Half the chord over the radius is the sine of half the angle: 2 * asin(0.05) is 0.10004
    // radians, or 5.732 degrees.
    const float A = 2.0f * std::asin(0.5f / c.radius) / kDegToRad;
    ASSERT_EQ(m->vertices.size(), 4 * c.quads.size());
    ASSERT_EQ(m->triangles.size(), 6 * c.quads.size());
    for (std::size_t q = 0; q < c.quads.size(); ++q) {
        SCOPED_TRACE(testing::Message() << "quad " << q);
        const std::size_t at = 4 * q;
        // Vertices 0 and 1 are the left and right ends of the quad's starting edge, 2 and 3 those
        // of its finishing edge.
        const Vec3* v = &m->vertices[at];
        EXPECT_NEAR(v[0].x, -0.1f, kEps);
        EXPECT_NEAR(v[1].x, 0.1f, kEps);
        EXPECT_NEAR(Turn(v[0]), c.quads[q].from * A, 1e-3f);
        EXPECT_NEAR(Turn(v[2]), c.quads[q].to * A, 1e-3f);
        // The distance from the centre includes the sideways offset of 0.1, so it is the
        // hypotenuse and not the bare radius.
        EXPECT_NEAR(glm::length(v[2]), std::hypot(c.radius, 0.1f), 1e-3f);
        // Normals point straight out from the centre.
        ExpectNear(m->normals[at], glm::normalize(Vec3(0, v[0].y, v[0].z)));
        // Each edge has its own normal, so the normals turn along a quad instead of being constant
        // across it.
        ExpectNear(m->normals[at + 3], glm::normalize(Vec3(0, v[3].y, v[3].z)));
        // A dash takes the whole texture share of its step, however short it is, and gaps use up
        // shares too. The second quad of "Dashed" is step 2 of 6 and runs from 2/6 to 3/6.
        const float lo = static_cast<float>(c.quads[q].qnum) / static_cast<float>(c.qmax);
        const float hi = static_cast<float>(c.quads[q].qnum + 1) / static_cast<float>(c.qmax);
        EXPECT_EQ(m->uv[at], Vec2(0, lo));
        EXPECT_EQ(m->uv[at + 1], Vec2(1, lo));
        EXPECT_EQ(m->uv[at + 2], Vec2(0, hi));
        EXPECT_EQ(m->uv[at + 3], Vec2(1, hi));
    }
    ExpectColour(*m, col);
    ExpectFrontFacing(*m);
}

// The lambda turns the case name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Strips, MeshArc,
    ::testing::Values(
        // 3 units of arc on a radius of 10 are 17.19 degrees: three steps.
        ArcCase{"Solid", 10.0f, 3.0f, 100, 3, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}},
        // Quarter-step dashes over twice as many steps; the gaps draw nothing.
        ArcCase{"Dashed", 10.0f, 3.0f, 25, 6, {{0, 0, 0.25f}, {2, 1, 1.25f}, {4, 2, 2.25f}}},
        // fill 150: one full step, a half step, a half-step gap.
        ArcCase{
            "LongDashes", 10.0f, 4.0f, 150, 6, {{0, 0, 1}, {1, 1, 1.5f}, {3, 2, 3}, {4, 3, 3.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An arc of 67 on a radius of 90 divided by the step angle gives about 66.9997, since a chord of 1
// spans slightly more than 1 unit of arc. Simply cutting off the fraction would lose the last
// step.
TEST(MeshArcFloor, SixtySevenUnitsOfTheTrackRingAreSixtySevenSteps) {
    Main main;
    const auto solid = main.CreateMeshArc(Vec3(10, 0, 0), 0.5f, 90.0f, 67.0f, Color(1.0f), 100);
    ASSERT_EQ(solid->vertices.size(), 4u * 67u);
    EXPECT_EQ(solid->uv.back().y, 1.0f);
    const float A = 2.0f * std::asin(0.5f / 90.0f) / kDegToRad;
    EXPECT_NEAR(A, 0.6366f, 1e-4f);
    EXPECT_NEAR(Turn(solid->vertices.back()), 67.0f * A, 1e-3f);
    const auto dashed = main.CreateMeshArc(Vec3(0.1f, 0, 0), 0.5f, 90.01f, 67.0f, Color(1.0f), 25);
    // At fill 25 there are 134 steps, alternately dash and gap, which leaves 67 quads. The first
    // one therefore ends at 1/134 of the texture.
    ASSERT_EQ(dashed->vertices.size(), 4u * 67u);
    EXPECT_FLOAT_EQ(dashed->uv[2].y, 1.0f / 134.0f);
}

// All three meshes stay alive together. Data left over from an earlier build would raise the later
// counts, and recolouring the quad would change the cube if they shared storage.
TEST(MeshBuild, EachBuildStartsEmptyAndReturnsAMeshOfItsOwn) {
    Main main;
    const auto arc = main.CreateMeshArc(Vec3(1, 0, 0), 0.5f, 10.0f, 3.0f, Color(1.0f), 100);
    const auto cube = main.CreateMeshCube(Vec3(1, 0, 0), Vec3(0, 1, 0), 0.1f, Color(1.0f), 1);
    const auto quad = main.CreateMeshQuad(Vec3(1, 0, 0), Vec3(0, 1, 0), Color(1.0f));
    EXPECT_EQ(arc->vertices.size(), 12u);
    EXPECT_EQ(cube->vertices.size(), 16u);
    EXPECT_EQ(quad->vertices.size(), 4u);
    EXPECT_EQ(quad->triangles.size(), 6u);
    EXPECT_EQ(quad->uv2.size(), 4u);
    main.MeshSetColor(*quad, Color(0.0f));
    ExpectColour(*cube, Color(1.0f));
}

TEST(MeshQuadAppend, ADegenerateQuadGetsAZeroNormalAndStaysIn) {
    Main main;
    // `MeshAddQuad` appends to the controller's `mesh` member, so the test empties it first and
    // then reads the result there.
    main.mesh = meshStruct();
    const Vec3 same[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    main.MeshAddQuad(same, Color(1.0f));
    // Four points on one line also span no area. Dividing their zero cross product by its length
    // would give NaN, which compares unequal even to itself and would fail the normal check below.
    const Vec3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    main.MeshAddQuad(line, Color(1.0f));
    EXPECT_EQ(main.mesh.vert.size(), 8u);
    // The second quad repeats the index pattern 0, 2, 3, 0, 3, 1 shifted by the four vertices
    // already present.
    EXPECT_EQ(main.mesh.tris, (std::vector<std::int32_t>{0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5}));
    for (const Vec3& n : main.mesh.norm)
        EXPECT_EQ(n, Vec3(0.0f));
    EXPECT_EQ(main.mesh.uv.size(), 8u);
    EXPECT_EQ(main.mesh.uv3.size(), 8u);
}

TEST(MeshColour, OneColourRewritesOnlyTheColourChannels) {
    Main main;
    auto m = main.CreateMeshCube(Vec3(1, 0, 0), Vec3(0, 1, 0), 0.1f, Color(1.0f), 0);
    // A full copy, because the recolouring works on the mesh in place. It must also raise
    // `version`.
    const Mesh before = *m;
    const Color c = Main::HexToColor("0772EA");
    main.MeshSetColor(*m, c);
    ExpectColour(*m, c);
    EXPECT_EQ(m->vertices, before.vertices);
    EXPECT_EQ(m->normals, before.normals);
    EXPECT_EQ(m->triangles, before.triangles);
    EXPECT_EQ(m->uv, before.uv);
    EXPECT_GT(m->version, before.version);
}

TEST(MeshColour, TheGridPutsEachVertexInTheCellOfItsFirstChannel) {
    struct Case {
        Vec2 uv;
        int cell;
    };
    // The cell is column + 3 * row, with limits at 0.25 and 0.75 that belong to the lower cell. So
    // (0.75, 0.76) is column 1, row 2, cell 7, while (0.75, 0.75) stays in cell 4.
    const Case cases[] = {
        {{0.0f, 0.0f}, 0},  {{0.25f, 0.25f}, 0}, {{0.26f, 0.1f}, 1},  {{0.76f, 0.25f}, 2},
        {{0.1f, 0.26f}, 3}, {{0.5f, 0.5f}, 4},   {{0.75f, 0.75f}, 4}, {{0.9f, 0.6f}, 5},
        {{0.2f, 0.8f}, 6},  {{0.75f, 0.76f}, 7}, {{1.0f, 1.0f}, 8},
    };
    // Built by hand with no colour channels, so the recolouring has to size them itself. The
    // positions are all equal, which leaves `uv` alone to pick the cell.
    Mesh m;
    for (const Case& c : cases) {
        m.vertices.emplace_back(0.0f);
        m.uv.push_back(c.uv);
    }
    // Red, green and blue each differ from cell to cell, so a wrong cell shows in both channels.
    std::vector<Color> colours;
    for (int i = 0; i < 9; ++i)
        colours.emplace_back(i / 10.0f, i / 20.0f, i / 40.0f, 1.0f);
    Main main;
    main.MeshSetColor(m, colours);
    ASSERT_EQ(m.uv2.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Color& want = colours[cases[i].cell];
        EXPECT_EQ(m.uv2[i], Vec2(want.r, want.g)) << "uv " << cases[i].uv.x << "," << cases[i].uv.y;
        EXPECT_EQ(m.uv3[i], Vec2(want.b, want.a)) << "uv " << cases[i].uv.x << "," << cases[i].uv.y;
    }
}

TEST(HexToColor, ReadsSixOrEightHexDigitsAndGivesWhiteForAnythingElse) {
    struct Case {
        const char* hex;
        Color expected;
    };
    const Color white(1.0f);
    // Six digits imply full alpha; with eight, the last pair is alpha, as in 9c = 9 * 16 + 12 =
    // 156. "FFFFFF00" tells a parsed white from the fallback, which is opaque. "0x1234" has an
    // accepted length, but x is not a digit, so a parser that skips such a prefix would fail here.
    const Case cases[] = {
        {"E26A00", {226 / 255.0f, 106 / 255.0f, 0.0f, 1.0f}},
        {"e46d16", {228 / 255.0f, 109 / 255.0f, 22 / 255.0f, 1.0f}},
        {"0000009c", {0.0f, 0.0f, 0.0f, 156 / 255.0f}},
        {"FFFFFFFF", white},
        {"FFFFFF00", {1.0f, 1.0f, 1.0f, 0.0f}},
        {"000000", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"12345678", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f}},
        {"#E26A00", white},
        {"abc", white},
        {"", white},
        {"E26A0", white},
        {"E26A00FF0", white},
        // Not hexadecimal although six long: our choice is white, like any unreadable string.
        {"GGGGGG", white},
        {"0x1234", white},
    };
    for (const Case& c : cases) {
        const Color got = Main::HexToColor(c.hex);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], c.expected[k], 1e-6f) << '"' << c.hex << '"';
    }
}

}  // namespace mv::test
