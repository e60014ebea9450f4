#include "platform/text/FontMetrics.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/data/FontFace.h"
#include "platform/text/GlyphAtlas.h"

namespace mv {

namespace {

// Latin, Greek and Cyrillic: every text the game ships stays in this table.
constexpr char32_t kCachedCodePoints = 0x0530;

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr const char* kStyleNames[2] = {"normal", "bold"};
constexpr std::string_view kStylePaths[2] = {kFontNormalPath, kFontBoldPath};

// The em the check draws at: small enough to be quick, large enough that the thinnest mark
// of a letter still covers a pixel.
constexpr float kCheckPixels = 24.0f;
// How many of the characters a face could not draw are named in a report.
constexpr std::size_t kNamedCharacters = 8;

// Spaces, whose glyphs are blank by design.
bool Blank(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code points of `wanted` (sorted, each once) that `f` has no glyph for or cannot draw.
// A glyph whose outline is damaged still has its place in the character map: FreeType
// refuses to load it, or loads it empty, only when it is drawn.
std::u32string Undrawable(FontFace& f, std::u32string_view wanted) {
    std::u32string out;
    if (wanted.empty())
        return out;
    std::vector<bool> mapped(wanted.size(), false);
    f.ForEachMapped(wanted.front(), wanted.back(), [&](char32_t c) {
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), c);
        if (it != wanted.end() && *it == c)
            mapped[static_cast<std::size_t>(it - wanted.begin())] = true;
    });
    const bool sized = f.SetPixelSize(kCheckPixels);
    GlyphBitmap bitmap;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const char32_t c = wanted[k];
        if (mapped[k] && Blank(c))
            continue;
        if (mapped[k] && sized) {
            f.Render(c, kMaxGlyphEms, bitmap);
            if (bitmap.width > 0 && bitmap.rows > 0)
                continue;
        }
        out.push_back(c);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string CannotDrawText(std::u32string_view codePoints) {
    std::string out =
        "cannot draw " + std::to_string(codePoints.size()) + " of the interface's characters: ";
    for (std::size_t k = 0; k < codePoints.size() && k < kNamedCharacters; ++k) {
        if (k > 0)
            out += ", ";
        // The character itself for a reader, its code for when the terminal cannot show it.
        if (!Blank(codePoints[k])) {
            AppendUtf8(out, codePoints[k]);
            out += ' ';
        }
        char code[16];
        std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(codePoints[k]));
        out += code;
    }
    if (codePoints.size() > kNamedCharacters)
        out += " and " + std::to_string(codePoints.size() - kNamedCharacters) + " more";
    return out;
}

Vec2 RoughTextMetrics::Measure(std::string_view text, float fontSize, FontStyle) const {
    std::size_t widest = 0, line = 0, lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (c != '\r') {
            ++line;
        }
    }
    widest = std::max(widest, line);
    return {0.55f * fontSize * static_cast<float>(widest),
            1.2f * fontSize * static_cast<float>(lines)};
}

float RoughTextMetrics::Advance(char32_t c, float fontSize, FontStyle) const {
    return c == '\n' || c == '\r' ? 0.0f : 0.55f * fontSize;
}

float RoughTextMetrics::LineHeight(float fontSize, FontStyle) const {
    return 1.2f * fontSize;
}

// What layout needs of a face, read once: afterwards measuring touches no font library, so
// it is const all through and safe from any thread.
struct FontTextMetrics::Face {
    // Code points from kCachedCodePoints up that the character map gives one advance.
    struct Run {
        char32_t first, last;
        std::uint16_t advance;
    };
    std::string data;
    float emScale = 0.0f;  // pixels per font unit at a 1-pixel em
    int ascent = 0, descent = 0, lineGap = 0;
    std::vector<std::uint16_t> advances;  // font units, by code point below kCachedCodePoints
    std::vector<Run> runs;                // in code point order
    std::uint16_t missing = 0;            // advance of the glyph shown for what the font lacks

    int AdvanceUnits(char32_t c) const {
        if (c < kCachedCodePoints)
            return advances[c];
        auto it = std::upper_bound(runs.begin(), runs.end(), c,
                                   [](char32_t v, const Run& r) { return v < r.first; });
        if (it != runs.begin() && c <= std::prev(it)->last)
            return std::prev(it)->advance;
        return missing;
    }

    // Null with the reason when the bytes are not a font the game can measure with; see
    // OpenFace for the rest.
    static std::unique_ptr<Face> Open(std::string bytes, std::string* why,
                                      std::u32string_view mustDraw, std::u32string* cannotDraw);
};

std::unique_ptr<FontTextMetrics::Face> FontTextMetrics::Face::Open(std::string bytes,
                                                                   std::string* why,
                                                                   std::u32string_view mustDraw,
                                                                   std::u32string* cannotDraw) {
    auto face = std::make_unique<Face>();
    face->data = std::move(bytes);
    std::unique_ptr<FontFace> f = FontFace::Open(face->data, why);
    if (!f)
        return nullptr;
    face->emScale = 1.0f / static_cast<float>(f->unitsPerEm());
    face->ascent = f->ascent();
    face->descent = f->descent();
    face->lineGap = f->lineGap();
    if (face->ascent - face->descent + face->lineGap <= 0) {
        if (why)
            *why = "its lines have no height";
        return nullptr;
    }
    // Code point 0 maps to no glyph in any font: it gives the missing glyph's advance.
    face->missing = f->AdvanceUnits(0);
    face->advances.resize(kCachedCodePoints);
    for (char32_t c = 0; c < kCachedCodePoints; ++c)
        face->advances[c] = f->AdvanceUnits(c);
    f->ForEachMapped(kCachedCodePoints, kLastCodePoint, [&](char32_t code) {
        const std::uint16_t advance = f->AdvanceUnits(code);
        if (!face->runs.empty() && face->runs.back().last + 1 == code &&
            face->runs.back().advance == advance) {
            face->runs.back().last = code;
        } else {
            face->runs.push_back({code, code, advance});
        }
    });
    if (!mustDraw.empty()) {
        std::u32string wanted(mustDraw);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        std::u32string missing = Undrawable(*f, wanted);
        if (cannotDraw)
            *cannotDraw = std::move(missing);
    } else if (cannotDraw) {
        cannotDraw->clear();
    }
    return face;
}

FontTextMetrics::FontTextMetrics() = default;
FontTextMetrics::~FontTextMetrics() = default;

std::unique_ptr<FontTextMetrics> FontTextMetrics::Make(std::string normal, std::string bold,
                                                       bool standIn, std::string* error) {
    std::string why[2];
    std::shared_ptr<const Face> faces[2] = {Face::Open(std::move(normal), &why[0], {}, nullptr),
                                            Face::Open(std::move(bold), &why[1], {}, nullptr)};
    auto unusable = [&](int k) {
        return "the " + std::string(kStyleNames[k]) + " font (" + std::string(kStylePaths[k]) +
               ") is not a usable font file: " + why[k];
    };
    if (!faces[0] || !faces[1]) {
        const int bad = faces[0] ? 1 : 0;
        if (!standIn || (!faces[0] && !faces[1])) {
            if (error) {
                *error = unusable(bad);
                if (standIn)
                    *error += "; neither is the bold one: " + why[1];
            }
            return nullptr;
        }
        std::fprintf(stderr, "mirvane: %s; the %s font stands in for it\n", unusable(bad).c_str(),
                     kStyleNames[1 - bad]);
        faces[bad] = faces[1 - bad];
    }
    std::unique_ptr<FontTextMetrics> m(new FontTextMetrics());
    m->faces_ = {faces[0], faces[1]};
    return m;
}

std::unique_ptr<FontTextMetrics> FontTextMetrics::FromBytes(std::string normal, std::string bold,
                                                            std::string* error) {
    return Make(std::move(normal), std::move(bold), false, error);
}

std::unique_ptr<FontTextMetrics> FontTextMetrics::Load(Resources& resources, std::string* error) {
    std::optional<std::string> normal = resources.LoadBytes(kFontNormalPath);
    std::optional<std::string> bold = resources.LoadBytes(kFontBoldPath);
    if (!normal || !bold) {
        if (error) {
            *error = std::string("cannot read ") +
                     std::string(!normal ? kFontNormalPath : kFontBoldPath);
        }
        return nullptr;
    }
    return Make(std::move(*normal), std::move(*bold), true, error);
}

std::shared_ptr<const FontTextMetrics::Face> FontTextMetrics::OpenFace(std::string bytes,
                                                                       std::string* why,
                                                                       std::u32string_view mustDraw,
                                                                       std::u32string* cannotDraw) {
    return Face::Open(std::move(bytes), why, mustDraw, cannotDraw);
}

std::unique_ptr<FontTextMetrics> FontTextMetrics::FromFaces(std::shared_ptr<const Face> normal,
                                                            std::shared_ptr<const Face> bold) {
    if (!normal && !bold)
        return nullptr;
    std::unique_ptr<FontTextMetrics> m(new FontTextMetrics());
    m->faces_ = {normal ? normal : bold, bold ? bold : normal};
    return m;
}

const FontTextMetrics::Face& FontTextMetrics::FaceOf(FontStyle style) const {
    return *faces_[style == FontStyle::Bold ? 1 : 0];
}

Vec2 FontTextMetrics::Measure(std::string_view text, float fontSize, FontStyle style) const {
    const Face& f = FaceOf(style);
    std::int64_t widest = 0, line = 0;
    int lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (c != '\r') {
            line += f.AdvanceUnits(c);
        }
    }
    widest = std::max(widest, line);
    return {static_cast<float>(widest) * f.emScale * fontSize,
            static_cast<float>(lines) * LineHeight(fontSize, style)};
}

float FontTextMetrics::Advance(char32_t c, float fontSize, FontStyle style) const {
    if (c == '\n' || c == '\r')
        return 0.0f;
    const Face& f = FaceOf(style);
    return static_cast<float>(f.AdvanceUnits(c)) * f.emScale * fontSize;
}

float FontTextMetrics::LineHeight(float fontSize, FontStyle style) const {
    const Face& f = FaceOf(style);
    return static_cast<float>(f.ascent - f.descent + f.lineGap) * f.emScale * fontSize;
}

float FontTextMetrics::Ascent(float fontSize, FontStyle style) const {
    const Face& f = FaceOf(style);
    return static_cast<float>(f.ascent) * f.emScale * fontSize;
}

const std::string& FontTextMetrics::FontData(FontStyle style) const {
    return FaceOf(style).data;
}

std::unique_ptr<TextMetrics> MakeTextMetrics(Resources& resources) {
    std::string error;
    if (auto fonts = FontTextMetrics::Load(resources, &error))
        return fonts;
    std::fprintf(stderr, "mirvane: %s; text is measured roughly\n", error.c_str());
    return std::make_unique<RoughTextMetrics>();
}

}  // namespace mv
