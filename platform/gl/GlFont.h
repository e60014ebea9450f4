// The glyph atlas of the game's font (normal and bold) and the layout of text into glyph
// quads. Layout follows FontTextMetrics exactly (advance widths, line height, ascent), so
// text stands where the headless backend measured it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/GlApi.h"
#include "platform/gl/GlBackend.h"
#include "platform/text/FontMetrics.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/Ui.h"

namespace mv {

// One glyph: corners in layout units (y up) and atlas coordinates.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
};

class GlFont {
public:
    GlFont() = default;
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // Rasterises both faces of `metrics` and uploads them; false (with the reason) when a face
    // cannot be drawn.
    bool Build(const FontTextMetrics& metrics, std::string* error);
    bool ready() const { return metrics_ != nullptr; }
    GLuint texture(FontStyle style) const { return faces_[Index(style)].texture; }
    const FontTextMetrics* metrics() const { return metrics_; }

    // Lays out `lines` of `text` (from BreakLines or FitText, at any size: line widths are
    // measured again at `size`) in a box `width` wide whose top-left corner is `topLeft`
    // (y up), each line aligned in the box, and appends the glyphs to `out`.
    void Layout(std::string_view text, const TextLines& lines, float size, FontStyle style,
                TextAlign align, Vec2 topLeft, float width, std::vector<GlyphQuad>& out) const;

private:
    struct Face {
        GLuint texture = 0;
        GlyphAtlas atlas;  // its pixels are dropped once they are on the GPU
    };
    static int Index(FontStyle style) { return style == FontStyle::Bold ? 1 : 0; }
    bool BuildFace(const std::string& data, Face& face, std::string* error);
    float LineWidth(std::string_view line, bool hyphen, float size, FontStyle style) const;

    const FontTextMetrics* metrics_ = nullptr;
    std::array<Face, 2> faces_;
};

}  // namespace mv
