#include "platform/gl/GlImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/data/Resources.h"

namespace mv {
namespace {

// The CRC-32 of PNG chunks (ISO 3309, reflected, polynomial 0xEDB88320), bit by bit through a
// table made at compile time.
constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

// Unused where fuzzing builds skip the checksum.
[[maybe_unused]] std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The largest picture we draw, and so the largest one we decode: a texture every GL ES 3.0
// device takes, and 64 MB of pixels.
constexpr std::uint32_t kMaxPictureSide = 4096;

// No single buffer of the decoder may outgrow the raw rows of the largest picture at 16 bits
// a channel: a small file whose compressed data inflates without end stops there.
constexpr std::size_t kMaxDecoderBuffer =
    std::size_t{kMaxPictureSide} * (std::size_t{kMaxPictureSide} * 8 + 1);

void* CappedMalloc(std::size_t size) {
    return size > kMaxDecoderBuffer ? nullptr : std::malloc(size);
}
void* CappedRealloc(void* p, std::size_t size) {
    return size > kMaxDecoderBuffer ? nullptr : std::realloc(p, size);
}

}  // namespace
}  // namespace mv

// Private copies: another part of the program may compile the same libraries for itself.
// Only the PNG reader is compiled in, so no other format's decoder can be reached at all.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#define STBI_MALLOC(size) mv::CappedMalloc(size)
#define STBI_REALLOC(p, size) mv::CappedRealloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

static_assert(STBI_MAX_DIMENSIONS == mv::kMaxPictureSide);

namespace mv {

namespace {

std::uint32_t BigEndian32(std::string_view d, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(d[at + i]);
    return v;
}

RgbaImage Refuse(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return {};
}

// Walks the chunks after the signature: each must lie inside the file with a correct
// checksum, the header first and the end last, with image data between. The decoder then
// reads a file whose framing is known to be sound; empty image data chunks, which are legal
// but which the decoder copies from a null buffer, are left out of the copy it gets.
bool CheckChunks(std::string_view bytes, std::string& framed, std::string* why) {
    framed.assign(bytes.substr(0, 8));
    std::size_t at = 8;
    bool first = true, data = false;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) {
            *why = "PNG is cut short";
            return false;
        }
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) {
            *why = "PNG is cut short";
            return false;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view whole = bytes.substr(at, 12 + std::size_t{length});
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        // Fuzzing builds skip the checksum, so that mutated files reach the decoder.
        const std::uint32_t crc = Crc32(bytes.substr(at + 4, 4 + std::size_t{length}));
        if (crc != BigEndian32(bytes, at + 8 + length)) {
            *why = "PNG is damaged (a chunk fails its checksum)";
            return false;
        }
#endif
        if (first != (type == "IHDR")) {
            *why = "PNG is damaged (its header chunk is not first)";
            return false;
        }
        first = false;
        if (type == "IDAT") {
            data = true;
            if (length == 0) {
                at += whole.size();
                continue;
            }
        }
        framed.append(whole);
        at += whole.size();
        if (type == "IEND") {
            if (!data) {
                *why = "PNG is damaged (it has no image data)";
                return false;
            }
            return true;  // anything after the end is not read
        }
    }
    *why = "PNG is cut short (no end chunk)";
    return false;
}

}  // namespace

RgbaImage DecodeImage(std::string_view bytes, std::string* error) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(kSignature, 8))
        return Refuse(error, "not a PNG file");
    // The header chunk comes first: its size is known before anything is allocated for it.
    if (bytes.size() < 8 + 8 + 13 || BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR")
        return Refuse(error, "PNG header is damaged");
    const std::uint32_t w = BigEndian32(bytes, 16);
    const std::uint32_t h = BigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        return Refuse(error, "PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels (1 to " + std::to_string(kMaxPictureSide) +
                                 " a side allowed)");
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Refuse(error, "PNG file is too large");
    std::string framed, why;
    if (!CheckChunks(bytes, framed, &why))
        return Refuse(error, why);
    int width = 0, height = 0, channels = 0;
    stbi_uc* data =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(framed.data()),
                              static_cast<int>(framed.size()), &width, &height, &channels, 4);
    if (!data) {
        // Some of the decoder's failures leave no reason (a compressed block of a reserved
        // type, for one); the buffer cap above reports as a failed allocation.
        const char* said = stbi_failure_reason();
        const std::string reason = said ? said : "";
        if (reason.empty())
            return Refuse(error, "PNG is damaged (its compressed data cannot be read)");
        return Refuse(error, reason == "outofmem"
                                 ? "PNG is damaged (its data inflates beyond its pixels)"
                                 : "PNG is damaged (" + reason + ")");
    }
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels.assign(
        data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return img;
}

RgbaImage ReadImageFile(const std::string& path, std::string* error) {
    FileRead file = ReadRegularFile(path, kMaxPictureBytes);
    if (file.status == FileRead::Status::Missing)
        return Refuse(error, "cannot open " + path);
    if (!file.ok())
        return Refuse(error, path + ": " + file.error);
    return DecodeImage(file.bytes, error);
}

bool WritePng(const std::string& path, const RgbaImage& image) {
    if (image.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return false;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

RgbaImage HalfSize(const RgbaImage& image) {
    RgbaImage half;
    if (image.empty())
        return half;
    half.width = std::max(1, image.width / 2);
    half.height = std::max(1, image.height / 2);
    half.pixels.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    const auto at = [&](int x, int y) {
        return image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    };
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            unsigned rgb[3] = {0, 0, 0}, alpha = 0, count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    if (sx >= image.width || sy >= image.height)
                        continue;
                    const std::uint8_t* p = at(sx, sy);
                    for (int c = 0; c < 3; ++c)
                        rgb[c] += p[c] * p[3];
                    alpha += p[3];
                    ++count;
                }
            }
            std::uint8_t* q =
                half.pixels.data() + (static_cast<std::size_t>(y) * half.width + x) * 4;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(alpha ? (rgb[c] + alpha / 2) / alpha : 0);
            q[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
        }
    }
    return half;
}

}  // namespace mv
