// Practice rounds: the need of each number and the draw of a round's numbers.
#include "core/Practice.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/base/Services.h"

namespace mv {

namespace {

// Answers of the language after which a number last right counts as right long ago.
constexpr int kStaleAnswers = 50;
// Wrong answers beyond this add no more need: the share of wrong answers still does.
constexpr int kWrongCountCap = 10;
// How often a number drawn by need is followed by one it was taken for.
constexpr float kConfusionChance = 0.3f;
// The share of a round, one in this many frames, that opens it with the neediest numbers.
constexpr int kLeadShare = 4;

struct Candidate {
    int number;
    float need;
};

// The heard numbers of from..to, neediest first; of equal need the one right longest ago,
// then the smaller number.
std::vector<Candidate> NeediestFirst(const NumberRecords& records, int from, int to) {
    std::vector<Candidate> candidates;
    for (int n = from; n <= to; ++n) {
        if (const float need = PracticeNeed(records, n); need > 0.0f)
            candidates.push_back({n, need});
    }
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.need != b.need)
            return a.need > b.need;
        if (records[a.number].lastRight != records[b.number].lastRight)
            return records[a.number].lastRight < records[b.number].lastRight;
        return a.number < b.number;
    });
    return candidates;
}

// A round as far as it is drawn, with how often it holds each number.
struct Round {
    std::vector<int> numbers;
    std::array<int, kRecordNumbers> held{};

    void Put(int n) {
        numbers.push_back(n);
        held[static_cast<std::size_t>(n)] += 1;
    }
    // Whether `n` next would make the same number three times in a row.
    bool Third(int n) const {
        const std::size_t size = numbers.size();
        return size >= 2 && numbers[size - 1] == n && numbers[size - 2] == n;
    }
    // The candidate's share of the draw by need: less for each time the round holds it.
    float Chance(const Candidate& c) const {
        return c.need / static_cast<float>(1 + held[static_cast<std::size_t>(c.number)]);
    }
};

// One of the numbers of from..to other than `n` that `n` was taken for, by how often; -1
// when there is none.
int TakenFor(const NumberRecords& records, int n, int from, int to, Random& random) {
    const auto counts = [&](const NumberConfusion& c) {
        return c.number >= from && c.number <= to && c.number != n && c.count >= 1;
    };
    int total = 0;
    for (const NumberConfusion& c : records[n].takenFor) {
        if (counts(c))
            total += c.count;
    }
    if (total <= 0)
        return -1;
    int at = random.Range(0, total);
    for (const NumberConfusion& c : records[n].takenFor) {
        if (!counts(c))
            continue;
        if (at < c.count)
            return c.number;
        at -= c.count;
    }
    return -1;
}

// A candidate drawn by its chance in the round; -1 when no heard number may come next.
int ByNeed(const std::vector<Candidate>& candidates, const Round& round, Random& random) {
    float total = 0.0f;
    for (const Candidate& c : candidates) {
        if (!round.Third(c.number))
            total += round.Chance(c);
    }
    if (total <= 0.0f)
        return -1;
    float u = random.Value() * total;
    int last = -1;
    for (const Candidate& c : candidates) {
        if (round.Third(c.number))
            continue;
        last = c.number;
        u -= round.Chance(c);
        if (u <= 0.0f)
            return c.number;
    }
    return last;
}

// Any number of from..to that may come next, for a record with too few heard numbers to
// vary.
int AnyNumber(const Round& round, int from, int to, Random& random) {
    if (from == to)
        return from;
    int n = -1;
    do {
        n = random.Range(from, to + 1);
    } while (round.Third(n));
    return n;
}

}  // namespace

float PracticeNeed(const NumberRecords& records, int number) {
    if (number < 0 || number >= kRecordNumbers)
        return 0.0f;
    const NumberRecord& r = records[number];
    if (r.heard <= 0)
        return 0.0f;
    const float share = static_cast<float>(r.wrong) / static_cast<float>(r.heard);
    const int age = r.lastRight <= 0 ? kStaleAnswers : records.heardTotal - r.lastRight;
    const float stale =
        static_cast<float>(std::clamp(age, 0, kStaleAnswers)) / static_cast<float>(kStaleAnswers);
    // One wrong answer weighs more than the longest time since a right one.
    return 1.0f + 3.0f * static_cast<float>(std::min(r.wrong, kWrongCountCap)) + 10.0f * share +
           2.0f * stale;
}

bool PracticeReady(const NumberRecords& records, int from, int to) {
    int heard = 0, wrong = 0;
    for (int n = std::max(from, 0); n <= std::min(to, kRecordNumbers - 1); ++n) {
        if (records[n].heard >= 1)
            ++heard;
        wrong += records[n].wrong;
    }
    return heard >= kPracticeMinHeard && wrong >= kPracticeMinWrong;
}

std::vector<int> DrawPracticeNumbers(const NumberRecords& records, int from, int to, int count,
                                     Random& random) {
    from = std::max(from, 0);
    to = std::min(to, kRecordNumbers - 1);
    if (count < 1 || from > to)
        return {};
    const std::vector<Candidate> candidates = NeediestFirst(records, from, to);
    Round round;
    round.numbers.reserve(static_cast<std::size_t>(count));

    // The round opens with the neediest in order, as many as its share allows.
    const std::size_t lead =
        std::min(candidates.size(), static_cast<std::size_t>(std::max(1, count / kLeadShare)));
    std::size_t nextLead = 0;
    bool lastByNeed = false;
    while (static_cast<int>(round.numbers.size()) < count) {
        if (lastByNeed && random.Value() < kConfusionChance) {
            const int taken = TakenFor(records, round.numbers.back(), from, to, random);
            if (taken >= 0 && !round.Third(taken)) {
                round.Put(taken);
                lastByNeed = false;
                continue;
            }
        }
        int next = -1;
        if (nextLead < lead && !round.Third(candidates[nextLead].number))
            next = candidates[nextLead++].number;
        else
            next = ByNeed(candidates, round, random);
        if (next < 0)
            next = AnyNumber(round, from, to, random);
        round.Put(next);
        lastByNeed = true;
    }
    return std::move(round.numbers);
}

}  // namespace mv
