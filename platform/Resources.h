// Text resources and sound clips, addressed by a path without extension ("Languages/0/name").
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Audio.h"

namespace mv {

class Resources {
public:
    virtual ~Resources() = default;
    // The text, or nothing when the resource does not exist.
    virtual std::optional<std::string> LoadText(std::string_view path) = 0;
    // A newly decoded clip, or null when it does not exist or cannot be read.
    virtual std::shared_ptr<Clip> LoadClip(std::string_view path) = 0;
    // The bytes of a file named with its extension ("fonts/DejaVuSans.ttf"), or nothing.
    virtual std::optional<std::string> LoadBytes(std::string_view /*path*/) { return std::nullopt; }
};

// Reads <root>/<path>.txt and <root>/<path>.ogg (or .wav).
class FolderResources : public Resources {
public:
    explicit FolderResources(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> LoadText(std::string_view path) override;
    std::shared_ptr<Clip> LoadClip(std::string_view path) override;
    std::optional<std::string> LoadBytes(std::string_view path) override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Decoders, shared with tools and tests.
std::shared_ptr<Clip> DecodeOgg(const std::filesystem::path& file);
std::shared_ptr<Clip> DecodeWav(const std::filesystem::path& file);

}  // namespace mv
