// Practice rounds: the need of each number and the draw of a round's numbers.
#include "core/Practice.h"

#include <algorithm>
#include <array>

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

// Whether `c` next would make the same number three times in a row.
bool Third(const std::vector<int>& out, int c) {
    const std::size_t n = out.size();
    return n >= 2 && out[n - 1] == c && out[n - 2] == c;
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
    std::vector<int> out;
    from = std::max(from, 0);
    to = std::min(to, kRecordNumbers - 1);
    if (count < 1 || from > to)
        return out;
    out.reserve(static_cast<std::size_t>(count));

    struct Candidate {
        int number;
        float need;
    };
    std::vector<Candidate> candidates;
    for (int n = from; n <= to; ++n) {
        if (const float need = PracticeNeed(records, n); need > 0.0f)
            candidates.push_back({n, need});
    }
    // Neediest first; of equal need the one right longest ago, then the smaller number.
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.need != b.need)
            return a.need > b.need;
        if (records[a.number].lastRight != records[b.number].lastRight)
            return records[a.number].lastRight < records[b.number].lastRight;
        return a.number < b.number;
    });

    std::array<int, kRecordNumbers> inRound{};
    const auto put = [&](int c) {
        out.push_back(c);
        inRound[static_cast<std::size_t>(c)] += 1;
    };
    // One of the numbers that `n` was taken for, by how often; -1 when none lies in the range.
    const auto confusion = [&](int n) {
        int total = 0;
        for (const NumberConfusion& c : records[n].takenFor) {
            if (c.number >= from && c.number <= to && c.number != n && c.count >= 1)
                total += c.count;
        }
        if (total <= 0)
            return -1;
        int at = random.Range(0, total);
        for (const NumberConfusion& c : records[n].takenFor) {
            if (c.number < from || c.number > to || c.number == n || c.count < 1)
                continue;
            if (at < c.count)
                return c.number;
            at -= c.count;
        }
        return -1;
    };
    // By need, less for each time the round holds the number already; -1 when no heard number
    // may come next.
    const auto byNeed = [&] {
        float total = 0.0f;
        for (const Candidate& c : candidates) {
            if (!Third(out, c.number))
                total +=
                    c.need / static_cast<float>(1 + inRound[static_cast<std::size_t>(c.number)]);
        }
        if (total <= 0.0f)
            return -1;
        float u = random.Value() * total;
        int last = -1;
        for (const Candidate& c : candidates) {
            if (Third(out, c.number))
                continue;
            last = c.number;
            u -= c.need / static_cast<float>(1 + inRound[static_cast<std::size_t>(c.number)]);
            if (u <= 0.0f)
                return c.number;
        }
        return last;
    };

    const std::size_t lead =
        std::min(candidates.size(), static_cast<std::size_t>(std::max(1, count / kLeadShare)));
    std::size_t nextLead = 0;
    bool lastByNeed = false;
    while (static_cast<int>(out.size()) < count) {
        if (lastByNeed && random.Value() < kConfusionChance) {
            const int c = confusion(out.back());
            if (c >= 0 && !Third(out, c)) {
                put(c);
                lastByNeed = false;
                continue;
            }
        }
        int c = -1;
        if (nextLead < lead && !Third(out, candidates[nextLead].number))
            c = candidates[nextLead++].number;
        else
            c = byNeed();
        if (c < 0) {
            // Too few heard numbers to vary: any other number of the range.
            if (from == to) {
                c = from;
            } else {
                do {
                    c = random.Range(from, to + 1);
                } while (Third(out, c));
            }
        }
        put(c);
        lastByNeed = true;
    }
    return out;
}

}  // namespace mv
