// The record of every number of a learned language: how often it was heard, how often it was
// answered wrong, when it was last answered right and wrong, how many right answers in a row
// it had since, and what it was taken for. The game keeps the learned language's record in
// Main::numberRecords and writes each number frame into the store when it is judged, in the
// writes of that frame, so that a game that is killed loses at most the frame under way.
//
// In the store, beside the other personal values (the user slot prefix "0_" in front), a
// number N of learned language L has these keys, each written only once it holds something:
//   record_L_N              heard * 100000 + wrong   1200003: heard 12 times, 3 of them wrong
//   record_right_L_N        last right, 0 = never     the language's heard count at that answer
//   record_wrong_at_L_N     last wrong, 0 = unknown   the language's heard count at that answer
//   record_streak_L_N       right answers in a row    since the last wrong one
//   record_taken_for_L_N_M  count                     5: taken for M 5 times
// Heard, wrong and taken-for counts are added in the store, so that two games on one store
// both count; the last answers and the streak are plain values, each game writing its own
// view when it changes. Stores from before record_wrong_at and record_streak have neither:
// absent reads 0, a number whose last wrong answer is unknown and which has no streak yet.
// Versions before kept the three most frequent confusions in
//   record_taken_L_N_K      taken * 1000000 + count   47000005: taken for 47, 5 times (K 0..2)
// which each game wrote over with its own view. Those keys are still read, their counts
// added to the ones above, and never written again: moving them into the counted keys would
// need a step that two games opening an old store at once cannot both take without one of
// them counting the old counts again, and the few keys cost nothing to keep.
// A missing key is an empty field. A value out of its range (negative, wrong above heard, a
// streak above the right answers, a taken-for number outside 0-99 or the number itself, a
// count of 0) reads as an empty field; a taken-for count above kRecordMaxTaken reads as
// kRecordMaxTaken.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace mv {

class Store;

inline constexpr int kRecordNumbers = 100;   // the numbers 0 to 99
inline constexpr int kRecordConfusions = 3;  // taken-for numbers kept per number
// Where the fields stop counting: far beyond any learner's play.
inline constexpr int kRecordMaxHeard = 21474;
inline constexpr int kRecordMaxTaken = 999999;
inline constexpr int kRecordMaxSequence = 1 << 30;

// How a number's heard and wrong counts are stored, as one value that is added as one: heard *
// kRecordHeardUnit + wrong. The days played (core/DayRecord.h) keep theirs the same way.
inline constexpr int kRecordHeardUnit = 100000;
// The heard and wrong counts of such a value; false, leaving them as they were, when it is out of
// range: negative, heard above kRecordMaxHeard or wrong above heard.
bool ReadHeardWrong(int stored, int& heard, int& wrong);

struct NumberConfusion {
    int number = -1;  // what the player ran through instead; -1: an empty slot
    int count = 0;
};

struct NumberRecord {
    int heard = 0;        // judged frames asking for the number
    int wrong = 0;        // of those, the ones not answered right
    int lastRight = 0;    // NumberRecords::heardTotal at its last right answer; 0: never right
    int lastWrong = 0;    // NumberRecords::heardTotal at its last wrong answer; 0: not known
    int rightStreak = 0;  // right answers in a row since its last wrong one
    // The most frequent first; the empty slots last. What the digits run through instead
    // spelled (LostFrame::took, core/Records.h).
    std::array<NumberConfusion, kRecordConfusions> takenFor{};
};

// The record of one learned language.
struct NumberRecords {
    int lang = 0;
    std::array<NumberRecord, kRecordNumbers> numbers{};
    // Numbers heard in this language so far; orders the lastRight of its numbers, so that the
    // least recently right ranks by the smallest lastRight (0 for never right).
    int heardTotal = 0;
    // Numbers counted into since the record was read or last written.
    std::bitset<kRecordNumbers> changed;
    // Of each number, heard * 100000 + wrong counted since then: the store adds these to its
    // own counts, so that two games on one store both count. Wrong never passes heard and
    // heard stops at kRecordMaxHeard, so wrong stays below 100000 and the sum decodes.
    std::array<int, kRecordNumbers> unsaved{};
    // Of each number, the times it was taken for each other number since then, added to the
    // store's counts in the same way. Kept for every pair, not only for the slots in
    // takenFor: a confusion that leaves the slots still counts in the store.
    std::array<std::array<int, kRecordNumbers>, kRecordNumbers> unsavedTaken{};

    const NumberRecord& operator[](int number) const { return numbers[number]; }
    // One judged frame of `number`; `takenFor` the number the player ran through, or -1.
    // Numbers outside 0-99 are not counted, a takenFor outside 0-99 or equal to the number is
    // dropped. When all slots are taken, a new confusion replaces the rarest one. Allocates
    // nothing: it runs during play.
    void Answer(int number, bool right, int takenFor = -1);
};

// Reads the record of `lang` from the keys `prefix` + "record_..." (prefix: the user slot).
NumberRecords LoadNumberRecords(const Store& store, std::string_view prefix, int lang);

// Writes what the record counted of one number since it was read or last written: its heard,
// wrong and taken-for counts are added to the store's (another game on it may count too; the
// record keeps this run's own view), its last answers and streak written where they differ
// from the store's; clears its bit in `changed`. A sum out of range (the store held a value
// that read as empty, or two games passed the top) is replaced by this run's counts.
// It runs at every judged frame of play: it keeps its key buffers between calls and, once
// they have grown, allocates nothing of its own. The plain values go in one SetMany, so that
// a store on disk commits them together.
class NumberRecordWriter {
public:
    void Write(Store& store, std::string_view prefix, NumberRecords& records, int number);

private:
    // `prefix` + field + "_" + lang + "_" + number (+ "_" + other when other >= 0) in `into`.
    static const std::string& Key(std::string& into, std::string_view prefix, const char* field,
                                  int lang, int number, int other = -1);
    std::string key_;
    std::array<std::pair<std::string, std::int32_t>, 3> values_;
};

// Writes every number counted into since the record was read, as NumberRecordWriter does;
// the finish writes whatever play has left.
void SaveNumberRecords(Store& store, std::string_view prefix, NumberRecords& records);

}  // namespace mv
