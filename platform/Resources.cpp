/*
 * Loads text, raw bytes and sound clips from below root_. The loaders put the path through
 * SafeRelative before touching the disk, and a refused path or missing file gives nullopt or null.
 * Both decoders average the channels into mono 16-bit samples and hand them to a Clip with the
 * file's own rate.
 */
#include "platform/Resources.h"

#include <cstring>
#include <fstream>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace mv {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    // An empty file sets failbit on s, yet str() still returns "", so it stays distinct from a
    // missing one.
    s << in.rdbuf();
    return s.str();
}

// A path from the game is relative and never climbs out of the resource root.
bool SafeRelative(std::string_view path) {
    // Joining an absolute path to root_ would replace root_ altogether.
    if (path.empty() || path.front() == '/')
        return false;
    std::filesystem::path p{std::string(path)};
    // Whole parts are compared: "a..b" passes, "a/../b" is refused.
    for (const auto& part : p) {
        if (part == "..")
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> FolderResources::LoadText(std::string_view path) {
    if (!SafeRelative(path))
        return std::nullopt;
    return ReadFile(root_ / (std::string(path) + ".txt"));
}

std::optional<std::string> FolderResources::LoadBytes(std::string_view path) {
    if (!SafeRelative(path))
        return std::nullopt;
    return ReadFile(root_ / std::string(path));
}

std::shared_ptr<Clip> FolderResources::LoadClip(std::string_view path) {
    if (!SafeRelative(path))
        return nullptr;
    std::filesystem::path base = root_ / std::string(path);
    std::filesystem::path ogg = base;
    // Appending keeps dots in the name: "step.1" becomes "step.1.ogg".
    ogg += ".ogg";
    std::error_code ec;
    // An .ogg that exists decides the result; if it fails to decode, the .wav is not tried.
    if (std::filesystem::exists(ogg, ec))
        return DecodeOgg(ogg);
    std::filesystem::path wav = base;
    wav += ".wav";
    if (std::filesystem::exists(wav, ec))
        return DecodeWav(wav);
    return nullptr;
}

std::shared_ptr<Clip> DecodeOgg(const std::filesystem::path& file) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &out);
    if (frames < 0 || !out || channels < 1) {
        free(out);
        return nullptr;
    }
    std::vector<std::int16_t> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += out[i * channels + c];
        // Samples are interleaved; stereo 100 and 201 give 301 / 2 = 150.
        mono[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(sum / channels);
    }
    free(out);
    return std::make_shared<Clip>(std::move(mono), rate);
}

std::shared_ptr<Clip> DecodeWav(const std::filesystem::path& file) {
    auto data = ReadFile(file);
    if (!data || data->size() < 12 || data->compare(0, 4, "RIFF") != 0 ||
        data->compare(8, 4, "WAVE") != 0) {
        return nullptr;
    }
    const std::string& d = *data;
    // Little-endian, through unsigned char to avoid sign extension: bytes 44 AC (hex) give 0xAC44
    // = 44100. Callers must check the range first.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(d[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(d[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    int channels = 0, rate = 0, bits = 0;
    std::size_t pos = 12;
    while (pos + 8 <= d.size()) {
        std::size_t len = u32(pos + 4);
        std::size_t body = pos + 8;
        // A length running past the end is cut to what is there, which keeps reads in range and
        // lets a truncated data chunk still decode.
        if (body + len > d.size())
            len = d.size() - body;
        if (d.compare(pos, 4, "fmt ") == 0 && len >= 16) {
            if (u16(body) != 1)
                return nullptr;  // PCM only
            channels = static_cast<int>(u16(body + 2));
            rate = static_cast<int>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (d.compare(pos, 4, "data") == 0) {
            // Both are still 0 if "data" comes before "fmt ", so that order is refused.
            if (channels < 1 || bits != 16)
                return nullptr;
            // An incomplete last frame is dropped: 10 bytes of stereo give 2 frames.
            std::size_t frames = len / (2 * static_cast<std::size_t>(channels));
            std::vector<std::int16_t> mono(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                int sum = 0;
                for (int c = 0; c < channels; ++c) {
                    sum += static_cast<std::int16_t>(u16(body + 2 * (i * channels + c)));
                }
                mono[i] = static_cast<std::int16_t>(sum / channels);
            }
            return std::make_shared<Clip>(std::move(mono), rate);
        }
        // Chunks are padded to even length: body 20 with len 5 puts the next chunk at 26.
        pos = body + len + (len & 1);
    }
    return nullptr;
}

}  // namespace mv
