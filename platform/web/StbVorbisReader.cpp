// The web build's VorbisReader: stb_vorbis over the clips packed into the site at build time.
#include "platform/data/VorbisReader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace mv {

namespace {

class StbVorbisReader : public VorbisReader {
public:
    // Takes over the decoder, which the destructor closes; a copy would close it a second time,
    // hence the deleted copies.
    explicit StbVorbisReader(stb_vorbis* v) : v_(v), info_(stb_vorbis_get_info(v)) {}
    ~StbVorbisReader() override { stb_vorbis_close(v_); }
    StbVorbisReader(const StbVorbisReader&) = delete;
    StbVorbisReader& operator=(const StbVorbisReader&) = delete;

    int channels() const override { return info_.channels; }
    long rate() const override { return static_cast<long>(info_.sample_rate); }
    // These are samples per channel, so frames; stb_vorbis gives 0 when it cannot find the length.
    std::int64_t statedFrames() const override { return stb_vorbis_stream_length_in_samples(v_); }
    // Decodes at most one Vorbis packet a call, so fewer than maxFrames does not mean the end.
    // What a packet holds beyond maxFrames is dropped, not kept for the next call.
    long Read(std::int16_t* out, int maxFrames, std::string* error) override {
        // The room goes in as single samples and the answer comes back in frames: for stereo, 4096
        // frames are passed as 8192, and a packet of 1024 frames returns 1024.
        const int got = stb_vorbis_get_frame_short_interleaved(v_, info_.channels, out,
                                                               maxFrames * info_.channels);
        if (got == 0 && stb_vorbis_get_error(v_) != VORBIS__no_error &&
            stb_vorbis_get_error(v_) != VORBIS_unexpected_eof) {
            *error = "Vorbis stream is damaged";
            return -1;
        }
        return got;
    }

private:
    stb_vorbis* v_;
    stb_vorbis_info info_;
};

}  // namespace

std::unique_ptr<VorbisReader> VorbisReader::Open(std::string_view bytes, std::string* error) {
    int code = 0;
    // The decoder reads the compressed bytes in place, so they must outlive the reader.
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) {
        if (error)
            *error = "Ogg Vorbis stream cannot be read (error " + std::to_string(code) + ")";
        return nullptr;
    }
    return std::make_unique<StbVorbisReader>(v);
}

}  // namespace mv
