#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/base/Utf8.h"

namespace mv {

namespace {

bool IsHyphen(char32_t c) {
    return c == U'-' || c == U'\u2010';
}

// Where the line could break last: its content ends at `end`, the next line starts at `next`,
// and `before` is the width from the line's start to `next`.
struct BreakAt {
    std::size_t end = 0, next = 0;
    float width = 0.0f;   // of the content up to `end`
    float before = 0.0f;  // from the line's start to `next`
    bool valid = false;
    bool hyphen = false;  // at a soft hyphen: the line shows a "-"
};

}  // namespace

TextBlock Balance(const TextMetrics& metrics, std::string_view text, FontStyle style, float width,
                  TextBlock block) {
    const std::size_t count = block.text.lines.size();
    if (width <= 0.0f || count < 2 || block.text.cutWord)
        return block;
    auto same = [&](const TextLines& l) { return !l.cutWord && l.lines.size() == count; };
    // The narrowest width that still gives as many lines: no line can be narrower than the
    // text's whole width shared out evenly.
    float total = 0.0f;
    for (const TextLine& l : block.text.lines)
        total += l.width;
    float lo = total / static_cast<float>(count), hi = block.text.width;
    TextLines narrow = BreakLines(metrics, text, block.fontSize, style, lo);
    if (same(narrow)) {
        block.text = std::move(narrow);
        return block;
    }
    for (int step = 0; step < 10 && hi - lo > 0.5f; ++step) {
        const float mid = 0.5f * (lo + hi);
        TextLines l = BreakLines(metrics, text, block.fontSize, style, mid);
        if (same(l)) {
            hi = mid;
            block.text = std::move(l);
        } else {
            lo = mid;
        }
    }
    return block;
}

TextLines BreakLines(const TextMetrics& metrics, std::string_view text, float fontSize,
                     FontStyle style, float width) {
    TextLines out;
    std::size_t lineBegin = 0;
    float w = 0.0f;         // from lineBegin to here, trailing spaces included
    float trailing = 0.0f;  // width of the spaces at the end
    std::size_t contentEnd = 0;
    bool hasContent = false;  // a code point other than a space since lineBegin
    BreakAt at;
    auto push = [&](std::size_t begin, std::size_t end, float lineWidth, bool hyphen = false) {
        out.lines.push_back({begin, end, lineWidth, hyphen});
        out.width = std::max(out.width, lineWidth);
    };
    auto startLine = [&](std::size_t begin) {
        lineBegin = begin;
        contentEnd = begin;
        w = trailing = 0.0f;
        hasContent = false;
        at.valid = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(text, i);
        if (c == U'\n') {
            push(lineBegin, contentEnd, w - trailing);
            startLine(i);
            continue;
        }
        if (c == U'\r')
            continue;
        if (c == kSoftHyphen) {
            // A join inside a word; a break there must leave room for its "-".
            const float h = metrics.Advance(U'-', fontSize, style);
            if (hasContent && trailing == 0.0f && (width <= 0.0f || w + h <= width))
                at = {i, i, w + h, w, true, true};
            continue;
        }
        const float a = metrics.Advance(c, fontSize, style);
        if (c == U' ') {
            w += a;
            trailing += a;
            // Spaces hang past the width; a break here swallows all of them.
            if (hasContent)
                at = {contentEnd, i, w - trailing, w, true};
            continue;
        }
        if (width > 0.0f && hasContent && w + a > width) {
            if (at.valid) {
                push(lineBegin, at.end, at.width, at.hyphen);
                const float rest = w - at.before;
                const std::size_t restBegin = at.next;
                startLine(restBegin);
                // What followed the break is one piece without spaces.
                w = rest;
                hasContent = restBegin < start;
                contentEnd = start;
            }
            if (hasContent && w + a > width) {
                push(lineBegin, start, w);
                out.cutWord = true;
                startLine(start);
            }
        }
        w += a;
        trailing = 0.0f;
        hasContent = true;
        contentEnd = i;
        if (IsHyphen(c))
            at = {i, i, w, w, true};
    }
    push(lineBegin, contentEnd, w - trailing);
    return out;
}

TextBlock FitText(const TextMetrics& metrics, std::string_view text, float fontSize,
                  FontStyle style, const TextBox& box) {
    auto layOut = [&](float size) {
        TextBlock b;
        b.fontSize = size;
        b.lineHeight = metrics.LineHeight(size, style);
        b.text = BreakLines(metrics, text, size, style, box.width);
        return b;
    };
    auto fits = [&](const TextBlock& b) {
        const int lines = static_cast<int>(b.text.lines.size());
        if (b.text.cutWord || (box.maxLines > 0 && lines > box.maxLines))
            return false;
        // A hair of slack, so a box made exactly to a block's height holds it.
        return box.height <= 0.0f || b.Size().y <= box.height * 1.0001f;
    };
    TextBlock best = layOut(fontSize);
    if (!fits(best) && fontSize > 0.0f) {
        // Fitting is monotonic enough in the size for a bisection: a smaller font never
        // needs more lines at the same width.
        float lo = kMinTextScale, hi = 1.0f;
        TextBlock low = layOut(fontSize * lo);
        if (!fits(low))
            return low;
        best = std::move(low);
        for (int step = 0; step < 10; ++step) {
            const float mid = 0.5f * (lo + hi);
            TextBlock b = layOut(fontSize * mid);
            if (fits(b)) {
                lo = mid;
                best = std::move(b);
            } else {
                hi = mid;
            }
        }
    }
    return Balance(metrics, text, style, box.width, std::move(best));
}

}  // namespace mv
