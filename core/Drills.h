// Drills: rounds the learner chooses, each a set of numbers played as a practice round whose
// draw keeps to that set (core/Practice.h, Main::PracticeNumber).
//
// The drill chooser offers the blocks every language has (0-9, the teens, the tens, each
// decade), the sets the learned language makes alike (teens against tens, and a language's
// own hard blocks, kept per language slot in core/Drills.cpp), the pairs the learner's record
// shows being taken for each other, and a range of the learner's own. A drill is named by its
// numbers, never by words: "13·30 14·40", "60-79", which read the same in every interface
// language.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberRecord.h"

namespace mv {

// A drill needs room to vary: a set of one number would be that number over and over.
inline constexpr int kDrillMinNumbers = 2;

// Mix-up pairs the chooser offers at most, and how many of them its first item joins.
inline constexpr int kDrillMaxMixUps = 8;
inline constexpr int kDrillJoinedMixUps = 4;

struct Drill {
    std::bitset<kRecordNumbers> numbers;
    std::string name;  // "13·30 14·40", "60-79", "20·30·40·50·60·70·80·90"

    int Count() const { return static_cast<int>(numbers.count()); }
    // The characters of the name, as they stand on the screen ("13·30" is five).
    int NameLength() const;
    int First() const;  // the smallest number, -1 for an empty drill
    int Last() const;   // the largest, -1 for an empty drill
    bool operator==(const Drill&) const = default;
};

// 0-9, 10-19, the tens 20 to 90, then each decade 20-29 to 90-99.
std::vector<Drill> DrillBlocks();

// The sets of numbers learned language `slot` makes alike, most basic first: its teens
// against its tens, then its own hard blocks. A slot with no sets of its own gets the
// general ones, every teen against its ten.
std::vector<Drill> DrillAlike(int slot);

// Pairs of numbers the record shows taken for each other, either way round, the most often
// first (of equal counts the smaller pair), at most `count` of them.
struct DrillPair {
    int a = 0, b = 0;  // a < b
    int times = 0;
};
std::vector<DrillPair> DrillMixUps(const NumberRecords& records, int count);

// The chooser's mix-up items: the first kDrillJoinedMixUps pairs in one drill when there are
// two or more, then each pair alone, up to kDrillMaxMixUps; none for a record without mix-ups.
std::vector<Drill> DrillMixUpItems(const NumberRecords& records);

// The numbers from..to, in either order.
Drill DrillRange(int from, int to);

// The drill's numbers that `keep` keeps, named again by what is left.
template <class Keep>
Drill DrillKeep(const Drill& d, Keep keep);

// The drill named by its numbers: runs of three or more as "a-b", the rest joined by "·".
std::string DrillName(const std::bitset<kRecordNumbers>& numbers);

// The command line's drill: numbers and ranges, comma separated ("13,30,14,40", "60-79",
// "5,60-69"). False with the reason in `problem` for anything else, or for fewer than
// kDrillMinNumbers numbers.
bool DrillParse(std::string_view list, Drill& out, std::string& problem);

template <class Keep>
Drill DrillKeep(const Drill& d, Keep keep) {
    Drill kept;
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (d.numbers.test(static_cast<std::size_t>(n)) && keep(n))
            kept.numbers.set(static_cast<std::size_t>(n));
    }
    kept.name = kept.numbers == d.numbers ? d.name : DrillName(kept.numbers);
    return kept;
}

}  // namespace mv
