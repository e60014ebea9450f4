// The days played: counting judged numbers into their day, and reading the days back.
#include "core/DayRecord.h"

#include <algorithm>
#include <cstdio>

#include "core/NumberRecord.h"
#include "core/TextLines.h"
#include "platform/base/Calendar.h"
#include "platform/data/Store.h"

namespace mv {

namespace {

// `prefix` + "day_L_D" or "days_first_L" in `into`, in the room it already has.
const std::string& DayKey(std::string& into, std::string_view prefix, int lang, int day) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "day_%d_%d", lang, DateValue(day));
    into.assign(prefix);
    into.append(buf, static_cast<std::size_t>(n));
    return into;
}

std::string FirstKey(std::string_view prefix, int lang) {
    return std::string(prefix) + "days_first_" + std::to_string(lang);
}

// A day's counts as stored; heard 0 for a day not played or one that reads as nothing.
DayCounts ReadDay(const Store& store, std::string& key, std::string_view prefix, int lang,
                  int day) {
    DayCounts d;
    d.day = day;
    if (const auto v = store.Get(DayKey(key, prefix, lang, day)))
        ReadHeardWrong(*v, d.heard, d.wrong);
    return d;
}

}  // namespace

int DateValue(int day) {
    const CivilDate d = DateOfDay(day);
    return d.year * 10000 + d.month * 100 + d.day;
}

std::optional<int> DayOfDateValue(int value) {
    const CivilDate d{value / 10000, value / 100 % 100, value % 100};
    if (value < 0 || !IsRealDate(d))
        return std::nullopt;
    return DayNumber(d);
}

std::optional<int> FirstDayKept(const Store& store, std::string_view prefix, int lang, int today) {
    const auto v = store.Get(FirstKey(prefix, lang));
    if (!v)
        return std::nullopt;
    const std::optional<int> first = DayOfDateValue(*v);
    if (!first || *first > today || *first < today - kDaysKeptMax)
        return std::nullopt;
    return first;
}

std::vector<DayCounts> LoadDays(const Store& store, std::string_view prefix, int lang, int today) {
    std::vector<DayCounts> days;
    const std::optional<int> first = FirstDayKept(store, prefix, lang, today);
    if (!first)
        return days;
    std::string key;
    for (int day = *first; day <= today; ++day) {
        if (const DayCounts d = ReadDay(store, key, prefix, lang, day); d.heard > 0)
            days.push_back(d);
    }
    return days;
}

std::array<DayCounts, kChartDays> LastDays(const Store& store, std::string_view prefix, int lang,
                                           int today) {
    std::array<DayCounts, kChartDays> days{};
    const std::optional<int> first = FirstDayKept(store, prefix, lang, today);
    std::string key;
    for (int k = 0; k < kChartDays; ++k) {
        const int day = today - (kChartDays - 1) + k;
        days[static_cast<std::size_t>(k)] =
            first && day >= *first ? ReadDay(store, key, prefix, lang, day) : DayCounts{day, 0, 0};
    }
    return days;
}

int PlayStreak(const Store& store, std::string_view prefix, int today) {
    std::array<std::optional<int>, kLanguageSlots> firsts;
    int earliest = today + 1;
    for (int lang = 0; lang < kLanguageSlots; ++lang) {
        firsts[static_cast<std::size_t>(lang)] = FirstDayKept(store, prefix, lang, today);
        if (firsts[static_cast<std::size_t>(lang)])
            earliest = std::min(earliest, *firsts[static_cast<std::size_t>(lang)]);
    }
    std::string key;
    const auto played = [&](int day) {
        for (int lang = 0; lang < kLanguageSlots; ++lang) {
            const auto& first = firsts[static_cast<std::size_t>(lang)];
            if (first && day >= *first && ReadDay(store, key, prefix, lang, day).heard > 0)
                return true;
        }
        return false;
    };
    int day = played(today) ? today : today - 1;
    int streak = 0;
    while (day >= earliest && played(day)) {
        ++streak;
        --day;
    }
    return streak;
}

void DayRecordWriter::Count(Store& store, std::string_view prefix, int lang, int today,
                            bool right) {
    const StoreGroup group(store);
    if (lang != lang_ || today != day_) {
        // A new day (or language) for this run: its counts start afresh, and the language's
        // first day is made sure of once.
        lang_ = lang;
        day_ = today;
        heard_ = 0;
        wrong_ = 0;
        if (!FirstDayKept(store, prefix, lang, today))
            store.Set(FirstKey(prefix, lang), DateValue(today));
    }
    // A day's heard count stops at the top of its field, and wrong with it.
    if (heard_ >= kRecordMaxHeard)
        return;
    heard_ += 1;
    wrong_ += right ? 0 : 1;
    const std::string& key = DayKey(key_, prefix, lang, today);
    int heard = 0, wrong = 0;
    const auto stored = store.Get(key);
    if (stored && ReadHeardWrong(*stored, heard, wrong) && heard >= kRecordMaxHeard)
        return;  // full: another game counted it to the top
    const int delta = kRecordHeardUnit + (right ? 0 : 1);
    // A stored value that reads as nothing is replaced, not added to: a delta could make it
    // read as counts nobody counted.
    if ((stored && !ReadHeardWrong(*stored, heard, wrong)) ||
        !ReadHeardWrong(store.Add(key, delta), heard, wrong)) {
        store.Set(key, heard_ * kRecordHeardUnit + wrong_);
    }
}

}  // namespace mv
