// Reading the audio of one Ogg Vorbis stream held in memory, for DecodeClip. The backend
// supplies Open. The desktop reads clips with libvorbisfile (platform/desktop/VorbisReader.cpp),
// which is made for damaged input: clips come from the data folder. The web build's clips are
// packed into the site when it is built, and it reads them with stb_vorbis
// (platform/web/StbVorbisReader.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mv {

class VorbisReader {
public:
    // Null with the reason when the bytes hold no single readable Vorbis stream. The bytes
    // must outlive the reader.
    static std::unique_ptr<VorbisReader> Open(std::string_view bytes, std::string* error);
    virtual ~VorbisReader() = default;

    virtual int channels() const = 0;
    virtual long rate() const = 0;
    // The length the stream states, in frames; negative when it states none.
    virtual std::int64_t statedFrames() const = 0;
    // Up to `maxFrames` frames of interleaved samples into `out`: the frames read, 0 at the
    // end, negative with the reason when the stream is damaged.
    virtual long Read(std::int16_t* out, int maxFrames, std::string* error) = 0;
};

}  // namespace mv
