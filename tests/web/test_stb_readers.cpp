// The browser's readers of clips and fonts, stb_vorbis and stb_truetype, over the shipped
// files and a few damaged ones: whatever they are given, a clip or a font is read or refused
// with a reason, as on the desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/FontFace.h"
#include "platform/data/Resources.h"
#include "tests/support/Files.h"
#include "tests/support/OggPages.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(MIRVANE_SOURCE_DIR) / "assets";

// The last page's granule position set to `granule`, its checksum made good again.
std::string WithLastGranule(std::string ogg, std::uint64_t granule) {
    const std::size_t at = OggPages(ogg).back();
    for (int i = 0; i < 8; ++i)
        ogg[at + 6 + static_cast<std::size_t>(i)] = static_cast<char>(granule >> (8 * i) & 0xFF);
    FixOggChecksum(ogg, at);
    return ogg;
}

}  // namespace

TEST(WebClips, TheShippedOnesDecodeAndDamagedOnesAreRefusedWithAReason) {
    const std::string clip = ReadAll(kAssets / "Languages/2/21.ogg");
    std::string error;
    const std::shared_ptr<Clip> shipped = DecodeClip(clip, &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_GT(shipped->length(), 0.2f);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in half", clip.substr(0, clip.size() / 2)},
        {"header only", clip.substr(0, OggPages(clip).at(1))},
        {"claiming hours", WithLastGranule(clip, std::uint64_t{1} << 40)},
        // As the desktop's reader has it: a stream that states no length has no samples.
        {"stating no length", WithLastGranule(clip, ~std::uint64_t{0})},
        {"a signature alone", "OggS"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeClip(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(WebFonts, TheShippedFontsOpenAndShortBuffersAreRefusedUnread) {
    for (const char* file : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"}) {
        const std::string bytes = ReadAll(kAssets / file);
        std::string error;
        const std::unique_ptr<FontFace> face = FontFace::Open(bytes, &error);
        ASSERT_TRUE(face) << file << ": " << error;
        EXPECT_EQ(face->unitsPerEm(), 2048) << file;
        ASSERT_TRUE(face->SetPixelSize(24.0f));
        GlyphBitmap g;
        face->Render(U'Ж', 4.0f, g);
        EXPECT_GT(g.width, 0) << file;
    }
    // Each on a heap buffer of exactly its size, so that a read past it is caught.
    for (std::size_t size : {0, 1, 3, 4, 11}) {
        const std::string shipped = ReadAll(kAssets / "fonts/DejaVuSans.ttf");
        const std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
        std::copy(shipped.begin(), shipped.begin() + static_cast<std::ptrdiff_t>(size),
                  buffer.get());
        std::string error;
        EXPECT_FALSE(FontFace::Open(std::string_view(buffer.get(), size), &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

}  // namespace mv::test
