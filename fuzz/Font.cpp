// A font file, standing for both faces. A font that loads measures every text, valid UTF-8
// or not, as a finite size, and the check of what it draws (each glyph of the interface's
// characters drawn as a try) names only characters it was asked for; one that does not
// load says why.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/text/FontMetrics.h"

namespace mv::fuzz {

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

void Font(std::string_view bytes) {
    // A few of each kind the interface writes: Latin, accented, Cyrillic, a no-break space.
    static const std::u32string kMustDraw = U" 09AZaz{\u00A0\u00F1\u0416\u044F\u0457";
    std::string why;
    std::u32string cannotDraw;
    if (FontTextMetrics::OpenFace(std::string(bytes), &why, kMustDraw, &cannotDraw)) {
        Expect(cannotDraw.size() <= kMustDraw.size(), "more characters undrawn than asked for");
        for (const char32_t c : cannotDraw) {
            Expect(kMustDraw.find(c) != std::u32string::npos,
                   "a character named undrawn that was not asked for");
        }
    } else {
        Expect(!why.empty(), "a face refused without a reason");
    }

    std::string error;
    const std::unique_ptr<FontTextMetrics> font =
        FontTextMetrics::FromBytes(std::string(bytes), std::string(bytes), &error);
    if (!font) {
        Expect(!error.empty(), "a font refused without a reason");
        return;
    }
    static constexpr std::string_view kTexts[] = {
        "0123456789", "Play",   "Жук",       "¿Año?",
        "l'été",      "Straße", "a\nb\r\nc", "\xff\xc0\x80\xed\xa0\x80",
        "",
    };
    for (const FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
        for (const float size : {1.0f, 40.0f, 400.0f}) {
            Expect(Finite(font->LineHeight(size, style)) && Finite(font->Ascent(size, style)),
                   "line metrics not finite");
            for (const std::string_view text : kTexts) {
                const Vec2 v = font->Measure(text, size, style);
                Expect(Finite(v.x) && Finite(v.y), "a text measures as not finite");
            }
            for (const char32_t c : {U'0', U'Ж', U'\uFFFD', U'\U0010FFFF'})
                Expect(Finite(font->Advance(c, size, style)), "an advance not finite");
        }
    }
}

}  // namespace mv::fuzz
