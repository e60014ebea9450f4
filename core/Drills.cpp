// Drills: the blocks, each learned language's sets of numbers alike, the learner's mix-ups,
// ranges, and the command line's drill.
#include "core/Drills.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/base/Utf8.h"

namespace mv {

namespace {

constexpr const char* kDot = "\u00b7";

// A set as the tables below write it: groups apart by spaces, each a run "60-79" or numbers
// joined by '/' ("13/30"). The name is the same with '·' for '/'. The tables are the game's
// own, and the tests parse every one of them.
Drill FromTable(std::string_view text) {
    Drill d;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" /-", at), text.size());
        int first = 0;
        std::from_chars(text.data() + at, text.data() + end, first);
        int last = first;
        at = end;
        if (at < text.size() && text[at] == '-') {
            const std::size_t to = std::min(text.find_first_of(" /", at + 1), text.size());
            std::from_chars(text.data() + at + 1, text.data() + to, last);
            at = to;
        }
        for (int n = std::max(first, 0); n <= std::min(last, kRecordNumbers - 1); ++n)
            d.numbers.set(static_cast<std::size_t>(n));
        if (at < text.size())
            ++at;
    }
    for (const char c : text) {
        if (c == '/')
            d.name += kDot;
        else
            d.name += c;
    }
    return d;
}

// The sets each learned language makes alike, by slot. Words that differ only in an ending
// or in their order are what a learner takes for each other when the voice goes by at a run.
struct LanguageSets {
    int slot;
    std::vector<const char*> sets;
};

// Every teen against its ten: thirteen/thirty, dreizehn/dreissig, trinadtsat'/tridtsat'. A
// language that makes them alike only for some gives its own.
const std::vector<const char*> kGeneralSets = {"13/30 14/40 15/50 16/60", "17/70 18/80 19/90"};

const LanguageSets kLanguageSets[] = {
    // English: -teen and -ty differ by their ending alone, 13/30 to 19/90.
    {0, kGeneralSets},
    // Spanish: trece/treinta, catorce/cuarenta, quince/cincuenta begin alike (dieciseis and
    // the teens after it begin with "dieci" and stand apart); seis/siete carry into
    // sesenta/setenta, so 60-79 is a block of its own.
    {2, {"13/30 14/40 15/50", "60-79", "6/7 16/17 60/70 66/77"}},
    // French: treize/trente to seize/soixante begin alike; 70-79 is soixante-dix and on, said
    // as sixty-ten, so 60-79 holds two decades that share their first word; 80-99 likewise
    // (quatre-vingts, quatre-vingt-dix); and vingt/quatre-vingts, vingt-quatre/quatre-vingt-
    // quatre share their words in another order.
    {3, {"13/30 14/40 15/50 16/60", "60-79", "80-99", "20/80 24/84 4/80"}},
    // German: -zehn and -zig as in English; and a two-digit number is said ones first
    // (dreiundzwanzig, 23), so the same two digits the other way round sound alike.
    {4,
     {"13/30 14/40 15/50 16/60", "17/70 18/80 19/90", "23/32 34/43 45/54 56/65",
      "67/76 78/87 89/98 29/92"}},
    // Portuguese: treze/trinta, catorze/quarenta, quinze/cinquenta, dezasseis/sessenta;
    // sessenta/setenta as in Spanish; dois/doze and tres/treze share their opening.
    {6, {"13/30 14/40 15/50 16/60", "60-79", "2/12 3/13 60/70"}},
};

void AppendGroup(std::string& name, int first, int last) {
    if (!name.empty())
        name += ' ';
    name += std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

int Drill::NameLength() const {
    int length = 0;
    for (std::size_t i = 0; i < name.size(); ++length)
        NextCodePoint(name, i);
    return length;
}

int Drill::First() const {
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (numbers.test(static_cast<std::size_t>(n)))
            return n;
    }
    return -1;
}

int Drill::Last() const {
    for (int n = kRecordNumbers - 1; n >= 0; --n) {
        if (numbers.test(static_cast<std::size_t>(n)))
            return n;
    }
    return -1;
}

std::vector<Drill> DrillBlocks() {
    std::vector<Drill> blocks = {FromTable("0-9"), FromTable("10-19"),
                                 FromTable("20/30/40/50/60/70/80/90")};
    for (int tens = 20; tens <= 90; tens += 10)
        blocks.push_back(DrillRange(tens, tens + 9));
    return blocks;
}

std::vector<Drill> DrillAlike(int slot) {
    const std::vector<const char*>* sets = &kGeneralSets;
    for (const LanguageSets& l : kLanguageSets) {
        if (l.slot == slot)
            sets = &l.sets;
    }
    std::vector<Drill> drills;
    for (const char* s : *sets)
        drills.push_back(FromTable(s));
    return drills;
}

std::vector<DrillPair> DrillMixUps(const NumberRecords& records, int count) {
    // Both ways round of a pair count together: 13 taken for 30 and 30 for 13 are one mix-up.
    std::vector<DrillPair> pairs;
    for (int n = 0; n < kRecordNumbers; ++n) {
        for (const NumberConfusion& c : records[n].takenFor) {
            if (c.number < 0 || c.number >= kRecordNumbers || c.number == n || c.count < 1)
                continue;
            const int a = std::min(n, c.number), b = std::max(n, c.number);
            auto it = std::find_if(pairs.begin(), pairs.end(),
                                   [&](const DrillPair& p) { return p.a == a && p.b == b; });
            if (it == pairs.end())
                pairs.push_back({a, b, c.count});
            else
                it->times += c.count;
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const DrillPair& x, const DrillPair& y) {
        if (x.times != y.times)
            return x.times > y.times;
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    if (static_cast<int>(pairs.size()) > count)
        pairs.resize(static_cast<std::size_t>(std::max(count, 0)));
    return pairs;
}

std::vector<Drill> DrillMixUpItems(const NumberRecords& records) {
    const std::vector<DrillPair> pairs = DrillMixUps(records, kDrillMaxMixUps);
    const auto pairDrill = [](const DrillPair& p) {
        Drill d;
        d.numbers.set(static_cast<std::size_t>(p.a));
        d.numbers.set(static_cast<std::size_t>(p.b));
        d.name = std::to_string(p.a) + kDot + std::to_string(p.b);
        return d;
    };
    std::vector<Drill> items;
    if (pairs.size() >= 2) {
        Drill joined;
        const std::size_t count = std::min<std::size_t>(pairs.size(), kDrillJoinedMixUps);
        for (std::size_t i = 0; i < count; ++i) {
            const Drill one = pairDrill(pairs[i]);
            joined.numbers |= one.numbers;
            joined.name += (i == 0 ? "" : " ") + one.name;
        }
        items.push_back(joined);
    }
    std::transform(pairs.begin(), pairs.end(), std::back_inserter(items), pairDrill);
    return items;
}

Drill DrillRange(int from, int to) {
    Drill d;
    const int lo = std::clamp(std::min(from, to), 0, kRecordNumbers - 1);
    const int hi = std::clamp(std::max(from, to), 0, kRecordNumbers - 1);
    for (int n = lo; n <= hi; ++n)
        d.numbers.set(static_cast<std::size_t>(n));
    d.name = DrillName(d.numbers);
    return d;
}

std::string DrillName(const std::bitset<kRecordNumbers>& numbers) {
    std::string name;
    std::string loose;  // the numbers outside runs, waiting to be written as one group
    const auto flush = [&] {
        if (loose.empty())
            return;
        name += (name.empty() ? "" : " ") + loose;
        loose.clear();
    };
    for (int n = 0; n < kRecordNumbers;) {
        if (!numbers.test(static_cast<std::size_t>(n))) {
            ++n;
            continue;
        }
        int end = n;
        while (end + 1 < kRecordNumbers && numbers.test(static_cast<std::size_t>(end + 1)))
            ++end;
        if (end - n >= 2) {
            flush();
            AppendGroup(name, n, end);
        } else {
            for (int k = n; k <= end; ++k)
                loose += (loose.empty() ? "" : kDot) + std::to_string(k);
        }
        n = end + 1;
    }
    flush();
    return name;
}

bool DrillParse(std::string_view list, Drill& out, std::string& problem) {
    const std::string example = "e.g. 13,30,14,40 or 60-79";
    if (list.empty()) {
        problem = "--drill needs numbers from 0 to 99, " + example;
        return false;
    }
    // `item` names the whole item in the message: "-3" is not a number, nor "" of it.
    const auto number = [&](std::string_view text, std::string_view item, int& n) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty() && n >= 0 &&
            n < kRecordNumbers)
            return true;
        problem = "--drill: \"" + std::string(item) +
                  "\" is not a number or a range of numbers from 0 to 99 (" + example + ")";
        return false;
    };
    Drill d;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view item = list.substr(at, comma - at);
        if (item.empty()) {
            problem = "--drill: an empty item in \"" + std::string(list) + "\"";
            return false;
        }
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        if (dash == std::string_view::npos) {
            if (!number(item, item, first))
                return false;
            last = first;
        } else {
            if (!number(item.substr(0, dash), item, first) ||
                !number(item.substr(dash + 1), item, last))
                return false;
            if (last < first) {
                problem = "--drill: the range \"" + std::string(item) +
                          "\" runs backwards; write it smaller first";
                return false;
            }
        }
        for (int n = first; n <= last; ++n)
            d.numbers.set(static_cast<std::size_t>(n));
        if (comma >= list.size())
            break;
        at = comma + 1;
    }
    if (d.Count() < kDrillMinNumbers) {
        problem = "--drill needs at least " + std::to_string(kDrillMinNumbers) +
                  " different numbers, not only " + std::to_string(d.First());
        return false;
    }
    d.name = DrillName(d.numbers);
    out = d;
    return true;
}

}  // namespace mv
