// Text measured with the shipped font: UTF-8 decoding, lines, styles, and what happens when
// the font files are missing or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/scene/Engine.h"
#include "platform/text/FontMetrics.h"
#include "platform/ui/Ui.h"
#include "tests/support/FakeResources.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

// Checks text measurement mostly by relations that must hold, such as sums, ratios and line
// counts, instead of exact glyph sizes. The tests share one asset folder and one font, both
// created on first use and kept until the program ends. Decode supplies the code points whose
// advances are added up by hand. Damaged bytes go straight to FromBytes and then through
// MakeTextMetrics, which must still return usable metrics. The last tests check which kind of
// metrics an engine ends up with.
constexpr char32_t kBad = 0xFFFD;

FolderResources& ShippedAssets() {
    static FolderResources r(MIRVANE_SOURCE_DIR "/assets");
    return r;
}

const FontTextMetrics& Font() {
    static std::unique_ptr<FontTextMetrics> f = [] {
        std::string error;
        auto m = FontTextMetrics::Load(ShippedAssets(), &error);
        // EXPECT, not ASSERT: a failing ASSERT does a bare return, which does not compile in a
        // lambda that returns a value.
        EXPECT_TRUE(m) << error;
        return m;
    }();
    return *f;
}

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    // NextCodePoint moves i itself, so the loop ends only because malformed input also advances it
    // by at least one byte.
    for (std::size_t i = 0; i < s.size();)
        out.push_back(NextCodePoint(s, i));
    return out;
}

}  // namespace

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::vector<char32_t> expected;
};

TEST(Utf8Decoding, YieldsCodePointsAndReplacesEveryMalformedByte) {
    // A malformed sequence gives one kBad per byte, not one for the whole. ED A0 80 gives three:
    // the lead is refused because of its second byte, then both continuation bytes are strays. F4
    // 90 80 80 would be 0x110000, one past the last code point, and gives four.
    const DecodeCase cases[] = {
        {"ascii", "Az 9", {'A', 'z', ' ', '9'}},
        {"cyrillic", "\xD0\x9F\xD1\x8F", {0x041F, 0x044F}},  // "Пя"
        {"latin accents", "\xC3\xA9\xC3\xB1", {0x00E9, 0x00F1}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation", "a\x80z", {'a', kBad, 'z'}},
        {"overlong slash", "\xC0\xAF", {kBad, kBad}},
        {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"beyond unicode", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"cut at the end", "x\xE2\x82", {'x', kBad, kBad}},
        {"lead then ascii",
         "\xD0"
         "A",
         {kBad, 'A'}},
        {"invalid lead", "\xFF\xFE", {kBad, kBad}},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
    }
}

TEST(FontMetrics, ShippedFontsLoadFromTheDataFolder) {
    std::string error;
    auto m = FontTextMetrics::Load(ShippedAssets(), &error);
    ASSERT_TRUE(m) << error;
    // The size floor tells a real font from a stub or an empty result.
    EXPECT_GT(m->FontData(FontStyle::Normal).size(), 100000u);
    EXPECT_NE(m->FontData(FontStyle::Normal), m->FontData(FontStyle::Bold));
}

TEST(FontMetrics, WidthIsTheSumOfTheAdvancesOfTheWidestLine) {
    const FontTextMetrics& f = Font();
    const float size = 40.0f;
    const std::string_view words[] = {"Mirvane", "Привет", "Ñandú", "42"};
    for (std::string_view w : words) {
        float sum = 0.0f;
        for (char32_t c : Decode(w))
            sum += f.Advance(c, size);
        // Equality with the plain sum means that Measure adds no kerning between letters. The
        // tolerance covers float rounding only.
        EXPECT_NEAR(f.Measure(w, size).x, sum, 1e-3f) << w;
        // A multi-byte letter is one glyph, not one per byte.
        EXPECT_LT(f.Measure(w, size).x, 0.9f * size * static_cast<float>(Decode(w).size())) << w;
    }
    const float one = f.Measure("wide line", size).x;
    EXPECT_FLOAT_EQ(f.Measure("ab\nwide line\nc", size).x, one);
    // Neither the line end characters nor the empty last line may add width.
    EXPECT_FLOAT_EQ(f.Measure("wide line\r\n", size).x, one);
    EXPECT_FLOAT_EQ(f.Measure("", size).x, 0.0f);
}

TEST(FontMetrics, HeightCountsLinesAndAnEmptyTextTakesOne) {
    const FontTextMetrics& f = Font();
    const float size = 30.0f;
    const float line = f.LineHeight(size);
    // DejaVu Sans: ascent and descent span a little more than the em.
    EXPECT_GT(line, 1.1f * size);
    EXPECT_LT(line, 1.3f * size);
    EXPECT_GT(f.Ascent(size), 0.0f);
    EXPECT_LT(f.Ascent(size), line);
    // The count is one more than the number of '\n', so "x\n" has two lines, and the '\r' of
    // "a\r\nb" adds none.
    const struct {
        std::string_view text;
        int lines;
    } cases[] = {{"", 1}, {"x", 1}, {"x\ny", 2}, {"x\n", 2}, {"\n\n\n", 4}, {"a\r\nb", 2}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(f.Measure(c.text, size).y, static_cast<float>(c.lines) * line)
            << testing::PrintToString(std::string(c.text));
    }
}

TEST(FontMetrics, SizeScalesLinearlyAndBoldIsWider) {
    const FontTextMetrics& f = Font();
    const Vec2 small = f.Measure("Score 12", 20.0f);
    const Vec2 large = f.Measure("Score 12", 60.0f);
    // This would fail if advances were rounded to whole pixels at each size, since three times a
    // rounded width is not the rounded width at triple size.
    EXPECT_NEAR(large.x, 3.0f * small.x, 1e-3f);
    EXPECT_NEAR(large.y, 3.0f * small.y, 1e-3f);
    EXPECT_GT(f.Measure("Score 12", 20.0f, FontStyle::Bold).x, small.x);
    // Digits are tabular, so numbers of equal length line up.
    EXPECT_FLOAT_EQ(f.Measure("10", 50.0f).x, f.Measure("88", 50.0f).x);
}

TEST(FontMetrics, MalformedTextMeasuresAsReplacementCharacters) {
    const FontTextMetrics& f = Font();
    EXPECT_FLOAT_EQ(f.Measure("\xFF", 20.0f).x, f.Advance(kBad, 20.0f));
    // The cut sequence leaves two bytes, E2 and 82, and each is measured as its own replacement
    // character.
    EXPECT_FLOAT_EQ(f.Measure("a\xE2\x82", 20.0f).x,
                    f.Advance('a', 20.0f) + 2.0f * f.Advance(kBad, 20.0f));
    // Far outside the cached range: looked up in the font, still a width.
    EXPECT_GE(f.Measure("\xF0\x9F\x98\x80", 20.0f).x, 0.0f);
}

TEST(FontMetrics, DamagedFontFilesAreTurnedAwayWithAReason) {
    // The normal font also serves as the good partner in the bold position below, so a refusal
    // there can come only from the damaged bytes.
    const std::string good = *ShippedAssets().LoadBytes(kFontNormalPath);
    std::string badOffset = good;
    // First table record's offset field pointing far past the end of the file.
    badOffset[12 + 8] = '\x7F';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a font at all, only some words"},
        {"truncated", good.substr(0, 4000)},
        {"table beyond the end", badOffset},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(FontTextMetrics::FromBytes(c.bytes, good, &error)) << c.name;
        EXPECT_NE(error.find("normal"), std::string::npos) << c.name << ": " << error;
        // Cleared so that the bold check cannot pass on text left from the normal one.
        error.clear();
        EXPECT_FALSE(FontTextMetrics::FromBytes(good, c.bytes, &error)) << c.name;
        EXPECT_NE(error.find("bold"), std::string::npos) << c.name << ": " << error;
    }
}

TEST(FontMetrics, MissingFontFallsBackToRoughMetricsWithOneLine) {
    // One missing style is enough for the fallback: real and rough metrics are never mixed.
    BytesOnly onlyNormal;
    onlyNormal.files[std::string(kFontNormalPath)] = *ShippedAssets().LoadBytes(kFontNormalPath);
    BytesOnly nothing;
    BytesOnly damaged;
    damaged.files[std::string(kFontNormalPath)] = "broken";
    damaged.files[std::string(kFontBoldPath)] = "broken";
    Resources* cases[] = {&onlyNormal, &nothing, &damaged};
    for (Resources* r : cases) {
        testing::internal::CaptureStderr();
        std::unique_ptr<TextMetrics> m = MakeTextMetrics(*r);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m);
        EXPECT_TRUE(dynamic_cast<RoughTextMetrics*>(m.get()));
        // One line in total, even when both files are missing or broken.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("font"), std::string::npos) << err;
        EXPECT_GT(m->Measure("abc", 10.0f).x, 0.0f);
    }
}

TEST(RoughMetrics, CountsCodePointsAndLines) {
    RoughTextMetrics r;
    // Six letters in twelve bytes: counting bytes would give 66 instead of 33.
    EXPECT_FLOAT_EQ(r.Measure("Привет", 10.0f).x, 6 * 5.5f);
    EXPECT_FLOAT_EQ(r.Measure("ab\nabcd\n", 10.0f).x, 4 * 5.5f);
    // The final '\n' opens a third, empty line, so the height is 36.
    EXPECT_FLOAT_EQ(r.Measure("ab\nabcd\n", 10.0f).y, 3 * 12.0f);
    EXPECT_FLOAT_EQ(r.Measure("", 10.0f).y, 12.0f);
}

TEST(EngineText, MeasuresWithTheFontOfItsDataFolder) {
    EngineDesc d;
    d.resources = &ShippedAssets();
    Engine e(d);
    EXPECT_TRUE(dynamic_cast<const FontTextMetrics*>(&e.textMetrics()));

    Node& n = e.root().AddChild("Label");
    TextLabel& label = n.Add<TextLabel>();
    label.text = "Play";
    label.fontSize = 50.0f;
    const float normal = label.PreferredWidth();
    EXPECT_FLOAT_EQ(normal, Font().Measure("Play", 50.0f).x);
    // Style and text are plain fields, so the label must notice a change by itself when it is next
    // asked for its size.
    label.style = FontStyle::Bold;
    EXPECT_GT(label.PreferredWidth(), normal);
    label.text = "Play\nagain";
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 2.0f * Font().LineHeight(50.0f, FontStyle::Bold));
}

TEST(EngineText, WithoutADataFolderMeasuresRoughlyAndSilently) {
    testing::internal::CaptureStderr();
    Engine e;
    // Having no resources at all is a normal setup, unlike a folder without usable fonts, which
    // logs a line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(dynamic_cast<const RoughTextMetrics*>(&e.textMetrics()));
}

TEST(EngineText, TheGameFixtureMeasuresWithTheShippedFont) {
    Game g;
    // Keeps tests built on Game measuring real glyph widths instead of the rough estimate.
    EXPECT_TRUE(dynamic_cast<const FontTextMetrics*>(&g.engine().textMetrics()));
}

}  // namespace mv::test
