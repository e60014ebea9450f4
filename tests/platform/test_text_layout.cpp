// Line breaking and fitting, with a font whose every code point is one em wide, so each
// expectation can be counted on the fingers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Ui.h"

namespace mv::test {
namespace {

class SquareMetrics : public TextMetrics {
public:
    Vec2 Measure(std::string_view text, float size, FontStyle) const override {
        return {size * static_cast<float>(text.size()), LineHeight(size, FontStyle::Normal)};
    }
    float Advance(char32_t c, float size, FontStyle) const override {
        return c == '\n' || c == '\r' ? 0.0f : size;
    }
    float LineHeight(float size, FontStyle) const override { return 1.2f * size; }
};

std::vector<std::string> Lines(std::string_view text, const TextLines& l) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines)
        out.emplace_back(text.substr(line.begin, line.end - line.begin));
    return out;
}

struct BreakCase {
    const char* name;
    const char* text;
    float width;  // at a font size of 10: a code point is 10 wide
    std::vector<std::string> lines;
    bool cut = false;
};

TEST(TextLayout, BreaksAtSpacesAfterHyphensAndCutsOnlyWhatCannotFit) {
    const BreakCase cases[] = {
        {"fits", "one two", 70, {"one two"}},
        {"at a space", "one two three", 70, {"one two", "three"}},
        {"spaces at a break are swallowed", "one   two", 50, {"one", "two"}},
        {"a space may hang past the width", "abc def", 30, {"abc", "def"}},
        {"after hyphens", "quatre-vingt-dix", 80, {"quatre-", "vingt-", "dix"}},
        {"hyphen chain that fits twice", "dix-sept-un", 90, {"dix-sept-", "un"}},
        {"a word too long is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}, true},
        {"the cut piece after a break", "ab cdefgh", 40, {"ab", "cdef", "gh"}, true},
        {"new lines always break", "a\nb c", 0, {"a", "b c"}},
        {"no width: one line", "one two three", 0, {"one two three"}},
        {"windows line ends", "ab\r\ncd", 0, {"ab", "cd"}},
        {"leading spaces stay", "  ab", 0, {"  ab"}},
        {"trailing spaces go", "ab  ", 0, {"ab"}},
        {"an empty text is one empty line", "", 50, {""}},
        {"code points, not bytes", "дом кот", 30, {"дом", "кот"}},
    };
    SquareMetrics m;
    for (const BreakCase& c : cases) {
        const TextLines l = BreakLines(m, c.text, 10.0f, FontStyle::Normal, c.width);
        EXPECT_EQ(Lines(c.text, l), c.lines) << c.name;
        EXPECT_EQ(l.cutWord, c.cut) << c.name;
        float widest = 0.0f;
        for (const TextLine& line : l.lines) {
            if (c.width > 0.0f) {
                EXPECT_LE(line.width, c.width) << c.name;
            }
            widest = std::max(widest, line.width);
        }
        EXPECT_EQ(l.width, widest) << c.name;
    }
    // Widths leave out the spaces at a break and count code points.
    const TextLines l = BreakLines(m, "дом   кот", 10.0f, FontStyle::Normal, 40.0f);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_FLOAT_EQ(l.lines[0].width, 30.0f);
    EXPECT_FLOAT_EQ(l.lines[1].width, 30.0f);
}

TEST(TextLayout, FitShrinksTheFontOnlyAsFarAsTheBoxNeeds) {
    SquareMetrics m;
    struct Case {
        const char* name;
        const char* text;
        TextBox box;
        float minSize, maxSize;  // where the fitted size must land
        std::size_t lines;
    };
    const Case cases[] = {
        {"fits as it is", "aa bb", {100, 0, 0}, 10, 10, 1},
        {"wraps before it shrinks", "aa bb", {30, 0, 0}, 10, 10, 2},
        {"a long word shrinks to the width", "abcdefghij", {50, 0, 0}, 4.95f, 5, 1},
        {"too many lines shrink", "aa bb cc", {50, 0, 1}, 6.2f, 6.25f, 1},
        {"too tall shrinks", "aa bb cc", {20, 24, 0}, 6.6f, 6.67f, 3},
    };
    for (const Case& c : cases) {
        const TextBlock b = FitText(m, c.text, 10.0f, FontStyle::Normal, c.box);
        EXPECT_GE(b.fontSize, c.minSize) << c.name;
        EXPECT_LE(b.fontSize, c.maxSize) << c.name;
        EXPECT_EQ(b.text.lines.size(), c.lines) << c.name;
        EXPECT_FALSE(b.text.cutWord) << c.name;
        EXPECT_FLOAT_EQ(b.lineHeight, 1.2f * b.fontSize) << c.name;
        if (c.box.height > 0.0f) {
            EXPECT_LE(b.Size().y, c.box.height * 1.0001f) << c.name;
        }
    }
    // Wrapped lines come out even: the same two lines, but not a long one and a stub.
    const std::string_view quatre = "quatre-vingt-dix-sept";
    EXPECT_EQ(Lines(quatre, BreakLines(m, quatre, 10.0f, FontStyle::Normal, 170)),
              (std::vector<std::string>{"quatre-vingt-dix-", "sept"}));
    const TextBlock even = FitText(m, quatre, 10.0f, FontStyle::Normal, {170, 0, 2});
    EXPECT_EQ(Lines(quatre, even.text), (std::vector<std::string>{"quatre-vingt-", "dix-sept"}));
    EXPECT_FLOAT_EQ(even.text.width, 130.0f);
    EXPECT_FLOAT_EQ(even.fontSize, 10.0f);

    // Past the smallest size the text is cut where it must rather than shrink to nothing.
    const TextBlock b = FitText(m, "abcdefghijklmnopqrstuvwxyz", 10.0f, FontStyle::Normal, {20});
    EXPECT_FLOAT_EQ(b.fontSize, 10.0f * kMinTextScale);
    EXPECT_TRUE(b.text.cutWord);
    EXPECT_LE(b.text.width, 20.0f);
}

TEST(TextLabel, LaysOutAgainWhenItsRectangleOrTextChanges) {
    SquareMetrics metrics;
    EngineDesc d;
    d.text = &metrics;
    Engine engine(d);
    Node& n = engine.root().AddChild("Label");
    UiRect& rect = n.Add<UiRect>();
    TextLabel& label = n.Add<TextLabel>();
    label.fontSize = 10.0f;
    label.text = "one two three";
    label.fit = TextFit::Wrap;
    rect.size = {200.0f, 0.0f};
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 12.0f);
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 130.0f);
    rect.size.x = 70.0f;
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 24.0f);
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 70.0f);
    label.text = "one";
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 12.0f);
    // A line label follows its text and wraps only past its own limit.
    label.fit = TextFit::Line;
    label.text = "one two three";
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 130.0f);
    label.maxWidth = 80.0f;
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 70.0f);
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 24.0f);
    // A box keeps within the rectangle's height by shrinking.
    label.fit = TextFit::Box;
    rect.size = {70.0f, 12.0f};
    EXPECT_LE(label.PreferredHeight(), 12.0f);
    EXPECT_LT(label.Layout().fontSize, 10.0f);
}

}  // namespace
}  // namespace mv::test
