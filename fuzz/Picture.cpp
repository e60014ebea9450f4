// A picture file: decoded, or refused with a reason; a decoded picture holds exactly its
// pixels.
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
    Expect(image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4,
           "pixels do not match the picture's size");
}

}  // namespace mv::fuzz
