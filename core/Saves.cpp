// Settings and progress in the persistent store.
//
// What comes back from the store is checked before the game relies on it: a file edited by
// hand, written by another version or partly damaged must not pick a language that does
// not exist, index past a table or make a chooser list without end. Anything out of its
// range reads as that setting's default.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/Main.h"
#include "platform/data/Store.h"
#include "platform/scene/Engine.h"

namespace mv {

namespace {

// Far beyond anything playable (level lengths grow by ten frames per master level); the
// play screen names every unlocked master level, so a wild value must not reach it.
constexpr int kMaxCount = Main::kSavedCountMax;

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const std::string& Main::StoredKey(std::string_view key, bool personal) const {
    if (storedKey_.capacity() < 64)
        storedKey_.reserve(64);
    storedKey_.clear();
    if (personal) {
        char user[16];
        const int n = std::snprintf(user, sizeof user, "%d_", gameUser);
        storedKey_.append(user, static_cast<std::size_t>(n));
    }
    storedKey_.append(key);
    return storedKey_;
}

int Main::SavesLoad(std::string_view key, int def, bool personal) {
    return engine().store().Get(StoredKey(key, personal)).value_or(def);
}

int Main::SavesLoadInRange(std::string_view key, int def, int lo, int hi) {
    const int v = SavesLoad(key, def, true);
    return v >= lo && v <= hi ? v : def;
}

void Main::SavesSave(std::string_view key, int val, bool personal) {
    engine().store().Set(StoredKey(key, personal), val);
}

int Main::SavesAdd(std::string_view key, int known, int delta, int hi) {
    Store& store = engine().store();
    // A stored value out of range is replaced, not added to: a delta could bring it back
    // into range as a count nobody made.
    const std::optional<int> stored = store.Get(StoredKey(key, true));
    if (!stored || (*stored >= 0 && *stored <= hi)) {
        const int sum = store.Add(StoredKey(key, true), delta);
        if (sum >= 0 && sum <= hi)
            return sum;
    }
    const int own = SaturatingAdd(known, delta);
    SavesSave(key, own, true);
    return own;
}

int Main::SavesRaise(std::string_view key, int value, int hi) {
    Store& store = engine().store();
    const std::optional<int> stored = store.Get(StoredKey(key, true));
    if (!stored || (*stored >= 0 && *stored <= hi)) {
        const int kept = store.Raise(StoredKey(key, true), value);
        if (kept >= value && kept <= hi)
            return kept;
    }
    SavesSave(key, value, true);
    return value;
}

void Main::SavesLoadAll() {
    // The language lists come from the scan of the shipped folders, done before this.
    gameLangSrc = SavesLoad("src", 0, true);
    if (!Contains(langSrcArray, gameLangSrc))
        gameLangSrc = 0;
    gameLangDest = SavesLoad("dest", 0, true);
    if (!Contains(langDestArray, gameLangDest))
        gameLangDest = 0;
    gameLevelSize = SavesLoadInRange("size", 1, 0, static_cast<int>(gameLevelSizeArray.size()) - 1);
    gameVoiceVolume = SavesLoadInRange("voice", 5, 0, 5);
    gameCues = SavesLoadInRange("cues", 1, 0, 1);
    gameVoiceSpeed = SavesLoadInRange("voice_speed", kVoiceNormal, kVoiceNormal, kVoiceSlow);
    gameControlSensitivity = SavesLoadInRange("control", 5, 0, 10);
    gameGraphics = SavesLoadInRange("video", 1, 0, 3);
    gameFPS = SavesLoadInRange("fps", 1, 0, static_cast<int>(gameFPSArray.size()) - 1);
    gamePtVariant = SavesLoadInRange("pt_variant", PtVariantDefault(), 0, 1);
}

void Main::SavesLoadProgress() {
    const std::string L = std::to_string(gameLangDest);
    gamePart = SavesLoadInRange("part_" + L, 0, 0, 1);
    gameLevel = SavesLoadInRange("level_" + L, 0, 0, kMaxCount);
    progressAdded = SavesLoadInRange("progress_added_" + L, 0, 0, kMaxCount);
    progressMaster = SavesLoadInRange("progress_master_" + L + "_" + std::to_string(gamePart), 0, 0,
                                      kSavedMasterMax);
    // The play screen offers the introduction levels but the last, nine and nine free
    // levels and the unlocked master levels; a level past those could not be shown.
    const int introCount = static_cast<int>(IntroRow().size());
    const int offered = std::max(introCount - 1, 0) + 18 + progressMaster + 1;
    if (gameLevel >= offered)
        gameLevel = 0;
    NumberRecordLoad();
}

void Main::NumberRecordLoad() {
    const std::string prefix = StoredKey({}, true);
    numberRecords = LoadNumberRecords(engine().store(), prefix, gameLangDest);
}

void Main::NumberRecordSave() {
    const std::string prefix = StoredKey({}, true);
    SaveNumberRecords(engine().store(), prefix, numberRecords);
}

void Main::NumberRecordSaveNumber(int number) {
    // The user slot's prefix is a few characters: the copy stays in the string's own room.
    const std::string prefix = StoredKey({}, true);
    numberRecordWriter.Write(engine().store(), prefix, numberRecords, number);
}

void Main::DaysCount(bool right) {
    const std::string prefix = StoredKey({}, true);
    dayRecordWriter.Count(engine().store(), prefix, numberRecords.lang, Today(), right);
}

int Main::Today() {
    return engine().system.today();
}

int Main::DaysStreak() {
    return PlayStreak(engine().store(), StoredKey({}, true), Today());
}

std::array<DayCounts, kChartDays> Main::DaysLast() {
    return LastDays(engine().store(), StoredKey({}, true), gameLangDest, Today());
}

}  // namespace mv
