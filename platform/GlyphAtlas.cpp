#include "platform/GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "platform/FreeTypeFace.h"
#include FT_OUTLINE_H

namespace mv {

namespace {

// Larger sizes first: big menu text stays sharp when the atlas holds it.
constexpr float kPackSizes[] = {48.0f, 44.0f, 40.0f, 36.0f, 32.0f, 28.0f};
// Empty texels between glyphs, so linear filtering never blends in a neighbour.
constexpr int kPad = 1;
// The shipped faces' glyphs in these ranges stay within 1.5 em; an outline much larger
// than the em is damage, and drawing it would cost memory and crowd out every other glyph.
constexpr float kMaxGlyphEms = 4.0f;
// Outlines as designed: the atlas is scaled to many sizes, so hinting for the pack size would
// only shift stems; advances are unhinted as well.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;

struct GlyphRange {
    char32_t first;
    int count;
};
// Latin with its accents, Cyrillic (with the Ukrainian letters), typographic punctuation, the
// euro sign, the star and the replacement character that stands for anything else.
constexpr GlyphRange kRanges[] = {
    {0x20, 0x7F - 0x20}, {0xA0, 0x180 - 0xA0}, {0x400, 0x100}, {0x2010, 0x2027 - 0x2010},
    {0x20AC, 1},         {0x2605, 1},          {0xFFFD, 1}};

int SlotOf(char32_t c) {
    int base = 0;
    for (const GlyphRange& r : kRanges) {
        if (c >= r.first && c < r.first + static_cast<char32_t>(r.count))
            return base + static_cast<int>(c - r.first);
        base += r.count;
    }
    return -1;
}

constexpr int SlotCount() {
    int n = 0;
    for (const GlyphRange& r : kRanges)
        n += r.count;
    return n;
}

struct Bitmap {
    int width = 0, rows = 0;
    int left = 0, top = 0;  // FreeType's bitmap_left / bitmap_top: y up from the baseline
    std::vector<unsigned char> grey;
};

// Draws one glyph at the face's current size; leaves `out` empty when there is nothing to draw
// or the glyph is damaged.
void Render(FT_Face f, char32_t c, float size, Bitmap& out) {
    out = Bitmap{};
    if (FT_Load_Glyph(f, FT_Get_Char_Index(f, c), kLoadFlags) != 0)
        return;
    const FT_GlyphSlot g = f->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_BBox box;
    FT_Outline_Get_CBox(&g->outline, &box);
    const double limit = kMaxGlyphEms * size * 64.0;
    if (static_cast<double>(box.xMax) - box.xMin > limit ||
        static_cast<double>(box.yMax) - box.yMin > limit)
        return;
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 ||
        static_cast<unsigned>(std::abs(bm.pitch)) < bm.width)
        return;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.grey.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows));
    const std::size_t stride = static_cast<std::size_t>(std::abs(bm.pitch));
    for (int r = 0; r < out.rows; ++r) {
        // A negative pitch stores the rows bottom up.
        const std::size_t from = static_cast<std::size_t>(bm.pitch > 0 ? r : out.rows - 1 - r);
        std::memcpy(&out.grey[static_cast<std::size_t>(r) * bm.width], bm.buffer + from * stride,
                    bm.width);
    }
}

// Shelves, tallest glyphs first; false when they run off the atlas. With `keepWhatFits` the
// shortest go first instead and whatever runs off is left empty: a font whose outlines are
// far too large still shows the glyphs that fit.
bool Pack(const std::vector<Bitmap>& bitmaps, bool keepWhatFits, GlyphAtlas& atlas) {
    std::vector<int> order(bitmaps.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Bitmap &p = bitmaps[a], &q = bitmaps[b];
        if (p.rows != q.rows)
            return keepWhatFits ? p.rows < q.rows : p.rows > q.rows;
        return keepWhatFits ? p.width < q.width : p.width > q.width;
    });
    constexpr int n = GlyphAtlas::kSize;
    atlas.pixels.assign(static_cast<std::size_t>(n) * n, 0);
    atlas.glyphs.assign(bitmaps.size(), AtlasGlyph{});
    int x = kPad, y = kPad, shelf = 0;
    for (int slot : order) {
        const Bitmap& b = bitmaps[slot];
        if (b.width == 0)
            continue;
        if (x + b.width + kPad > n) {
            y += shelf + kPad;
            x = kPad;
            shelf = 0;
        }
        if (x + b.width + kPad > n || y + b.rows + kPad > n) {
            if (keepWhatFits)
                continue;
            return false;
        }
        for (int r = 0; r < b.rows; ++r) {
            std::memcpy(&atlas.pixels[static_cast<std::size_t>(y + r) * n + x],
                        &b.grey[static_cast<std::size_t>(r) * b.width], b.width);
        }
        AtlasGlyph& g = atlas.glyphs[slot];
        g.x0 = static_cast<std::uint16_t>(x);
        g.y0 = static_cast<std::uint16_t>(y);
        g.x1 = static_cast<std::uint16_t>(x + b.width);
        g.y1 = static_cast<std::uint16_t>(y + b.rows);
        g.xoff = static_cast<float>(b.left);
        g.xoff2 = static_cast<float>(b.left + b.width);
        g.yoff = -static_cast<float>(b.top);
        g.yoff2 = static_cast<float>(b.rows - b.top);
        x += b.width + kPad;
        shelf = std::max(shelf, b.rows);
    }
    return true;
}

}  // namespace

const AtlasGlyph& GlyphAtlas::Find(char32_t c) const {
    int slot = SlotOf(c);
    if (slot < 0)
        slot = SlotOf(0xFFFD);
    return glyphs[static_cast<std::size_t>(slot)];
}

std::optional<GlyphAtlas> BuildGlyphAtlas(std::string_view fontBytes, std::string* error) {
    std::unique_ptr<FreeTypeFace> ft = FreeTypeFace::Open(fontBytes, error);
    if (!ft)
        return std::nullopt;
    const FT_Face f = ft->face();
    std::vector<Bitmap> bitmaps(SlotCount());
    for (float size : kPackSizes) {
        const bool last = size == kPackSizes[std::size(kPackSizes) - 1];
        if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72) != 0)
            continue;
        int slot = 0;
        for (const GlyphRange& r : kRanges) {
            for (int k = 0; k < r.count; ++k)
                Render(f, r.first + static_cast<char32_t>(k), size, bitmaps[slot++]);
        }
        GlyphAtlas atlas;
        if (Pack(bitmaps, last, atlas)) {
            atlas.packSize = size;
            return atlas;
        }
    }
    if (error)
        *error = "FreeType cannot scale its glyphs to any pack size";
    return std::nullopt;
}

}  // namespace mv
