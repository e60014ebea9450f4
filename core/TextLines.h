// Line splitting and the phrase line, shared by everything that reads the language texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv {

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
