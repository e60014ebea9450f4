// What the window and the renderer do with sizes they cannot have: a window beyond the
// monitor or the GL is refused with one line before the game starts, and a world target
// the GL cannot make is reported once, not every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/WindowMain.h"
#include "platform/desktop/GlWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/scene/Engine.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(WindowSize, ProblemsNameTheLimitThatIsPassed) {
    const WindowLimits monitor{1080, 1920, 0, 0, 0};
    const WindowLimits gl{0, 0, 4096, 2048, 3000};
    const WindowLimits unknown{};
    const struct {
        const char* what;
        int width, height;
        WindowLimits limits;
        const char* says;  // empty: the size is fine
    } cases[] = {
        {"the monitor exactly", 1080, 1920, monitor, ""},
        {"wider than the monitor", 1081, 960, monitor, "does not fit the screen (1080x1920)"},
        {"taller than the monitor", 540, 1921, monitor, "does not fit the screen"},
        {"within the GL", 2048, 2048, gl, ""},
        {"beyond the viewport's height", 1000, 2049, gl, "beyond what this GL draws (4096x2048)"},
        {"beyond the renderbuffer", 3001, 100, gl, "largest picture this GL makes (3000"},
        {"nothing known", 16384, 16384, unknown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = WindowSizeProblem(c.width, c.height, c.limits);
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
            EXPECT_NE(problem.find("--screen"), std::string::npos) << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        }
    }
}

// The suite's display is 1080x1920 (tests/CMakeLists.txt).
TEST(WindowSize, AWindowBeyondTheScreenIsRefusedUnlessItMayShrink) {
    const struct {
        int width, height;
        bool fitMonitor;
        int exitCode;
    } cases[] = {
        {1081, 960, false, 1},
        {540, 4000, false, 1},
        {1080, 1920, false, 0},
        {2160, 3840, true, 0},  // the game's own default size shrinks on a small screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        WindowOptions o;
        o.width = c.width;
        o.height = c.height;
        o.fitMonitor = c.fitMonitor;
        o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
        o.fixedStep = 1.0f / 61.0f;
        o.maxFrames = 1;
        ::testing::internal::CaptureStderr();
        const int exit = RunWindow(o);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit, c.exitCode) << said;
        if (c.exitCode != 0) {
            EXPECT_NE(said.find("does not fit the screen"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

// Preset 5 asks for a multisampled world as large as the framebuffer it is given; past the
// GL's largest renderbuffer that cannot be made, and the world goes straight to the window.
TEST(WindowSize, ATargetThatCannotBeMadeIsReportedOncePerSize) {
    GlWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(GlWindowDesc{}, &error)) << error;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    ASSERT_GT(largest, 0);
    Engine engine;
    engine.display.qualityPreset = 5;
    GlRenderer renderer(engine);
    renderer.SetExactPresets(true);
    ASSERT_TRUE(renderer.Init(window.es(), nullptr, &error)) << error;

    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame)
        renderer.Draw(largest + 1, 64);
    const std::string once = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(once, "world target"), 1u) << once;
    EXPECT_NE(once.find("cannot be made"), std::string::npos) << once;

    // Another size is another target: tried, and reported once more when it fails too.
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame)
        renderer.Draw(64, largest + 2);
    for (int frame = 0; frame < 5; ++frame)
        renderer.Draw(64, 64);
    const std::string again = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(again, "world target"), 1u) << again;
}

}  // namespace mv::test
