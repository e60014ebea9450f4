// Fonts damaged on purpose, cut from the bytes of a real TrueType file: the table directory,
// the glyph outlines of chosen characters and the character map, each changed the way a
// damaged or hand-edited file would have them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::test {

inline std::uint32_t GetU16(const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 8 |
           static_cast<unsigned char>(d[at + 1]);
}

inline std::uint32_t GetU32(const std::string& d, std::size_t at) {
    return GetU16(d, at) << 16 | GetU16(d, at + 2);
}

inline void PutU16(std::string& d, std::size_t at, std::uint32_t v) {
    d[at] = static_cast<char>(v >> 8 & 0xFF);
    d[at + 1] = static_cast<char>(v & 0xFF);
}

inline void PutU32(std::string& d, std::size_t at, std::uint32_t v) {
    PutU16(d, at, v >> 16);
    PutU16(d, at + 2, v & 0xFFFF);
}

// Where the table directory of `font` describes table `tag`.
struct Table {
    std::size_t record;  // position of the directory record
    std::uint32_t offset, length;
};

inline Table FindTable(const std::string& font, std::string_view tag) {
    const std::size_t tables = GetU16(font, 4);
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t rec = 12 + 16 * t;
        if (font.compare(rec, 4, tag) == 0)
            return {rec, GetU32(font, rec + 8), GetU32(font, rec + 12)};
    }
    ADD_FAILURE() << "no table " << tag;
    return {0, 0, 0};
}

// One run of the Unicode map: code points first..last map to glyphs from `glyph` on.
struct MapGroup {
    std::uint32_t first, last, glyph;
};

// The groups of the font's full Unicode map (platform 3, encoding 10, format 12), which is
// the one a reader takes when the font has it.
inline std::vector<MapGroup> UnicodeGroups(const std::string& font) {
    const Table cmap = FindTable(font, "cmap");
    const std::size_t subtables = GetU16(font, cmap.offset + 2);
    for (std::size_t k = 0; k < subtables; ++k) {
        const std::size_t rec = cmap.offset + 4 + 8 * k;
        const std::size_t at = cmap.offset + GetU32(font, rec + 4);
        if (GetU16(font, rec) != 3 || GetU16(font, rec + 2) != 10 || GetU16(font, at) != 12)
            continue;
        std::vector<MapGroup> groups(GetU32(font, at + 12));
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::size_t p = at + 16 + 12 * g;
            groups[g] = {GetU32(font, p), GetU32(font, p + 4), GetU32(font, p + 8)};
        }
        return groups;
    }
    ADD_FAILURE() << "no format 12 Unicode map";
    return {};
}

// The glyph `c` maps to; 0 when it maps to none.
inline std::uint32_t GlyphOf(const std::string& font, char32_t c) {
    for (const MapGroup& g : UnicodeGroups(font)) {
        if (c >= g.first && c <= g.last)
            return g.glyph + (c - g.first);
    }
    return 0;
}

enum class GlyphDamage {
    // The outline claims 32767 contours, far more than its bytes hold: loading it fails.
    Unreadable,
    // Its place in the glyph locations holds no bytes: it loads, empty. (The glyph before it
    // keeps its own, with the lost one's after them, which a reader never looks at.)
    Lost,
};

// `font` (long glyph locations) with the outlines of the glyphs of `chars` damaged; the
// character map still maps every one of them, and advances and metrics are untouched.
inline std::string DamageGlyphs(std::string font, std::u32string_view chars, GlyphDamage how) {
    const Table head = FindTable(font, "head");
    EXPECT_EQ(GetU16(font, head.offset + 50), 1u) << "short glyph locations";
    const Table loca = FindTable(font, "loca");
    const Table glyf = FindTable(font, "glyf");
    EXPECT_GT(glyf.length, 0u);
    for (char32_t c : chars) {
        const std::uint32_t glyph = GlyphOf(font, c);
        EXPECT_NE(glyph, 0u) << static_cast<unsigned>(c);
        const std::size_t location = loca.offset + 4 * std::size_t{glyph};
        if (how == GlyphDamage::Lost) {
            PutU32(font, location, GetU32(font, location + 4));
        } else {
            EXPECT_LT(GetU32(font, location), GetU32(font, location + 4)) << "an empty glyph";
            PutU16(font, glyf.offset + GetU32(font, location), 0x7FFF);
        }
    }
    return font;
}

// `font` whose character map no longer has `chars`: a new map of one format 12 table with
// the other code points, appended to the file and pointed to by the directory.
inline std::string WithoutCharacters(std::string font, std::u32string_view chars) {
    std::vector<MapGroup> groups;
    for (const MapGroup& g : UnicodeGroups(font)) {
        for (std::uint32_t c = g.first; c <= g.last; ++c) {
            if (std::find(chars.begin(), chars.end(), c) != chars.end())
                continue;
            const std::uint32_t glyph = g.glyph + (c - g.first);
            if (!groups.empty() && groups.back().last + 1 == c &&
                groups.back().glyph + (c - groups.back().first) == glyph) {
                groups.back().last = c;
            } else {
                groups.push_back({c, c, glyph});
            }
        }
    }
    std::string cmap(12 + 16 + 12 * groups.size(), '\0');
    PutU16(cmap, 2, 1);    // one subtable
    PutU16(cmap, 4, 3);    // Windows
    PutU16(cmap, 6, 10);   // full Unicode
    PutU32(cmap, 8, 12);   // at the end of this header
    PutU16(cmap, 12, 12);  // format 12
    PutU32(cmap, 16, static_cast<std::uint32_t>(cmap.size() - 12));
    PutU32(cmap, 24, static_cast<std::uint32_t>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        PutU32(cmap, 28 + 12 * g, groups[g].first);
        PutU32(cmap, 32 + 12 * g, groups[g].last);
        PutU32(cmap, 36 + 12 * g, groups[g].glyph);
    }
    font.resize((font.size() + 3) & ~std::size_t{3}, '\0');
    const Table old = FindTable(font, "cmap");
    PutU32(font, old.record + 8, static_cast<std::uint32_t>(font.size()));
    PutU32(font, old.record + 12, static_cast<std::uint32_t>(cmap.size()));
    return font + cmap;
}

}  // namespace mv::test
