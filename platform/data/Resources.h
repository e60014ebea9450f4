// Text resources and sound clips, addressed by a path without extension ("Languages/0/name").
// Every file under the data folder is outside input: it is read only when it is a regular file
// within the size limit of its kind, and decoded only after its signature and header checked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/Clip.h"

namespace mv {

// Size limits per kind of file, far above what the game ships (texts about 1.3 KB, clips
// about 12 KB, fonts about 760 KB, pictures about 60 KB) and far below what would hurt.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;      // texts, config.ini
inline constexpr std::size_t kMaxClipBytes = std::size_t{4} << 20;      // .ogg, .wav
inline constexpr std::size_t kMaxFontBytes = std::size_t{16} << 20;     // .ttf, .otf
inline constexpr std::size_t kMaxPictureBytes = std::size_t{16} << 20;  // .png

// What a clip may be. Voice clips last 0.2 to 1.6 s; a longer one would stall the frame
// layout, an odd rate or channel count means a damaged header.
inline constexpr int kMaxClipChannels = 2;
inline constexpr int kMinClipRate = 8000;
inline constexpr int kMaxClipRate = 96000;
inline constexpr int kMaxClipSeconds = 10;

struct FileRead {
    enum class Status { Ok, Missing, Refused };
    Status status = Status::Missing;
    std::string bytes;
    std::string error;  // why it was refused
    bool ok() const { return status == Status::Ok; }
};

// Reads `file` when it is a regular file (a link to one is fine) of at most `limit` bytes.
// Never blocks on a pipe or device and never reads more than `limit` bytes, even from a file
// that grows while it is read.
FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t limit);

// How far the files of a folder that comes on demand have come (see Resources::Fetch).
struct FolderFetch {
    bool ready = true;      // every file of the folder can be loaded now
    bool failed = false;    // the fetch stopped short (no network, a cut download)
    float progress = 1.0f;  // the share of its bytes received, 0 to 1
};

class Resources {
public:
    virtual ~Resources() = default;
    // The clips under `folder` ("Languages/2") may come later than everything else: a web
    // build fetches each learned language's voices only once that language is chosen. Asking
    // starts their fetch the first time and says how far it is (the game asks every frame
    // while it waits); until it says ready, a clip of the folder loads as missing. A fetch
    // that failed stays failed until Retry. Folders on disk are always ready.
    virtual FolderFetch Fetch(std::string_view /*folder*/) { return {}; }
    // Whether some folders come on demand, so that asking for one may cost a download: the
    // game then asks only for the voices it is sure to need.
    virtual bool FetchesOnDemand() const { return false; }
    // Starts a failed fetch of `folder` again; nothing for one that did not fail.
    virtual void Retry(std::string_view /*folder*/) {}
    // The text, or nothing when the resource does not exist.
    virtual std::optional<std::string> LoadText(std::string_view path) = 0;
    // A new clip, or null when it does not exist or cannot be read. It may be one that
    // decodes on first use (see Clip): loading stays quick, and a clip whose damage shows only
    // when it is decoded is then not usable.
    virtual std::shared_ptr<Clip> LoadClip(std::string_view path) = 0;
    // The bytes of a file named with its extension ("fonts/DejaVuSans.ttf"), or nothing.
    virtual std::optional<std::string> LoadBytes(std::string_view /*path*/) { return std::nullopt; }
};

// Reads <root>/<path>.txt and <root>/<path>.ogg (or .wav). A file that is refused or cannot
// be decoded counts as missing; the first time, one line on stderr says which and why.
// An Ogg Vorbis clip is checked here as far as its page framing (a clip cut short is missing at
// once) and decoded on first use: the line for a clip damaged within its pages comes when it
// is decoded, from the thread that decodes it. A WAV clip is only copied: it is decoded here.
class FolderResources : public Resources {
public:
    explicit FolderResources(std::filesystem::path root);
    std::optional<std::string> LoadText(std::string_view path) override;
    std::shared_ptr<Clip> LoadClip(std::string_view path) override;
    std::optional<std::string> LoadBytes(std::string_view path) override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::optional<std::string> Read(const std::string& relative, std::size_t limit);
    void Report(const std::string& relative, const std::string& why);

    // The files named on stderr so far, shared with the clips still to be decoded.
    struct Reports;

    std::filesystem::path root_;
    std::shared_ptr<Reports> reports_;
};

// Decodes a whole clip held in memory: Ogg Vorbis ("OggS") or 16-bit PCM WAV ("RIFF"/"WAVE"),
// mixed down to mono. Null for anything else or anything beyond the limits above, with the
// reason in `error`. Pure: no state outside its arguments.
std::shared_ptr<Clip> DecodeClip(std::string_view bytes, std::string* error = nullptr);

}  // namespace mv
