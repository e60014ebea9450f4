// When a font file of the data folder is missing or damaged the program takes the machine's
// own through fontconfig, and says which; with no font at all it says why and ends. Every
// case here runs on a fontconfig configuration of its own, in a temporary folder that holds
// the fonts the case wants (copies of the shipped ones) and fontconfig's cache: what the
// machine has installed never matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TextLines.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/text/FontMetrics.h"
#include "tests/support/FakeResources.h"
#include "tests/support/Files.h"
#include "tests/support/FontSurgery.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(MIRVANE_SOURCE_DIR) / "assets";

const std::string& ShippedNormal() {
    static const std::string s = ReadAll(kAssets / kFontNormalPath);
    return s;
}

const std::string& ShippedBold() {
    static const std::string s = ReadAll(kAssets / kFontBoldPath);
    return s;
}

// The font with its family renamed "Mirvan Sans" (same length, in the name table's ASCII and
// UTF-16 records alike): a sans-serif font of another family.
std::string OtherFamily(std::string font) {
    const std::string from = "DejaVu Sans", to = "Mirvan Sans";
    std::string from16, to16;
    for (std::size_t i = 0; i < from.size(); ++i) {
        from16 += std::string(1, '\0') + from[i];
        to16 += std::string(1, '\0') + to[i];
    }
    int renamed = 0;
    for (const auto& [f, t] : {std::pair(from, to), std::pair(from16, to16)}) {
        for (std::size_t at = font.find(f); at != std::string::npos; at = font.find(f, at)) {
            font.replace(at, f.size(), t);
            ++renamed;
        }
    }
    EXPECT_GT(renamed, 0);
    return font;
}

// What the shipped interface writes, as the program gathers it at start.
const std::u32string& Interface() {
    static const std::u32string s = [] {
        FolderResources shipped(kAssets);
        return InterfaceCodePoints(shipped);
    }();
    return s;
}

int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// A fontconfig configuration that knows only the fonts put into its folder.
class PrivateFonts {
public:
    PrivateFonts() {
        fs::create_directories(fonts());
        fs::create_directories(cache());
        WriteAll(config(), "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts().string() +
                               "</dir>\n  <cachedir>" + cache().string() +
                               "</cachedir>\n</fontconfig>\n");
    }
    fs::path Add(const std::string& name, const std::string& bytes) {
        WriteAll(fonts() / name, bytes);
        return fonts() / name;
    }
    fs::path config() const { return dir_ / "fonts.conf"; }
    fs::path fonts() const { return dir_ / "fonts"; }
    fs::path cache() const { return dir_ / "cache"; }
    // Whether fontconfig has been here: it writes its cache on its first look at the folder.
    bool asked() const { return !fs::is_empty(cache()); }
    // What the program's environment needs to use this configuration.
    std::string env() const { return "FONTCONFIG_FILE=" + config().string(); }

private:
    TempDir dir_{"mirvane-fc-"};
};

}  // namespace

TEST(SystemFonts, TheGameFamilyFirstThenAnySansSerifOfTheSameWeight) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> normal, bold;  // the files offered, best first
    } cases[] = {
        {"both DejaVu faces",
         {{"a.ttf", ShippedNormal()}, {"b.ttf", ShippedBold()}},
         {"a.ttf"},
         {"b.ttf"}},
        // Never the regular face for bold, which fontconfig likes best without a bold one.
        {"only the regular face", {{"a.ttf", ShippedNormal()}}, {"a.ttf"}, {}},
        {"only the bold face", {{"b.ttf", ShippedBold()}}, {}, {"b.ttf"}},
        {"another family only",
         {{"o.ttf", OtherFamily(ShippedNormal())}, {"ob.ttf", OtherFamily(ShippedBold())}},
         {"o.ttf"},
         {"ob.ttf"}},
        {"nothing", {}, {}, {}},
        {"files that are not fonts",
         {{"words.ttf", "not a font"}, {"cut.ttf", ShippedNormal().substr(0, 4000)}},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateFonts fc;
        for (const auto& [name, bytes] : c.files)
            fc.Add(name, bytes);
        for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
            std::vector<fs::path> want;
            for (const std::string& f : style == FontStyle::Bold ? c.bold : c.normal)
                want.push_back(fc.fonts() / f);
            EXPECT_EQ(FindSystemFonts(style, fc.config()), want)
                << (style == FontStyle::Bold ? "bold" : "normal");
        }
    }

    // With DejaVu Sans and another sans-serif family, DejaVu Sans comes first.
    PrivateFonts both;
    both.Add("other.ttf", OtherFamily(ShippedNormal()));
    const fs::path own = both.Add("own.ttf", ShippedNormal());
    const std::vector<fs::path> found = FindSystemFonts(FontStyle::Normal, both.config());
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), own);

    // A configuration that cannot be read offers nothing.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FindSystemFonts(FontStyle::Normal, both.fonts() / "none.conf").empty());
    testing::internal::GetCapturedStderr();
}

TEST(GameFonts, EachUnusableFileIsReplacedByASystemFontOrTheOtherFace) {
    const std::string damaged = ShippedNormal().substr(0, 5000);
    const std::string otherNormal = OtherFamily(ShippedNormal());
    const std::string otherBold = OtherFamily(ShippedBold());
    // nullptr: the file is missing from the data folder.
    const std::string* kMissing = nullptr;
    const struct {
        const char* name;
        const std::string *normal, *bold;  // the data folder's files
        bool systemNormal, systemBold;     // what the machine has (the other family)
        const std::string *drawsNormal, *drawsBold;
        std::vector<std::string> said;  // each line on stderr, in order, holds these
    } cases[] = {
        {"both missing, the system has both",
         kMissing,
         kMissing,
         true,
         true,
         &otherNormal,
         &otherBold,
         {"fonts/DejaVuSans.ttf cannot be read; using ",
          "fonts/DejaVuSans-Bold.ttf cannot be read; using "}},
        {"normal damaged, the system has it",
         &damaged,
         &ShippedBold(),
         true,
         false,
         &otherNormal,
         &ShippedBold(),
         {"the normal font (fonts/DejaVuSans.ttf) is not a usable font file: "}},
        {"bold missing, the system has only the regular face",
         &ShippedNormal(),
         kMissing,
         true,
         false,
         &ShippedNormal(),
         &ShippedNormal(),
         {"fonts/DejaVuSans-Bold.ttf cannot be read; fontconfig has no bold DejaVu Sans or "
          "sans-serif font; the normal font stands in for it"}},
        {"normal damaged, nothing on the system",
         &damaged,
         &ShippedBold(),
         false,
         false,
         &ShippedBold(),
         &ShippedBold(),
         {"the bold font stands in for it"}},
        {"both missing, the system has the bold face",
         kMissing,
         kMissing,
         false,
         true,
         &otherBold,
         &otherBold,
         {"fonts/DejaVuSans-Bold.ttf cannot be read; using ",
          "fonts/DejaVuSans.ttf cannot be read; fontconfig has no normal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateFonts fc;
        const fs::path n = c.systemNormal ? fc.Add("n.ttf", otherNormal) : "";
        const fs::path b = c.systemBold ? fc.Add("b.ttf", otherBold) : "";
        BytesOnly r;
        if (c.normal)
            r.files[std::string(kFontNormalPath)] = *c.normal;
        if (c.bold)
            r.files[std::string(kFontBoldPath)] = *c.bold;
        std::string error;
        testing::internal::CaptureStderr();
        auto m = LoadGameFonts(r, Interface(), &error, fc.config());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m) << error;
        EXPECT_TRUE(m->FontData(FontStyle::Normal) == *c.drawsNormal);
        EXPECT_TRUE(m->FontData(FontStyle::Bold) == *c.drawsBold);
        ASSERT_EQ(Lines(err), static_cast<int>(c.said.size())) << err;
        std::size_t at = 0;
        for (const std::string& part : c.said) {
            const std::size_t line = err.find(part, at);
            EXPECT_NE(line, std::string::npos) << part << "\n" << err;
            at = line == std::string::npos ? at : err.find('\n', line);
        }
        // A file that stands in is named by its path.
        for (const fs::path& p : {n, b}) {
            if (!p.empty() && (m->FontData(FontStyle::Normal) == ReadAll(p) ||
                               m->FontData(FontStyle::Bold) == ReadAll(p))) {
                EXPECT_NE(err.find("; using " + p.string() + "\n"), std::string::npos) << err;
            }
        }
    }
}

TEST(GameFonts, AFaceThatCannotDrawTheInterfaceGivesWayWithOneLine) {
    const std::string brokenNormal = DamageGlyphs(ShippedNormal(), U"gn", GlyphDamage::Unreadable);
    // The n is lost, but the ñ built from it still draws its tilde.
    const std::string lostNormal = DamageGlyphs(ShippedNormal(), U"gnñ", GlyphDamage::Lost);
    const std::string brokenBold = DamageGlyphs(ShippedBold(), U"у", GlyphDamage::Unreadable);
    const std::string noYeryBold = WithoutCharacters(ShippedBold(), U"ы");
    const std::string otherNormal = OtherFamily(ShippedNormal());
    // The Spanish ñ is built from the n.
    const std::string kGn =
        "cannot draw 3 of the interface's characters: g (U+0067), n (U+006E), "
        "ñ (U+00F1); ";
    const struct {
        const char* name;
        const std::string *normal, *bold;                                // the data folder's files
        std::vector<std::pair<std::string, const std::string*>> system;  // what the machine has
        const std::string *drawsNormal, *drawsBold;
        // Each line on stderr, in order, holds these; one starts with "mirvane: ".
        std::vector<std::string> said;
    } cases[] = {
        {"normal outlines that do not load, the system has DejaVu Sans",
         &brokenNormal,
         &ShippedBold(),
         {{"n.ttf", &ShippedNormal()}},
         &ShippedNormal(),
         &ShippedBold(),
         {"mirvane: the normal font (fonts/DejaVuSans.ttf) " + kGn + "using "}},
        {"a Russian letter missing from bold, the system has DejaVu Sans Bold",
         &ShippedNormal(),
         &noYeryBold,
         {{"b.ttf", &ShippedBold()}},
         &ShippedNormal(),
         &ShippedBold(),
         {"mirvane: the bold font (fonts/DejaVuSans-Bold.ttf) cannot draw 1 of the interface's "
          "characters: ы (U+044B); using "}},
        {"normal outlines lost, nothing on the system",
         &lostNormal,
         &ShippedBold(),
         {},
         &ShippedBold(),
         &ShippedBold(),
         {"mirvane: the normal font (fonts/DejaVuSans.ttf) " + kGn +
          "fontconfig has no normal DejaVu Sans or sans-serif font; the bold font stands in for "
          "it"}},
        // A face that draws everything, in the other weight, before one of the right weight
        // with blanks.
        {"the system's DejaVu Sans is damaged too",
         &brokenNormal,
         &ShippedBold(),
         {{"d.ttf", &lostNormal}},
         &ShippedBold(),
         &ShippedBold(),
         {"mirvane: the normal font (fonts/DejaVuSans.ttf) " + kGn, "/d.ttf " + kGn,
          "the bold font stands in for it"}},
        {"the system has another family that draws everything",
         &brokenNormal,
         &ShippedBold(),
         {{"o.ttf", &otherNormal}},
         &otherNormal,
         &ShippedBold(),
         {"mirvane: the normal font (fonts/DejaVuSans.ttf) " + kGn + "using "}},
        // Blanks in a few letters beat no text at all.
        {"both damaged, nothing on the system",
         &brokenNormal,
         &brokenBold,
         {},
         &brokenNormal,
         &brokenBold,
         {"mirvane: the normal font (fonts/DejaVuSans.ttf) " + kGn +
              "fontconfig has no normal DejaVu Sans or sans-serif font; no font draws them all, "
              "so it is used all the same",
          "mirvane: the bold font (fonts/DejaVuSans-Bold.ttf) cannot draw 1 of the interface's "
          "characters: у (U+0443); fontconfig has no bold DejaVu Sans or sans-serif font; no "
          "font draws them all, so it is used all the same"}},
        {"normal missing, bold damaged, the system's normal damaged",
         nullptr,
         &brokenBold,
         {{"d.ttf", &lostNormal}},
         &lostNormal,
         &brokenBold,
         {"mirvane: fonts/DejaVuSans.ttf cannot be read; ", "/d.ttf " + kGn,
          "no font draws them all, so ", "/d.ttf is used all the same",
          "mirvane: the bold font (fonts/DejaVuSans-Bold.ttf) cannot draw 1 of"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateFonts fc;
        for (const auto& [name, bytes] : c.system)
            fc.Add(name, *bytes);
        BytesOnly r;
        if (c.normal)
            r.files[std::string(kFontNormalPath)] = *c.normal;
        if (c.bold)
            r.files[std::string(kFontBoldPath)] = *c.bold;
        std::string error;
        testing::internal::CaptureStderr();
        auto m = LoadGameFonts(r, Interface(), &error, fc.config());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m) << error;
        EXPECT_TRUE(m->FontData(FontStyle::Normal) == *c.drawsNormal);
        EXPECT_TRUE(m->FontData(FontStyle::Bold) == *c.drawsBold);
        std::size_t at = 0;
        for (const std::string& part : c.said) {
            const std::size_t found = err.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << "\n" << err;
            if (found != std::string::npos)
                at = found + part.size();
        }
        // A line for each face found wanting, and no other.
        EXPECT_EQ(Lines(err),
                  std::count_if(c.said.begin(), c.said.end(),
                                [](const std::string& p) { return p.rfind("mirvane: ", 0) == 0; }))
            << err;
    }
}

TEST(GameFonts, TheSystemIsNotAskedWhileTheDataFolderHasBothFonts) {
    PrivateFonts fc;
    fc.Add("n.ttf", ShippedNormal());
    BytesOnly r;
    r.files[std::string(kFontNormalPath)] = ShippedNormal();
    r.files[std::string(kFontBoldPath)] = ShippedBold();
    std::string error;
    testing::internal::CaptureStderr();
    auto m = LoadGameFonts(r, Interface(), &error, fc.config());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(m->FontData(FontStyle::Bold) == ShippedBold());
    EXPECT_FALSE(fc.asked());
}

TEST(GameFonts, WithoutAnyFontTheReasonIsOneLineAndNothingIsPrinted) {
    PrivateFonts fc;
    // fontconfig knows this one, but it is cut short after the cache was written, as an
    // upgrade half done would leave it.
    const fs::path cut = fc.Add("cut.ttf", ShippedBold());
    ASSERT_EQ(FindSystemFonts(FontStyle::Bold, fc.config()), std::vector<fs::path>{cut});
    WriteAll(cut, ShippedBold().substr(0, 3000));

    BytesOnly r;
    r.files[std::string(kFontBoldPath)] = "";
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadGameFonts(r, Interface(), &error, fc.config()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error.rfind("no usable font: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    for (const std::string& part :
         {std::string("fonts/DejaVuSans.ttf cannot be read"),
          std::string("the bold font (fonts/DejaVuSans-Bold.ttf) is not a usable font file: "),
          cut.string() + " is not a usable font file: ",
          std::string("fontconfig has no normal DejaVu Sans or sans-serif font")}) {
        EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;
    }
}

// The program as a player starts it, on a copy of the data folder.
class FontFallbackProgram : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(kAssets, data(), fs::copy_options::recursive); }
    fs::path data() const { return dir_ / "data"; }
    ProgramRun Start(const std::string& args) {
        // No display: what is decided here is decided before a window opens.
        return RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY " + fc_.env() + " " + MIRVANE_BINARY +
                              " --data " + data().string() + " --store " +
                              (dir_ / "store.sqlite3").string() + " " + args,
                          dir_.path());
    }
    TempDir dir_;
    PrivateFonts fc_;
};

TEST_F(FontFallbackProgram, PlaysWithTheSystemsFontsWhenTheDataFolderHasNone) {
    fs::remove_all(data() / "fonts");
    const fs::path normal = fc_.Add("DejaVuSans.ttf", ShippedNormal());
    const fs::path bold = fc_.Add("DejaVuSans-Bold.ttf", ShippedBold());
    const ProgramRun r = Start("--headless --autoplay 1 --seed 2 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_NE(r.out[0].find("\"stars\":3"), std::string::npos) << r.out[0];
    EXPECT_EQ(r.err, "mirvane: fonts/DejaVuSans.ttf cannot be read; using " + normal.string() +
                         "\nmirvane: fonts/DejaVuSans-Bold.ttf cannot be read; using " +
                         bold.string() + "\n");
}

TEST_F(FontFallbackProgram, WithoutAnyFontNeitherTheWindowNorTheHeadlessGameStarts) {
    fs::remove(data() / kFontNormalPath);
    WriteAll(data() / kFontBoldPath, "");
    for (const char* args : {"--headless --autoplay 1 --seed 2 --json", "--autoplay 1"}) {
        SCOPED_TRACE(args);
        const ProgramRun r = Start(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("mirvane: no usable font: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("fontconfig has no DejaVu Sans or sans-serif font"), std::string::npos)
            << r.err;
    }
}

TEST_F(FontFallbackProgram, ADamagedBoldFontIsReplacedByTheSystemsBold) {
    WriteAll(data() / kFontBoldPath, ShippedBold().substr(0, ShippedBold().size() / 2));
    const fs::path bold = fc_.Add("b.ttf", ShippedBold());
    const ProgramRun r = Start("--headless --autoplay 1 --seed 2 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("mirvane: the bold font (fonts/DejaVuSans-Bold.ttf) is not a usable "
                          "font file: ",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("; using " + bold.string() + "\n"), std::string::npos) << r.err;
}

TEST_F(FontFallbackProgram, AFontThatLeavesLettersBlankIsReplacedByTheSystems) {
    // As a player saw it: the menu read "P a / La g age" with no word of why.
    WriteAll(data() / kFontNormalPath,
             DamageGlyphs(ShippedNormal(), U"lnuy", GlyphDamage::Unreadable));
    const fs::path normal = fc_.Add("DejaVuSans.ttf", ShippedNormal());
    const ProgramRun r = Start("--headless --autoplay 1 --seed 2 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_NE(r.out[0].find("\"stars\":3"), std::string::npos) << r.out[0];
    // Letters built from the broken ones, with an accent or in another alphabet, are named
    // too.
    EXPECT_EQ(r.err,
              "mirvane: the normal font (fonts/DejaVuSans.ttf) cannot draw 8 of the interface's "
              "characters: l (U+006C), n (U+006E), u (U+0075), y (U+0079), ñ (U+00F1), ú (U+00FA), "
              "ü (U+00FC), у (U+0443); using " +
                  normal.string() + "\n");
}

TEST_F(FontFallbackProgram, WithItsOwnFontsTheProgramNeverAsksTheSystem) {
    fc_.Add("b.ttf", ShippedBold());
    const ProgramRun r = Start("--headless --autoplay 1 --seed 2 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fc_.asked());
}

}  // namespace mv::test
