// The game in a real window (under Xvfb in CI): the pilot plays a short level while the
// backend captures the screen, and the pictures are checked for what a player must see.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Pilot.h"
#include "app/WindowMain.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/gl/GlImage.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "screens/ScreenPaths.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("mirvane_window_" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

WindowOptions BaseOptions() {
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.seed = 5;
    o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    o.fixedStep = 1.0f / 61.0f;
    return o;
}

struct Rgb {
    float r, g, b;
};

// A pixel that shows `c` lit by some amount between `lo` and `hi` of full light.
bool Shows(const std::uint8_t* p, const Color& c, float lo, float hi, float tolerance = 20.0f) {
    const float pr = p[0], pg = p[1], pb = p[2];
    const float cr = c.r * 255.0f, cg = c.g * 255.0f, cb = c.b * 255.0f;
    const float cc = cr * cr + cg * cg + cb * cb;
    if (cc <= 0.0f)
        return false;
    const float k = (pr * cr + pg * cg + pb * cb) / cc;
    if (k < lo || k > hi)
        return false;
    const float dr = pr - k * cr, dg = pg - k * cg, db = pb - k * cb;
    return dr * dr + dg * dg + db * db <= tolerance * tolerance;
}

bool Light(const std::uint8_t* p) {
    return p[0] >= 225 && p[1] >= 225 && p[2] >= 225;
}

const std::uint8_t* At(const RgbaImage& img, int x, int y) {
    return img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
}

template <class F>
int Count(const RgbaImage& img, int y0, int y1, F&& f) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        for (int x = 0; x < img.width; ++x)
            n += f(x, y) ? 1 : 0;
    }
    return n;
}

std::vector<RgbaImage> ReadAll(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".png")
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<RgbaImage> out;
    for (const fs::path& f : files) {
        std::string error;
        out.push_back(ReadImageFile(f.string(), &error));
        EXPECT_FALSE(out.back().empty()) << f << ": " << error;
    }
    return out;
}

}  // namespace

// One short level, captured by the game's own capture request every second of play and by
// the runner's timed captures.
class WindowPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(FreshFolder("play"));
        WindowOptions o = BaseOptions();
        o.pilot = PilotOptions{};
        o.autoplay = 1;
        o.captureDir = *dir_;
        o.captureEvery = 2.0f;
        int playFrames = 0;
        o.afterFrame = [&](Engine& e, Main& m) {
            if (m.state != kStatePlaying) {
                m.gameLevelSize = 0;  // the shortest level length
                return;
            }
            if (++playFrames % 61 == 30) {
                char name[32];
                std::snprintf(name, sizeof name, "play_%04d.png", playFrames / 61);
                e.display.Capture(name);
            }
            palette_ = m.sMap->gateColors;
            shirt_ = m.sPlayer->ModelColors()[3];
        };
        o.onLevel = [&](const LevelResult& r) { results_.push_back(r); };
        exit_ = RunWindow(o);
    }
    static void TearDownTestSuite() { delete dir_; }

    static fs::path* dir_;
    static int exit_;
    static std::vector<LevelResult> results_;
    static std::vector<Color> palette_;
    static Color shirt_;
};

fs::path* WindowPlay::dir_ = nullptr;
int WindowPlay::exit_ = -1;
std::vector<LevelResult> WindowPlay::results_;
std::vector<Color> WindowPlay::palette_;
Color WindowPlay::shirt_{0.0f};

TEST_F(WindowPlay, FinishesTheLevelAndWritesBothKindsOfCapture) {
    ASSERT_EQ(exit_, 0);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].framesOk, results_[0].size);
    EXPECT_FALSE(ReadAll(*dir_, "play_").empty());
    // The timed captures are named by hundredths of game time.
    const std::vector<RgbaImage> timed = ReadAll(*dir_, "0");
    ASSERT_FALSE(timed.empty());
    EXPECT_EQ(timed[0].width, 540);
    EXPECT_EQ(timed[0].height, 960);
}

TEST_F(WindowPlay, ShowsTheFloorGatesDigitsAndShirt) {
    ASSERT_EQ(exit_, 0);
    const std::vector<RgbaImage> shots = ReadAll(*dir_, "play_");
    ASSERT_FALSE(shots.empty());
    ASSERT_EQ(palette_.size(), 10u);
    const Color floor = Main::HexToColor("FFF1C8");

    int floorShots = 0, digitPixels = 0, shirtPixels = 0;
    std::vector<int> gatePixels(palette_.size(), 0);
    for (const RgbaImage& img : shots) {
        // The floor fills much of the lower half in the play view.
        const int floorPx = Count(img, img.height / 2, img.height, [&](int x, int y) {
            return Shows(At(img, x, y), floor, 0.85f, 1.05f);
        });
        if (floorPx > img.width * img.height / 10)
            ++floorShots;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            // The runner's shirt may share a palette colour; gates are told apart by number.
            gatePixels[i] += Count(img, 0, img.height, [&](int x, int y) {
                return Shows(At(img, x, y), palette_[i], 0.55f, 1.05f, 14.0f);
            });
        }
        // A digit: light pixels with the gate's colour close beside them.
        digitPixels += Count(img, 0, img.height, [&](int x, int y) {
            if (!Light(At(img, x, y)))
                return false;
            for (int dx : {-4, 4}) {
                const int nx = x + dx;
                if (nx < 0 || nx >= img.width)
                    continue;
                for (const Color& c : palette_) {
                    if (Shows(At(img, nx, y), c, 0.55f, 1.05f, 14.0f))
                        return true;
                }
            }
            return false;
        });
        // The runner stands in the lower middle of the play view.
        shirtPixels += Count(img, img.height / 2, img.height, [&](int x, int y) {
            return x > img.width / 5 && x < img.width * 4 / 5 &&
                   Shows(At(img, x, y), shirt_, 0.55f, 1.05f, 14.0f);
        });
    }
    EXPECT_GT(floorShots, 0) << "no capture shows the pale floor";
    const int gateColours = static_cast<int>(
        std::count_if(gatePixels.begin(), gatePixels.end(), [](int n) { return n >= 150; }));
    EXPECT_GE(gateColours, 2) << "fewer than two gate colours of the palette are seen";
    EXPECT_GE(digitPixels, 20) << "no light digit on a gate";
    EXPECT_GE(shirtPixels, 100) << "the runner's shirt is not seen";
}

// The finish screen after a level steered wrong at its first digit gate (nine of ten frames:
// two stars of three), captured once its layer has settled. What the layout says must reach
// the screen: each text in its font colour inside its box, each star in its own tint.
class WindowFinish : public ::testing::Test {
protected:
    struct Element {
        const char* name;
        std::string path;
        bool text;  // a text in the font colour of `style`, else a picture in its item colour
        int style;
    };

    static std::vector<Element> Elements() {
        using screens::ItemPath;
        const std::string head = std::string(screens::kLayersPath) + "150/Head/Item_1";
        return {
            {"level title", head, true, kStyleTitle},
            {"first star", ItemPath(kScreenFinish, 0), false, kStyleStarEarned},
            {"second star", ItemPath(kScreenFinish, 1), false, kStyleStarEarned},
            {"missing star", ItemPath(kScreenFinish, 2), false, kStyleStarMissing},
            {"frame count", ItemPath(kScreenFinish, 3), true, kStyleLargeText},
            {"repeat button", ItemPath(kScreenFinish, 4), true, kStyleButton},
            {"next button", ItemPath(kScreenFinish, 5), true, kStyleButton},
        };
    }

    static void SetUpTestSuite() {
        const fs::path dir = FreshFolder("finish");
        using namespace screens;
        // Where the game should go next from each screen; the finish screen is the goal.
        const std::map<int, std::string> taps = {
            {kScreenLanguages, BackPath(kScreenLanguages)},
            {kScreenMain, kPathPlay},
            {kScreenPlay, kPathStart},
        };
        std::unique_ptr<Pilot> pilot;
        int finishFrames = 0;
        bool captured = false;
        WindowOptions o = BaseOptions();
        o.captureDir = dir;
        o.maxFrames = 61 * 300;  // a stuck game ends the run without the picture
        o.afterFrame = [&](Engine& e, Main& m) {
            if (!pilot) {
                m.gameLevelSize = 0;
                pilot = std::make_unique<Pilot>(e, m, PilotOptions{0.0f, 0, 1});
            }
            pilot->Act();
            if (m.state != kStateMenus || pilot->tapping())
                return;
            const int top = m.sMenu->GetLast();
            if (top != kScreenFinish) {
                if (const auto it = taps.find(top); it != taps.end())
                    pilot->Tap(it->second);
                return;
            }
            // Two seconds for the layer's opening and the stars to come in.
            if (++finishFrames != 122)
                return;
            stars_ = m.finishStars;
            for (const Element& el : Elements()) {
                const Node* n = e.Find(el.path);
                rects_.push_back(n && n->ActiveInHierarchy() ? UiScreenRect(*n) : ScreenRect{});
                const menuStyle& st = m.sMenu->styles.at(el.style);
                colors_.push_back(el.text ? st.fontColor : st.itemColor);
            }
            e.display.Capture("finish.png");
            captured = true;
        };
        bool drawn = false;
        o.stopWhen = [&] {
            // The capture is written in the frame that asked for it.
            const bool stop = drawn;
            drawn = captured;
            return stop;
        };
        exit_ = RunWindow(o);
        if (captured) {
            std::string error;
            shot_ = new RgbaImage(ReadImageFile((dir / "finish.png").string(), &error));
            EXPECT_FALSE(shot_->empty()) << error;
        }
    }
    static void TearDownTestSuite() {
        delete shot_;
        shot_ = nullptr;
    }

    static int exit_;
    static int stars_;
    static RgbaImage* shot_;
    static std::vector<ScreenRect> rects_;
    static std::vector<Color> colors_;
};

int WindowFinish::exit_ = -1;
int WindowFinish::stars_ = -1;
RgbaImage* WindowFinish::shot_ = nullptr;
std::vector<ScreenRect> WindowFinish::rects_;
std::vector<Color> WindowFinish::colors_;

TEST_F(WindowFinish, ShowsEachTextAndStarInItsColourWhereItsBoxIs) {
    ASSERT_EQ(exit_, 0);
    ASSERT_NE(shot_, nullptr) << "the finish screen never settled";
    ASSERT_FALSE(shot_->empty());
    ASSERT_EQ(stars_, 2) << "the level was to end one frame short";
    const RgbaImage& img = *shot_;
    const std::vector<Element> elements = Elements();
    ASSERT_EQ(rects_.size(), elements.size());

    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& el = elements[i];
        SCOPED_TRACE(el.name);
        const ScreenRect& r = rects_[i];
        ASSERT_FALSE(r.Empty()) << "not on the screen";
        // Screen pixels count from the bottom, image rows from the top.
        const int x0 = std::max(0, static_cast<int>(r.min.x));
        const int x1 = std::min(img.width, static_cast<int>(r.max.x));
        const int y0 = std::max(0, img.height - static_cast<int>(r.max.y));
        const int y1 = std::min(img.height, img.height - static_cast<int>(r.min.y));
        ASSERT_TRUE(x0 < x1 && y0 < y1) << "outside the screen";
        const Color& want = colors_[i];
        int inked = 0, other = 0;
        double sumX = 0.0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = At(img, x, y);
                bool hit = false;
                if (el.text) {
                    // Dark text keeps near its colour; the anti-aliased edges are not counted.
                    const float d = std::abs(p[0] - want.r * 255.0f) +
                                    std::abs(p[1] - want.g * 255.0f) +
                                    std::abs(p[2] - want.b * 255.0f);
                    hit = d < 90.0f;
                } else {
                    hit = Shows(p, want, 0.85f, 1.05f, 18.0f);
                    // A star in the tint of the other kind (earned or not) is a wrong result.
                    const Color& earned = colors_[1];
                    const Color& missing = colors_[3];
                    other += Shows(p, el.style == kStyleStarEarned ? missing : earned, 0.85f, 1.05f,
                                   18.0f);
                }
                if (hit) {
                    ++inked;
                    sumX += x;
                }
            }
        }
        const int area = (x1 - x0) * (y1 - y0);
        // Glyphs cover a good part of a fitted text box; a star fills much of its square.
        EXPECT_GE(inked, area / (el.text ? 40 : 5)) << inked << " of " << area << " pixels";
        EXPECT_LT(other, area / 50) << "a star in the wrong tint";
        if (inked > 0) {
            // Centred elements: the ink balances about the middle of the box.
            const double centre = (sumX / inked - x0) / (x1 - x0);
            EXPECT_NEAR(centre, 0.5, 0.15);
        }
    }
}

}  // namespace mv::test
