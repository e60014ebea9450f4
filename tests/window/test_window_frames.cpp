// A few frames in a real window for each way of drawing (quality presets, desktop GL), with
// probe elements of the interface kit added to the canvas: what reaches the screen is read
// back and checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/WindowMain.h"
#include "core/Main.h"
#include "platform/gl/GlImage.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;

Node& AddRect(Node& parent, const char* name, Vec2 position, Vec2 size) {
    Node& n = parent.AddChild(name);
    UiRect& r = n.Add<UiRect>();
    r.anchor = {0.0f, 0.0f};
    r.pivot = {0.0f, 0.0f};
    r.position = position;
    r.size = size;
    return n;
}

// Probes, in screen pixels from the bottom left.
void AddProbes(Engine& e) {
    Node& canvas = *e.Find("Canvas");
    // A picture that does not exist still shows its tint.
    Image& missing = AddRect(canvas, "ProbeMissing", {20, 20}, {120, 80}).Add<Image>();
    missing.picture = std::make_shared<Picture>(Picture{"no/such/picture"});
    missing.tint = {1.0f, 0.0f, 0.0f, 1.0f};
    // One white word per alignment, each on a black band 500 wide.
    const TextAlign aligns[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    for (int i = 0; i < 3; ++i) {
        Node& band = AddRect(canvas, "ProbeText", {20, 120.0f + 70.0f * i}, {500, 60});
        band.Add<Image>().tint = {0.0f, 0.0f, 0.0f, 1.0f};
        TextLabel& t = band.Add<TextLabel>();
        t.text = "Жук";
        t.fontSize = 40.0f;
        t.align = aligns[i];
        t.color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // A scroll view 100 high whose content hangs 300 below it: only the viewport shows it.
    Node& scroll = AddRect(canvas, "ProbeScroll", {20, 400}, {200, 100});
    scroll.Add<ScrollView>();
    Node& viewport = scroll.AddChild("Viewport");
    viewport.Add<UiRect>().fill = true;
    Node& content = viewport.AddChild("Content");
    UiRect& cr = content.Add<UiRect>();
    cr.anchor = {0.5f, 1.0f};
    cr.pivot = {0.0f, 1.0f};
    cr.position = {-100.0f, 0.0f};
    cr.size = {200.0f, 400.0f};
    content.Add<Image>().tint = {0.0f, 1.0f, 0.0f, 1.0f};
}

struct Pixel {
    int r, g, b;
};

Pixel At(const RgbaImage& img, int x, int yFromBottom) {
    const std::uint8_t* p =
        img.pixels.data() +
        (static_cast<std::size_t>(img.height - 1 - yFromBottom) * img.width + x) * 4;
    return {p[0], p[1], p[2]};
}

struct DrawCase {
    const char* name;
    int preset;
    bool desktopGl;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowFrames : public ::testing::TestWithParam<DrawCase> {};

}  // namespace

TEST_P(WindowFrames, DrawTheWorldAndTheInterfaceKit) {
    const DrawCase& c = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("mirvane_window_frames_" + std::string(c.name));
    fs::remove_all(dir);

    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    o.fixedStep = 1.0f / 61.0f;
    // Past the intro, whose black layer covers the world.
    o.maxFrames = 400;
    o.captureDir = dir;
    o.forceDesktopGl = c.desktopGl;
    // Each way of drawing, also where this machine's software rasterizer would draw them all
    // as preset 3.
    o.exactPresets = true;
    int frame = 0;
    o.afterFrame = [&](Engine& e, Main&) {
        e.display.qualityPreset = c.preset;
        // The probes go on top of the first menu, once the intro has handed over to it.
        if (++frame == 300)
            AddProbes(e);
        if (frame == 399)
            e.display.Capture("probe.png");
    };
    ::testing::internal::CaptureStderr();
    const int exit = RunWindow(o);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(exit, 0) << said;
    // Every preset's own way of drawing works here: none of them falls back to another.
    EXPECT_EQ(said.find("world target"), std::string::npos) << said;

    std::string error;
    const RgbaImage img = ReadImageFile((dir / "probe.png").string(), &error);
    ASSERT_FALSE(img.empty()) << error;
    // The interface is drawn at the window's resolution whatever the world's scale.
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    // The world: in the menu view the pale floor fills the top of the screen, which the
    // menus leave free.
    const Pixel floor = At(img, 400, 800);
    EXPECT_GT(floor.r, 215);
    EXPECT_GT(floor.g, 200);
    EXPECT_LT(floor.b, floor.g - 15) << "not the floor's cream";

    const Pixel missing = At(img, 80, 60);
    EXPECT_GT(missing.r, 240);
    EXPECT_LT(missing.g + missing.b, 20) << "a missing picture must show its tint";

    // Each word's light pixels lie where its alignment puts them.
    const float expectedCentre[] = {0.2f, 0.5f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        int n = 0;
        for (int y = 120 + 70 * i; y < 180 + 70 * i; ++y) {
            for (int x = 20; x < 520; ++x) {
                const Pixel p = At(img, x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) {
                    sum += x;
                    ++n;
                }
            }
        }
        ASSERT_GT(n, 50) << "word " << i << " not drawn";
        const float centre = static_cast<float>((sum / n - 20.0) / 500.0);
        EXPECT_NEAR(centre, expectedCentre[i], 0.12f) << "word " << i;
    }

    const Pixel inside = At(img, 120, 450);
    EXPECT_GT(inside.g, 240);
    EXPECT_LT(inside.r + inside.b, 20);
    const Pixel below = At(img, 120, 350);
    EXPECT_FALSE(below.g > 240 && below.r + below.b < 20) << "content drawn outside its viewport";
}

INSTANTIATE_TEST_SUITE_P(Presets, WindowFrames,
                         ::testing::Values(DrawCase{"Preset2", 2, false},
                                           DrawCase{"Preset3", 3, false},
                                           DrawCase{"Preset4", 4, false},
                                           DrawCase{"Preset5", 5, false},
                                           DrawCase{"DesktopGl", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a window run ends: after the levels asked for (none: at once, before any frame) or
// after the frames asked for, whichever comes first, and both are a success.
TEST(WindowRun, EndsAfterItsLevelsOrItsFrames) {
    struct Case {
        int autoplay;
        std::uint64_t maxFrames;
        int framesDrawn;
    } cases[] = {{0, 0, 0}, {5, 30, 30}, {-1, 12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoplay);
        WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
        o.fixedStep = 1.0f / 61.0f;
        o.pilot = PilotOptions{};
        o.autoplay = c.autoplay;
        o.maxFrames = c.maxFrames;
        int drawn = 0;
        o.stopWhen = [&] {
            ++drawn;
            return false;
        };
        EXPECT_EQ(RunWindow(o), 0);
        EXPECT_EQ(drawn, c.framesDrawn);
    }
}

// A picture whose checksums are sound but whose compressed data the decoder cannot read (a
// deflate block of the reserved type) once brought the window game down at start. It is one
// line on stderr and a plain rectangle in its tint, and the game goes on.
TEST(WindowPictures, ADamagedPictureIsOneLineAndAPlainRectangle) {
    const fs::path dir = fs::temp_directory_path() / "mirvane_window_damaged_picture";
    fs::remove_all(dir);
    // The shipped data, each entry linked, and one more picture beside the shipped ones.
    const fs::path assets = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    const fs::path data = dir / "data";
    fs::create_directories(data / "pictures");
    for (const auto& entry : fs::directory_iterator(assets)) {
        if (entry.path().filename() != "pictures")
            fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(assets / "pictures"))
        fs::create_symlink(entry.path(), data / "pictures" / entry.path().filename());
    const char reproducer[] =
        "\x89PNG\r\n\x1a\n"
        "\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
        "\0\0\0\x07IDAT\x78\x9c\x07\0\0\0\0\x4e\x55\x4f\x40"
        "\0\0\0\0IEND\xae\x42\x60\x82";
    std::ofstream(data / "pictures/damaged.png", std::ios::binary)
        .write(reproducer, sizeof reproducer - 1);

    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.data = data;
    o.fixedStep = 1.0f / 61.0f;
    o.maxFrames = 4;
    o.captureDir = dir;
    int frame = 0;
    o.afterFrame = [&](Engine& e, Main&) {
        if (++frame == 1) {
            Image& damaged =
                AddRect(*e.Find("Canvas"), "ProbeDamaged", {20, 20}, {120, 80}).Add<Image>();
            damaged.picture = std::make_shared<Picture>(Picture{"damaged"});
            damaged.tint = {0.0f, 0.0f, 1.0f, 1.0f};
        }
        if (frame == 3)
            e.display.Capture("damaged.png");
    };
    ::testing::internal::CaptureStderr();
    const int exit = RunWindow(o);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(exit, 0) << said;
    const std::string line =
        "mirvane: picture pictures/damaged.png: PNG is damaged (its compressed data cannot be "
        "read); drawn as a plain rectangle\n";
    const std::size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said more than once:\n" << said;

    std::string error;
    const RgbaImage img = ReadImageFile((dir / "damaged.png").string(), &error);
    ASSERT_FALSE(img.empty()) << error;
    const Pixel plain = At(img, 80, 60);
    EXPECT_GT(plain.b, 240);
    EXPECT_LT(plain.r + plain.g, 20) << "the damaged picture must show its tint";
    fs::remove_all(dir);
}

// An interval far below a frame, as a tool may set it, captures once a frame and goes on: the
// next slot is found in one step, not walked to.
TEST(WindowRun, ACaptureIntervalBelowAFrameCapturesOncePerFrame) {
    const fs::path dir = fs::temp_directory_path() / "mirvane_window_capture_often";
    fs::remove_all(dir);
    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    o.fixedStep = 1.0f / 61.0f;
    o.maxFrames = 5;
    o.captureDir = dir;
    o.captureEvery = 1e-9f;
    ASSERT_EQ(RunWindow(o), 0);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        shots += entry.path().extension() == ".png";
    EXPECT_EQ(shots, 5);
    fs::remove_all(dir);
}

}  // namespace mv::test
