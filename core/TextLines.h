// Line splitting shared by everything that reads the language texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The lines of `text`: carriage returns removed, split at line feeds, empty lines kept (so a
// line's position is its meaning); a final line without a line feed counts too.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace mv
