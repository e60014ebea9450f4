// Font files are outside input: damaged ones, made here from the shipped DejaVu bytes, must
// never crash the measuring or the rasteriser, and the game must go on with the other face or
// say clearly why it cannot. Also: FreeType measures exactly as the game always has.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/TextLines.h"
#include "platform/data/Store.h"
#include "platform/text/FontMetrics.h"
#include "platform/text/GlyphAtlas.h"
#include "tests/support/FakeResources.h"
#include "tests/support/Files.h"
#include "tests/support/FontSurgery.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = MIRVANE_SOURCE_DIR "/assets";

const std::string& GoodNormal() {
    static const std::string s = ReadAll(kAssets / kFontNormalPath);
    return s;
}

const std::string& GoodBold() {
    static const std::string s = ReadAll(kAssets / kFontBoldPath);
    return s;
}

// `count` bytes of the table `tag` set to random values, the same ones for the same seed.
std::string Noise(std::string_view tag, unsigned seed, int count) {
    std::string d = GoodNormal();
    const Table t = FindTable(d, tag);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::uint32_t> at(0, t.length - 1);
    for (int k = 0; k < count; ++k)
        d[t.offset + at(rng)] = static_cast<char>(rng() & 0xFF);
    return d;
}

// A small uncompressed true-colour TGA: a picture, not a font.
std::string Tga() {
    std::string d(18, '\0');
    d[2] = 2;
    d[12] = 4;
    d[14] = 4;
    d[16] = 32;
    d += std::string(4 * 4 * 4, '\x7F');
    return d;
}

// How a damaged font must come out of the measuring.
enum class Expect {
    Refused,      // with a reason
    SameMetrics,  // the damage is in glyph outlines only: layout is unchanged
    Either,       // measurable (sane numbers) or refused
};

struct Crafted {
    std::string name;
    std::string bytes;
    Expect expect;
};

std::vector<Crafted> CraftedFonts() {
    const std::string& good = GoodNormal();
    std::vector<Crafted> out = {
        {"empty file", "", Expect::Refused},
        {"first kilobyte", good.substr(0, 1024), Expect::Refused},
        {"first half", good.substr(0, good.size() / 2), Expect::Refused},
        {"PNG named .ttf", ReadAll(kAssets / "pictures/arrow_left.png"), Expect::Refused},
        {"TGA named .ttf", Tga(), Expect::Refused},
        {"words", "this is not a font at all, only some words", Expect::Refused},
    };
    // Four bytes of the table directory: an offset sent past the end, or to the start of the
    // file, where the table reads the file's header and directory as its own data.
    for (std::string_view tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"}) {
        std::string past = good;
        PutU32(past, FindTable(good, tag).record + 8, static_cast<std::uint32_t>(good.size()));
        out.push_back({std::string(tag) + " offset past the end", past, Expect::Refused});
        std::string start = good;
        PutU32(start, FindTable(good, tag).record + 8, 0);
        out.push_back({std::string(tag) + " offset at the start", start, Expect::Either});
    }
    {
        // The horizontal metrics count in hhea larger than the hmtx table holds.
        std::string d = good;
        const Table hhea = FindTable(good, "hhea");
        d[hhea.offset + 34] = '\xFF';
        d[hhea.offset + 35] = '\xFF';
        out.push_back({"hmtx count beyond its table", d, Expect::Either});
    }
    {
        // Every glyph's location in the long loca format points past the end of glyf.
        std::string d = good;
        const Table loca = FindTable(good, "loca");
        for (std::uint32_t at = 4; at + 4 <= loca.length; at += 4)
            PutU32(d, loca.offset + at, 0xFFFFFF00u - at);
        out.push_back({"loca past the end of glyf", d, Expect::SameMetrics});
    }
    {
        // Sixteen units to the em instead of 2048: every outline is a hundred times its size.
        std::string d = good;
        const Table head = FindTable(good, "head");
        d[head.offset + 18] = '\0';
        d[head.offset + 19] = '\x10';
        out.push_back({"em of 16 units", d, Expect::Either});
        // 800 units: outlines 2.5 times their size, too many to fit the atlas at any size.
        d[head.offset + 18] = '\x03';
        d[head.offset + 19] = '\x20';
        out.push_back({"em of 800 units", d, Expect::Either});
    }
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        out.push_back({"glyf noise, seed " + std::to_string(seed), Noise("glyf", seed, 4000),
                       Expect::SameMetrics});
        out.push_back(
            {"cmap noise, seed " + std::to_string(seed), Noise("cmap", seed, 48), Expect::Either});
    }
    return out;
}

const std::string kSample = "Play Привет Ñandú 42 {} \xE2\x98\x85 \xF0\x9F\x98\x80 \xFF";

void ExpectSaneMetrics(const FontTextMetrics& m, FontStyle style, const std::string& name) {
    const float line = m.LineHeight(40.0f, style);
    EXPECT_TRUE(std::isfinite(line) && line > 0.0f) << name << ": " << line;
    EXPECT_TRUE(std::isfinite(m.Ascent(40.0f, style))) << name;
    const Vec2 size = m.Measure(kSample, 40.0f, style);
    EXPECT_TRUE(std::isfinite(size.x) && size.x >= 0.0f) << name << ": " << size.x;
    EXPECT_FLOAT_EQ(size.y, line) << name;
}

}  // namespace

TEST(FontMetrics, MeasuresWithTheNumbersTheGameHasAlwaysUsed) {
    // Advances in font units (2048 to the em) for DejaVu Sans, normal and bold, as the
    // layout tests and the committed screenshots were made with.
    const struct {
        FontStyle style;
        char32_t c;
        int units;
    } cases[] = {
        {FontStyle::Normal, 'A', 1401},      {FontStyle::Normal, 'W', 2025},
        {FontStyle::Normal, 'i', 569},       {FontStyle::Normal, ' ', 651},
        {FontStyle::Normal, '0', 1303},      {FontStyle::Normal, 0x041F, 1540},
        {FontStyle::Normal, 0x044F, 1232},   {FontStyle::Normal, 0x00E9, 1260},
        {FontStyle::Normal, 0x2605, 1836},   {FontStyle::Normal, 0xFFFD, 2100},
        {FontStyle::Normal, 0x2026, 2048},   {FontStyle::Normal, 0x1F600, 2135},
        {FontStyle::Normal, 0x4E00, 1229},  // not in the font: the missing-glyph box
        {FontStyle::Normal, 0x10FFFF, 1229}, {FontStyle::Bold, 'A', 1585},
        {FontStyle::Bold, 'W', 2259},        {FontStyle::Bold, ' ', 713},
        {FontStyle::Bold, '1', 1425},        {FontStyle::Bold, 0x0416, 2507},
        {FontStyle::Bold, 0x0457, 702},      {FontStyle::Bold, 0x00F1, 1458},
        {FontStyle::Bold, 0xFFFD, 2280},     {FontStyle::Bold, 0x1F600, 2135},
    };
    std::string error;
    auto m = FontTextMetrics::FromBytes(GoodNormal(), GoodBold(), &error);
    ASSERT_TRUE(m) << error;
    for (const auto& c : cases) {
        for (float size : {13.0f, 40.0f, 57.5f}) {
            EXPECT_EQ(m->Advance(c.c, size, c.style), static_cast<float>(c.units) / 2048.0f * size)
                << std::hex << static_cast<unsigned>(c.c) << std::dec << " at " << size;
        }
    }
    // Both faces: ascent 1901, descent -483, no line gap.
    for (FontStyle s : {FontStyle::Normal, FontStyle::Bold}) {
        EXPECT_EQ(m->LineHeight(40.0f, s), 46.5625f);
        EXPECT_EQ(m->LineHeight(30.0f, s), 34.921875f);
        EXPECT_EQ(m->Ascent(40.0f, s), 37.12890625f);
    }
}

TEST(DamagedFonts, MeasureSanelyOrAreTurnedAwayWithAReason) {
    auto good = FontTextMetrics::FromBytes(GoodNormal(), GoodBold(), nullptr);
    ASSERT_TRUE(good);
    for (const Crafted& c : CraftedFonts()) {
        for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
            const bool bold = style == FontStyle::Bold;
            std::string error;
            auto m = bold ? FontTextMetrics::FromBytes(GoodNormal(), c.bytes, &error)
                          : FontTextMetrics::FromBytes(c.bytes, GoodBold(), &error);
            if (!m) {
                EXPECT_NE(c.expect, Expect::SameMetrics) << c.name << ": " << error;
                EXPECT_NE(error.find(bold ? "bold" : "normal"), std::string::npos)
                    << c.name << ": " << error;
                EXPECT_NE(error.find(": "), std::string::npos) << c.name << ": " << error;
                continue;
            }
            EXPECT_NE(c.expect, Expect::Refused) << c.name;
            ExpectSaneMetrics(*m, style, c.name);
            if (c.expect == Expect::SameMetrics) {
                // Compared with the normal face the damage was made from.
                EXPECT_EQ(m->Measure(kSample, 40.0f, style).x, good->Measure(kSample, 40.0f).x)
                    << c.name;
                EXPECT_EQ(m->LineHeight(40.0f, style), good->LineHeight(40.0f)) << c.name;
            }
        }
    }
}

TEST(DamagedFonts, RasteriseOrAreTurnedAwayWithAReason) {
    for (const Crafted& c : CraftedFonts()) {
        std::string error;
        std::optional<GlyphAtlas> atlas = BuildGlyphAtlas(c.bytes, &error);
        if (!atlas) {
            EXPECT_NE(c.expect, Expect::SameMetrics) << c.name << ": " << error;
            EXPECT_FALSE(error.empty()) << c.name;
            continue;
        }
        EXPECT_NE(c.expect, Expect::Refused) << c.name;
        EXPECT_EQ(atlas->pixels.size(), std::size_t{GlyphAtlas::kSize} * GlyphAtlas::kSize);
        for (const AtlasGlyph& g : atlas->glyphs) {
            ASSERT_LE(g.x0, g.x1) << c.name;
            ASSERT_LE(g.y0, g.y1) << c.name;
            ASSERT_LE(g.x1, GlyphAtlas::kSize) << c.name;
            ASSERT_LE(g.y1, GlyphAtlas::kSize) << c.name;
        }
    }
}

TEST(DamagedFonts, GlyphsThatCannotBeDrawnAreEmptyButKeepTheirRoom) {
    const struct {
        const char* name;
        float advanceA;  // of "A" at 40 px
    } cases[] = {
        {"loca past the end of glyf", 1401.0f / 2048.0f * 40.0f},
        {"em of 16 units", 1401.0f / 16.0f * 40.0f},
    };
    const std::vector<Crafted> crafted = CraftedFonts();
    for (const auto& c : cases) {
        auto it = std::find_if(crafted.begin(), crafted.end(),
                               [&](const Crafted& f) { return f.name == c.name; });
        ASSERT_NE(it, crafted.end());
        std::string error;
        std::optional<GlyphAtlas> atlas = BuildGlyphAtlas(it->bytes, &error);
        ASSERT_TRUE(atlas) << c.name << ": " << error;
        for (char32_t ch : {U'A', U'z', U'Я'}) {
            const AtlasGlyph& g = atlas->Find(ch);
            EXPECT_EQ(g.x0, g.x1) << c.name;
        }
        auto m = FontTextMetrics::FromBytes(it->bytes, GoodBold(), &error);
        ASSERT_TRUE(m) << c.name << ": " << error;
        EXPECT_EQ(m->Advance('A', 40.0f), c.advanceA) << c.name;
    }
}

TEST(DamagedFonts, OutlinesTooLargeForTheAtlasStillLeaveTheOnesThatFit) {
    const std::vector<Crafted> crafted = CraftedFonts();
    auto it = std::find_if(crafted.begin(), crafted.end(),
                           [&](const Crafted& f) { return f.name == "em of 800 units"; });
    ASSERT_NE(it, crafted.end());
    std::string error;
    std::optional<GlyphAtlas> atlas = BuildGlyphAtlas(it->bytes, &error);
    ASSERT_TRUE(atlas) << error;
    int drawn = 0;
    for (const AtlasGlyph& g : atlas->glyphs)
        drawn += g.x1 > g.x0;
    EXPECT_GT(drawn, 200);
    EXPECT_LT(drawn, static_cast<int>(atlas->glyphs.size()) - 10);
}

TEST(FontFiles, OnlyTrueTypeAndOpenTypeReachTheFontReader) {
    // The shipped face as the first of a collection: the directory moves 16 bytes in.
    std::string collection = GoodNormal();
    for (std::size_t t = 0; t < GetU16(collection, 4); ++t)
        PutU32(collection, 12 + 16 * t + 8, GetU32(collection, 12 + 16 * t + 8) + 16);
    collection = std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10", 16) + collection;
    const std::string kOther = "it is not a TrueType or OpenType font";
    const struct {
        const char* name;
        std::string bytes;
        const char* why;  // empty: the font is read
    } cases[] = {
        {"the shipped face", GoodNormal(), ""},
        {"the shipped face in a collection", collection, ""},
        {"an OpenType header and nothing behind it", std::string("OTTO\0\0", 6),
         "FreeType cannot read it"},
        {"a collection cut short", collection.substr(0, collection.size() / 2),
         "its table directory points past the end of the file"},
        {"a collection whose face lies beyond it",
         std::string("ttcf\0\1\0\0\0\0\0\1\x7F\0\0\0", 16) + GoodNormal().substr(0, 64),
         "its table directory points past the end of the file"},
        // Formats FreeType also reads, each with a parser of its own the game never needs.
        {"a bitmap font",
         "STARTFONT 2.1\nFONT -x-y-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
         "FONTBOUNDINGBOX 8 8 0 0\nCHARS 0\nENDFONT\n",
         kOther.c_str()},
        {"a compressed stream", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + "xyz",
         kOther.c_str()},
        {"a Type 1 font", "%!PS-AdobeFont-1.0: X 001.000\n/FontName /X def\n", kOther.c_str()},
        {"a web font", "wOFF" + GoodNormal().substr(4, 400), kOther.c_str()},
        {"a compressed web font", "wOF2" + GoodNormal().substr(4, 400), kOther.c_str()},
        {"three bytes", std::string("\0\1\0", 3), kOther.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        std::u32string cannotDraw;
        auto face = FontTextMetrics::OpenFace(c.bytes, &why, U"Aя", &cannotDraw);
        if (*c.why == '\0') {
            ASSERT_TRUE(face) << why;
            EXPECT_EQ(cannotDraw, U"");
        } else {
            EXPECT_FALSE(face);
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        }
    }
}

TEST(FontCheck, NamesEachCharacterOfTheInterfaceAFaceCannotDraw) {
    FolderResources shipped(kAssets);
    const std::u32string interface = InterfaceCodePoints(shipped);
    // The Russian interface is the one that writes this letter.
    ASSERT_NE(ReadAll(kAssets / "Languages/1/interface.txt").find("ы"), std::string::npos);
    const struct {
        const char* name;
        std::string font;
        std::u32string extra;  // asked for beside the interface's own
        std::u32string cannotDraw;
    } cases[] = {
        {"the shipped normal face", GoodNormal(), U"", U""},
        {"the shipped bold face", GoodBold(), U"", U""},
        // The accented letters built from them cannot be drawn either.
        {"outlines that do not load", DamageGlyphs(GoodNormal(), U"иgn", GlyphDamage::Unreadable),
         U"", U"gnñий"},
        {"outlines lost", DamageGlyphs(GoodBold(), U"gnи", GlyphDamage::Lost), U"", U"gnи"},
        {"a Russian letter left out of the map", WithoutCharacters(GoodNormal(), U"ы"), U"", U"ы"},
        // Blank by design, but it must be there.
        {"the space left out of the map", WithoutCharacters(GoodNormal(), U" "), U"", U" "},
        {"a character the font never had", GoodNormal(), U"\u4E00", U"\u4E00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        std::u32string cannotDraw = U"untouched";
        auto face = FontTextMetrics::OpenFace(c.font, &why, interface + c.extra, &cannotDraw);
        // Still a face: what it cannot draw is for the caller to weigh.
        ASSERT_TRUE(face) << why;
        EXPECT_EQ(cannotDraw, c.cannotDraw);
        auto m = FontTextMetrics::FromFaces(face, face);
        EXPECT_EQ(m->Measure(kSample, 40.0f).x,
                  FontTextMetrics::FromBytes(c.font, c.font, nullptr)->Measure(kSample, 40.0f).x);
    }
}

TEST(FontCheck, SaysWhatCannotBeDrawnInAFewWords) {
    const struct {
        std::u32string codePoints;
        std::string said;
    } cases[] = {
        {U"n", "cannot draw 1 of the interface's characters: n (U+006E)"},
        {U" ы\u00A0",
         "cannot draw 3 of the interface's characters: (U+0020), ы (U+044B), (U+00A0)"},
        {U"abcdefghij",
         "cannot draw 10 of the interface's characters: a (U+0061), b (U+0062), c (U+0063), "
         "d (U+0064), e (U+0065), f (U+0066), g (U+0067), h (U+0068) and 2 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CannotDrawText(c.codePoints), c.said);
}

TEST(GlyphAtlas, HoldsEveryGlyphOfTheShippedFontsOnTheirBaseline) {
    for (const std::string* font : {&GoodNormal(), &GoodBold()}) {
        std::string error;
        std::optional<GlyphAtlas> atlas = BuildGlyphAtlas(*font, &error);
        ASSERT_TRUE(atlas) << error;
        const float em = atlas->packSize;
        EXPECT_GE(em, 36.0f);  // at least as sharp as the text has been
        // Every letter the game writes has its picture, none lost to a full atlas.
        for (char32_t c : {U'A', U'z', U'0', U'9', U'ñ', U'Ж', U'я', U'ї', U'€', U'…', U'★'}) {
            const AtlasGlyph& g = atlas->Find(c);
            EXPECT_GT(g.x1, g.x0) << static_cast<unsigned>(c);
            EXPECT_GT(g.y1, g.y0) << static_cast<unsigned>(c);
        }
        EXPECT_EQ(atlas->Find(' ').x1, atlas->Find(' ').x0);
        // "H" sits on the baseline and reaches the cap height (0.729 em), as the layout draws
        // it from the ascent down.
        const AtlasGlyph& h = atlas->Find('H');
        EXPECT_NEAR(h.yoff2, 0.0f, 1.0f);
        EXPECT_NEAR(-h.yoff, 0.729f * em, 1.0f);
        EXPECT_EQ(h.y1 - h.y0, static_cast<int>(h.yoff2 - h.yoff));
        // Something the ranges lack is drawn as the replacement character.
        EXPECT_EQ(&atlas->Find(0x4E00), &atlas->Find(0xFFFD));
        // The glyph boxes do not overlap.
        std::vector<const AtlasGlyph*> boxes;
        for (const AtlasGlyph& g : atlas->glyphs) {
            if (g.x1 > g.x0)
                boxes.push_back(&g);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const AtlasGlyph &a = *boxes[i], &b = *boxes[j];
                ASSERT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    << i << " and " << j;
            }
        }
    }
}

TEST(FontLoading, AnUnusableFaceIsReplacedByTheOtherWithOneLine) {
    const std::string damaged = GoodNormal().substr(0, 5000);
    const struct {
        const char* name;
        bool normalOk, boldOk;
    } cases[] = {{"bold damaged", true, false}, {"normal damaged", false, true}};
    for (const auto& c : cases) {
        BytesOnly r;
        r.files[std::string(kFontNormalPath)] = c.normalOk ? GoodNormal() : damaged;
        r.files[std::string(kFontBoldPath)] = c.boldOk ? GoodBold() : damaged;
        std::string error;
        testing::internal::CaptureStderr();
        auto m = FontTextMetrics::Load(r, &error);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m) << c.name << ": " << error;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        const std::string bad = c.normalOk ? "bold" : "normal";
        EXPECT_NE(err.find("the " + bad + " font"), std::string::npos) << err;
        EXPECT_NE(err.find("stands in"), std::string::npos) << err;
        // The good face measures both styles.
        EXPECT_EQ(m->Measure("Play", 40.0f, FontStyle::Bold).x,
                  m->Measure("Play", 40.0f, FontStyle::Normal).x)
            << c.name;
        EXPECT_EQ(m->FontData(FontStyle::Bold), c.normalOk ? GoodNormal() : GoodBold());
    }

    BytesOnly both;
    both.files[std::string(kFontNormalPath)] = damaged;
    both.files[std::string(kFontBoldPath)] = "";
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FontTextMetrics::Load(both, &error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(error.find("normal"), std::string::npos) << error;
    EXPECT_NE(error.find("bold"), std::string::npos) << error;
}

// A copy of the shipped data folder whose font files a test may damage.
class DamagedDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mirvane_fonts_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(kAssets, data(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path data() const { return dir_ / "data"; }
    void Write(std::string_view font, const std::string& bytes) {
        std::ofstream(data() / font, std::ios::binary | std::ios::trunc) << bytes;
    }
    ProgramRun Start(const std::string& args) {
        // The machine's fonts are left out: fontconfig knows none (test_font_fallback.cpp
        // has the program take them).
        fs::create_directories(dir_ / "fc-cache");
        WriteAll(dir_ / "fonts.conf", "<fontconfig><cachedir>" + (dir_ / "fc-cache").string() +
                                          "</cachedir></fontconfig>\n");
        // No display is needed: what is decided here is decided before a window opens.
        return RunProgram(
            "env -u DISPLAY -u WAYLAND_DISPLAY FONTCONFIG_FILE=" + (dir_ / "fonts.conf").string() +
                " " + std::string(MIRVANE_BINARY) + " --data " + data().string() + " --store " +
                (dir_ / "store.sqlite3").string() + " " + args,
            dir_);
    }
    fs::path dir_;
};

TEST_F(DamagedDataFolder, AHeadlessGameWithADamagedBoldFontPlaysALevel) {
    std::string bold = GoodBold();
    PutU32(bold, FindTable(bold, "hmtx").record + 8, 0x7FFFFFF0u);
    Write(kFontBoldPath, bold);

    FolderResources resources(data());
    MemoryStore store;
    SessionDesc d;
    d.resources = &resources;
    d.store = &store;
    d.seed = 3;
    d.pilot = PilotOptions{};
    testing::internal::CaptureStderr();
    Session session(d);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("bold font"), std::string::npos) << err;
    EXPECT_TRUE(dynamic_cast<const FontTextMetrics*>(&session.engine().textMetrics()));

    int levels = 0;
    EXPECT_TRUE(session.RunAutoplay(1, [&](const LevelResult& r) {
        ++levels;
        EXPECT_GT(r.size, 0);
    }));
    EXPECT_EQ(levels, 1);
}

TEST_F(DamagedDataFolder, TheProgramGoesOnWithOneGoodFontAndNeedsOne) {
    // Bold with its glyph outlines damaged and normal refused: the headless game plays on
    // with the bold face for both, and says that its letters are not all there.
    Write(kFontNormalPath, GoodNormal().substr(0, GoodNormal().size() / 2));
    Write(kFontBoldPath, Noise("glyf", 9, 4000));
    ProgramRun r = Start("--headless --autoplay 1 --seed 5 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_NE(r.out[0].find("\"stars\""), std::string::npos) << r.out[0];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_NE(r.err.find("the normal font (fonts/DejaVuSans.ttf) is not a usable font file: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the bold font stands in for it\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the bold font (fonts/DejaVuSans-Bold.ttf) cannot draw "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("no font draws them all, so it is used all the same\n"), std::string::npos)
        << r.err;

    // Neither font usable and no system font: the game does not start (the window neither,
    // test_font_fallback.cpp).
    Write(kFontBoldPath, "");
    r = Start("--headless --autoplay 1 --seed 5 --json");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no usable font"), std::string::npos) << r.err;
}

}  // namespace mv::test
