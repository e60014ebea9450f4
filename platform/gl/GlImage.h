// PNG pictures in and out, through stb_image and stb_image_write compiled privately here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top first, 4 bytes a pixel
    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes a PNG (or any format stb_image reads) from memory; empty on failure, with the
// reason in `error`.
RgbaImage DecodeImage(std::string_view bytes, std::string* error = nullptr);
// Reads a picture file; empty when it is missing or unreadable.
RgbaImage ReadImageFile(const std::string& path, std::string* error = nullptr);
// Writes rows top first as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image);

}  // namespace mv
