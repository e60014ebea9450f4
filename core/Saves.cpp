// Settings and progress in the persistent store.
#include <string>

#include "core/Main.h"
#include "platform/Engine.h"

namespace mv {

std::string Main::StoredKey(const std::string& key, bool personal) const {
    return personal ? std::to_string(gameUser) + "_" + key : key;
}

int Main::SavesLoad(const std::string& key, int def, bool personal) {
    return engine().store().Get(StoredKey(key, personal)).value_or(def);
}

void Main::SavesSave(const std::string& key, int val, bool personal) {
    engine().store().Set(StoredKey(key, personal), val);
}

void Main::SavesLoadAll() {
    gameLangSrc = SavesLoad("src", 0, true);
    gameLangDest = SavesLoad("dest", 0, true);
    gameLevelSize = SavesLoad("size", 1, true);
    gameVoiceVolume = SavesLoad("voice", 5, true);
    gameControlSensitivity = SavesLoad("control", 5, true);
    gameGraphics = SavesLoad("video", 1, true);
    gameFPS = SavesLoad("fps", 1, true);
}

void Main::SavesLoadProgress() {
    const std::string L = std::to_string(gameLangDest);
    gamePart = SavesLoad("part_" + L, 0, true);
    gameLevel = SavesLoad("level_" + L, 0, true);
    progressAdded = SavesLoad("progress_added_" + L, 0, true);
    progressMaster = SavesLoad("progress_master_" + L + "_" + std::to_string(gamePart), 0, true);
}

}  // namespace mv
