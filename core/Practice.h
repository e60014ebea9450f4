// Practice rounds: a level of the player's level length whose numbers come from the record of
// the learned language (core/NumberRecord.h), the ones the player needs most first.
//
// A number's need grows with how often it was answered wrong, how large a share of its
// answers were wrong and how long ago it was last answered right (never right counts as the
// longest ago). A round opens with the neediest numbers in order of need; the rest of it is
// drawn with chances by need, lowered for a number each time the round already holds it.
// Now and then a number is followed by one it was taken for, so that the two are heard side
// by side. No number comes three times in a row.
#pragma once

#include <vector>

#include "core/NumberRecord.h"

namespace mv {

class Random;

// Numbers of a part that must have been heard before it can be practised, and the wrong
// answers among them: a round needs something to practise and room to vary.
inline constexpr int kPracticeMinHeard = 5;
inline constexpr int kPracticeMinWrong = 1;

// The need of `number`: 0 for a number never heard, otherwise at least 1.
float PracticeNeed(const NumberRecords& records, int number);

// Whether the numbers from..to (a part's range) can be practised.
bool PracticeReady(const NumberRecords& records, int from, int to);

// `count` numbers from..to for one round, drawn with `random`. Only heard numbers are drawn by
// need; the numbers they were taken for may come in between. When the record holds too little
// to keep the rule of no three in a row, another number of the range fills the place. Empty
// when count < 1 or the range is empty.
std::vector<int> DrawPracticeNumbers(const NumberRecords& records, int from, int to, int count,
                                     Random& random);

}  // namespace mv
