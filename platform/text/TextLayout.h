// Breaking text into lines and fitting it into a box: one layout for every text the
// interface shows, so the headless backend measures exactly what the window draws.
//
// Lines break at "\n" and, within a width, at spaces (which the break swallows) and after
// hyphens (which stay at the end of the line). A text marks its other joins itself: a
// no-break hyphen (U+2011) holds its two sides together, and a soft hyphen (U+00AD) is a
// place a word may break, which takes no room and shows as "-" only at the end of a line.
// A word wider than the width on its own is cut between two code points, and the layout
// says so: a fitting layout then shrinks the font.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/base/Services.h"

namespace mv {

inline constexpr char32_t kSoftHyphen = 0x00AD;
inline constexpr char32_t kNoBreakHyphen = 0x2011;

// One line: the bytes [begin, end) of the text, without the spaces at a break, and its width.
// A line that breaks at a soft hyphen ends with it; its "-" is drawn after the bytes and
// counted in the width. Soft hyphens inside a line are not drawn.
struct TextLine {
    std::size_t begin = 0, end = 0;
    float width = 0.0f;
    bool hyphen = false;
};

struct TextLines {
    std::vector<TextLine> lines;  // at least one, even for an empty text
    bool cutWord = false;         // a word had to be cut to keep within the width
    float width = 0.0f;           // the widest line
};

// The lines of `text` at `fontSize` within `width` (<= 0: break only at "\n").
TextLines BreakLines(const TextMetrics& metrics, std::string_view text, float fontSize,
                     FontStyle style, float width);

// The room a text must fit: any limit that is 0 does not apply.
struct TextBox {
    float width = 0.0f;   // lines break to stay within it
    float height = 0.0f;  // the block's height must stay within it
    int maxLines = 0;     // at most this many lines
};

// A text laid out at the largest font size up to the one asked for at which it fits its
// box without cutting a word (never below kMinTextScale of it; at that size the text is cut
// where it must and may stand taller than the box).
struct TextBlock {
    float fontSize = 0.0f;
    float lineHeight = 0.0f;
    TextLines text;
    Vec2 Size() const { return {text.width, lineHeight * static_cast<float>(text.lines.size())}; }
};

inline constexpr float kMinTextScale = 0.3f;

// The block broken again at the narrowest width (up to `width`) that gives it no more
// lines, so that wrapped lines come out even ("quatre-vingt-" over "dix-sept", not
// "quatre-vingt-dix-" over "sept"). FitText does this to every wrapped block.
TextBlock Balance(const TextMetrics& metrics, std::string_view text, FontStyle style, float width,
                  TextBlock block);

TextBlock FitText(const TextMetrics& metrics, std::string_view text, float fontSize,
                  FontStyle style, const TextBox& box);

}  // namespace mv
