// The record of every number: counting answers in, and reading and writing it in the store.
#include "core/NumberRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "platform/data/Store.h"

namespace mv {

namespace {

constexpr int kHeardUnit = kRecordHeardUnit;  // record_L_N: heard * kHeardUnit + wrong
constexpr int kTakenUnit = 1000000;  // record_taken_L_N_K, of older versions: number * unit + count
constexpr const char* kCounts = "record";              // record_L_N: heard and wrong
constexpr const char* kRight = "record_right";         // record_right_L_N: last right
constexpr const char* kWrongAt = "record_wrong_at";    // record_wrong_at_L_N: last wrong
constexpr const char* kStreak = "record_streak";       // record_streak_L_N: right in a row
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
    return ReadHeardWrong(v, r.heard, r.wrong);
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

bool ReadHeardWrong(int stored, int& heard, int& wrong) {
    if (stored < 0)
        return false;
    const int h = stored / kHeardUnit, w = stored % kHeardUnit;
    if (h > kRecordMaxHeard || w > h)
        return false;
    heard = h;
    wrong = w;
    return true;
}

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
    int latest = 0;  // the latest answer, right or wrong
    for (int n = 0; n < kRecordNumbers; ++n) {
        NumberRecord& r = records.numbers[n];
        if (const auto v = store.Get(Key(prefix, kCounts, lang, n)))
            ReadCounts(*v, r);
        if (const auto v = store.Get(Key(prefix, kRight, lang, n));
            v && *v >= 0 && *v <= kRecordMaxSequence) {
            r.lastRight = *v;
        }
        if (const auto v = store.Get(Key(prefix, kWrongAt, lang, n));
            v && *v >= 0 && *v <= kRecordMaxSequence) {
            r.lastWrong = *v;
        }
        // A streak counts right answers, so it never passes them; heard stops counting at its
        // top while the streak goes on.
        if (const auto v = store.Get(Key(prefix, kStreak, lang, n));
            v && *v >= 0 && *v <= kRecordMaxSequence &&
            (*v <= r.heard - r.wrong || r.heard >= kRecordMaxHeard)) {
            r.rightStreak = *v;
        }
        LoadConfusions(store, prefix, lang, n, r);
        heardSum += r.heard;
        latest = std::max({latest, r.lastRight, r.lastWrong});
    }
    // The sequence goes on from the latest answer even when some counts could not be read.
    records.heardTotal = static_cast<int>(
        std::min<long long>(std::max<long long>(heardSum, latest), kRecordMaxSequence));
    return records;
}

const std::string& NumberRecordWriter::Key(std::string& into, std::string_view prefix,
                                           const char* field, int lang, int number, int other) {
    // Keys of play outgrow a string's own room ("0_record_taken_for_3_47_41"): the buffer
    // keeps what it took, so this allocates only the first few times.
    char buf[64];
    const int n = other < 0
                      ? std::snprintf(buf, sizeof buf, "%s_%d_%d", field, lang, number)
                      : std::snprintf(buf, sizeof buf, "%s_%d_%d_%d", field, lang, number, other);
    into.assign(prefix);
    into.append(buf, static_cast<std::size_t>(n));
    return into;
}

void NumberRecordWriter::Write(Store& store, std::string_view prefix, NumberRecords& records,
                               int number) {
    if (number < 0 || number >= kRecordNumbers)
        return;
    const auto n = static_cast<std::size_t>(number);
    if (!records.changed.test(n))
        return;
    records.changed.reset(n);
    const NumberRecord& r = records.numbers[n];
    const int lang = records.lang;
    // One commit for the number's counts and values, not one for each: this runs in a frame
    // of play, where each commit on disk is a wait for the drive.
    const StoreGroup group(store);

    if (int& delta = records.unsaved[n]; delta != 0) {
        const std::string& key = Key(key_, prefix, kCounts, lang, number);
        // A stored value that read as empty is replaced: a delta added to it could make a
        // count that nobody counted. So is a sum that does not read back.
        NumberRecord probe;
        const auto stored = store.Get(key);
        if ((stored && !ReadCounts(*stored, probe)) || !ReadCounts(store.Add(key, delta), probe))
            store.Set(key, Counts(r));
        delta = 0;
    }
    for (int m = 0; m < kRecordNumbers; ++m) {
        int& delta = records.unsavedTaken[n][static_cast<std::size_t>(m)];
        if (delta == 0)
            continue;
        const std::string& key = Key(key_, prefix, kTakenFor, lang, number, m);
        // Another game may have left a value that reads as empty meanwhile.
        const auto stored = store.Get(key);
        if ((stored && *stored < 0) || store.Add(key, delta) < 1)
            store.Set(key, delta);
        delta = 0;
    }

    // The plain values: written where this run's view differs from the store's, and a field
    // still empty not at all, so that a store keeps only numbers that were heard.
    std::size_t count = 0;
    const auto put = [&](const char* field, int value) {
        auto& [key, kept] = values_[count];
        Key(key, prefix, field, lang, number);
        const auto stored = store.Get(key);
        if (stored ? *stored != value : value != 0) {
            kept = value;
            ++count;
        }
    };
    put(kRight, r.lastRight);
    put(kWrongAt, r.lastWrong);
    put(kStreak, r.rightStreak);
    if (count == 1) {
        store.Set(values_[0].first, values_[0].second);
    } else if (count > 1) {
        store.SetMany(std::span(values_.data(), count));
    }
}

void SaveNumberRecords(Store& store, std::string_view prefix, NumberRecords& records) {
    const StoreGroup group(store);
    NumberRecordWriter writer;
    for (int n = 0; n < kRecordNumbers; ++n)
        writer.Write(store, prefix, records, n);
}

}  // namespace mv
