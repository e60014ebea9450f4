#include "platform/text/GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "platform/data/FontFace.h"

namespace mv {

namespace {

// Larger sizes first: big menu text stays sharp when the atlas holds it.
constexpr float kPackSizes[] = {48.0f, 44.0f, 40.0f, 36.0f, 32.0f, 28.0f};
// Empty texels between glyphs, so linear filtering never blends in a neighbour.
constexpr int kPad = 1;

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

// Shelves, tallest glyphs first; false when they run off the atlas. With `keepWhatFits` the
// shortest go first instead and whatever runs off is left empty: a font whose outlines are
// far too large still shows the glyphs that fit.
bool Pack(const std::vector<GlyphBitmap>& bitmaps, bool keepWhatFits, GlyphAtlas& atlas) {
    std::vector<int> order(bitmaps.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const GlyphBitmap &p = bitmaps[a], &q = bitmaps[b];
        if (p.rows != q.rows)
            return keepWhatFits ? p.rows < q.rows : p.rows > q.rows;
        return keepWhatFits ? p.width < q.width : p.width > q.width;
    });
    constexpr int n = GlyphAtlas::kSize;
    atlas.pixels.assign(static_cast<std::size_t>(n) * n, 0);
    atlas.glyphs.assign(bitmaps.size(), AtlasGlyph{});
    int x = kPad, y = kPad, shelf = 0;
    for (int slot : order) {
        const GlyphBitmap& b = bitmaps[slot];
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
    std::unique_ptr<FontFace> face = FontFace::Open(fontBytes, error);
    if (!face)
        return std::nullopt;
    std::vector<GlyphBitmap> bitmaps(SlotCount());
    for (float size : kPackSizes) {
        const bool last = size == kPackSizes[std::size(kPackSizes) - 1];
        if (!face->SetPixelSize(size))
            continue;
        int slot = 0;
        for (const GlyphRange& r : kRanges) {
            for (int k = 0; k < r.count; ++k)
                face->Render(r.first + static_cast<char32_t>(k), kMaxGlyphEms, bitmaps[slot++]);
        }
        GlyphAtlas atlas;
        if (Pack(bitmaps, last, atlas)) {
            atlas.packSize = size;
            return atlas;
        }
    }
    if (error)
        *error = "the font cannot be scaled to any pack size";
    return std::nullopt;
}

}  // namespace mv
