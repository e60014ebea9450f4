/*
 * Measures text either from the glyph advances of a normal and a bold font or, when those cannot
 * be loaded, from a fixed guess per character. MakeTextMetrics() makes that choice; loading checks
 * each file's table directory, opens it with stb_truetype and caches the common advances. Both
 * ways of measuring walk the text through NextCodePoint(), so they agree on what counts as a
 * character and a line.
 */
#include "platform/FontMetrics.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Latin, Greek and Cyrillic: every text the game ships stays in this table.
constexpr char32_t kCachedCodePoints = 0x0530;

// Font files store numbers with the high byte first. The caller makes sure that four bytes are
// there from `at` on.
std::uint32_t ReadU32(const std::string& d, std::size_t at) {
    auto b = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(d[k]));
    };
    return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
}

// stb_truetype trusts the file's offsets; a truncated or damaged file must be turned away
// before it reads beyond the buffer.
bool TablesFit(const std::string& d) {
    if (d.size() < 12)
        return false;
    const std::uint32_t tag = ReadU32(d, 0);
    if (tag != 0x00010000u && tag != 0x74727565u /* "true" */)
        return false;
    const std::size_t tables =
        static_cast<unsigned char>(d[4]) << 8 | static_cast<unsigned char>(d[5]);
    // A 12-byte header is followed by 16 bytes per table, so a file with 10 tables needs at least
    // 172 bytes before its entries may be read.
    if (tables == 0 || 12 + 16 * tables > d.size())
        return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t entry = 12 + 16 * t;
        // Held in 64 bits because the sum of two 32-bit values could wrap round and pass the
        // check.
        const std::uint64_t offset = ReadU32(d, entry + 8);
        const std::uint64_t length = ReadU32(d, entry + 12);
        if (offset + length > d.size())
            return false;
    }
    return true;
}

}  // namespace

// Decodes the UTF-8 sequence at `i`, which must be inside `s`, and moves `i` past it: E2 82 AC
// gives 0x20AC and moves it by 3. Malformed input gives kReplacement and moves it by one byte
// only, so a caller's loop still advances and a good character after a stray byte is not lost.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t c = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // stops here before any read beyond it.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = c << 6 | (b & 0x3F);
    }
    // `min` turns away overlong forms: C0 AF would decode to 0x2F, which belongs in one byte.
    // Surrogates and values above 0x10FFFF are not characters either.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

// Takes 0.55 of the font size per character and 1.2 per line, whatever the style: "ab\nabc" at
// size 10 measures 16.5 by 24. Empty text is still one line high.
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

struct FontTextMetrics::Face {
    std::string data;
    stbtt_fontinfo info{};
    float emScale = 0.0f;  // pixels per font unit at a 1-pixel em
    int ascent = 0, descent = 0, lineGap = 0;
    std::vector<std::uint16_t> advances;  // font units, by code point below kCachedCodePoints

    // Values from the table were clamped when it was filled; code points beyond it are looked up
    // in the font on each call.
    int AdvanceUnits(char32_t c) const {
        if (c < kCachedCodePoints)
            return advances[c];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &bearing);
        return advance;
    }
};

FontTextMetrics::FontTextMetrics() = default;
FontTextMetrics::~FontTextMetrics() = default;

// Both fonts must be usable or the result is null, with `error`, if given, naming the one that
// failed.
std::unique_ptr<FontTextMetrics> FontTextMetrics::FromBytes(std::string normal, std::string bold,
                                                            std::string* error) {
    std::unique_ptr<FontTextMetrics> m(new FontTextMetrics());
    std::string* bytes[2] = {&normal, &bold};
    for (int k = 0; k < 2; ++k) {
        auto face = std::make_unique<Face>();
        // Moved before the pointer is taken, because stb_truetype keeps that pointer and reads
        // glyph data through it later. The bytes must stay unchanged in the Face for as long as
        // `info` is used.
        face->data = std::move(*bytes[k]);
        const auto* data = reinterpret_cast<const unsigned char*>(face->data.data());
        // TablesFit() has to come first, since the stb_truetype calls after it already read from
        // the file.
        if (!TablesFit(face->data) || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
            !stbtt_InitFont(&face->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
            if (error)
                *error = k == 0 ? "the normal font is not a usable font file"
                                : "the bold font is not a usable font file";
            return nullptr;
        }
        // Taken for a 1-pixel em so that one face serves every size: with 2048 units to the em, an
        // advance of 1024 at size 20 comes to 10 pixels.
        face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        face->advances.resize(kCachedCodePoints);
        for (char32_t c = 0; c < kCachedCodePoints; ++c) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&face->info, static_cast<int>(c), &advance, &bearing);
            // The clamp keeps an odd advance from wrapping round in 16 bits.
            face->advances[c] = static_cast<std::uint16_t>(std::clamp(advance, 0, 0xFFFF));
        }
        m->faces_[static_cast<std::size_t>(k)] = std::move(face);
    }
    return m;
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
    return FromBytes(std::move(*normal), std::move(*bold), error);
}

const FontTextMetrics::Face& FontTextMetrics::FaceOf(FontStyle style) const {
    return *faces_[style == FontStyle::Bold ? 1 : 0];
}

// Adds up whole font units and scales once at the end, so rounding does not build up along a line.
// Advances are simply summed, without kerning, and a trailing '\n' counts as one more line.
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
    const Face& f = FaceOf(style);
    return static_cast<float>(f.AdvanceUnits(c)) * f.emScale * fontSize;
}

float FontTextMetrics::LineHeight(float fontSize, FontStyle style) const {
    const Face& f = FaceOf(style);
    // stb_truetype gives the descent as a negative number below the baseline, hence the
    // subtraction: 1900, -500 and a gap of 0 make 2400 units.
    return static_cast<float>(f.ascent - f.descent + f.lineGap) * f.emScale * fontSize;
}

float FontTextMetrics::Ascent(float fontSize, FontStyle style) const {
    const Face& f = FaceOf(style);
    return static_cast<float>(f.ascent) * f.emScale * fontSize;
}

const std::string& FontTextMetrics::FontData(FontStyle style) const {
    return FaceOf(style).data;
}

// Returns a usable object even when the fonts fail to load, so callers need no null check; the
// reason goes to stderr.
std::unique_ptr<TextMetrics> MakeTextMetrics(Resources& resources) {
    std::string error;
    if (auto fonts = FontTextMetrics::Load(resources, &error))
        return fonts;
    std::fprintf(stderr, "mirvane: %s; text is measured roughly\n", error.c_str());
    return std::make_unique<RoughTextMetrics>();
}

}  // namespace mv
