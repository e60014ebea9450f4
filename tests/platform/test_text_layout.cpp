// Line breaking and fitting, with a font whose every code point is one em wide, so each
// expectation can be counted on the fingers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Main.h"
#include "core/TextLines.h"
#include "menu/Menu.h"
#include "platform/base/Utf8.h"
#include "platform/scene/Engine.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Ui.h"
#include "tests/support/ShippedSession.h"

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

// What a line shows: its soft hyphens are not drawn, except as the "-" of one it breaks at.
std::string Shown(std::string_view text, const TextLine& line) {
    std::string out;
    const std::string_view bytes = text.substr(line.begin, line.end - line.begin);
    const std::string_view soft = "\u00ad";
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes.substr(i, soft.size()) == soft) {
            i += soft.size();
            continue;
        }
        out += bytes[i++];
    }
    if (line.hyphen)
        out += '-';
    return out;
}

std::vector<std::string> ShownLines(std::string_view text, const TextLines& l) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines)
        out.push_back(Shown(text, line));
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

TEST(TextLayout, NoBreakAndSoftHyphensMarkWhereAWordMayBreak) {
    const struct {
        const char* name;
        const char* text;
        float width;
        std::vector<std::string> shown;
        bool cut = false;
    } cases[] = {
        {"a soft hyphen breaks and shows", "fünfund\u00adneunzig", 80, {"fünfund-", "neunzig"}},
        {"and takes no room elsewhere", "fünfund\u00adneunzig", 140, {"fünfundneunzig"}},
        {"no width: no break", "fünfund\u00adneunzig", 0, {"fünfundneunzig"}},
        // Its "-" must fit too, or the word is cut where it must be.
        {"no room for its hyphen", "fünfund\u00adneunzig", 70, {"fünfund", "neunzig"}, true},
        {"the last that fits", "ein\u00adund\u00adzwanzig", 80, {"einund-", "zwanzig"}},
        {"a no-break hyphen holds",
         "quatre\u2011vingt-quinze",
         130,
         {"quatre\u2011vingt-", "quinze"}},
        {"even where a plain one would break",
         "quatre\u2011vingt-quinze",
         100,
         {"quatre\u2011vin", "gt-quinze"},
         true},
        {"the same with plain hyphens",
         "quatre-vingt-quinze",
         100,
         {"quatre-", "vingt-", "quinze"}},
    };
    SquareMetrics m;
    for (const auto& c : cases) {
        const TextLines l = BreakLines(m, c.text, 10.0f, FontStyle::Normal, c.width);
        EXPECT_EQ(ShownLines(c.text, l), c.shown) << c.name;
        EXPECT_EQ(l.cutWord, c.cut) << c.name;
        for (std::size_t k = 0; k < l.lines.size(); ++k) {
            const std::vector<std::string> shown = ShownLines(c.text, l);
            // A code point is 10 wide, the soft hyphen none unless it is shown.
            float codePoints = 0.0f;
            for (std::size_t i = 0; i < shown[k].size();) {
                NextCodePoint(shown[k], i);
                codePoints += 10.0f;
            }
            EXPECT_FLOAT_EQ(l.lines[k].width, codePoints) << c.name << ", line " << k;
        }
    }
    // Balancing keeps to the marks: the only break of "quatre-vingt-dix-sept" as the game
    // writes it is after the tens.
    const std::string_view ninety = "quatre\u2011vingt-dix\u2011sept";
    const TextBlock b = FitText(m, ninety, 10.0f, FontStyle::Normal, {200, 0, 2});
    EXPECT_EQ(ShownLines(ninety, b.text),
              (std::vector<std::string>{"quatre\u2011vingt-", "dix\u2011sept"}));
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

// The written numbers of the five learned languages where the game shows them: in the
// overlay (the written number, and the correction in both its places) and in the finish
// screen's review rows, on the narrowest screens in both orientations. No word is cut, and a
// line breaks only at a join the language allows.
struct LearnedLanguage {
    int slot;
    const char* name;
};

// Whether a break after `before` (the written number up to the break, as stored) is one the
// language allows; `shownHyphen` says the line shows a soft hyphen's "-".
bool AllowedBreak(int slot, std::string before, bool shownHyphen) {
    const std::string soft = "\u00ad", noBreak = "\u2011";
    const bool atSoft = before.size() >= soft.size() &&
                        before.compare(before.size() - soft.size(), soft.size(), soft) == 0;
    if (atSoft != shownHyphen)
        return false;
    if (slot == 4)  // German: after the "und" of a compound, nowhere else
        return atSoft && before.size() > soft.size() + 3 &&
               before.compare(before.size() - soft.size() - 3, 3, "und") == 0;
    if (atSoft)
        return false;
    const bool atSpace = !before.empty() && before.back() == ' ';
    while (!before.empty() && before.back() == ' ')
        before.pop_back();
    for (std::size_t at; (at = before.find(noBreak)) != std::string::npos;)
        before.replace(at, noBreak.size(), "-");
    if (slot == 3) {  // French: between the tens and the unit ("vingt et / un" too)
        for (const char* tens :
             {"dix", "vingt", "trente", "quarante", "cinquante", "soixante", "quatre-vingt"}) {
            const std::string t = tens;
            if ((atSpace && (before == t || before == t + " et")) || before == t + "-")
                return true;
        }
        return false;
    }
    if (slot == 0)  // English: "twenty-" over "one"
        return !atSpace && !before.empty() && before.back() == '-';
    return atSpace;  // Spanish and Portuguese: "noventa y" over "nueve"
}

// Counts the breaks inside the written numbers: a run that never saw one would prove nothing.
void CheckNumberWords(Vec2 screen, int& breaks) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    ShippedSession s(static_cast<int>(screen.x), static_cast<int>(screen.y));
    Main& m = s.main();
    ASSERT_TRUE(s.OpenOverlay());
    // The review rows of a finish screen: the row of number 0 stands for all.
    m.levelLost = {{0, {1}, 1}};
    m.MenuFinish();
    s.session->Frame();
    const std::function<TextLabel*(Node&)> findRow = [&](Node& n) -> TextLabel* {
        TextLabel* t = n.Get<TextLabel>();
        if (t && t->text.find(kCorrectionSeparator) != std::string::npos)
            return t;
        for (const auto& c : n.children()) {
            if (TextLabel* found = findRow(*c))
                return found;
        }
        return nullptr;
    };
    TextLabel* row = findRow(*m.sMenu->layers.back());
    ASSERT_NE(row, nullptr) << "no review row";

    const LearnedLanguage languages[] = {
        {0, "English"}, {2, "Spanish"}, {3, "French"}, {4, "German"}, {6, "Portuguese"}};
    for (const LearnedLanguage& lang : languages) {
        m.gameLangDest = lang.slot;
        m.LoadPhrases();
        ASSERT_EQ(m.phrases.size(), 100u) << lang.name;
        for (const int master : {Main::kLastWrittenStage, Main::kLastWrittenStage + 1}) {
            m.levelData.master = master;
            m.InterfaceOpen();
            s.session->Frame();
            struct Place {
                const char* name;
                TextLabel* label;
                std::string prefix, suffix;  // around the written number
            };
            const Place places[] = {
                {"written number", m.tmPhrase, "", ""},
                {"correction", m.tmCorrection, "97", ""},
                {"review row", row, "97", "  x2\n"},
            };
            for (const Place& p : places) {
                for (int n = 0; n < 100; ++n) {
                    const std::string& written = m.phrases[static_cast<std::size_t>(n)];
                    const std::string head =
                        p.prefix.empty() ? "" : std::to_string(n) + kCorrectionSeparator;
                    const std::string text = head + written + p.suffix;
                    p.label->text = text;
                    const TextBlock& b = p.label->Layout();
                    SCOPED_TRACE(std::string(lang.name) + " " + std::to_string(n) + " in the " +
                                 p.name + ": \"" + text + "\"");
                    EXPECT_FALSE(b.text.cutWord);
                    for (std::size_t k = 0; k + 1 < b.text.lines.size(); ++k) {
                        const TextLine& line = b.text.lines[k];
                        const std::size_t next = b.text.lines[k + 1].begin;
                        const std::size_t from = head.size(), to = head.size() + written.size();
                        if (next <= from || next >= to) {
                            EXPECT_FALSE(line.hyphen);
                            continue;
                        }
                        ++breaks;
                        EXPECT_TRUE(
                            AllowedBreak(lang.slot, text.substr(from, next - from), line.hyphen))
                            << "breaks after \"" << text.substr(from, next - from) << "\"";
                    }
                }
            }
        }
    }
}

TEST(NumberWords, BreakOnlyAtTheirJoinsAndAreNeverCut) {
    int breaks = 0;
    for (const Vec2 screen :
         {Vec2(360, 640), Vec2(412, 915), Vec2(540, 960), Vec2(640, 360), Vec2(915, 412)})
        CheckNumberWords(screen, breaks);
    EXPECT_GT(breaks, 100);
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
