// Walking the pages of an Ogg stream and making a changed page's checksum good again, for tests
// that craft damaged clips that still reach the decoder past the page layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mv::test {

// The start of every Ogg page in `ogg`, walking the framing from the first byte.
inline std::vector<std::size_t> OggPages(const std::string& ogg) {
    std::vector<std::size_t> pages;
    std::size_t pos = 0;
    while (pos + 27 <= ogg.size() && ogg.compare(pos, 4, "OggS") == 0) {
        pages.push_back(pos);
        const std::size_t segments = static_cast<unsigned char>(ogg[pos + 26]);
        std::size_t length = 27 + segments;
        for (std::size_t k = 0; k < segments; ++k)
            length += static_cast<unsigned char>(ogg[pos + 27 + k]);
        pos += length;
    }
    return pages;
}

// Recomputes the checksum of the page at `at`, so that a changed field reaches the decoder
// instead of being dropped by the page layer.
inline void FixOggChecksum(std::string& ogg, std::size_t at) {
    const std::size_t segments = static_cast<unsigned char>(ogg[at + 26]);
    std::size_t length = 27 + segments;
    for (std::size_t k = 0; k < segments; ++k)
        length += static_cast<unsigned char>(ogg[at + 27 + k]);
    for (std::size_t i = 22; i < 26; ++i)
        ogg[at + i] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(ogg[i])) << 24;
        for (int b = 0; b < 8; ++b)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[at + 22 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i) & 0xFF);
}

}  // namespace mv::test
