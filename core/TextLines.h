// Line splitting and the phrase line, shared by everything that reads the language texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv {

class Resources;

// The language slots the game knows (core/Main.cpp lists their introduction rows).
inline constexpr int kLanguageSlots = 7;

// The star the window draws for the score's mark ("{").
inline constexpr char32_t kScoreStar = 0x2605;
// The dot between a corrected number's digits and its written form ("47 · quarante-sept"),
// and the same with its spaces in UTF-8.
inline constexpr char32_t kCorrectionDot = 0x00B7;
inline constexpr char kCorrectionSeparator[] = " \xC2\xB7 ";

// Every character the interface may have to draw: those of each language's interface texts,
// name file and written numbers under `resources`, printable ASCII, in which the game writes
// the numbers on the gates, the score and its version itself, and the score's star. Sorted,
// each once; control and formatting characters, which are never drawn (a soft hyphen shows as
// "-" where a line breaks at it), and U+FFFD, which stands for a damaged byte, are left out.
// What a font must draw to be used (LoadGameFonts).
std::u32string InterfaceCodePoints(Resources& resources);

// The lines of `text`: carriage returns removed, split at line feeds, empty lines kept (so a
// line's position is its meaning); a final line without a line feed counts too.
std::vector<std::string> SplitLines(std::string_view text);

// A voice lead moves where the number is spoken before its first gate, in gate gaps. Beyond
// these bounds the gates would be laid out of reach; the shipped files use none at all.
inline constexpr float kMinPhraseLead = -2.0f;
inline constexpr float kMaxPhraseLead = 5.0f;

// One line of a phrases file: "written form" or "written form|lead".
struct PhraseLine {
    std::string written;
    float lead = 0.0f;
};

// The lead is a decimal with '.' whatever the locale, with an optional sign and exponent;
// anything that does not read (or reads as infinite or not a number) is 0, and a lead beyond
// the bounds above is brought back to the nearer one. Pure: no state outside its argument.
PhraseLine ParsePhraseLine(std::string_view line);

}  // namespace mv
