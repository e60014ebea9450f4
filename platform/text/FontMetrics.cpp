#include "platform/text/FontMetrics.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/data/FontFace.h"

namespace mv {

namespace {

// Latin, Greek and Cyrillic: every text the game ships stays in this table.
constexpr char32_t kCachedCodePoints = 0x0530;

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr const char* kStyleNames[2] = {"normal", "bold"};
constexpr std::string_view kStylePaths[2] = {kFontNormalPath, kFontBoldPath};

}  // namespace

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

    // Null with the reason when the bytes are not a font the game can measure with.
    static std::unique_ptr<Face> Open(std::string bytes, std::string* why);
};

std::unique_ptr<FontTextMetrics::Face> FontTextMetrics::Face::Open(std::string bytes,
                                                                   std::string* why) {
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
    return face;
}

FontTextMetrics::FontTextMetrics() = default;
FontTextMetrics::~FontTextMetrics() = default;

std::unique_ptr<FontTextMetrics> FontTextMetrics::Make(std::string normal, std::string bold,
                                                       bool standIn, std::string* error) {
    std::string why[2];
    std::shared_ptr<const Face> faces[2] = {Face::Open(std::move(normal), &why[0]),
                                            Face::Open(std::move(bold), &why[1])};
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
                                                                       std::string* why) {
    return Face::Open(std::move(bytes), why);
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
