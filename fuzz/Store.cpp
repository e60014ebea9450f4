// A settings store file. The input becomes the store file (one temporary folder per process,
// emptied before each input: a damaged store is moved aside, never deleted), the game reads
// its settings and progress from it through its own range checks, saves one value and
// closes it. Whatever a plain SQLite reader gets from the input, the store must hold too:
// a salvage keeps at least that.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "fuzz/FuzzTargets.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/scene/Engine.h"

namespace mv::fuzz {

namespace {

namespace fs = std::filesystem;

// The game holds its store for the whole session; each input brings a new one.
class ForwardStore : public mv::Store {
public:
    mv::Store* target = nullptr;
    bool Has(std::string_view key) const override { return Use().Has(key); }
    std::optional<std::int32_t> Get(std::string_view key) const override { return Use().Get(key); }
    void Set(std::string_view key, std::int32_t value) override { Use().Set(key, value); }
    std::int32_t Add(std::string_view key, std::int32_t delta) override {
        return Use().Add(key, delta);
    }
    std::vector<std::int32_t> AddMany(
        std::span<const std::pair<std::string, std::int32_t>> deltas) override {
        return Use().AddMany(deltas);
    }

private:
    mv::Store& Use() const { return target ? *target : idle_; }
    mutable MemoryStore idle_;
};

struct StoreGame {
    StoreGame() {
        std::string pattern = (fs::temp_directory_path() / "mirvane-fuzz-store-XXXXXX").string();
        Expect(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        dir = pattern;
        std::string plain = (fs::temp_directory_path() / "mirvane-fuzz-plain-XXXXXX").string();
        Expect(mkdtemp(plain.data()) != nullptr, "no temporary folder");
        plainDir = plain;
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    ~StoreGame() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(plainDir, ec);
    }
    void Empty() {
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        for (const fs::directory_entry& e : fs::directory_iterator(plainDir))
            fs::remove_all(e.path());
    }
    fs::path dir;
    // Where the plain reader reads its own copy, apart from the game's folder.
    fs::path plainDir;
    ForwardStore store;
    FolderResources resources{MIRVANE_SOURCE_DIR "/assets"};
    std::unique_ptr<Session> session;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// key -> every value a plain reader gets for it from `file`: a scan of the table past its
// index, as far as it goes, of the rows the game could have written (a text key, a 32-bit
// value).
std::map<std::string, std::vector<std::int32_t>> PlainRead(const fs::path& file) {
    std::map<std::string, std::vector<std::int32_t>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // As the game's own reader: no cell beyond what any key needs.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 64 << 10);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            for (int n = 0; n < 100000 && sqlite3_step(stmt) == SQLITE_ROW; ++n) {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT ||
                    sqlite3_column_type(stmt, 1) != SQLITE_INTEGER ||
                    v < std::numeric_limits<std::int32_t>::min() ||
                    v > std::numeric_limits<std::int32_t>::max()) {
                    continue;
                }
                const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                rows[std::string(key ? key : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)))]
                    .push_back(static_cast<std::int32_t>(v));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// A file of ours whose header says UTF-16: the game writes UTF-8 only, so its salvage reads
// the keys as such, which a plain reader turns into others.
bool OursClaimingUtf16(std::string_view bytes) {
    if (bytes.size() < 100)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto field = [&](std::size_t at) {
        return (std::uint32_t{p[at]} << 24) | (std::uint32_t{p[at + 1]} << 16) |
               (std::uint32_t{p[at + 2]} << 8) | p[at + 3];
    };
    return field(68) == SqliteStore::kApplicationId && (field(56) & 3) >= 2;
}

bool Contains(const std::vector<int>& list, int value) {
    for (int v : list) {
        if (v == value)
            return true;
    }
    return false;
}

void In(int value, int lo, int hi, const char* what) {
    Expect(value >= lo && value <= hi, what);
}

}  // namespace

void Store(std::string_view bytes) {
    static StoreGame game;
    game.Empty();
    const fs::path file = game.dir / "settings.sqlite3";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Expect(static_cast<bool>(out), "the input could not be written");
    }
    const fs::path plainCopy = game.plainDir / "copy";
    fs::copy_file(file, plainCopy);
    const auto plain = PlainRead(plainCopy);
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, &error);
    if (!store) {
        Expect(!error.empty(), "a store refused without a reason");
        // Someone else's file is left exactly as it was, with nothing made beside it.
        Expect(ReadAll(file) == bytes, "a refused file was changed");
        for (const fs::directory_entry& e : fs::directory_iterator(game.dir))
            Expect(e.path() == file, "a refused file got a file beside it");
        return;
    }
    // A damaged store of ours is moved aside whole, never lost.
    for (const fs::directory_entry& e : fs::directory_iterator(game.dir)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            Expect(ReadAll(e.path()) == bytes, "a damaged store was not kept as it was");
    }
    if (!OursClaimingUtf16(bytes)) {
        for (const auto& [key, values] : plain) {
            const auto kept = store->Get(key);
            Expect(kept && std::find(values.begin(), values.end(), *kept) != values.end(),
                   "a value a plain read gives was not kept");
        }
    }
    game.store.target = store.get();

    Main& m = game.session->main();
    m.gameUser = 0;
    m.SavesLoadAll();
    Expect(m.gameLangSrc == 0 || Contains(m.langSrcArray, m.gameLangSrc),
           "a language to learn from that does not exist");
    Expect(m.gameLangDest == 0 || Contains(m.langDestArray, m.gameLangDest),
           "a language to learn that does not exist");
    In(m.gameLevelSize, 0, static_cast<int>(m.gameLevelSizeArray.size()) - 1, "level size");
    In(m.gameVoiceVolume, 0, 5, "voice volume");
    In(m.gameControlSensitivity, 0, 10, "control sensitivity");
    In(m.gameGraphics, 0, 3, "graphics preset");
    In(m.gameFPS, 0, static_cast<int>(m.gameFPSArray.size()) - 1, "frame rate");
    m.SavesLoadProgress();
    In(m.gamePart, 0, 1, "part");
    In(m.progressMaster, 0, 999, "unlocked master levels");
    Expect(m.gameLevel >= 0 && m.progressAdded >= 0, "negative level or progress");

    // What is saved reads back, whatever the file held before.
    m.SavesSave("voice", 3, true);
    Expect(store->Get("0_voice") == 3, "a saved value does not read back");
    // A counter adds to what the file held, or counts from 0 where that was no 32-bit value.
    const std::int32_t stars = store->Get("0_stars").value_or(0);
    Expect(store->Add("0_stars", 1) == SaturatingAdd(stars, 1), "a counter does not add");
    Expect(store->Get("0_stars") == SaturatingAdd(stars, 1), "an added counter does not read back");

    game.store.target = nullptr;
    store.reset();
}

}  // namespace mv::fuzz
