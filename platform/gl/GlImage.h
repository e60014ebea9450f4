// PNG pictures in and out, through stb_image and stb_image_write compiled privately here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/GlBackend.h"

namespace mv {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top first, 4 bytes a pixel
    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes a PNG from memory, and nothing else whatever the file's name: the signature and the
// size in its header are checked first (1 to 4096 pixels a side). Empty on failure, with the
// reason in `error`. Pure: no state outside its arguments.
RgbaImage DecodeImage(std::string_view bytes, std::string* error = nullptr);
// Reads a picture file (a regular file within the picture size limit of Resources.h); empty
// when it is missing, refused or cannot be decoded.
RgbaImage ReadImageFile(const std::string& path, std::string* error = nullptr);
// The next smaller level of a mipmap chain: half the size (rounded down, at least 1), each
// pixel the mean of the 2 x 2 pixels it covers (those past an odd edge are left out). Colour
// is weighted by alpha, so the colour of transparent pixels never bleeds into the edges.
RgbaImage HalfSize(const RgbaImage& image);
// Writes rows top first as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image);

}  // namespace mv
