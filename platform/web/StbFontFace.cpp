// The web build's FontFace: stb_truetype over the font packed into the site at build time.
#include <algorithm>
#include <cmath>

#include "platform/data/FontFace.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace mv {

namespace {

// Init has to succeed before the metrics mean anything, and SetPixelSize has to come before
// Render, which uses the scale and pixel size left here. The font's bytes are not copied:
// stb_truetype goes on reading glyphs from them, so the buffer behind the view must outlive the
// face.
class StbFontFace : public FontFace {
public:
    explicit StbFontFace(std::string_view bytes) : bytes_(bytes) {}

    bool Init(std::string* error) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
        // stb_truetype reads a header's worth of bytes before it checks anything: a shorter
        // buffer is refused before it is looked at.
        if (bytes_.size() < 12) {
            *error = "stb_truetype cannot read it";
            return false;
        }
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        if (offset < 0 || !stbtt_InitFont(&info_, data, offset)) {
            *error = "stb_truetype cannot read it";
            return false;
        }
        const float perUnit = stbtt_ScaleForMappingEmToPixels(&info_, 1.0f);
        if (!(perUnit > 0.0f)) {
            *error = "it has no em size";
            return false;
        }
        // The scale for an em of one pixel is 1 / unitsPerEm, so its inverse gives the units back:
        // 2048 units make 0.00048828125, and that makes 2048 again. Rounding takes up any float
        // error.
        unitsPerEm_ = static_cast<int>(std::lround(1.0f / perUnit));
        stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &lineGap_);
        return true;
    }

    int unitsPerEm() const override { return unitsPerEm_; }
    int ascent() const override { return ascent_; }
    int descent() const override { return descent_; }
    int lineGap() const override { return lineGap_; }
    std::uint16_t AdvanceUnits(char32_t c) const override {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info_, static_cast<int>(c), &advance, &bearing);
        // Clamping before the cast keeps a value outside 16 bits from wrapping: -1 becomes 0, not
        // 65535.
        return static_cast<std::uint16_t>(std::clamp(advance, 0, 0xFFFF));
    }
    // Both ends are included. Glyph 0 is the font's missing-glyph shape, so a character that maps
    // to it is passed over.
    void ForEachMapped(char32_t from, char32_t to,
                       const std::function<void(char32_t)>& f) const override {
        // The game's texts stay in the basic plane.
        for (char32_t c = from; c <= std::min<char32_t>(to, 0xFFFF); ++c) {
            if (stbtt_FindGlyphIndex(&info_, static_cast<int>(c)) != 0)
                f(c);
        }
    }
    bool SetPixelSize(float pixels) override {
        scale_ = stbtt_ScaleForMappingEmToPixels(&info_, pixels);
        pixels_ = pixels;
        return scale_ > 0.0f;
    }
    void Render(char32_t c, float maxEms, GlyphBitmap& out) override {
        // A character without ink, such as a space, or one over the limit leaves by the early
        // return with this empty bitmap, not with the last glyph's.
        out = GlyphBitmap{};
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info_, static_cast<int>(c), scale_, scale_, &x0, &y0, &x1,
                                    &y1);
        const float limit = maxEms * pixels_;
        if (x1 <= x0 || y1 <= y0 || static_cast<float>(x1 - x0) > limit ||
            static_cast<float>(y1 - y0) > limit)
            return;
        out.width = x1 - x0;
        out.rows = y1 - y0;
        out.left = x0;
        // The box counts y downward from the baseline: one from y -12 to 3 gives 15 rows and a top
        // of 12.
        out.top = -y0;
        out.grey.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows),
                        0);
        stbtt_MakeCodepointBitmap(&info_, out.grey.data(), out.width, out.rows, out.width, scale_,
                                  scale_, static_cast<int>(c));
    }

private:
    std::string_view bytes_;
    mutable stbtt_fontinfo info_{};
    int unitsPerEm_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float scale_ = 0.0f, pixels_ = 0.0f;
};

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(std::string_view bytes, std::string* error) {
    auto face = std::make_unique<StbFontFace>(bytes);
    // Init writes its reason without a null check, so it gets a string of its own and the caller
    // may pass null.
    std::string why;
    if (!face->Init(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return face;
}

}  // namespace mv
