// The shipped data folder, with every outside address set so that every link and row shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Resources.h"
#include "tests/support/Files.h"

namespace mv::test {

inline const std::filesystem::path kAssets = std::filesystem::path(MIRVANE_SOURCE_DIR) / "assets";
// The language slots that ship voices and introduction rows.
inline constexpr int kLearnable[] = {0, 1, 2, 3, 4, 5, 6};

// The learned languages whose words and clips came last: the store's "dest" and
// "pt_variant", and their folder of words under assets/Languages.
struct ShippedLearned {
    const char* name;
    int dest;
    int ptVariant;
    const char* folder;
};
inline constexpr ShippedLearned kNewLearned[] = {
    {"Russian", 1, 0, "1"}, {"Ukrainian", 5, 0, "5"}, {"BrazilianPortuguese", 6, 1, "6/br"}};
inline void PrintTo(const ShippedLearned& c, std::ostream* os) {
    *os << c.name;
}

// The shipped written numbers of a folder of words, line by line.
inline std::vector<std::string> ShippedWrittenNumbers(const std::string& folder) {
    std::ifstream in(kAssets / "Languages" / folder / "phrases.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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
