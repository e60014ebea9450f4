/*
 * Uploads the normal and bold glyph atlases as single-channel GL textures and turns broken lines
 * of text into textured quads. Build comes first, with the GL context current; until it succeeds
 * Layout adds nothing. Advances and line spacing come from the metrics, glyph boxes from the
 * atlas, and both must be scaled to the same size. The metrics are kept by pointer and must
 * outlive the font, and the destructor needs the context too.
 */
#include "platform/gl/GlFont.h"

#include <algorithm>

#include "platform/base/Utf8.h"

namespace mv {

namespace {

// The score label writes its mark as "{"; the game's font shows it as a star.
constexpr char32_t kScoreMark = '{';
constexpr char32_t kStar = 0x2605;

}  // namespace

GlFont::~GlFont() {
    for (Face& f : faces_) {
        if (f.texture)
            glDeleteTextures(1, &f.texture);
    }
}

bool GlFont::BuildFace(const std::string& data, Face& face, std::string* error) {
    std::optional<GlyphAtlas> atlas = BuildGlyphAtlas(data, error);
    if (!atlas)
        return false;
    face.atlas = std::move(*atlas);
    constexpr int n = GlyphAtlas::kSize;
    glGenTextures(1, &face.texture);
    glBindTexture(GL_TEXTURE_2D, face.texture);
    // Rows are tightly packed single bytes. The setting is global to the context, so GL's default
    // of 4 is put back below for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, n, n, 0, GL_RED, GL_UNSIGNED_BYTE,
                 face.atlas.pixels.data());
    // The default minifying filter expects mipmaps; with none uploaded, the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // glTexImage2D has taken its copy by now. The glyph boxes and packSize stay, since Layout
    // reads them.
    face.atlas.pixels = {};
    return true;
}

bool GlFont::Build(const FontTextMetrics& metrics, std::string* error) {
    for (FontStyle s : {FontStyle::Normal, FontStyle::Bold}) {
        std::string why;
        if (!BuildFace(metrics.FontData(s), faces_[Index(s)], &why)) {
            if (error)
                *error = std::string("the ") + (s == FontStyle::Bold ? "bold" : "normal") +
                         " font cannot be drawn: " + why;
            return false;
        }
    }
    // Set last: if either face fails, a new font stays not ready, and the destructor deletes any
    // texture already made.
    metrics_ = &metrics;
    return true;
}

// Must skip the same characters as the drawing loop in Layout and count the same closing hyphen,
// or centred and right-aligned lines would stand off their place.
float GlFont::LineWidth(std::string_view line, bool hyphen, float size, FontStyle style) const {
    float w = hyphen ? metrics_->Advance(U'-', size, style) : 0.0f;
    for (std::size_t i = 0; i < line.size();) {
        const char32_t c = NextCodePoint(line, i);
        if (c != '\r' && c != kSoftHyphen)
            w += metrics_->Advance(c, size, style);
    }
    return w;
}

void GlFont::Layout(std::string_view text, const TextLines& lines, float size, FontStyle style,
                    TextAlign align, Vec2 topLeft, float width, std::vector<GlyphQuad>& out) const {
    if (!metrics_)
        return;
    const Face& face = faces_[Index(style)];
    const float k = size / face.atlas.packSize;
    const float lineHeight = metrics_->LineHeight(size, style);
    const float ascent = metrics_->Ascent(size, style);
    const float inv = 1.0f / static_cast<float>(GlyphAtlas::kSize);
    // y runs up, so baselines descend: with the top at 100, ascent 12 and line height 15 they lie
    // at 88, then 73.
    float baseline = topLeft.y - ascent;
    float x = 0.0f;
    auto glyph = [&](char32_t c) {
        const AtlasGlyph& g = face.atlas.Find(c == kScoreMark ? kStar : c);
        // Taken for the character as written, not for the star, so that the line keeps its
        // measured width.
        const float advance = metrics_->Advance(c, size, style);
        // A glyph with an empty box, such as a space, gets no quad but still moves x on.
        if (g.x1 > g.x0 && g.y1 > g.y0) {
            GlyphQuad q;
            // Atlas offsets run down from the baseline, so yoff2 gives the lower edge. With
            // baseline 88, k 0.5, yoff -10 and yoff2 2, the quad spans y 87 to 93.
            q.min = {x + g.xoff * k, baseline - g.yoff2 * k};
            q.max = {x + g.xoff2 * k, baseline - g.yoff * k};
            if (c == kScoreMark) {
                // The star takes the room the mark was measured with, centred in it.
                const Vec2 from = 0.5f * (q.min + q.max);
                const Vec2 to(x + 0.5f * advance, from.y);
                // Only ever shrinks: a star 19 wide in an advance of 10 gets 0.5, making it 9.5
                // wide.
                const float fit = std::min(1.0f, 0.95f * advance / (q.max.x - q.min.x));
                q.min = to + (q.min - from) * fit;
                q.max = to + (q.max - from) * fit;
            }
            // The y coordinates swap because the quad's lower edge matches the larger atlas row.
            q.uvMin = {g.x0 * inv, g.y1 * inv};
            q.uvMax = {g.x1 * inv, g.y0 * inv};
            out.push_back(q);
        }
        x += advance;
    };
    for (const TextLine& l : lines.lines) {
        const std::string_view line = text.substr(l.begin, l.end - l.begin);
        x = topLeft.x;
        if (align != TextAlign::Left) {
            // A line of 120 in a box of 200 leaves 80: centred it starts 40 in, right-aligned 80.
            // A line wider than the box makes this negative and starts left of it.
            const float free = width - LineWidth(line, l.hyphen, size, style);
            x += align == TextAlign::Center ? 0.5f * free : free;
        }
        for (std::size_t i = 0; i < line.size();) {
            const char32_t c = NextCodePoint(line, i);
            if (c != '\r' && c != kSoftHyphen)
                glyph(c);
        }
        // A line broken at a soft hyphen shows it; anywhere else it is not drawn.
        if (l.hyphen)
            glyph(U'-');
        baseline -= lineHeight;
    }
}

}  // namespace mv
