// Resource fixture: texts and clips held in memory, so tests choose every clip length.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/Resources.h"
#include "screens/Phrases.h"

namespace mv::test {

class FakeResources : public Resources {
public:
    std::map<std::string, std::string, std::less<>> texts;
    // Clip lengths in seconds by path; the clips hold silence of that length at 1000 Hz.
    std::map<std::string, float, std::less<>> clips;
    int clipsLoaded = 0;

    // The answer cues, as long as the shipped ones.
    FakeResources() {
        clips["Sounds/won"] = 0.16f;
        clips["Sounds/lost"] = 0.24f;
    }

    std::optional<std::string> LoadText(std::string_view path) override {
        auto it = texts.find(path);
        if (it == texts.end())
            return std::nullopt;
        return it->second;
    }
    // Files named with their extension that a test supplies ("config.ini"); the others,
    // such as the fonts, come from the source tree's assets, as the game ships them.
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::string> LoadBytes(std::string_view path) override {
        if (auto it = files.find(path); it != files.end())
            return it->second;
        return FolderResources(MIRVANE_SOURCE_DIR "/assets").LoadBytes(path);
    }
    // Folders whose clips come on demand, with how far they are; a folder not named here is
    // ready. A clip of a folder that is not ready loads as missing.
    std::map<std::string, FolderFetch, std::less<>> fetches;
    int fetchAsks = 0;
    std::vector<std::string> retried;
    std::set<std::string, std::less<>> asked;  // every folder asked for
    FolderFetch Fetch(std::string_view folder) override {
        ++fetchAsks;
        asked.emplace(folder);
        auto it = fetches.find(folder);
        return it == fetches.end() ? FolderFetch{} : it->second;
    }
    void Retry(std::string_view folder) override { retried.emplace_back(folder); }
    bool FetchesOnDemand() const override { return !fetches.empty(); }

    std::shared_ptr<Clip> LoadClip(std::string_view path) override {
        for (const auto& [folder, state] : fetches) {
            if (!state.ready && path.substr(0, folder.size() + 1) == folder + "/")
                return nullptr;
        }
        auto it = clips.find(path);
        if (it == clips.end())
            return nullptr;
        ++clipsLoaded;
        return std::make_shared<Clip>(
            std::vector<std::int16_t>(static_cast<std::size_t>(it->second * 1000.0f + 0.5f)), 1000);
    }

    // A learnable language in `slot`: numbers 0..99 written as digits, every clip
    // `clipLength` seconds long, a name file and a short interface file.
    void AddLanguage(int slot, float clipLength = 1.0f) {
        const std::string dir = "Languages/" + std::to_string(slot);
        std::string phrases, interface;
        for (int k = 0; k < 100; ++k) {
            phrases += "n" + std::to_string(k) + "\n";
            clips[dir + "/" + std::to_string(k)] = clipLength;
        }
        for (int k = 1; k <= screens::kPhraseLast; ++k)
            interface += "text " + std::to_string(k) + "\n";
        texts[dir + "/phrases"] = phrases;
        texts[dir + "/interface"] = interface;
        texts[dir + "/name"] = "L0\nL1\nL2\nL3\nL4\nL5\nL6\n";
    }
};

// Only the files it is given; everything else is missing.
class BytesOnly : public Resources {
public:
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
    std::shared_ptr<Clip> LoadClip(std::string_view) override { return nullptr; }
    std::optional<std::string> LoadBytes(std::string_view path) override {
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
};

}  // namespace mv::test
