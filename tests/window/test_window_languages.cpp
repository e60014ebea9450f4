// The learned languages whose words and voices came last, in a real window (under Xvfb in
// CI): the pilot plays a short level, every clip the voice plays is the shipped clip of a
// written number the overlay shows, and the written number is drawn (Cyrillic included).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/Pilot.h"
#include "app/WindowMain.h"
#include "core/Main.h"
#include "platform/data/Store.h"
#include "platform/gl/GlImage.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

class WindowLanguage : public ::testing::TestWithParam<ShippedLearned> {};

TEST_P(WindowLanguage, PlaysALevelWritingAndSayingItsNumbers) {
    const ShippedLearned c = GetParam();
    const std::vector<std::string> written = ShippedWrittenNumbers(c.folder);
    ASSERT_EQ(written.size(), 100u);
    const fs::path dir = fs::temp_directory_path() / ("mirvane_window_lang_" + std::string(c.name));
    fs::remove_all(dir);
    fs::create_directories(dir);

    MemoryStore store;
    store.Set("0_src", 0);
    store.Set("0_dest", c.dest);
    store.Set("0_pt_variant", c.ptVariant);
    store.Set("0_size", 0);  // the shortest level: a free one of the numbers 10 to 99
    store.Set("0_part_" + std::to_string(c.dest), 1);
    store.Set("0_level_" + std::to_string(c.dest), 20);
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.seed = 5;
    o.data = fs::path(MIRVANE_SOURCE_DIR) / "assets";
    o.fixedStep = 1.0f / 61.0f;
    o.store = &store;
    o.pilot = PilotOptions{};
    o.autoplay = 1;
    o.captureDir = dir;
    std::set<std::string> shown, saidWritten;
    int plays = 0, dest = -1;
    bool captured = false;
    ScreenRect box{};
    int boxHeight = 0;
    o.afterFrame = [&](Engine& e, Main& m) {
        dest = m.gameLangDest;
        if (m.state != kStatePlaying)
            return;
        if (m.asVoice->playCount() != plays) {
            plays = m.asVoice->playCount();
            for (std::size_t k = 0; k < m.phrasesAudio.size() && k < written.size(); ++k) {
                if (m.phrasesAudio[k].get() == m.asVoice->lastClip())
                    saidWritten.insert(written[k]);
            }
        }
        if (m.tmPhrase->text.empty())
            return;
        shown.insert(m.tmPhrase->text);
        // A second into a written number, when it has slid in.
        if (!captured && shown.size() >= 2) {
            if (const Node* n = e.Find("Canvas/Interface/Phrase")) {
                box = UiScreenRect(*n);
                boxHeight = e.display.height;
                e.display.Capture("written.png");
                captured = true;
            }
        }
    };
    ASSERT_EQ(RunWindow(o), 0);
    EXPECT_EQ(dest, c.dest);
    EXPECT_GE(saidWritten.size(), 3u) << "the voice said its numbers";
    EXPECT_EQ(shown, saidWritten) << "the screen writes the numbers the voice says";

    ASSERT_TRUE(captured);
    std::string error;
    const RgbaImage img = ReadImageFile((dir / "written.png").string(), &error);
    ASSERT_FALSE(img.empty()) << error;
    // The box in the picture's rows (the layout counts from the bottom), and the spread of
    // brightness in it: letters on their backing, not an empty or a one-colour box.
    const float scale = static_cast<float>(img.height) / static_cast<float>(boxHeight);
    std::vector<int> bright;
    for (int y = std::max(0, static_cast<int>((boxHeight - box.max.y) * scale));
         y < std::min(img.height, static_cast<int>((boxHeight - box.min.y) * scale)); ++y) {
        for (int x = std::max(0, static_cast<int>(box.min.x * scale));
             x < std::min(img.width, static_cast<int>(box.max.x * scale)); ++x) {
            const std::uint8_t* p =
                img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
            bright.push_back(p[0] + p[1] + p[2]);
        }
    }
    ASSERT_GT(bright.size(), 100u) << "the written number's box is off the picture";
    std::sort(bright.begin(), bright.end());
    const int spread = bright[bright.size() * 99 / 100] - bright[bright.size() / 100];
    EXPECT_GT(spread, 150) << "no letters drawn in the written number's box, in " << dir;
    if (!HasFailure())
        fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shipped, WindowLanguage, ::testing::ValuesIn(kNewLearned),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace mv::test
