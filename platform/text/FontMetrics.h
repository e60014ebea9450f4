// Text measured with the game's own font files (DejaVu Sans, normal and bold) through
// FreeType, so the headless backend lays text out exactly as the window draws it.
//
// Conventions a renderer must share to draw what is measured here:
// - a font size is the em size in pixels: scale = size / units per em, i.e. rasterise with
//   an em (FreeType's "pixel size") of `size`;
// - glyphs advance by their unhinted advance width alone (font units), no kerning;
// - a line is LineHeight(size) tall: ascent - descent + line gap of the face's hhea table;
// - text is UTF-8; a malformed sequence counts as U+FFFD; "\r" takes no room.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Services.h"
#include "platform/data/Resources.h"

namespace mv {

// The files under the data folder, as Resources::LoadBytes addresses them.
inline constexpr std::string_view kFontNormalPath = "fonts/DejaVuSans.ttf";
inline constexpr std::string_view kFontBoldPath = "fonts/DejaVuSans-Bold.ttf";

// A fixed advance of 0.55 em per code point and 1.2 em per line: what is left when the font
// files are missing.
class RoughTextMetrics : public TextMetrics {
public:
    Vec2 Measure(std::string_view text, float fontSize,
                 FontStyle style = FontStyle::Normal) const override;
    float Advance(char32_t c, float fontSize, FontStyle style = FontStyle::Normal) const override;
    float LineHeight(float fontSize, FontStyle style = FontStyle::Normal) const override;
};

class FontTextMetrics : public TextMetrics {
public:
    // Null when a file is missing or neither file is a usable font; `error` then says which
    // and why. When only one of the two is unusable the other stands in for it, with one line
    // on stderr.
    static std::unique_ptr<FontTextMetrics> Load(Resources& resources, std::string* error);
    // From the bytes of the two font files; null when either is not a usable font. Depends on
    // the bytes alone, whatever they hold.
    static std::unique_ptr<FontTextMetrics> FromBytes(std::string normal, std::string bold,
                                                      std::string* error);
    ~FontTextMetrics() override;

    Vec2 Measure(std::string_view text, float fontSize,
                 FontStyle style = FontStyle::Normal) const override;
    float Advance(char32_t c, float fontSize, FontStyle style = FontStyle::Normal) const override;
    float LineHeight(float fontSize, FontStyle style = FontStyle::Normal) const override;
    // Distance from the top of a line to its baseline.
    float Ascent(float fontSize, FontStyle style = FontStyle::Normal) const;
    // The font file's bytes, for a renderer that builds its glyph atlas from the same face.
    const std::string& FontData(FontStyle style) const;

    // One face on its own, for a loader that finds each style's file itself (LoadGameFonts).
    struct Face;
    // Null with the reason when `bytes` are not a font the game can measure with. Each code
    // point of `mustDraw` is then drawn as a try: those the face does not map, or maps to a
    // glyph that does not load or comes out blank (spaces excepted), go to `cannotDraw`, in
    // order. A character map alone says nothing of the outlines behind it.
    static std::shared_ptr<const Face> OpenFace(std::string bytes, std::string* why,
                                                std::u32string_view mustDraw = {},
                                                std::u32string* cannotDraw = nullptr);
    // Both styles from their faces; a null one takes the other's, null when both are.
    static std::unique_ptr<FontTextMetrics> FromFaces(std::shared_ptr<const Face> normal,
                                                      std::shared_ptr<const Face> bold);

private:
    FontTextMetrics();
    static std::unique_ptr<FontTextMetrics> Make(std::string normal, std::string bold, bool standIn,
                                                 std::string* error);
    const Face& FaceOf(FontStyle style) const;
    // A stand-in face is shared by both styles.
    std::array<std::shared_ptr<const Face>, 2> faces_;
};

// What a face could not draw, said in a few words: "cannot draw 2 of the interface's
// characters: g (U+0067), n (U+006E)"; a long list is cut after the first few.
std::string CannotDrawText(std::u32string_view codePoints);

// The engine's default: the font from `resources`, or the rough metrics with one line on
// stderr when the files cannot be read.
std::unique_ptr<TextMetrics> MakeTextMetrics(Resources& resources);

}  // namespace mv
