// The record of every number: what a played level leaves in it, what a number was taken for,
// how it reads back from stores old and damaged, and `mirvane --stats`, which prints it
// without touching the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/NumberRecord.h"
#include "platform/desktop/SqliteStore.h"
#include "tests/support/Files.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LaidOutLevel.h"
#include "tests/support/StoredRun.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

int HeardSum(const NumberRecords& r) {
    int sum = 0;
    for (const NumberRecord& n : r.numbers)
        sum += n.heard;
    return sum;
}

int WrongSum(const NumberRecords& r) {
    int sum = 0;
    for (const NumberRecord& n : r.numbers)
        sum += n.wrong;
    return sum;
}

// --- A level played by the pilot ---

struct PlayedCase {
    const char* name;
    int part, level, sizeIndex;
    float miss;
    std::uint64_t seed;
};

void PrintTo(const PlayedCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayedLevel : public ::testing::TestWithParam<PlayedCase> {};

}  // namespace

// Each number's heard and wrong counts are what the level itself showed: every frame asking
// for it, less the ones that raised the score. The same counts are in the store afterwards.
TEST_P(PlayedLevel, RecordMatchesTheLevelsOwnFigures) {
    const PlayedCase& c = GetParam();
    Game g({.seed = c.seed,
            .clipLength = 0.8f,
            .pilot = PilotOptions{.missProbability = c.miss, .seed = c.seed * 31}});
    g.PastIntro();
    Main& m = g.main();
    m.gamePart = c.part;
    m.gameLevel = c.level;
    m.gameLevelSize = c.sizeIndex;
    m.GameLoad();
    const int size = m.LevelSize();
    const bool master = m.levelData.master >= 0;

    // Every frame of the level by the position of its last gate, and the right answers by
    // number, as the score shows them; the frames that left the list without a point, in
    // the order they left it (on a master level, the one in front when it ended).
    std::map<float, int> frames;
    std::map<int, int> right;
    std::map<float, bool> scored;
    std::vector<int> lost;
    // The store's heard counts, as a game started after a kill would read them.
    const auto storedHeard = [&] {
        int sum = 0;
        for (int n = 0; n < kRecordNumbers; ++n)
            sum += g.store.Get("0_record_0_" + std::to_string(n)).value_or(0) / 100000;
        return sum;
    };
    const auto done = [&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish; };
    for (int i = 0; i < 61 * 60 * 30 && !done(); ++i) {
        const int before = m.levelData.framesOk;
        const std::vector<frameStruct> ahead = m.frames;
        const bool playing = m.state == kStatePlaying;
        g.session->Frame();
        for (const frameStruct& f : m.frames)
            frames.emplace(f.lpos, f.num);
        if (m.levelData.framesOk > before) {
            const auto judged = std::find_if(m.frames.begin(), m.frames.end(), [](const auto& f) {
                return f.num >= 0 && f.targets.empty();
            });
            ASSERT_NE(judged, m.frames.end());
            right[judged->num] += 1;
            scored[judged->lpos] = true;
        }
        const bool passed =
            !ahead.empty() && (m.frames.empty() || m.frames.front().lpos != ahead.front().lpos);
        const bool ended = playing && m.state != kStatePlaying && !ahead.empty();
        if ((passed || ended) && ahead.front().num >= 0 && !scored[ahead.front().lpos] &&
            (passed || !ahead.front().targets.empty() || !m.levelData.frameSuccess))
            lost.push_back(ahead.front().num);
        // Each judged frame is in the store at once: a kill would lose nothing judged.
        ASSERT_EQ(storedHeard(), HeardSum(m.numberRecords)) << "frame " << i;
    }
    ASSERT_TRUE(done()) << "the level never reached the finish screen";
    std::vector<int> listed;
    for (const LostFrame& f : m.levelLost)
        listed.push_back(f.number);
    EXPECT_EQ(listed, lost) << "the level's lost list is its lost frames, in order";
    const int framesOk = m.levelData.framesOk;
    const NumberRecords& r = m.numberRecords;

    if (master) {
        // The level ends at the first frame answered wrong: the frames before it count
        // right, that one wrong, and none after it.
        ASSERT_LT(framesOk, size) << "choose a miss probability that ends the level early";
        EXPECT_EQ(HeardSum(r), framesOk + 1);
        EXPECT_EQ(WrongSum(r), 1);
    } else {
        EXPECT_EQ(HeardSum(r), size);
        EXPECT_EQ(WrongSum(r), size - framesOk);
        EXPECT_LT(framesOk, size) << "the pilot should miss some";
        std::map<int, int> heard;
        for (const auto& [pos, num] : frames) {
            if (num >= 0)
                heard[num] += 1;
        }
        for (int n = 0; n < kRecordNumbers; ++n) {
            EXPECT_EQ(r[n].heard, heard[n]) << "number " << n;
            EXPECT_EQ(r[n].wrong, heard[n] - right[n]) << "number " << n;
            EXPECT_EQ(r[n].lastRight > 0, right[n] > 0) << "number " << n;
        }
    }
    EXPECT_EQ(r.heardTotal, HeardSum(r));

    // Written as it was played, read back the same.
    const NumberRecords saved = LoadNumberRecords(g.store, "0_", m.gameLangDest);
    for (int n = 0; n < kRecordNumbers; ++n) {
        EXPECT_EQ(saved[n].heard, r[n].heard) << "number " << n;
        EXPECT_EQ(saved[n].wrong, r[n].wrong) << "number " << n;
        EXPECT_EQ(saved[n].lastRight, r[n].lastRight) << "number " << n;
        EXPECT_EQ(saved[n].lastWrong, r[n].lastWrong) << "number " << n;
        EXPECT_EQ(saved[n].rightStreak, r[n].rightStreak) << "number " << n;
    }
    EXPECT_EQ(saved.heardTotal, r.heardTotal);
}

INSTANTIATE_TEST_SUITE_P(Pilot, PlayedLevel,
                         ::testing::Values(PlayedCase{"IntroductionLevel", 0, 0, 1, 0.3f, 1},
                                           PlayedCase{"LaterIntroductionLevel", 0, 6, 0, 0.2f, 2},
                                           PlayedCase{"FreeLevel", 0, 12, 1, 0.3f, 3},
                                           PlayedCase{"FreeTwoDigitLevel", 1, 20, 1, 0.25f, 4},
                                           PlayedCase{"MasterLevel", 0, 27, 1, 0.2f, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a game killed at any moment has counted: every frame is counted in progress_added
// when it is laid ahead, and in the record when it is judged, in the writes of that frame.
// So while a level is played the store's frames counted pass its heard by exactly the
// number frames laid ahead of the runner, never more than the bound the layout allows
// (tests/support/StoredRun.h), on slow levels and on the fastest, with short clips.
TEST(RecordLag, IsTheFramesLaidAheadAndStaysWithinTheLayoutsBound) {
    const struct {
        int part;
        int freeLevel;  // 0: the first free level, 17: the last and fastest
        float clip;
    } cases[] = {{0, 3, 0.8f}, {0, 17, 0.2f}, {1, 3, 0.8f}, {1, 17, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " free level " << c.freeLevel);
        Game g({.seed = 7, .clipLength = c.clip, .pilot = PilotOptions{.missProbability = 0.3f}});
        g.PastIntro();
        Main& m = g.main();
        m.gamePart = c.part;
        m.gameLevel = static_cast<int>(m.langIntro[0][c.part].size()) - 1 + c.freeLevel;
        m.gameLevelSize = 2;  // 50 frames
        const auto lag = [&] {
            int heard = 0;
            for (int n = 0; n < kRecordNumbers; ++n)
                heard += g.store.Get("0_record_0_" + std::to_string(n)).value_or(0) / 100000;
            return g.store.Get("0_progress_added_0").value_or(0) - heard;
        };
        const int before = lag();
        m.GameLoad();
        ASSERT_LT(m.levelData.master, 0);

        // The bound: a frame is laid while the last gate is within offsetForward of the
        // runner, and judged (one a frame) once the runner is half its depth past its last
        // gate; the last gates of two frames stand at least as many gate gaps apart as the
        // later one has gates (2 for one digit, 3 for two). So the frames in the list but the
        // newest have their last gates in a stretch of offsetForward + half the depth + one
        // frame's run, one per that many gaps, and the newest comes on top.
        const float depth = g.player().modelSize.z, gap = depth * m.gateGap;
        const float stretch = g.map().offsetForward + 0.5f * depth + m.playerSpeed / 61.0f;
        const int gates = c.part == 0 ? 2 : 3;
        const int bound = 2 + static_cast<int>(std::floor(stretch / (gates * gap)));
        EXPECT_EQ(bound, c.part == 0 ? kFramesAheadOneDigit : kFramesAheadTwoDigits);

        int most = 0;
        for (int i = 0; i < 61 * 60 * 30 && m.state == kStatePlaying; ++i) {
            g.session->Frame();
            if (m.state != kStatePlaying)
                break;
            const int ahead = static_cast<int>(std::count_if(
                m.frames.begin(), m.frames.end(), [](const frameStruct& f) { return f.num >= 0; }));
            ASSERT_EQ(lag() - before, ahead) << "frame " << i;
            most = std::max(most, ahead);
        }
        EXPECT_EQ(lag(), before) << "a whole free level leaves no lag";
        EXPECT_LE(most, bound);
        EXPECT_GE(most, bound - 3) << "the bound is not far off what the level lays";
    }
}

namespace {

// --- What a number was taken for: frames the test lays out and touches ---

struct TakenCase {
    const char* name;
    int level;  // 12: a free level; 27: the first master level
    int num;
    std::vector<std::int32_t> gates;  // lane * (digit + 10), in running order
    std::vector<int> touched;         // gate indices, in running order
    bool right;
    std::vector<std::int32_t> ran;  // the digits of the gates touched, judged or not
    int took;                       // -1: no confusion recorded
};

void PrintTo(const TakenCase& c, std::ostream* os) {
    *os << c.name;
}

class TakenFor : public ::testing::TestWithParam<TakenCase> {};

}  // namespace

// What the runner ran through in a lost frame goes to the level's lost list, and the number
// it spells to the record, counted and in the store when the frame is judged.
TEST_P(TakenFor, IsTheNumberTheDigitsRunThroughSpell) {
    const TakenCase& c = GetParam();
    LaidOutLevel l(c.level);
    Main& m = l.m();
    const std::vector<Node*> gates = l.AddFrame(c.num, c.gates);
    for (int index : c.touched)
        m.OnCheckPoint(*gates[index]);
    l.Pass();
    ASSERT_EQ(m.state, kStateMenus) << "one frame, so the level is over";

    if (c.right) {
        EXPECT_TRUE(m.levelLost.empty());
    } else {
        ASSERT_EQ(m.levelLost.size(), 1u);
        EXPECT_EQ(m.levelLost[0].number, c.num);
        EXPECT_EQ(std::vector<std::int32_t>(m.levelLost[0].ran), c.ran);
        EXPECT_EQ(m.levelLost[0].took, c.took);
    }
    const NumberRecord& r = m.numberRecords[c.num];
    EXPECT_EQ(r.heard, 1);
    EXPECT_EQ(r.wrong, c.right ? 0 : 1);
    EXPECT_EQ(r.lastRight, c.right ? 1 : 0);
    EXPECT_EQ(r.takenFor[0].number, c.took);
    EXPECT_EQ(r.takenFor[0].count, c.took >= 0 ? 1 : 0);
    EXPECT_EQ(r.takenFor[1].number, -1);
    EXPECT_EQ(HeardSum(m.numberRecords), 1);

    // In the store before the finish screen writes anything.
    EXPECT_EQ(l.g.store.Get("0_record_0_" + std::to_string(c.num)), c.right ? 100000 : 100001);
    // One key per pair holds the count; nothing else is written for a right answer.
    int takenKeys = 0;
    for (const auto& [key, value] : l.g.store.values()) {
        if (key.starts_with("0_record_taken")) {
            ++takenKeys;
            EXPECT_EQ(key, "0_record_taken_for_0_" + std::to_string(c.num) + "_" +
                               std::to_string(c.took));
            EXPECT_EQ(value, 1) << key;
        }
    }
    EXPECT_EQ(takenKeys, c.took >= 0 ? 1 : 0);
    const std::map<std::string, std::int32_t, std::less<>> before = l.g.store.values();
    m.MenuFinish();
    for (const auto& [key, value] : l.g.store.values()) {
        if (key.starts_with("0_record")) {
            EXPECT_EQ(before.count(key) ? before.at(key) : -1, value) << key << " at the finish";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Judged, TakenFor,
    ::testing::Values(
        // "4" left, decoy "5" right, "7" left.
        TakenCase{"RightAnswer", 12, 47, {-14, 15, -17}, {0, 2}, true, {4, 7}, -1},
        TakenCase{"WrongSecondDigit", 12, 47, {-14, 15, -17}, {0, 1}, false, {4, 5}, 45},
        // Decoy "5" first: it is judged against the 4, then the "7" against the 7.
        TakenCase{"WrongFirstDigit", 12, 47, {-15, 14, -17}, {0, 2}, false, {5, 7}, 57},
        TakenCase{"OneDigit", 12, 7, {-17, 13}, {1}, false, {3}, 3},
        // A two-digit number taken for a one-digit one: the 4 missed, the 7 judged against
        // it and wrong.
        TakenCase{"OnlyTheSecondDigit", 12, 47, {-14, 17, -15}, {1}, false, {7}, 7},
        // And the other way: the decoy 3 judged against the 7, and the 7 after it, which
        // is not judged, still run through.
        TakenCase{"OneDigitTakenForTwo", 12, 7, {-13, 17}, {0, 1}, false, {3, 7}, 37},
        // "07" is no number: the leading zero is not dropped to make it 7.
        TakenCase{"LeadingZero", 12, 47, {-14, 10, -17}, {1, 2}, false, {0, 7}, -1},
        // Three digits spell no number of the game.
        TakenCase{"ThreeGates", 12, 47, {-14, 15, -17}, {0, 1, 2}, false, {4, 5, 7}, -1},
        // Right digits with one missed: a slip of the lane, not another number.
        TakenCase{"SecondDigitMissed", 12, 47, {-14, 15, -17}, {0}, false, {4}, -1},
        TakenCase{"NoDigitAtAll", 12, 47, {-14, 15, -17}, {}, false, {}, -1},
        // A master level ends at the wrong gate, with what was run through so far: an
        // answer once it has as many digits as the number.
        TakenCase{"MasterWrongLastDigit", 27, 47, {-14, 15, -17}, {0, 1}, false, {4, 5}, 45},
        TakenCase{"MasterWrongFirstDigit", 27, 47, {-15, 14, -17}, {0}, false, {5}, -1},
        TakenCase{"MasterOneDigit", 27, 7, {-13, 17}, {0}, false, {3}, 3},
        TakenCase{"MasterMissedDigit", 27, 47, {-14, 15, -17}, {}, false, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Stopping a level from the pause screen counts the frame under way only when its answer is
// known already.
TEST(StoppedLevel, CountsTheFrameUnderWayOnlyWhenItsAnswerIsKnown) {
    const struct {
        std::vector<int> touched;
        int heard, wrong, takenFor;
    } cases[] = {{{}, 0, 0, -1}, {{0}, 0, 0, -1}, {{0, 2}, 1, 0, -1}, {{0, 1}, 1, 1, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.touched));
        LaidOutLevel l(12);
        Main& m = l.m();
        const std::vector<Node*> gates = l.AddFrame(47, {-14, 15, -17});
        for (int index : c.touched)
            m.OnCheckPoint(*gates[index]);
        m.GamePause(true);
        m.GameFinish();
        const NumberRecord& r = m.numberRecords[47];
        EXPECT_EQ(r.heard, c.heard);
        EXPECT_EQ(r.wrong, c.wrong);
        EXPECT_EQ(r.takenFor[0].number, c.takenFor);
        EXPECT_EQ(HeardSum(m.numberRecords), c.heard);
    }
}

// The runner itself, steered by the pilot, through one frame for 47 laid out with a decoy
// beside each digit: "4" and "1" side by side, then "7" and "2". Steering wrong at a digit runs
// through the decoy beside it.
TEST(TakenForWhenThePilotSteersWrong, IsTheNumberOfTheGatesRunThrough) {
    const struct {
        int missDigitGate;  // -1: none
        int takenFor;
    } cases[] = {{-1, -1}, {0, 17}, {1, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missDigitGate);
        Game g({.seed = 3,
                .clipLength = 0.8f,
                .pilot = PilotOptions{.missDigitGate = c.missDigitGate}});
        g.PastIntro();
        Main& m = g.main();
        m.gameLevel = 12;
        m.GameLoad();
        // Only the test's frame: the level's own gates go, and no more frames come.
        Map& map = g.map();
        ASSERT_FALSE(map.activeGates.empty());
        const float first = map.activeGates.front().pos;
        for (const gateStruct& gate : map.activeGates)
            map.gates[gate.id]->node().parent()->SetActive(false);
        map.activeGates.clear();
        m.frames.clear();
        m.levelData.framesTotal = m.LevelSize();

        const float gap = g.player().modelSize.z * m.gateGap;
        map.lastPos = first - gap;
        map.AddGate("4", -gap);
        map.AddGate("1", 0.0f);
        const float last = map.AddGate("7", -gap);
        map.AddGate("2", 0.0f);
        frameStruct f;
        f.num = 47;
        f.targets = {4, 7};
        f.gates = {-14, 11, -17, 12};
        f.lpos = last;
        f.lloc = -1;
        f.start = m.runPos;
        f.finish = last + 0.5f * g.player().modelSize.z;
        f.play = true;
        m.frames.push_back(f);

        ASSERT_TRUE(g.session->RunUntil(
            [&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish; },
            61 * 60));
        EXPECT_EQ(m.levelData.framesOk, c.takenFor < 0 ? 1 : 0);
        const NumberRecord r = LoadNumberRecords(g.store, "0_", 0)[47];
        EXPECT_EQ(r.heard, 1);
        EXPECT_EQ(r.wrong, c.takenFor < 0 ? 0 : 1);
        EXPECT_EQ(r.takenFor[0].number, c.takenFor);
    }
}

TEST(NumberRecordAnswer, KeepsTheThreeMostFrequentConfusionsFirst) {
    NumberRecords r;
    for (int taken : {45, 45, 41, 44, 45, 41, 43, 47, 150, -1})
        r.Answer(47, false, taken);
    r.Answer(47, true);
    r.Answer(200, false, 3);  // no number of the record
    const NumberRecord& n = r[47];
    EXPECT_EQ(n.heard, 11);
    EXPECT_EQ(n.wrong, 10);
    EXPECT_EQ(n.lastRight, 11);
    // 43 took the slot of the rarest, 44; the number itself and 150 are no confusion.
    const std::vector<std::pair<int, int>> expected = {{45, 3}, {41, 2}, {43, 1}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(n.takenFor[k].number, expected[k].first) << "slot " << k;
        EXPECT_EQ(n.takenFor[k].count, expected[k].second) << "slot " << k;
    }
    EXPECT_EQ(r.heardTotal, 11);
    EXPECT_EQ(r.changed.count(), 1u);
}

// --- Reading the record back ---

// A store from before the record: everything today's keys hold still reads, the record is
// empty, and a level plays and scores as it always has, then leaves its record.
TEST(NumberRecordStore, StoreWithoutTheRecordReadsEmptyAndPlaysNormally) {
    Game g({.seed = 2, .clipLength = 0.8f, .pilot = PilotOptions{}});
    const std::pair<const char*, int> old[] = {
        {"0_src", 0}, {"0_dest", 0}, {"0_level_0", 3}, {"0_progress_added_0", 60}, {"0_stars", 2}};
    for (const auto& [key, value] : old)
        g.store.Set(key, value);
    // The store was read at the start; read it again now that it holds the old values.
    g.main().SavesLoadAll();
    g.main().SavesLoadProgress();
    Main& m = g.main();
    EXPECT_EQ(m.gameLevel, 3);
    EXPECT_EQ(HeardSum(m.numberRecords), 0);
    EXPECT_EQ(m.numberRecords.heardTotal, 0);

    const std::optional<LevelResult> r = g.session->PlayLevel();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->level, 3);
    EXPECT_EQ(r->framesOk, r->size);
    EXPECT_EQ(r->stars, 3);
    EXPECT_EQ(g.store.Get("0_level_0"), 3);
    EXPECT_EQ(g.store.Get("0_progress_added_0"), 60 + r->size);
    EXPECT_EQ(g.store.Get("0_stars"), 3);
    EXPECT_EQ(HeardSum(LoadNumberRecords(g.store, "0_", 0)), r->size);
    EXPECT_EQ(WrongSum(LoadNumberRecords(g.store, "0_", 0)), 0);
}

namespace {

struct StoredField {
    const char* key;  // as stored, for number 5 of language 0
    int value;
    int heard, wrong, lastRight;
    int taken, takenCount;  // the first slot
    int lastWrong = 0, rightStreak = 0;
};

void PrintTo(const StoredField& c, std::ostream* os) {
    *os << c.key << " = " << c.value;
}

class RecordReadBack : public ::testing::TestWithParam<StoredField> {};

}  // namespace

TEST_P(RecordReadBack, IsKeptInRangeAndEmptyOutside) {
    const StoredField& c = GetParam();
    MemoryStore store;
    store.Set(c.key, c.value);
    Game g;
    g.store.Set(c.key, c.value);
    g.main().SavesLoadProgress();
    for (const NumberRecords& r : {LoadNumberRecords(store, "0_", 0), g.main().numberRecords}) {
        const NumberRecord& n = r[5];
        EXPECT_EQ(n.heard, c.heard);
        EXPECT_EQ(n.wrong, c.wrong);
        EXPECT_EQ(n.lastRight, c.lastRight);
        EXPECT_EQ(n.takenFor[0].number, c.taken);
        EXPECT_EQ(n.takenFor[0].count, c.takenCount);
        EXPECT_EQ(n.lastWrong, c.lastWrong);
        EXPECT_EQ(n.rightStreak, c.rightStreak);
        EXPECT_EQ(r.heardTotal, std::max({c.heard, c.lastRight, c.lastWrong}));
        for (int k = 0; k < kRecordNumbers; ++k) {
            if (k != 5) {
                EXPECT_EQ(r[k].heard, 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Store, RecordReadBack,
    ::testing::Values(
        // Kept.
        StoredField{"0_record_0_5", 1200003, 12, 3, 0, -1, 0},
        StoredField{"0_record_0_5", 2147400000, 21474, 0, 0, -1, 0},
        StoredField{"0_record_right_0_5", 40, 0, 0, 40, -1, 0},
        StoredField{"0_record_taken_0_5_0", 47000012, 0, 0, 0, 47, 12},
        StoredField{"0_record_taken_0_5_2", 3, 0, 0, 0, 0, 3},  // taken for 0
        // Empty: negative, huge, wrong above heard, taken for 150, for itself, never.
        StoredField{"0_record_0_5", -1, 0, 0, 0, -1, 0},
        StoredField{"0_record_0_5", INT_MAX, 0, 0, 0, -1, 0},
        StoredField{"0_record_0_5", 300005, 0, 0, 0, -1, 0},
        StoredField{"0_record_right_0_5", -7, 0, 0, 0, -1, 0},
        StoredField{"0_record_right_0_5", INT_MAX, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_0_5_0", 150000001, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_0_5_1", 5000004, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_0_5_0", 47000000, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_0_5_0", INT_MIN, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_0_5_3", 47000012, 0, 0, 0, -1, 0},  // no such slot
        StoredField{"0_record_1_5", 1200003, 0, 0, 0, -1, 0},           // another language
        // The counted pairs: kept, and capped where the record stops counting.
        StoredField{"0_record_taken_for_0_5_47", 12, 0, 0, 0, 47, 12},
        StoredField{"0_record_taken_for_0_5_0", 1, 0, 0, 0, 0, 1},
        StoredField{"0_record_taken_for_0_5_47", 5000000, 0, 0, 0, 47, kRecordMaxTaken},
        // Empty: none, negative, for itself, past the numbers, another language.
        StoredField{"0_record_taken_for_0_5_47", 0, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_for_0_5_47", -2, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_for_0_5_5", 3, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_for_0_5_100", 3, 0, 0, 0, -1, 0},
        StoredField{"0_record_taken_for_1_5_47", 3, 0, 0, 0, -1, 0},
        // The last wrong answer: kept, or empty when negative or past the sequence's top.
        StoredField{"0_record_wrong_at_0_5", 40, 0, 0, 0, -1, 0, 40},
        StoredField{"0_record_wrong_at_0_5", -3, 0, 0, 0, -1, 0},
        StoredField{"0_record_wrong_at_0_5", INT_MAX, 0, 0, 0, -1, 0},
        // A streak with no right answers to count: empty (kept ones: StreakReadsUpTo...).
        StoredField{"0_record_streak_0_5", 2, 0, 0, 0, -1, 0}),
    [](const auto& info) {
        std::string name =
            std::string(info.param.key) + "_" +
            (info.param.value < 0
                 ? "minus" + std::to_string(-static_cast<long long>(info.param.value))
                 : std::to_string(info.param.value));
        return name;
    });

// A streak counts right answers in a row, so it reads back only up to the right answers the
// counts hold (or any, once heard has stopped counting at its top).
TEST(NumberRecordStore, StreakReadsUpToTheRightAnswers) {
    const struct {
        int counts, streak, read;
    } cases[] = {
        {500002, 3, 3},              // heard 5, 2 wrong: 3 right
        {500002, 4, 0},              // more than the right answers
        {500002, -1, 0},             // negative
        {-1, 1, 0},                  // counts that read as empty hold no right answer
        {2147400000, 40000, 40000},  // heard at its top, the streak went on
        {2147400000, INT_MAX, 0},    // past the sequence's top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counts << " streak " << c.streak);
        MemoryStore store;
        store.Set("0_record_0_5", c.counts);
        store.Set("0_record_streak_0_5", c.streak);
        EXPECT_EQ(LoadNumberRecords(store, "0_", 0)[5].rightStreak, c.read);
    }
}

// Heard and wrong are added to the store's counts: what another game on the same store
// counted since this one read the record stays, and a second write adds nothing twice.
TEST(NumberRecordStore, CountsAreAddedToWhatAnotherGameSavedMeanwhile) {
    MemoryStore store;
    store.Set("0_record_0_5", 300001);  // heard 3, 1 wrong
    store.Set("0_record_right_0_5", 2);
    NumberRecords r = LoadNumberRecords(store, "0_", 0);
    store.Set("0_record_0_5", 500002);  // another game: 2 more, 1 of them wrong
    r.Answer(5, false, 6);
    r.Answer(5, true);
    r.Answer(8, false);
    SaveNumberRecords(store, "0_", r);
    EXPECT_EQ(store.Get("0_record_0_5"), 700003);
    EXPECT_EQ(store.Get("0_record_0_8"), 100001);
    EXPECT_EQ(store.Get("0_record_taken_for_0_5_6"), 1);
    EXPECT_EQ(store.Get("0_record_right_0_5"), r[5].lastRight);
    // The record in memory is this run's: what it read and what it counted.
    EXPECT_EQ(r[5].heard, 5);
    EXPECT_EQ(r[5].wrong, 2);
    SaveNumberRecords(store, "0_", r);
    EXPECT_EQ(store.Get("0_record_0_5"), 700003);
    EXPECT_EQ(store.Get("0_record_0_8"), 100001);
}

// A sum that would not read back (the stored value read as empty, or two games together
// passed the top of heard) is replaced by this run's own counts, as before counts were added.
TEST(NumberRecordStore, SumOutOfRangeIsReplacedByThisRunsCounts) {
    const struct {
        const char* name;
        int atLoad, before;  // stored when read, and when written
        int heard, wrong;    // in memory and in the store afterwards
    } cases[] = {
        {"Negative", -1, -1, 2, 2},  // plus 200002 would read as heard 2, 1 wrong
        {"WrongAboveHeard", 300005, 300005, 2, 2},
        {"Huge", INT_MAX, INT_MAX, 2, 2},
        {"TwoGamesPastTheTop", 2147300000, 2147400000, 21474, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.Set("0_record_0_5", c.atLoad);
        NumberRecords r = LoadNumberRecords(store, "0_", 0);
        store.Set("0_record_0_5", c.before);
        if (c.heard == 2) {
            r.Answer(5, false);
            r.Answer(5, false);
        } else {
            r.Answer(5, false);  // heard 21473 at load: this one still counts
        }
        SaveNumberRecords(store, "0_", r);
        EXPECT_EQ(r[5].heard, c.heard);
        EXPECT_EQ(r[5].wrong, c.wrong);
        EXPECT_EQ(store.Get("0_record_0_5"), c.heard * 100000 + c.wrong);
    }
}

// --- What a number was taken for, in the store: one count per pair, added like heard ---

namespace {

using Stored = std::vector<std::pair<std::string, int>>;
using Slots = std::vector<std::pair<int, int>>;  // number, count: the three slots in order

Slots SlotsOf(const NumberRecord& r) {
    Slots slots;
    for (const NumberConfusion& c : r.takenFor)
        slots.emplace_back(c.number, c.count);
    return slots;
}

}  // namespace

// Two games on one store, each with its own connection to the file, both counting what 5 was
// taken for between reading the record and writing it: the file keeps the sum of both, on a
// fresh store and on one whose older version kept the confusions in packed slots.
TEST(NumberRecordTakenFor, TwoGamesOnOneStoreKeepTheSumOfTheirConfusions) {
    const struct {
        const char* name;
        Stored before;
        Slots after;
    } cases[] = {
        {"Fresh", {}, {{6, 5}, {7, 1}, {9, 1}}},
        {"OldStore", {{"0_record_taken_0_5_0", 6000004}}, {{6, 9}, {7, 1}, {9, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.sqlite3";
        std::string error;
        auto first = SqliteStore::Open(file, &error);
        ASSERT_TRUE(first) << error;
        for (const auto& [key, value] : c.before)
            first->Set(key, value);
        auto second = SqliteStore::Open(file, &error);
        ASSERT_TRUE(second) << error;

        NumberRecords a = LoadNumberRecords(*first, "0_", 0);
        NumberRecords b = LoadNumberRecords(*second, "0_", 0);
        a.Answer(5, false, 6);
        a.Answer(5, false, 7);
        b.Answer(5, false, 6);
        b.Answer(5, false, 9);
        SaveNumberRecords(*first, "0_", a);
        SaveNumberRecords(*second, "0_", b);
        // Each goes on counting after its first write: only the new counts are added.
        a.Answer(5, false, 6);
        b.Answer(5, false, 6);
        b.Answer(5, false, 6);
        SaveNumberRecords(*second, "0_", b);
        SaveNumberRecords(*first, "0_", a);
        first.reset();
        second.reset();

        auto reread = SqliteStore::Open(file, &error);
        ASSERT_TRUE(reread) << error;
        EXPECT_EQ(SlotsOf(LoadNumberRecords(*reread, "0_", 0)[5]), c.after);
        EXPECT_EQ(LoadNumberRecords(*reread, "0_", 0)[5].heard, 7);
        for (const auto& [key, value] : c.before)
            EXPECT_EQ(reread->Get(key), value) << "an old slot is read, never written";
    }
}

// A store from any version: the older packed slots (number * 1000000 + count, K 0..2) and
// the counted pairs read together, the three most frequent in the slots.
TEST(NumberRecordTakenFor, OldPackedSlotsAndCountedPairsReadTogether) {
    const struct {
        const char* name;
        Stored stored;  // for number 5 of language 0
        Slots slots;
    } cases[] = {
        {"OldSlotsOnly",
         {{"0_record_taken_0_5_0", 47000005}, {"0_record_taken_0_5_1", 3000002}},
         {{47, 5}, {3, 2}, {-1, 0}}},
        {"OldAndCountedOfOnePairAdd",
         {{"0_record_taken_0_5_0", 47000005}, {"0_record_taken_for_0_5_47", 3}},
         {{47, 8}, {-1, 0}, {-1, 0}}},
        {"CountedOnlyTheThreeMostFrequent",
         {{"0_record_taken_for_0_5_1", 1},
          {"0_record_taken_for_0_5_2", 5},
          {"0_record_taken_for_0_5_3", 3},
          {"0_record_taken_for_0_5_4", 2}},
         {{2, 5}, {3, 3}, {4, 2}}},
        {"CountedPairPassesAnOldSlot",
         {{"0_record_taken_0_5_0", 47000002},
          {"0_record_taken_0_5_1", 3000001},
          {"0_record_taken_for_0_5_9", 4}},
         {{9, 4}, {47, 2}, {3, 1}}},
        // As older versions read them: equal counts in slot order, the counted pairs after.
        {"EqualCountsKeepTheOldSlotsFirst",
         {{"0_record_taken_0_5_0", 47000002},
          {"0_record_taken_0_5_1", 3000002},
          {"0_record_taken_for_0_5_1", 2},
          {"0_record_taken_for_0_5_8", 2}},
         {{47, 2}, {3, 2}, {1, 2}}},
        {"DuplicateOldSlotCountsOnce",
         {{"0_record_taken_0_5_0", 47000002}, {"0_record_taken_0_5_1", 47000003}},
         {{47, 2}, {-1, 0}, {-1, 0}}},
        {"SumStopsAtTheTop",
         {{"0_record_taken_0_5_0", 47999990}, {"0_record_taken_for_0_5_47", 20}},
         {{47, kRecordMaxTaken}, {-1, 0}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        for (const auto& [key, value] : c.stored)
            store.Set(key, value);
        EXPECT_EQ(SlotsOf(LoadNumberRecords(store, "0_", 0)[5]), c.slots);
    }
}

// A record read from an old store and written again: the packed slots stay as they were and
// the counted keys hold only what this run counted, so that reading both never counts a
// confusion twice. A confusion that lost its slot in memory still counts in the store.
TEST(NumberRecordTakenFor, WritingAnOldStoresRecordAddsOnlyWhatThisRunCounted) {
    MemoryStore store;
    store.Set("0_record_0_5", 600006);
    store.Set("0_record_taken_0_5_0", 47000005);
    NumberRecords r = LoadNumberRecords(store, "0_", 0);
    for (int taken : {47, 41, 42, 43})
        r.Answer(5, false, taken);
    // 43 took the slot of 42, the rarest in memory.
    EXPECT_EQ(SlotsOf(r[5]), (Slots{{47, 6}, {41, 1}, {43, 1}}));
    SaveNumberRecords(store, "0_", r);
    SaveNumberRecords(store, "0_", r);  // nothing new: nothing added twice

    EXPECT_EQ(store.Get("0_record_taken_0_5_0"), 47000005);
    for (int taken : {47, 41, 42, 43})
        EXPECT_EQ(store.Get("0_record_taken_for_0_5_" + std::to_string(taken)), 1) << taken;
    const NumberRecord reread = LoadNumberRecords(store, "0_", 0)[5];
    EXPECT_EQ(SlotsOf(reread), (Slots{{47, 6}, {41, 1}, {42, 1}}));
    EXPECT_EQ(reread.heard, 10);
}

// A counted pair whose stored value reads as empty is replaced, not added to: a delta on a
// negative value could make a count nobody counted.
TEST(NumberRecordTakenFor, CountThatReadsAsEmptyIsReplaced) {
    MemoryStore store;
    store.Set("0_record_taken_for_0_5_6", -4);
    NumberRecords r = LoadNumberRecords(store, "0_", 0);
    EXPECT_EQ(r[5].takenFor[0].number, -1);
    r.Answer(5, false, 6);
    r.Answer(5, false, 6);
    SaveNumberRecords(store, "0_", r);
    EXPECT_EQ(store.Get("0_record_taken_for_0_5_6"), 2);
}

// Each judged frame writes what changed of its number: the counts are added, the last
// answers and the streak written only where they differ from the store's, so that a right
// answer leaves the last wrong one alone and a store keeps no key that holds nothing.
TEST(NumberRecordWriter, WritesWhatEachAnswerChangedAndReadsBackTheSame) {
    MemoryStore store;
    NumberRecords r = LoadNumberRecords(store, "0_", 0);
    NumberRecordWriter writer;
    const auto keys = [&] {
        std::map<std::string, int> held;
        for (const auto& [key, value] : store.values())
            held[key] = value;
        return held;
    };
    using Held = std::map<std::string, int>;
    r.Answer(5, true);
    writer.Write(store, "0_", r, 5);
    EXPECT_EQ(
        keys(),
        (Held{{"0_record_0_5", 100000}, {"0_record_right_0_5", 1}, {"0_record_streak_0_5", 1}}));
    r.Answer(8, false, 3);
    r.Answer(5, true);
    writer.Write(store, "0_", r, 8);
    writer.Write(store, "0_", r, 5);
    writer.Write(store, "0_", r, 5);  // nothing new: nothing added twice
    EXPECT_EQ(keys(), (Held{{"0_record_0_5", 200000},
                            {"0_record_right_0_5", 3},
                            {"0_record_streak_0_5", 2},
                            {"0_record_0_8", 100001},
                            {"0_record_wrong_at_0_8", 2},
                            {"0_record_taken_for_0_8_3", 1}}));
    r.Answer(5, false);
    writer.Write(store, "0_", r, 5);
    EXPECT_EQ(keys().at("0_record_streak_0_5"), 0);
    EXPECT_EQ(keys().at("0_record_wrong_at_0_5"), 4);
    EXPECT_EQ(keys().at("0_record_right_0_5"), 3);
    EXPECT_TRUE(r.changed.none());

    const NumberRecords back = LoadNumberRecords(store, "0_", 0);
    for (const int n : {5, 8}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(back[n].heard, r[n].heard);
        EXPECT_EQ(back[n].wrong, r[n].wrong);
        EXPECT_EQ(back[n].lastRight, r[n].lastRight);
        EXPECT_EQ(back[n].lastWrong, r[n].lastWrong);
        EXPECT_EQ(back[n].rightStreak, r[n].rightStreak);
        EXPECT_EQ(SlotsOf(back[n]), SlotsOf(r[n]));
    }
    EXPECT_EQ(back.heardTotal, r.heardTotal);
}

TEST(NumberRecordStore, EachLearnedLanguageHasItsOwnRecord) {
    Game g;
    g.resources.AddLanguage(2);
    Main& m = g.main();
    m.OnStart();  // finds language 2 too
    g.store.Set("0_record_0_5", 300001);
    g.store.Set("0_record_2_5", 700002);
    g.store.Set("0_record_right_2_5", 9);
    for (const int dest : {0, 2, 0}) {
        m.gameLangDest = dest;
        m.SavesLoadProgress();
        EXPECT_EQ(m.numberRecords.lang, dest);
        EXPECT_EQ(m.numberRecords[5].heard, dest == 0 ? 3 : 7) << "language " << dest;
        EXPECT_EQ(m.numberRecords.heardTotal, dest == 0 ? 3 : 9) << "language " << dest;
    }
}

// --- mirvane --stats ---

namespace {

class Stats : public ::testing::Test {
protected:
    ProgramRun Start(const std::string& args, const std::string& env = {}) {
        return RunProgram(env + std::string(MIRVANE_BINARY) + " " + args, dir_.path());
    }
    static int Field(const std::string& json, const std::string& name) {
        const std::string key = "\"" + name + "\":";
        const auto at = json.find(key);
        return at == std::string::npos ? -999 : std::stoi(json.substr(at + key.size()));
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
            if (e.path().filename() != "stderr.txt")
                names.push_back(fs::relative(e.path(), dir_.path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir_{"mirvane-stats-"};
};

}  // namespace

TEST_F(Stats, PrintsTheRecordOfThePilotsLevelsAndLeavesTheStoreAsItWas) {
    const fs::path store = dir_ / "s.sqlite3";
    const ProgramRun play =
        Start("--headless --autoplay 2 --miss 0.3 --seed 1 --json --today 2026-12-20 --store " +
              store.string());
    ASSERT_EQ(play.exitCode, 0) << play.err;
    ASSERT_EQ(play.out.size(), 2u);
    int size = 0, wrong = 0;
    for (const std::string& level : play.out) {
        size += Field(level, "size");
        wrong += Field(level, "size") - Field(level, "frames_ok");
    }
    ASSERT_GT(wrong, 0);
    const int lang = Field(play.out[0], "lang");

    const std::string before = ReadAll(store);
    const std::vector<std::string> files = Files();
    const ProgramRun stats = Start("--stats --today 2026-12-20 --store " + store.string());
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_TRUE(stats.err.empty()) << stats.err;
    EXPECT_EQ(ReadAll(store), before) << "--stats changed the store";
    EXPECT_EQ(Files(), files) << "--stats left something beside the store";

    // The numbers, then the one day played.
    ASSERT_FALSE(stats.out.empty());
    EXPECT_EQ(stats.out.back(), "{\"lang\":" + std::to_string(lang) +
                                    ",\"day\":\"2026-12-20\",\"heard\":" + std::to_string(size) +
                                    ",\"wrong\":" + std::to_string(wrong) + "}");
    const std::regex line(R"(\{"lang":(\d+),"number":(\d+),"heard":(\d+),"wrong":(\d+)\})");
    int heardSum = 0, wrongSum = 0, last = -1;
    for (const std::string& s : std::vector(stats.out.begin(), stats.out.end() - 1)) {
        SCOPED_TRACE(s);
        std::smatch f;
        ASSERT_TRUE(std::regex_match(s, f, line));
        EXPECT_EQ(std::stoi(f[1]), lang);
        EXPECT_GT(std::stoi(f[2]), last) << "in number order, each once";
        last = std::stoi(f[2]);
        EXPECT_GT(std::stoi(f[3]), 0) << "only numbers that were heard";
        EXPECT_LE(std::stoi(f[4]), std::stoi(f[3]));
        heardSum += std::stoi(f[3]);
        wrongSum += std::stoi(f[4]);
    }
    EXPECT_EQ(heardSum, size);
    EXPECT_EQ(wrongSum, wrong);
}

TEST_F(Stats, MissingStorePrintsNothingAndMakesNothing) {
    const fs::path home = dir_ / "home";
    const struct {
        std::string args, env;
    } cases[] = {
        {"--stats --store " + (dir_ / "none" / "s.sqlite3").string(), ""},
        {"--stats", "env XDG_DATA_HOME=" + home.string() + " "},  // the player's default store
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env + c.args);
        const ProgramRun r = Start(c.args, c.env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_EQ(Files(), std::vector<std::string>{});
    }
}

TEST_F(Stats, UnreadableStoreSaysSoInOneLineAndIsLeftAlone) {
    // Our own store, cut short.
    const fs::path made = dir_ / "made";
    {
        std::string error;
        auto store = SqliteStore::Open(made, &error);
        ASSERT_TRUE(store) << error;
        std::vector<std::pair<std::string, std::int32_t>> values;
        for (int i = 0; i < 2000; ++i)
            values.emplace_back("0_record_0_" + std::to_string(i), 100000);
        store->SetMany(values);
    }
    std::string damaged = ReadAll(made);
    damaged.resize(damaged.size() / 2);
    fs::remove(made);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "key = 3\n"},
        {"damaged", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / c.name;
        WriteAll(file, c.bytes);
        const ProgramRun r = Start("--stats --store " + file.string());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(ReadAll(file), c.bytes);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"damaged", "text"}));
    const ProgramRun help = Start("--help");
    EXPECT_TRUE(std::any_of(help.out.begin(), help.out.end(), [](const std::string& s) {
        return s.find("--stats") != std::string::npos;
    }));
}

}  // namespace mv::test
