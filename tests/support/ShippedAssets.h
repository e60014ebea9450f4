// The shipped data folder, with every outside address set so that every link and row shows.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Resources.h"
#include "tests/support/Files.h"

namespace mv::test {

inline const std::filesystem::path kAssets = std::filesystem::path(MIRVANE_SOURCE_DIR) / "assets";
// The language slots that ship voices and introduction rows.
inline constexpr int kLearnable[] = {0, 1, 2, 3, 4, 5, 6};

// A shipped voice clip: its file, and its bytes.
inline std::filesystem::path AssetClipFile(int slot, int k) {
    return kAssets / "Languages" / std::to_string(slot) / (std::to_string(k) + ".ogg");
}
inline std::string AssetClip(int slot, int k) {
    return ReadAll(AssetClipFile(slot, k));
}

class ShippedWithAddresses : public FolderResources {
public:
    // Silent clips stand in for the real ones where decoding a hundred per language change
    // would only slow a test down.
    explicit ShippedWithAddresses(bool silentClips = false)
        : FolderResources(MIRVANE_SOURCE_DIR "/assets"), silentClips_(silentClips) {}
    std::optional<std::string> LoadBytes(std::string_view path) override {
        if (path == "config.ini") {
            return std::string(
                "site = https://maker.test\ncontact = hello@maker.test\n"
                "app_mirvane = test.mirvane\napp_caspiro = test.caspiro\n"
                "app_tembrel = test.tembrel\napp_tembrelmulti = test.tembrelmulti\n");
        }
        return FolderResources::LoadBytes(path);
    }
    std::shared_ptr<Clip> LoadClip(std::string_view path) override {
        if (silentClips_)
            return std::make_shared<Clip>(std::vector<std::int16_t>(100), 1000);
        return FolderResources::LoadClip(path);
    }
    // What every fetch of voices says (they are ready unless a test says otherwise).
    FolderFetch fetch;
    FolderFetch Fetch(std::string_view) override { return fetch; }

private:
    bool silentClips_;
};

}  // namespace mv::test
