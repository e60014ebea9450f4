// The web site's fonts, cut down to the letters the game writes (web/subset_fonts.py): the
// desktop's own check that a font draws every letter of the interface, made through the
// browser's reader (stb_truetype), passes on them, and a letter no shipped text uses is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/TextLines.h"
#include "platform/data/Resources.h"
#include "platform/text/FontMetrics.h"
#include "tests/support/Files.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(MIRVANE_SOURCE_DIR) / "assets";

}  // namespace

TEST(WebFonts, TheSiteFontsDrawEveryLetterTheInterfaceWritesAndNoMore) {
    TempDir dir;
    const std::string command = std::string(MIRVANE_PYTHON) + " '" + MIRVANE_SOURCE_DIR +
                                "/web/subset_fonts.py' --assets '" + kAssets.string() +
                                "' --out '" + dir.path().string() + "' --pyftsubset '" +
                                MIRVANE_PYFTSUBSET + "'";
    const ProgramRun run = RunProgram(command, dir.path());
    ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.err;

    FolderResources resources(kAssets);
    const std::u32string letters = InterfaceCodePoints(resources);
    ASSERT_GT(letters.size(), 150u);  // Latin with accents, Cyrillic, the marks
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::string cut = ReadAll(dir / name);
        std::string why;
        std::u32string cannot;
        ASSERT_TRUE(FontTextMetrics::OpenFace(cut, &why, letters, &cannot)) << name << ": " << why;
        EXPECT_EQ(cannot.size(), 0u) << name << " cannot draw U+" << std::hex
                                     << static_cast<unsigned>(cannot.empty() ? 0 : cannot[0]);
        // Greek is in the whole font, in no text of the game.
        for (const auto& [bytes, drawn] :
             {std::pair{ReadAll(kAssets / "fonts" / name), true}, std::pair{cut, false}}) {
            cannot.clear();
            ASSERT_TRUE(FontTextMetrics::OpenFace(bytes, &why, U"Ω", &cannot)) << why;
            EXPECT_EQ(cannot.empty(), drawn) << name;
        }
    }
}

}  // namespace mv::test
