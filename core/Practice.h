// Practice rounds: a level of the player's level length whose numbers come from the record of
// the learned language (core/NumberRecord.h), the ones the player needs most first.
//
// The tricky pool holds the numbers answered wrong and not answered right often enough since.
// A number's need grows with how often it was answered wrong and how large a share of its
// answers were wrong, both weighing less the longer ago its last mistake is, and with how long
// ago it was last answered right (never right counts as the longest ago). A number outside the
// pool needs only what any heard number needs.
//
// A round names its targets, the neediest numbers of the pool, and opens with them. Its
// numbers are drawn frame by frame, among the numbers the free levels' rules leave open for
// that frame (core/Levels.cpp): after the targets, half of them from the pool and the others
// from every heard number, with chances by need, lowered for a number each time the round
// already holds it. Now and then a number is followed by one it was taken for, so that the
// two are heard side by side.
#pragma once

#include <array>
#include <bitset>

#include "core/NumberRecord.h"

namespace mv {

class Random;

// Numbers of a part that must have been heard before it can be practised: a round needs room
// to vary.
inline constexpr int kPracticeMinHeard = 5;

// Right answers in a row, since its last mistake, after which a number leaves the tricky pool.
// One right answer proves little: a one-digit frame is a choice of two lanes, so a guess is
// right half the time. Three guesses in a row come right one time in eight at worst, while a
// number the player now knows, asked a few times in each round, is through in a round or two.
inline constexpr int kPracticeFadeStreak = 3;

// A round names and opens with a quarter of its length in targets, never more than five: a
// runner keeps that many in mind, and the overlay shows them on two lines at most.
inline constexpr int kPracticeTargetShare = 4;
inline constexpr int kPracticeMaxTargets = 5;

// Whether `number` is in the tricky pool: answered wrong, and not answered right
// kPracticeFadeStreak times in a row since.
bool PracticeTricky(const NumberRecords& records, int number);

// The need of `number`: 0 for a number never heard, otherwise at least 1.
float PracticeNeed(const NumberRecords& records, int number);

// Whether the numbers from..to (a part's range) can be practised: enough of them heard and one
// of them in the tricky pool. With every mistake put right there is nothing tricky left, and a
// round would be a free level under another name; the offer comes back with the next mistake.
bool PracticeReady(const NumberRecords& records, int from, int to);

// A round's targets, neediest first.
struct PracticeTargets {
    std::array<int, kPracticeMaxTargets> numbers{};
    int count = 0;
};

// The targets of a round of `count` frames from from..to: the neediest numbers of the tricky
// pool, of equal need the one right longest ago, then the smaller. Fewer when the pool holds
// fewer; none when count < 1.
PracticeTargets PracticeTargetsFor(const NumberRecords& records, int from, int to, int count);

// What a round's draw keeps from one frame to the next. Plain values and no heap: the draw runs
// during play.
struct PracticeRound {
    int from = 0, to = -1;
    PracticeTargets targets;
    std::array<float, kRecordNumbers> need{};  // each number's need when the round started
    std::bitset<kRecordNumbers> pool;          // the tricky pool then
    std::array<int, kRecordNumbers> held{};    // how often the round asked for each so far
    std::array<bool, kPracticeMaxTargets> targetDrawn{};
    int last = -1;            // the number drawn last
    bool lastByNeed = false;  // whether that one was drawn by need (the targets are)
};

// Starts the draw of `round` over from..to with the record as it is now: its targets stay,
// nothing is drawn yet. A round played again starts here too and so keeps its targets.
void PracticeBegin(PracticeRound& round, const NumberRecords& records, int from, int to);

// Starts the draw of a drill (core/Drills.h) over `numbers`: the range is theirs, and every one
// of them needs at least what a heard number needs, so that a drill plays the numbers it
// names, heard before or not, and its pool holds its tricky ones. The numbers around them have
// no need, and the caller allows only the drill's. No targets: the drill names itself.
void PracticeBeginDrill(PracticeRound& round, const NumberRecords& records,
                        const std::bitset<kRecordNumbers>& numbers);

// The number of the round's next frame, one of `allowed` (the numbers the level's rules leave
// open for it): the first target not yet drawn that is allowed; else, after a number drawn by
// need, now and then one it was taken for; else one drawn by need, from the pool half the time,
// or any allowed number of the range when none of them was heard. -1 when `allowed` holds nothing
// of the range. Allocates nothing.
int PracticeDraw(PracticeRound& round, const NumberRecords& records,
                 const std::bitset<kRecordNumbers>& allowed, Random& random);

}  // namespace mv
