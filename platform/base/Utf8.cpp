/*
 * Decodes one UTF-8 sequence per call: the lead byte sets the length and the smallest value
 * allowed, and each continuation byte adds six bits. The caller must keep i below s.size(), since
 * the first byte is read unchecked.
 */
#include "platform/base/Utf8.h"

namespace mv {

char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t c = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacementCharacter;
    }
    // The last byte needed is at i + extra, so that index has to exist.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacementCharacter;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacementCharacter;
        }
        c = c << 6 | (b & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum of 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacementCharacter;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace mv
