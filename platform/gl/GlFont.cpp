#include "platform/gl/GlFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>

namespace mv {

namespace {

constexpr int kAtlasSize = 1024;
// Larger sizes first: big menu text stays sharp when the atlas holds it.
constexpr float kPackSizes[] = {48.0f, 44.0f, 40.0f, 36.0f, 32.0f, 28.0f};

struct GlyphRange {
    char32_t first;
    int count;
};
// Latin with its accents, Cyrillic (with the Ukrainian letters), typographic punctuation, the
// euro sign and the replacement character that stands for anything else.
constexpr GlyphRange kRanges[] = {
    {0x20, 0x7F - 0x20}, {0xA0, 0x180 - 0xA0}, {0x400, 0x100}, {0x2010, 0x2027 - 0x2010},
    {0x20AC, 1},         {0x2605, 1},          {0xFFFD, 1}};
// The score label writes its mark as "{"; the game's font shows it as a star.
constexpr char32_t kScoreMark = '{';
constexpr char32_t kStar = 0x2605;

int SlotOf(char32_t c) {
    int base = 0;
    for (const GlyphRange& r : kRanges) {
        if (c >= r.first && c < r.first + static_cast<char32_t>(r.count)) {
            return base + static_cast<int>(c - r.first);
        }
        base += r.count;
    }
    return -1;
}

int SlotCount() {
    int n = 0;
    for (const GlyphRange& r : kRanges)
        n += r.count;
    return n;
}

const stbtt_packedchar* Packed(const std::vector<unsigned char>& bytes, int slot) {
    return reinterpret_cast<const stbtt_packedchar*>(bytes.data()) + slot;
}

}  // namespace

GlFont::~GlFont() {
    for (Face& f : faces_) {
        if (f.texture)
            glDeleteTextures(1, &f.texture);
    }
}

bool GlFont::BuildFace(const std::string& data, Face& face, std::string* error) {
    const auto* font = reinterpret_cast<const unsigned char*>(data.data());
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    const int slots = SlotCount();
    face.packed.assign(sizeof(stbtt_packedchar) * static_cast<std::size_t>(slots), 0);
    for (float size : kPackSizes) {
        std::fill(pixels.begin(), pixels.end(), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr))
            break;
        stbtt_PackSetOversampling(&pc, 2, 1);
        stbtt_pack_range ranges[std::size(kRanges)];
        auto* out = reinterpret_cast<stbtt_packedchar*>(face.packed.data());
        for (std::size_t i = 0; i < std::size(kRanges); ++i) {
            ranges[i] = {};
            ranges[i].font_size = STBTT_POINT_SIZE(size);
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = kRanges[i].count;
            ranges[i].chardata_for_range = out;
            out += kRanges[i].count;
        }
        // The packer leaves out glyphs that do not fit and says so only in its result.
        const int ok =
            stbtt_PackFontRanges(&pc, font, 0, ranges, static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pc);
        if (!ok)
            continue;
        face.packSize = size;
        glGenTextures(1, &face.texture);
        glBindTexture(GL_TEXTURE_2D, face.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return true;
    }
    if (error)
        *error = "the glyphs do not fit the font atlas at any size";
    return false;
}

bool GlFont::Build(const FontTextMetrics& metrics, std::string* error) {
    for (FontStyle s : {FontStyle::Normal, FontStyle::Bold}) {
        if (!BuildFace(metrics.FontData(s), faces_[Index(s)], error))
            return false;
    }
    metrics_ = &metrics;
    return true;
}

float GlFont::LineWidth(std::string_view line, float size, FontStyle style) const {
    float w = 0.0f;
    for (std::size_t i = 0; i < line.size();) {
        const char32_t c = NextCodePoint(line, i);
        if (c != '\r')
            w += metrics_->Advance(c, size, style);
    }
    return w;
}

template <class F>
void GlFont::ForEachLine(std::string_view text, float size, FontStyle style, float width, bool wrap,
                         F&& f) const {
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!wrap || width <= 0.0f || LineWidth(para, size, style) <= width) {
            f(para);
        } else {
            // Greedy: as many words as fit; a word longer than the box stands alone.
            std::size_t lineStart = 0, lastBreak = std::string_view::npos;
            std::size_t i = 0;
            while (i <= para.size()) {
                const bool end = i == para.size();
                if (end || para[i] == ' ') {
                    std::string_view candidate = para.substr(lineStart, i - lineStart);
                    if (LineWidth(candidate, size, style) > width &&
                        lastBreak != std::string_view::npos) {
                        f(para.substr(lineStart, lastBreak - lineStart));
                        lineStart = lastBreak + 1;
                        lastBreak = std::string_view::npos;
                        continue;  // measure the same break again on the new line
                    }
                    if (end) {
                        f(para.substr(lineStart));
                        break;
                    }
                    lastBreak = i;
                }
                ++i;
            }
        }
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
}

float GlFont::BlockHeight(std::string_view text, float size, FontStyle style, float width,
                          bool wrap) const {
    if (!metrics_)
        return 0.0f;
    int lines = 0;
    ForEachLine(text, size, style, width, wrap, [&](std::string_view) { ++lines; });
    return static_cast<float>(lines) * metrics_->LineHeight(size, style);
}

float GlFont::Layout(std::string_view text, float size, FontStyle style, TextAlign align,
                     Vec2 topLeft, float width, bool wrap, std::vector<GlyphQuad>& out) const {
    if (!metrics_)
        return 0.0f;
    const Face& face = faces_[Index(style)];
    const float k = size / face.packSize;
    const float lineHeight = metrics_->LineHeight(size, style);
    const float ascent = metrics_->Ascent(size, style);
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    const int fallback = SlotOf(0xFFFD);
    float baseline = topLeft.y - ascent;
    int lines = 0;
    ForEachLine(text, size, style, width, wrap, [&](std::string_view line) {
        float x = topLeft.x;
        if (align != TextAlign::Left) {
            const float free = width - LineWidth(line, size, style);
            x += align == TextAlign::Center ? 0.5f * free : free;
        }
        for (std::size_t i = 0; i < line.size();) {
            const char32_t c = NextCodePoint(line, i);
            if (c == '\r')
                continue;
            int slot = SlotOf(c == kScoreMark ? kStar : c);
            if (slot < 0)
                slot = fallback;
            const stbtt_packedchar& g = *Packed(face.packed, slot);
            const float advance = metrics_->Advance(c, size, style);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                q.min = {x + g.xoff * k, baseline - g.yoff2 * k};
                q.max = {x + g.xoff2 * k, baseline - g.yoff * k};
                if (c == kScoreMark) {
                    // The star takes the room the mark was measured with, centred in it.
                    const Vec2 from = 0.5f * (q.min + q.max);
                    const Vec2 to(x + 0.5f * advance, from.y);
                    const float fit = std::min(1.0f, 0.95f * advance / (q.max.x - q.min.x));
                    q.min = to + (q.min - from) * fit;
                    q.max = to + (q.max - from) * fit;
                }
                q.uvMin = {g.x0 * inv, g.y1 * inv};
                q.uvMax = {g.x1 * inv, g.y0 * inv};
                out.push_back(q);
            }
            x += advance;
        }
        baseline -= lineHeight;
        ++lines;
    });
    return static_cast<float>(lines) * lineHeight;
}

}  // namespace mv
