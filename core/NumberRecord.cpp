// The record of every number: counting answers in, and reading and writing it in the store.
#include "core/NumberRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Store.h"

namespace mv {

namespace {

constexpr int kHeardUnit = 100000;   // record_L_N: heard * kHeardUnit + wrong
constexpr int kTakenUnit = 1000000;  // record_taken_L_N_K, of older versions: number * unit + count
constexpr const char* kTakenFor = "record_taken_for";  // record_taken_for_L_N_M: count

std::string Key(std::string_view prefix, const char* field, int lang, int number, int slot = -1) {
    char buf[64];
    const int n = slot < 0
                      ? std::snprintf(buf, sizeof buf, "%s_%d_%d", field, lang, number)
                      : std::snprintf(buf, sizeof buf, "%s_%d_%d_%d", field, lang, number, slot);
    std::string key(prefix);
    key.append(buf, static_cast<std::size_t>(n));
    return key;
}

int Counts(const NumberRecord& r) {
    return r.heard * kHeardUnit + r.wrong;
}

// The heard and wrong counts of a stored value; false, leaving them, when out of range.
bool ReadCounts(int v, NumberRecord& r) {
    if (v < 0)
        return false;
    const int heard = v / kHeardUnit, wrong = v % kHeardUnit;
    if (heard > kRecordMaxHeard || wrong > heard)
        return false;
    r.heard = heard;
    r.wrong = wrong;
    return true;
}

// Most frequent first, empty slots last; equal counts keep their order. An insertion sort of
// the three slots: std::stable_sort takes a buffer from the heap, and this runs during play.
void SortConfusions(NumberRecord& r) {
    auto& slots = r.takenFor;
    for (std::size_t i = 1; i < slots.size(); ++i) {
        for (std::size_t j = i; j > 0 && slots[j].count > slots[j - 1].count; --j)
            std::swap(slots[j], slots[j - 1]);
    }
}

// What `n` was taken for: the counts of older versions' packed slots and the added counts of
// each pair together, the most frequent three in the slots. Equal counts keep the order in
// which they are met, the packed slots first, so that an older store reads as it always did.
void LoadConfusions(const Store& store, std::string_view prefix, int lang, int n, NumberRecord& r) {
    std::array<int, kRecordNumbers> counts{};  // by the number taken for
    std::array<int, kRecordNumbers> met{};     // those numbers, in the order met
    int metCount = 0;
    const auto meet = [&](int number, int count) {
        auto& total = counts[static_cast<std::size_t>(number)];
        if (total == 0)
            met[static_cast<std::size_t>(metCount++)] = number;
        total = std::min(total + count, kRecordMaxTaken);
    };
    for (int k = 0; k < kRecordConfusions; ++k) {
        const auto v = store.Get(Key(prefix, "record_taken", lang, n, k));
        if (!v || *v < 0)
            continue;
        const int number = *v / kTakenUnit, count = *v % kTakenUnit;
        // A slot naming a number already met is a duplicate, not more counts.
        if (number < kRecordNumbers && number != n && count >= 1 &&
            counts[static_cast<std::size_t>(number)] == 0) {
            meet(number, count);
        }
    }
    // A hundred keys per number, at every start and change of language: one string for all.
    static_assert(kRecordNumbers <= 100, "taken-for numbers have one or two digits");
    std::string key = Key(prefix, kTakenFor, lang, n, 0);
    key.pop_back();
    const std::size_t stem = key.size();
    for (int m = 0; m < kRecordNumbers; ++m) {
        if (m == n)
            continue;
        key.resize(stem);
        if (m >= 10)
            key.push_back(static_cast<char>('0' + m / 10));
        key.push_back(static_cast<char>('0' + m % 10));
        if (const auto v = store.Get(key); v && *v >= 1)
            meet(m, std::min(*v, kRecordMaxTaken));
    }
    for (int i = 0; i < metCount; ++i) {
        const NumberConfusion c{met[static_cast<std::size_t>(i)],
                                counts[static_cast<std::size_t>(met[static_cast<std::size_t>(i)])]};
        // The last slot is empty or the rarest kept so far.
        NumberConfusion& last = r.takenFor.back();
        if (last.number < 0 || c.count > last.count) {
            last = c;
            SortConfusions(r);
        }
    }
}

}  // namespace

void NumberRecords::Answer(int number, bool right, int takenFor) {
    if (number < 0 || number >= kRecordNumbers)
        return;
    NumberRecord& r = numbers[number];
    changed.set(static_cast<std::size_t>(number));
    if (heardTotal < kRecordMaxSequence)
        heardTotal += 1;
    // Heard stops at the top of its field, and wrong with it, so that wrong never passes it.
    const bool counting = r.heard < kRecordMaxHeard;
    if (counting) {
        r.heard += 1;
        unsaved[static_cast<std::size_t>(number)] += kHeardUnit;
    }
    if (right) {
        r.lastRight = heardTotal;
        if (r.rightStreak < kRecordMaxSequence)
            r.rightStreak += 1;
        return;
    }
    r.lastWrong = heardTotal;
    r.rightStreak = 0;
    if (counting) {
        r.wrong += 1;
        unsaved[static_cast<std::size_t>(number)] += 1;
    }
    if (takenFor < 0 || takenFor >= kRecordNumbers || takenFor == number)
        return;
    auto it = std::find_if(r.takenFor.begin(), r.takenFor.end(),
                           [&](const NumberConfusion& c) { return c.number == takenFor; });
    if (it == r.takenFor.end()) {
        // An empty slot sorts last, so the last slot is empty or the rarest one.
        it = r.takenFor.end() - 1;
        *it = {takenFor, 0};
    }
    if (it->count < kRecordMaxTaken) {
        it->count += 1;
        unsavedTaken[static_cast<std::size_t>(number)][static_cast<std::size_t>(takenFor)] += 1;
    }
    SortConfusions(r);
}

NumberRecords LoadNumberRecords(const Store& store, std::string_view prefix, int lang) {
    NumberRecords records;
    records.lang = lang;
    long long heardSum = 0;
    int latestRight = 0;
    for (int n = 0; n < kRecordNumbers; ++n) {
        NumberRecord& r = records.numbers[n];
        if (const auto v = store.Get(Key(prefix, "record", lang, n)))
            ReadCounts(*v, r);
        if (const auto v = store.Get(Key(prefix, "record_right", lang, n));
            v && *v >= 0 && *v <= kRecordMaxSequence) {
            r.lastRight = *v;
        }
        LoadConfusions(store, prefix, lang, n, r);
        heardSum += r.heard;
        latestRight = std::max(latestRight, r.lastRight);
    }
    // The sequence goes on from the latest answer even when some counts could not be read.
    records.heardTotal = static_cast<int>(
        std::min<long long>(std::max<long long>(heardSum, latestRight), kRecordMaxSequence));
    return records;
}

void SaveNumberRecords(Store& store, std::string_view prefix, NumberRecords& records) {
    std::vector<std::pair<std::string, std::int32_t>> writes;
    const auto put = [&](std::string key, int value) {
        // A field still empty is not written: a store keeps only numbers that were heard.
        const auto stored = store.Get(key);
        if (stored ? *stored != value : value != 0)
            writes.emplace_back(std::move(key), value);
    };
    // Every count goes to the store in one add; `counted` says whose each one is: the heard
    // and wrong counts of number n (m < 0), or n taken for m.
    std::vector<std::pair<std::string, std::int32_t>> adds;
    std::vector<std::pair<int, int>> counted;
    for (int n = 0; n < kRecordNumbers; ++n) {
        const auto number = static_cast<std::size_t>(n);
        if (!records.changed.test(number))
            continue;
        if (int& delta = records.unsaved[number]; delta != 0) {
            std::string key = Key(prefix, "record", records.lang, n);
            // A stored value that read as empty is replaced: a delta added to it could make a
            // count that nobody counted.
            NumberRecord probe;
            if (const auto stored = store.Get(key); stored && !ReadCounts(*stored, probe)) {
                writes.emplace_back(std::move(key), Counts(records.numbers[number]));
            } else {
                adds.emplace_back(std::move(key), delta);
                counted.emplace_back(n, -1);
            }
            delta = 0;
        }
        for (int m = 0; m < kRecordNumbers; ++m) {
            int& delta = records.unsavedTaken[number][static_cast<std::size_t>(m)];
            if (delta == 0)
                continue;
            std::string key = Key(prefix, kTakenFor, records.lang, n, m);
            if (const auto stored = store.Get(key); stored && *stored < 0) {
                writes.emplace_back(std::move(key), delta);
            } else {
                adds.emplace_back(std::move(key), delta);
                counted.emplace_back(n, m);
            }
            delta = 0;
        }
    }
    if (!adds.empty()) {
        const std::vector<std::int32_t> sums = store.AddMany(adds);
        for (std::size_t i = 0; i < counted.size(); ++i) {
            const auto [n, m] = counted[i];
            NumberRecord sum;
            if (m < 0 && !ReadCounts(sums[i], sum)) {
                writes.emplace_back(std::move(adds[i].first),
                                    Counts(records.numbers[static_cast<std::size_t>(n)]));
            } else if (m >= 0 && sums[i] < 1) {
                // Another game left a value that reads as empty meanwhile.
                writes.emplace_back(std::move(adds[i].first), adds[i].second);
            }
        }
    }
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (!records.changed.test(static_cast<std::size_t>(n)))
            continue;
        put(Key(prefix, "record_right", records.lang, n), records.numbers[n].lastRight);
    }
    records.changed.reset();
    if (!writes.empty())
        store.SetMany(writes);
}

}  // namespace mv
