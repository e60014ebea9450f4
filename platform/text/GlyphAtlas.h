// The glyphs of one font face rasterised into a grey atlas: the CPU half of the window's text,
// kept apart from the GL upload so tests and fuzz targets can run it on any bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Where one glyph lies in the atlas (pixels, y down) and how its bitmap stands against the
// pen on the baseline at the pack size (pixels, y down: yoff is negative above the baseline).
// An empty box (x1 == x0) is a glyph with nothing to draw.
struct AtlasGlyph {
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float xoff = 0.0f, yoff = 0.0f, xoff2 = 0.0f, yoff2 = 0.0f;
};

// The shipped faces' glyphs stay within 1.5 em; an outline much larger than the em is damage,
// and drawing it would cost memory and crowd out every other glyph.
inline constexpr float kMaxGlyphEms = 4.0f;

struct GlyphAtlas {
    static constexpr int kSize = 1024;

    float packSize = 0.0f;              // em size in pixels the glyphs were drawn at
    std::vector<unsigned char> pixels;  // kSize x kSize coverage, top row first
    std::vector<AtlasGlyph> glyphs;     // one per code point of the atlas's ranges

    // The glyph that stands for `c`: its own when the ranges hold it, else U+FFFD's.
    const AtlasGlyph& Find(char32_t c) const;
};

// Draws the game's code point ranges (Latin with accents, Cyrillic, punctuation, the euro, the
// star and U+FFFD) from the font file in `fontBytes` at the largest of the pack sizes at which
// all of them fit; at the smallest size, glyphs that still do not fit are left empty. Null with
// the reason when FontFace::Open refuses the face. A glyph that cannot be loaded, or one far
// larger than the em, is left empty too.
std::optional<GlyphAtlas> BuildGlyphAtlas(std::string_view fontBytes, std::string* error);

}  // namespace mv
