// One font face read from bytes the caller keeps: what measuring text and drawing the glyph
// atlas need of it. The backend supplies Open. The desktop reads fonts with FreeType
// (platform/desktop/FreeTypeFace.cpp), which is made for damaged input: fonts come from the
// data folder or the system. The web build's font is packed into the site when it is built,
// and it reads it with stb_truetype (platform/web/StbFontFace.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// One glyph drawn as grey coverage, top row first; `left` and `top` place it against the pen
// on the baseline (y up from the baseline).
struct GlyphBitmap {
    int width = 0, rows = 0;
    int left = 0, top = 0;
    std::vector<unsigned char> grey;
};

class FontFace {
public:
    // Null with the reason when the bytes are not a scalable font with a Unicode character map
    // and an em size.
    static std::unique_ptr<FontFace> Open(std::string_view bytes, std::string* error);
    virtual ~FontFace() = default;

    virtual int unitsPerEm() const = 0;
    // The horizontal header's ascent, descent (negative) and line gap in font units.
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    virtual int lineGap() const = 0;
    // The advance of the glyph `c` maps to in font units (the missing glyph's when `c` is not
    // mapped); 0 when it cannot be read.
    virtual std::uint16_t AdvanceUnits(char32_t c) const = 0;
    // Calls `f` for every code point in [from, to] that the face maps, in order.
    virtual void ForEachMapped(char32_t from, char32_t to,
                               const std::function<void(char32_t)>& f) const = 0;
    // The size glyphs are drawn at: an em of `pixels`. False when the face cannot scale to it.
    virtual bool SetPixelSize(float pixels) = 0;
    // Draws `c` at the current size; leaves `out` empty when there is nothing to draw, the
    // glyph is damaged, or its outline is larger than `maxEms` em either way.
    virtual void Render(char32_t c, float maxEms, GlyphBitmap& out) = 0;
};

}  // namespace mv
