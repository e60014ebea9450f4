/*
 * Turns relative resource names into text, raw bytes or sound clips read from a root folder, with
 * one routine that accepts regular files up to a size limit. The loaders check the name, read the
 * file and report on stderr one that exists but is refused or does not decode. WAV content is
 * decoded to mono while loading; Ogg content has its page framing checked, and a function stored
 * in the clip decodes it later. That function may run on another thread, so it shares a
 * mutex-guarded report list with the loader.
 */
#include "platform/data/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/data/VorbisReader.h"

namespace mv {

namespace {

std::string Describe(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

FileRead Refused(std::string why) {
    FileRead r;
    r.status = FileRead::Status::Refused;
    r.error = std::move(why);
    return r;
}

FileRead NotRegular(mode_t mode) {
    return Refused("not a regular file (" + Describe(mode) + ")");
}

std::string TooBig(std::uintmax_t size, std::size_t limit) {
    return std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
           " a file of its kind may have";
}

// A path from the game is relative and never climbs out of the resource root.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return false;
    std::filesystem::path p{std::string(path)};
    // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it would
    // stay inside the root.
    for (const auto& part : p) {
        if (part == "..")
            return false;
    }
    return true;
}

// The limit a file named with its extension is read with.
std::size_t LimitFor(std::string_view path) {
    // The name's ending alone decides, before anything is read. A name with none of these endings,
    // such as "config.ini", gets the text limit.
    auto ends = [&](std::string_view ext) {
        return path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext;
    };
    if (ends(".png"))
        return kMaxPictureBytes;
    if (ends(".ttf") || ends(".otf"))
        return kMaxFontBytes;
    if (ends(".ogg") || ends(".wav"))
        return kMaxClipBytes;
    return kMaxTextBytes;
}

// Lets a decoder give its reason and return null in one statement; error may be null when the
// caller does not want the reason.
std::shared_ptr<Clip> Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return nullptr;
}

bool RateAllowed(long rate) {
    return rate >= kMinClipRate && rate <= kMaxClipRate;
}

// An empty string means both values are in range. The decoders call this before they divide by the
// rate or the channel count, so neither can be zero there.
std::string ChannelsRateProblem(long channels, long rate) {
    if (channels < 1 || channels > kMaxClipChannels)
        return std::to_string(channels) + " channels (1 to " + std::to_string(kMaxClipChannels) +
               " allowed)";
    if (!RateAllowed(rate))
        return "a rate of " + std::to_string(rate) + " Hz (" + std::to_string(kMinClipRate) +
               " to " + std::to_string(kMaxClipRate) + " allowed)";
    return std::string();
}

std::string TooLong(std::uint64_t frames, long rate) {
    return "lasts " + std::to_string(frames / static_cast<std::uint64_t>(rate)) +
           " s or more, longer than the " + std::to_string(kMaxClipSeconds) + " s a clip may last";
}

std::uint64_t MaxFrames(long rate) {
    // Widened before the multiplication, so the product is formed in 64 bits even where long has
    // 32.
    return static_cast<std::uint64_t>(rate) * kMaxClipSeconds;
}

// The cast keeps bytes from 0x80 up from turning negative where char is signed. These readers
// check no bounds; the caller must know the bytes are there.
unsigned U8(std::string_view d, std::size_t at) {
    return static_cast<unsigned char>(d[at]);
}
unsigned U16(std::string_view d, std::size_t at) {
    return U8(d, at) | U8(d, at + 1) << 8;
}
std::uint32_t U32(std::string_view d, std::size_t at) {
    // Little-endian, low half first: the bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
    return static_cast<std::uint32_t>(U16(d, at)) | static_cast<std::uint32_t>(U16(d, at + 2))
                                                        << 16;
}

// --- WAV ---------------------------------------------------------------------------------

std::shared_ptr<Clip> DecodeWav(std::string_view d, std::string* error) {
    // Walks the chunks in file order and returns at the first data chunk, so a format chunk has to
    // come before it. Chunks with other names are skipped by their length.
    int channels = 0;
    long rate = 0;
    std::size_t blockAlign = 0;
    bool haveFormat = false;
    // Skips "RIFF", the size field and "WAVE". DecodeClip has made sure that these 12 bytes exist,
    // so the subtraction in the loop condition cannot wrap; the checks at the end of the loop keep
    // pos within the data.
    std::size_t pos = 12;
    while (d.size() - pos >= 8) {
        const std::string_view id = d.substr(pos, 4);
        const std::size_t len = U32(d, pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t present = d.size() - body;
        if (id == "fmt ") {
            // The fields read below take up the first 16 bytes of the chunk; a longer chunk is
            // accepted and its remainder skipped.
            if (len < 16 || len > present)
                return Fail(error, "WAV format chunk is cut short");
            if (U16(d, body) != 1)
                return Fail(error, "WAV is not plain PCM");
            channels = static_cast<int>(U16(d, body + 2));
            rate = static_cast<long>(U32(d, body + 4));
            blockAlign = U16(d, body + 12);
            const unsigned bits = U16(d, body + 14);
            if (bits != 16)
                return Fail(error, "WAV has " + std::to_string(bits) + "-bit samples (16 allowed)");
            if (std::string why = ChannelsRateProblem(channels, rate); !why.empty())
                return Fail(error, "WAV has " + why);
            // Ties the frame size to the channel count: stereo must have 4. This also keeps
            // blockAlign from being zero when the data length is divided by it.
            if (blockAlign != 2 * static_cast<std::size_t>(channels))
                return Fail(error, "WAV block alignment " + std::to_string(blockAlign) +
                                       " does not fit " + std::to_string(channels) +
                                       " channels of 16 bits");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return Fail(error, "WAV samples come before their format");
            // The claim is checked before anything is sized by it.
            const std::uint64_t frames = len / blockAlign;
            if (frames > MaxFrames(rate))
                return Fail(error, "WAV " + TooLong(frames, rate));
            if (len > present)
                return Fail(error, "WAV data chunk claims " + std::to_string(len) +
                                       " bytes, the file holds " + std::to_string(present));
            if (frames == 0)
                return Fail(error, "WAV has no samples");
            std::vector<std::int16_t> mono(static_cast<std::size_t>(frames));
            for (std::size_t i = 0; i < mono.size(); ++i) {
                int sum = 0;
                for (int c = 0; c < channels; ++c) {
                    // The cast to a signed type brings back the sign, so 0xFFFF counts as -1 and
                    // not 65535. In stereo, the second channel of frame 3 is at offset 3 * 4 + 2 =
                    // 14 in the chunk.
                    sum += static_cast<std::int16_t>(
                        U16(d, body + i * blockAlign + 2 * static_cast<std::size_t>(c)));
                }
                // The average of 16-bit values fits in 16 bits again. Division rounds toward zero:
                // 1000 and -501 sum to 499 and give 249.
                mono[i] = static_cast<std::int16_t>(sum / channels);
            }
            return std::make_shared<Clip>(std::move(mono), static_cast<int>(rate));
        }
        // A skipped chunk that claims more than the file holds ends the walk; moving on would put
        // pos past the end.
        if (len > present)
            break;
        pos = body + len;
        // Chunks start at even offsets, so an odd length is followed by a pad byte: a 5-byte chunk
        // with its body at 20 ends at 25, and the next starts at 26. A pad byte left off at the
        // very end of the file is tolerated.
        if (len & 1) {
            if (pos == d.size())
                break;
            ++pos;
        }
    }
    return Fail(error, haveFormat ? "WAV has no data chunk" : "WAV has no format chunk");
}

// --- Ogg Vorbis ----------------------------------------------------------------------------

// The page framing of the whole buffer: pages back to back from the first byte, the last one
// complete and marked as the end of its stream. A clip cut short or padded with other bytes
// fails here with a plain reason; libvorbisfile would skip what it cannot read and play a
// part of the word.
std::string OggFramingProblem(std::string_view d) {
    constexpr std::size_t kHeader = 27;
    std::size_t pos = 0;
    unsigned flags = 0;
    while (pos < d.size()) {
        const std::size_t left = d.size() - pos;
        // Near the end this may be shorter than four bytes. It is compared with as much of "OggS"
        // as there is, so a tail of "Og" is reported as cut short and other leftovers as damage.
        const std::string_view signature = d.substr(pos, 4);
        if (signature != std::string_view("OggS").substr(0, signature.size()) ||
            (left > 4 && d[pos + 4] != 0)) {
            return "Ogg stream is damaged at byte " + std::to_string(pos);
        }
        if (left < kHeader)
            return "Ogg stream is cut short";
        // Overwritten by each page, so after the loop it holds the flags of the last one. Empty
        // input leaves it 0 and fails the end-of-stream check.
        flags = U8(d, pos + 5);
        const std::size_t segments = U8(d, pos + 26);
        if (left - kHeader < segments)
            return "Ogg stream is cut short";
        // The page does not state its body size; it is the sum of the segment table. Three
        // segments of 255, 255 and 10 bytes make a body of 520.
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += U8(d, pos + kHeader + s);
        // Subtracted from what is left instead of added to pos, and in this order: the checks
        // above ensure that neither subtraction wraps.
        if (left - kHeader - segments < body)
            return "Ogg stream is cut short";
        pos += kHeader + segments + body;
    }
    if (!(flags & 0x04))
        return "Ogg stream is cut short (no end-of-stream page)";
    return std::string();
}

bool IsOgg(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "OggS";
}

// Checks run from cheap to costly: framing, then the stream's header values, then the samples
// themselves. The clip's first use comes through here as well, so the framing is checked again
// after LoadClip has done it.
std::shared_ptr<Clip> DecodeOgg(std::string_view bytes, std::string* error) {
    if (std::string why = OggFramingProblem(bytes); !why.empty())
        return Fail(error, why);
    std::string why;
    std::unique_ptr<VorbisReader> f = VorbisReader::Open(bytes, &why);
    if (!f)
        return Fail(error, why);
    const int channels = f->channels();
    const long rate = f->rate();
    if (std::string problem = ChannelsRateProblem(channels, rate); !problem.empty())
        return Fail(error, "Vorbis stream has " + problem);
    const std::uint64_t limit = MaxFrames(rate);
    // Zero and too long are refused here. A negative count passes, and the limit is then kept by
    // the read loop alone.
    const std::int64_t total = f->statedFrames();
    if (total == 0)
        return Fail(error, "Vorbis stream has no samples");
    if (total > 0 && static_cast<std::uint64_t>(total) > limit)
        return Fail(error, "Vorbis stream " + TooLong(static_cast<std::uint64_t>(total), rate));

    std::vector<std::int16_t> mono;
    // The stated length only sizes the first buffer; the stream may still lie about it.
    mono.reserve(static_cast<std::size_t>(total > 0 ? total : 0));
    constexpr int kChunkFrames = 4096;
    // Holds interleaved samples, so its size is frames times channels: 8192 values for stereo.
    // Read is given the frame count, not this size.
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(kChunkFrames * channels));
    for (;;) {
        const long got = f->Read(chunk.data(), kChunkFrames, &why);
        if (got == 0)
            break;
        if (got < 0)
            return Fail(error, why);
        const auto frames = static_cast<std::size_t>(got);
        // Tested before the chunk is appended, so mono never grows past the limit, whatever length
        // the stream stated.
        if (mono.size() + frames > limit)
            return Fail(error, "Vorbis stream " + TooLong(mono.size() + frames, rate));
        for (std::size_t i = 0; i < frames; ++i) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += chunk[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            mono.push_back(static_cast<std::int16_t>(sum / channels));
        }
    }
    if (mono.empty())
        return Fail(error, "Vorbis stream has no samples");
    return std::make_shared<Clip>(std::move(mono), static_cast<int>(rate));
}

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t limit) {
    // Looked at before it is opened, so that no device is ever opened; looked at again on the
    // descriptor, so that a file swapped in between is caught too.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // An absent file is kept apart from one that exists but cannot be used: it carries no
        // reason, and LoadClip goes on to the next extension.
        if (errno == ENOENT || errno == ENOTDIR)
            return FileRead{};
        return Refused(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        return NotRegular(st.st_mode);
    // Non-blocking, so that a pipe swapped in after the look above cannot hold the game.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileRead{};
        return Refused(std::strerror(errno));
    }
    // Closes the descriptor on each return below, the refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return Refused(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return NotRegular(st.st_mode);
    // Tested before the reserve below, so the memory set aside stays within the limit.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit)
        return Refused(TooBig(static_cast<std::uintmax_t>(st.st_size), limit));

    FileRead r;
    r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        // One byte past the limit is enough to know the file has grown beyond it.
        const std::size_t want = std::min(sizeof buffer, limit + 1 - r.bytes.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            // A signal interrupted the read before any data came; the same read is tried again.
            if (errno == EINTR)
                continue;
            return Refused(std::strerror(errno));
        }
        if (got == 0)
            break;
        r.bytes.append(buffer, static_cast<std::size_t>(got));
        if (r.bytes.size() > limit)
            return Refused("grew past the " + std::to_string(limit) +
                           " bytes a file of its kind may have while it was read");
    }
    r.status = FileRead::Status::Ok;
    return r;
}

// Held by shared_ptr, because the decode functions inside clips use it too and may outlive the
// FolderResources that made them.
struct FolderResources::Reports {
    std::mutex mutex;
    std::set<std::string, std::less<>> named;

    void Say(const std::filesystem::path& root, const std::string& relative,
             const std::string& why) {
        std::lock_guard lock(mutex);
        // One line per file name: a later problem with the same file is not printed, even when its
        // reason differs.
        if (!named.insert(relative).second)
            return;
        std::fprintf(stderr, "mirvane: %s: %s; treated as missing\n", (root / relative).c_str(),
                     why.c_str());
    }
};

FolderResources::FolderResources(std::filesystem::path root)
    : root_(std::move(root)), reports_(std::make_shared<Reports>()) {}

void FolderResources::Report(const std::string& relative, const std::string& why) {
    reports_->Say(root_, relative, why);
}

std::optional<std::string> FolderResources::Read(const std::string& relative, std::size_t limit) {
    FileRead r = ReadRegularFile(root_ / relative, limit);
    if (r.status == FileRead::Status::Refused)
        Report(relative, r.error);
    if (!r.ok())
        return std::nullopt;
    // bytes is a member of r, so returning it without the move would copy the whole file.
    return std::move(r.bytes);
}

std::optional<std::string> FolderResources::LoadText(std::string_view path) {
    if (!SafeRelative(path))
        return std::nullopt;
    return Read(std::string(path) + ".txt", kMaxTextBytes);
}

std::optional<std::string> FolderResources::LoadBytes(std::string_view path) {
    if (!SafeRelative(path))
        return std::nullopt;
    return Read(std::string(path), LimitFor(path));
}

// Tries ".ogg" before ".wav". The extension only finds the file; its content then decides how it
// is decoded.
std::shared_ptr<Clip> FolderResources::LoadClip(std::string_view path) {
    if (!SafeRelative(path))
        return nullptr;
    for (const char* ext : {".ogg", ".wav"}) {
        const std::string relative = std::string(path) + ext;
        FileRead r = ReadRegularFile(root_ / relative, kMaxClipBytes);
        if (r.status == FileRead::Status::Missing)
            continue;
        // A refused ".ogg" ends the search: the ".wav" beside it is not tried, so the reported
        // problem is not hidden by a substitute.
        if (r.status == FileRead::Status::Refused) {
            Report(relative, r.error);
            return nullptr;
        }
        // Decoding an Ogg Vorbis clip takes about 0.5 ms, a language has a hundred: it is left
        // to the clip's first use or a warm-up away from the frame (AudioDevice::Prepare).
        if (IsOgg(r.bytes)) {
            // Checked at load, so a truncated file gives null at once. Damage inside well-framed
            // pages shows up later, as a clip that is not usable.
            if (std::string why = OggFramingProblem(r.bytes); !why.empty()) {
                Report(relative, why);
                return nullptr;
            }
            // The bytes move into the clip, which passes them back as the argument. The captures
            // are copies, so the function needs nothing from this object when it runs.
            return std::make_shared<Clip>(std::move(r.bytes), [reports = reports_, root = root_,
                                                               relative](std::string_view bytes) {
                std::string error;
                std::shared_ptr<Clip> clip = DecodeClip(bytes, &error);
                if (!clip)
                    reports->Say(root, relative, error);
                return clip;
            });
        }
        std::string error;
        auto clip = DecodeClip(r.bytes, &error);
        if (!clip)
            Report(relative, error);
        return clip;
    }
    return nullptr;
}

// Goes by the leading bytes. A WAV needs 12 of them, which DecodeWav relies on when it starts its
// walk at offset 12.
std::shared_ptr<Clip> DecodeClip(std::string_view bytes, std::string* error) {
    if (IsOgg(bytes))
        return DecodeOgg(bytes, error);
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return DecodeWav(bytes, error);
    return Fail(
        error, "neither an Ogg Vorbis nor a WAV clip (" + std::to_string(bytes.size()) + " bytes)");
}

}  // namespace mv
