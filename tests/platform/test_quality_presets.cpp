// The quality presets' table, and the one rule that changes it: a software rasterizer draws
// every preset as the default, the cheapest and sharpest it can do.
#include <gtest/gtest.h>

#include "platform/gl/GlRenderer.h"

namespace mv::test {
namespace {

TEST(QualityPresets, TableAndTheSoftwareRasterizerRule) {
    struct Case {
        int preset;
        bool software, exact;
        float scale;
        int samples;
    } cases[] = {
        {2, false, false, 0.5f, 0},
        {3, false, false, 1.0f, 0},
        {4, false, false, 1.0f, 2},
        {5, false, false, 1.0f, 4},
        // Outside the table: the nearest preset.
        {0, false, false, 0.5f, 0},
        {9, false, false, 1.0f, 4},
        // A software rasterizer: straight into the window at full size, whatever was chosen.
        {2, true, false, 1.0f, 0},
        {5, true, false, 1.0f, 0},
        // ... unless asked for the table's way, to measure or test it.
        {2, true, true, 0.5f, 0},
        {5, true, true, 1.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << " software " << c.software
                                        << " exact " << c.exact);
        const GlQuality q = QualityOfPreset(c.preset, c.software, c.exact);
        EXPECT_EQ(q.renderScale, c.scale);
        EXPECT_EQ(q.samples, c.samples);
    }
}

TEST(QualityPresets, SoftwareRasterizersAreKnownByTheirRendererName) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Adreno (TM) 640", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer ? c.renderer : "(none)");
        EXPECT_EQ(IsSoftwareRasterizer(c.renderer), c.software);
    }
}

}  // namespace
}  // namespace mv::test
