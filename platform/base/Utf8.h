// Reading UTF-8 text one code point at a time, forgiving of damaged bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace mv {

// What a damaged byte reads as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Next code point of `s` at byte `i`, which moves past it. Overlong forms, surrogates and
// values above U+10FFFF come out as U+FFFD and consume one byte, so nothing is skipped.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

}  // namespace mv
