// A picture file: a PNG of 1 to 4096 pixels a side decoded, holding exactly its pixels, or
// anything refused with a reason.
#include <cstddef>
#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/gl/GlImage.h"

namespace mv::fuzz {

void Picture(std::string_view bytes) {
    std::string error;
    const RgbaImage image = DecodeImage(bytes, &error);
    if (image.empty()) {
        Expect(!error.empty(), "a picture refused without a reason");
        Expect(image.pixels.empty(), "a refused picture holds pixels");
        return;
    }
    Expect(bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8),
           "a picture other than a PNG is decoded");
    Expect(image.width <= 4096 && image.height <= 4096, "a picture beyond 4096 a side");
    Expect(image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4,
           "pixels do not match the picture's size");
}

}  // namespace mv::fuzz
