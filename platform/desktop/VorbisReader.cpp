/*
 * Decodes an Ogg Vorbis stream held in memory into interleaved 16-bit samples through
 * libvorbisfile. VorbisReader::Open hands out a reader only once the library has accepted the
 * headers and found a single logical stream. From then on Read pulls samples, and the library
 * fetches its input through callbacks that share one position in the bytes. The bytes are viewed,
 * not copied, so they must outlive the reader.
 */
#include "platform/data/VorbisReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The static callback tables in the header would be unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace mv {

namespace {

struct MemorySource {
    std::string_view bytes;
    std::size_t pos = 0;
};

std::size_t MemoryRead(void* out, std::size_t size, std::size_t count, void* source) {
    auto& s = *static_cast<MemorySource*>(source);
    if (size == 0)
        return 0;
    // Whole items only: with 10 bytes left, size 4 and count 5 this gives 2 items and leaves 2
    // bytes unread. The subtraction cannot wrap because MemorySeek keeps pos within the bytes.
    const std::size_t items = std::min(count, (s.bytes.size() - s.pos) / size);
    std::memcpy(out, s.bytes.data() + s.pos, items * size);
    s.pos += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<MemorySource*>(source);
    const auto size = static_cast<ogg_int64_t>(s.bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(s.pos);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // Compared this way round so that base + offset is only added once it is known to fit. With
    // 100 bytes and pos 40, SEEK_CUR takes offsets from -40 to 60; landing exactly on the end is
    // allowed.
    if (offset < -base || offset > size - base)
        return -1;
    s.pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->pos);
}

std::string OpenProblem(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "Ogg stream holds no Vorbis audio";
        case OV_EVERSION:
            return "Vorbis version is not supported";
        case OV_EBADHEADER:
            return "Vorbis header is damaged";
        default:
            return "Ogg Vorbis stream cannot be read (error " + std::to_string(code) + ")";
    }
}

class VorbisFileReader : public VorbisReader {
public:
    explicit VorbisFileReader(std::string_view bytes) : source_{bytes} {}
    ~VorbisFileReader() override {
        if (open_)
            ov_clear(&file_);
    }
    // The library keeps the address of source_, so a copy would go on reading through the original
    // object.
    VorbisFileReader(const VorbisFileReader&) = delete;
    VorbisFileReader& operator=(const VorbisFileReader&) = delete;

    bool Open(std::string* error) {
        // No close callback: the bytes belong to the caller, and ov_clear has nothing to close.
        const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
        // On failure libvorbisfile has already cleared the file itself.
        const int result = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks);
        // Set before the checks below, so that a stream refused by them is still cleared by the
        // destructor.
        open_ = result == 0;
        if (!open_) {
            *error = OpenProblem(result);
            return false;
        }
        // Links of a chain may differ in channels and rate, while info_ describes just the first.
        if (ov_streams(&file_) != 1) {
            *error = "Ogg file chains " + std::to_string(ov_streams(&file_)) + " streams";
            return false;
        }
        // Points into memory owned by file_, valid until ov_clear.
        info_ = ov_info(&file_, 0);
        if (!info_) {
            *error = "Vorbis header is damaged";
            return false;
        }
        return true;
    }

    int channels() const override { return info_->channels; }
    long rate() const override { return info_->rate; }
    std::int64_t statedFrames() const override {
        return ov_pcm_total(const_cast<OggVorbis_File*>(&file_), 0);
    }
    // Returns frames, not bytes or samples: often fewer than asked for, 0 at the end, -1 on
    // damage. Here `error` must not be null.
    long Read(std::int16_t* out, int maxFrames, std::string* error) override {
        int link = 0;
        const int bytes = maxFrames * channels() * static_cast<int>(sizeof(std::int16_t));
        const long got = ov_read(&file_, reinterpret_cast<char*>(out), bytes, /*bigendianp=*/0,
                                 /*word=*/2, /*sgned=*/1, &link);
        if (got < 0) {
            *error = got == OV_HOLE ? "Vorbis stream is damaged (a gap in its pages)"
                                    : "Vorbis stream is damaged";
            return -1;
        }
        if (link != 0) {
            *error = "Ogg file chains more than one stream";
            return -1;
        }
        // The reverse of the sum above: 4096 bytes of stereo are 4096 / (2 * 2) = 1024 frames.
        return got / (static_cast<long>(sizeof(std::int16_t)) * channels());
    }

private:
    MemorySource source_;
    OggVorbis_File file_{};
    const vorbis_info* info_ = nullptr;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<VorbisReader> VorbisReader::Open(std::string_view bytes, std::string* error) {
    auto r = std::make_unique<VorbisFileReader>(bytes);
    std::string why;
    // The reason goes to a local string first, since the caller's `error` may be null.
    if (!r->Open(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return r;
}

}  // namespace mv
