// The smaller levels of a picture's mipmap chain, made on the CPU.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gl/GlImage.h"

namespace mv::test {
namespace {

using Rgba = std::array<int, 4>;

RgbaImage Image(int width, int height, const std::vector<Rgba>& pixels) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    for (const Rgba& p : pixels)
        for (int c : p)
            img.pixels.push_back(static_cast<std::uint8_t>(c));
    return img;
}

Rgba At(const RgbaImage& img, int x, int y) {
    const std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(HalfSize, AveragesEachBlockWeightingColourByAlpha) {
    struct Case {
        const char* what;
        RgbaImage in;
        int width, height;
        Rgba first;
    } cases[] = {
        {"four opaque pixels give their mean",
         Image(2, 2, {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 40, 255}}),
         1,
         1,
         {50, 25, 10, 255}},
        // A transparent black neighbour must not darken an icon's edge.
        {"transparent pixels lend no colour",
         Image(2, 1, {{240, 120, 0, 255}, {0, 0, 0, 0}}),
         1,
         1,
         {240, 120, 0, 128}},
        {"all transparent stays transparent",
         Image(2, 1, {{9, 9, 9, 0}, {9, 9, 9, 0}}),
         1,
         1,
         {0, 0, 0, 0}},
        // 3 x 1: the last column is past the edge of the one 2 x 1 block.
        {"an odd edge is rounded down",
         Image(3, 1, {{10, 10, 10, 255}, {30, 30, 30, 255}, {255, 0, 0, 255}}),
         1,
         1,
         {20, 20, 20, 255}},
        {"one pixel stays one pixel", Image(1, 1, {{1, 2, 3, 4}}), 1, 1, {1, 2, 3, 4}},
        {"a tall strip keeps one column",
         Image(1, 4, {{0, 0, 0, 255}, {100, 100, 100, 255}, {8, 8, 8, 255}, {8, 8, 8, 255}}),
         1,
         2,
         {50, 50, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage half = HalfSize(c.in);
        ASSERT_EQ(half.width, c.width);
        ASSERT_EQ(half.height, c.height);
        ASSERT_EQ(half.pixels.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(At(half, 0, 0), c.first);
    }
    EXPECT_TRUE(HalfSize(RgbaImage{}).empty());
}

// Halving again and again ends at one pixel, whatever the shape, as a mipmap chain must.
TEST(HalfSize, ChainsDownToOnePixel) {
    RgbaImage img = Image(5, 3, std::vector<Rgba>(15, Rgba{255, 255, 255, 255}));
    int levels = 1;
    while (img.width > 1 || img.height > 1) {
        img = HalfSize(img);
        ++levels;
        ASSERT_LT(levels, 10);
    }
    EXPECT_EQ(levels, 3);  // 5x3, 2x1, 1x1
    EXPECT_EQ(At(img, 0, 0), (Rgba{255, 255, 255, 255}));
}

}  // namespace
}  // namespace mv::test
