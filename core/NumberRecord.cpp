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
constexpr int kTakenUnit = 1000000;  // record_taken_L_N_K: number * kTakenUnit + count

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

int Taken(const NumberConfusion& c) {
    return c.number >= 0 && c.count >= 1 ? c.number * kTakenUnit + c.count : 0;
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
        return;
    }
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
    if (it->count < kRecordMaxTaken)
        it->count += 1;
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
        int slot = 0;
        for (int k = 0; k < kRecordConfusions; ++k) {
            const auto v = store.Get(Key(prefix, "record_taken", lang, n, k));
            if (!v || *v < 0)
                continue;
            const NumberConfusion c{*v / kTakenUnit, *v % kTakenUnit};
            const bool seen =
                std::any_of(r.takenFor.begin(), r.takenFor.begin() + slot,
                            [&](const NumberConfusion& e) { return e.number == c.number; });
            if (c.number < kRecordNumbers && c.number != n && c.count >= 1 && !seen)
                r.takenFor[static_cast<std::size_t>(slot++)] = c;
        }
        SortConfusions(r);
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
    std::vector<std::pair<std::string, std::int32_t>> adds;
    std::vector<int> added;
    for (int n = 0; n < kRecordNumbers; ++n) {
        auto& delta = records.unsaved[static_cast<std::size_t>(n)];
        if (records.changed.test(static_cast<std::size_t>(n)) && delta != 0) {
            std::string key = Key(prefix, "record", records.lang, n);
            // A stored value that read as empty is replaced: a delta added to it could make a
            // count that nobody counted.
            NumberRecord probe;
            if (const auto stored = store.Get(key); stored && !ReadCounts(*stored, probe)) {
                writes.emplace_back(std::move(key), Counts(records.numbers[n]));
            } else {
                adds.emplace_back(std::move(key), delta);
                added.push_back(n);
            }
        }
        delta = 0;
    }
    if (!adds.empty()) {
        const std::vector<std::int32_t> sums = store.AddMany(adds);
        for (std::size_t i = 0; i < added.size(); ++i) {
            NumberRecord sum;
            if (!ReadCounts(sums[i], sum))
                writes.emplace_back(std::move(adds[i].first), Counts(records.numbers[added[i]]));
        }
    }
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (!records.changed.test(static_cast<std::size_t>(n)))
            continue;
        const NumberRecord& r = records.numbers[n];
        put(Key(prefix, "record_right", records.lang, n), r.lastRight);
        for (int k = 0; k < kRecordConfusions; ++k)
            put(Key(prefix, "record_taken", records.lang, n, k), Taken(r.takenFor[k]));
    }
    records.changed.reset();
    if (!writes.empty())
        store.SetMany(writes);
}

}  // namespace mv
