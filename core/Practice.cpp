// Practice rounds: the need of each number, a round's targets and the draw of its frames.
#include "core/Practice.h"

#include <algorithm>

#include "platform/base/Services.h"

namespace mv {

namespace {

// Answers of the language after which a number last right counts as right long ago.
constexpr int kStaleAnswers = 50;
// Wrong answers beyond this add no more need: the share of wrong answers still does.
constexpr int kWrongCountCap = 10;
// How a mistake's weight falls with the answers heard since: to a half after this many, a
// third after twice as many, and so on. About five rounds of twenty, a sitting's play: the
// mistakes of this sitting lead, those of sittings before follow. The fall flattens and never
// reaches nought, as forgetting does, so a mistake not yet put right still needs more than a
// number never missed. A mistake of unknown age (a record from before its time was kept) counts
// as this old.
constexpr int kMistakeHalfWeight = 100;
// How often a number drawn by need is followed by one it was taken for.
constexpr float kConfusionChance = 0.3f;
// The share of the frames after the targets that goes to the tricky pool; the others go to
// every heard number by need, the pool's too. Without it the many numbers long right would
// outweigh a few tricky ones by their count alone. Half works on the mistakes while the rest
// keeps the part in the ear, and a tricky number is heard among the others, not only beside
// its own kind.
constexpr float kPoolShare = 0.5f;

bool InRecord(int number) {
    return number >= 0 && number < kRecordNumbers;
}

// Whether `a` comes before `b` as a target: more need, then right longer ago, then smaller.
bool NeedierThan(const NumberRecords& records, int a, int b) {
    const float needA = PracticeNeed(records, a), needB = PracticeNeed(records, b);
    if (needA != needB)
        return needA > needB;
    if (records[a].lastRight != records[b].lastRight)
        return records[a].lastRight < records[b].lastRight;
    return a < b;
}

// One of the allowed numbers of the round's range other than `n` that `n` was taken for, by
// how often; -1 when there is none.
int TakenFor(const PracticeRound& round, const NumberRecords& records, int n,
             const std::bitset<kRecordNumbers>& allowed, Random& random) {
    const auto counts = [&](const NumberConfusion& c) {
        return c.number >= round.from && c.number <= round.to && c.number != n && c.count >= 1 &&
               allowed.test(static_cast<std::size_t>(c.number));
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

// The candidate's share of the draw by need: less for each time the round holds it.
float Chance(const PracticeRound& round, int n) {
    const auto i = static_cast<std::size_t>(n);
    return round.need[i] / static_cast<float>(1 + round.held[i]);
}

// An allowed heard number drawn by its chance in the round; -1 when none is allowed.
int ByNeed(const PracticeRound& round, const std::bitset<kRecordNumbers>& allowed, Random& random) {
    float total = 0.0f;
    for (int n = round.from; n <= round.to; ++n) {
        if (allowed.test(static_cast<std::size_t>(n)))
            total += Chance(round, n);
    }
    if (total <= 0.0f)
        return -1;
    float u = random.Value() * total;
    int last = -1;
    for (int n = round.from; n <= round.to; ++n) {
        if (!allowed.test(static_cast<std::size_t>(n)) ||
            round.need[static_cast<std::size_t>(n)] <= 0.0f)
            continue;
        last = n;
        u -= Chance(round, n);
        if (u <= 0.0f)
            return n;
    }
    return last;
}

// Any allowed number of the range, for a record that has heard none of them.
int AnyAllowed(const PracticeRound& round, const std::bitset<kRecordNumbers>& allowed,
               Random& random) {
    int count = 0;
    for (int n = round.from; n <= round.to; ++n)
        count += allowed.test(static_cast<std::size_t>(n)) ? 1 : 0;
    if (count == 0)
        return -1;
    int at = random.Range(0, count);
    for (int n = round.from; n <= round.to; ++n) {
        if (allowed.test(static_cast<std::size_t>(n)) && at-- == 0)
            return n;
    }
    return -1;
}

void Put(PracticeRound& round, int n, bool byNeed) {
    round.held[static_cast<std::size_t>(n)] += 1;
    round.last = n;
    round.lastByNeed = byNeed;
}

}  // namespace

bool PracticeTricky(const NumberRecords& records, int number) {
    if (!InRecord(number))
        return false;
    const NumberRecord& r = records[number];
    return r.wrong >= 1 && r.rightStreak < kPracticeFadeStreak;
}

float PracticeNeed(const NumberRecords& records, int number) {
    if (!InRecord(number))
        return 0.0f;
    const NumberRecord& r = records[number];
    if (r.heard <= 0)
        return 0.0f;
    const int age = r.lastRight <= 0 ? kStaleAnswers : records.heardTotal - r.lastRight;
    const float stale =
        static_cast<float>(std::clamp(age, 0, kStaleAnswers)) / static_cast<float>(kStaleAnswers);
    const float heard = 1.0f + 2.0f * stale;
    if (!PracticeTricky(records, number))
        return heard;
    const int since =
        r.lastWrong <= 0 ? kMistakeHalfWeight : std::max(0, records.heardTotal - r.lastWrong);
    const float weight =
        static_cast<float>(kMistakeHalfWeight) / static_cast<float>(kMistakeHalfWeight + since);
    const float share = static_cast<float>(r.wrong) / static_cast<float>(r.heard);
    // A fresh wrong answer weighs more than the longest time since a right one.
    return heard +
           weight * (3.0f * static_cast<float>(std::min(r.wrong, kWrongCountCap)) + 10.0f * share);
}

bool PracticeReady(const NumberRecords& records, int from, int to) {
    int heard = 0;
    bool tricky = false;
    for (int n = std::max(from, 0); n <= std::min(to, kRecordNumbers - 1); ++n) {
        if (records[n].heard >= 1)
            ++heard;
        tricky = tricky || PracticeTricky(records, n);
    }
    return heard >= kPracticeMinHeard && tricky;
}

PracticeTargets PracticeTargetsFor(const NumberRecords& records, int from, int to, int count) {
    PracticeTargets targets;
    from = std::max(from, 0);
    to = std::min(to, kRecordNumbers - 1);
    if (count < 1)
        return targets;
    const int wanted = std::min(kPracticeMaxTargets, std::max(1, count / kPracticeTargetShare));
    // An insertion into the few places, neediest first.
    for (int n = from; n <= to; ++n) {
        if (!PracticeTricky(records, n))
            continue;
        int at = targets.count;
        while (at > 0 && NeedierThan(records, n, targets.numbers[static_cast<std::size_t>(at - 1)]))
            --at;
        if (at >= wanted)
            continue;
        const int end = std::min(targets.count, wanted - 1);
        for (int i = end; i > at; --i)
            targets.numbers[static_cast<std::size_t>(i)] =
                targets.numbers[static_cast<std::size_t>(i - 1)];
        targets.numbers[static_cast<std::size_t>(at)] = n;
        targets.count = std::min(targets.count + 1, wanted);
    }
    return targets;
}

void PracticeBegin(PracticeRound& round, const NumberRecords& records, int from, int to) {
    round.from = std::max(from, 0);
    round.to = std::min(to, kRecordNumbers - 1);
    round.need.fill(0.0f);
    round.pool.reset();
    for (int n = round.from; n <= round.to; ++n) {
        round.need[static_cast<std::size_t>(n)] = PracticeNeed(records, n);
        round.pool.set(static_cast<std::size_t>(n), PracticeTricky(records, n));
    }
    round.held.fill(0);
    round.targetDrawn.fill(false);
    round.last = -1;
    round.lastByNeed = false;
}

void PracticeBeginDrill(PracticeRound& round, const NumberRecords& records,
                        const std::bitset<kRecordNumbers>& numbers) {
    int from = kRecordNumbers, to = -1;
    for (int n = 0; n < kRecordNumbers; ++n) {
        if (numbers.test(static_cast<std::size_t>(n))) {
            from = std::min(from, n);
            to = n;
        }
    }
    PracticeBegin(round, records, from, to);
    round.targets = PracticeTargets{};
    round.pool &= numbers;
    for (int n = 0; n < kRecordNumbers; ++n) {
        float& need = round.need[static_cast<std::size_t>(n)];
        need = numbers.test(static_cast<std::size_t>(n)) ? std::max(need, 1.0f) : 0.0f;
    }
}

int PracticeDraw(PracticeRound& round, const NumberRecords& records,
                 const std::bitset<kRecordNumbers>& allowed, Random& random) {
    // The targets come first, as the round announced them; one the rules hold back now comes
    // at a later frame.
    for (int i = 0; i < round.targets.count; ++i) {
        const int t = round.targets.numbers[static_cast<std::size_t>(i)];
        if (round.targetDrawn[static_cast<std::size_t>(i)] || t < round.from || t > round.to ||
            !allowed.test(static_cast<std::size_t>(t)))
            continue;
        round.targetDrawn[static_cast<std::size_t>(i)] = true;
        Put(round, t, true);
        return t;
    }
    if (round.lastByNeed && random.Value() < kConfusionChance) {
        if (const int taken = TakenFor(round, records, round.last, allowed, random); taken >= 0) {
            Put(round, taken, false);
            return taken;
        }
    }
    if (random.Value() < kPoolShare) {
        if (const int n = ByNeed(round, allowed & round.pool, random); n >= 0) {
            Put(round, n, true);
            return n;
        }
    }
    if (const int n = ByNeed(round, allowed, random); n >= 0) {
        Put(round, n, true);
        return n;
    }
    const int n = AnyAllowed(round, allowed, random);
    if (n >= 0)
        Put(round, n, false);
    return n;
}

}  // namespace mv
