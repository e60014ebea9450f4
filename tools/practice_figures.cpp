// practice_figures: how "Tricky numbers" rounds serve a learner, measured on the real game
// with the headless pilot.
//
//   practice_figures [--data DIR] [--seeds N] [--part P] [--miss M] [--rounds R]
//
// For each seed, on a store of its own in memory: the pilot plays the part's levels with
// misses of probability M (a third of them wrong lanes) until the record can be practised,
// then R practice rounds with the same misses. For every round it compares the numbers asked
// in the round's first quarter with the numbers the record showed most missed as the round
// began (the most wrong answers; as many as the round has targets). Then the same learner
// "fixes" its mistakes: the pilot stops missing, and the tool counts the rounds each number of
// the tricky pool takes to leave it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "core/Practice.h"
#include "core/TextLines.h"
#include "menu/Menu.h"
#include "platform/data/Resources.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/text/FontMetrics.h"

namespace {

using namespace mv;

struct Args {
    std::filesystem::path data = MIRVANE_SOURCE_DIR "/assets";
    int seeds = 20;
    int part = 0;
    float miss = 0.3f;
    int rounds = 10;
};

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* v = argv[i + 1];
        if (flag == "--data") {
            a.data = v;
        } else if (flag == "--seeds") {
            a.seeds = std::atoi(v);
        } else if (flag == "--part") {
            a.part = std::atoi(v);
        } else if (flag == "--miss") {
            a.miss = static_cast<float>(std::atof(v));
        } else if (flag == "--rounds") {
            a.rounds = std::atoi(v);
        } else {
            return false;
        }
    }
    return (argc % 2) == 1 && a.seeds > 0 && a.rounds > 0 && (a.part == 0 || a.part == 1);
}

// One game on `store` with a pilot of the given misses, on the learned language 3.
struct Play {
    Play(Resources& resources, const TextMetrics& fonts, Store& store, std::uint64_t seed,
         float miss) {
        SessionDesc d;
        d.seed = seed;
        d.resources = &resources;
        d.text = &fonts;
        d.store = &store;
        PilotOptions p;
        p.missProbability = miss;
        p.wrongLaneShare = miss > 0.0f ? 0.33f : 0.0f;
        p.seed = seed * 7919u + 1u;
        d.pilot = p;
        session = std::make_unique<Session>(d);
        Main& m = session->main();
        session->RunUntil([&] { return m.state == kStateMenus && m.sMenu->GetLast() != 0; },
                          61 * 20);
    }
    Main& main() { return session->main(); }

    // Plays one level (or round, when `practice`) from the menus; the numbers it asked.
    std::vector<int> Level(bool practice) {
        Main& m = main();
        std::vector<int> asked;
        if (practice) {
            m.PracticeStart();
        } else {
            m.practice = false;
            m.GameLoad();
        }
        // The number frames laid since the last look, in order, from the end of the list.
        int laid = 0;
        const auto look = [&] {
            std::vector<int> fresh;
            for (auto f = m.frames.rbegin();
                 f != m.frames.rend() &&
                 static_cast<int>(fresh.size()) < m.levelData.framesTotal - laid;
                 ++f) {
                if (f->num >= 0)
                    fresh.push_back(f->num);
            }
            asked.insert(asked.end(), fresh.rbegin(), fresh.rend());
            laid = m.levelData.framesTotal;
        };
        look();
        for (int i = 0; i < 61 * 60 * 10 && m.state == kStatePlaying; ++i) {
            session->Frame();
            look();
        }
        // Until the finish screen is in: a level started before would have it open over it.
        session->RunUntil(
            [&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish; }, 61 * 10);
        lost += static_cast<int>(m.levelLost.size());
        if (std::getenv("FIGURES_DEBUG"))
            std::printf("level: practice %d master %d asked %zu lost %zu ok %d state %d\n",
                        practice, m.levelData.master, asked.size(), m.levelLost.size(),
                        m.levelData.framesOk, m.state);
        return asked;
    }

    std::unique_ptr<Session> session;
    int lost = 0;  // frames lost in all levels played
};

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: practice_figures [--data DIR] [--seeds N] [--part 0|1] [--miss M] "
                     "[--rounds R]\n");
        return 2;
    }
    FolderResources resources(a.data);
    std::string fontError;
    const std::unique_ptr<FontTextMetrics> fonts =
        LoadGameFonts(resources, InterfaceCodePoints(resources), &fontError);
    if (!fonts) {
        std::fprintf(stderr, "practice_figures: %s\n", fontError.c_str());
        return 1;
    }

    int rounds = 0, quarterHoldsMostMissed = 0, quarterHoldsTargets = 0;
    int quarterHoldsTopOne = 0, quarterHoldsTopOneOfAll = 0;
    std::map<int, int> leftAfter;  // rounds a fixed mistake took to leave the pool -> count
    int neverLeft = 0;
    for (int seed = 1; seed <= a.seeds; ++seed) {
        MemoryStore store;
        {
            Play play(resources, *fonts, store, static_cast<std::uint64_t>(seed), a.miss);
            Main& m = play.main();
            m.gameLangDest = 3;
            m.gamePart = a.part;
            m.SavesLoadProgress();
            m.gamePart = a.part;
            // Free levels, from the first on, until the record can be practised.
            const int firstFree = static_cast<int>(m.langIntro[3][a.part].size()) - 1;
            for (int level = 0; level < 40 && !(level >= 12 && m.PracticeReady()); ++level) {
                m.gameLevel = firstFree + level % 18;
                play.Level(false);
            }
            for (int r = 0; r < a.rounds && m.PracticeReady(); ++r) {
                const int from = a.part == 0 ? 0 : 10, to = a.part == 0 ? 9 : 99;
                const PracticeTargets targets =
                    PracticeTargetsFor(m.numberRecords, from, to, m.LevelSize());
                // The most missed: the most wrong answers, the most recent miss first, of the
                // numbers still missed (not put right kPracticeFadeStreak times since), and of
                // all numbers.
                std::vector<int> byWrong, allByWrong;
                for (int n = from; n <= to; ++n) {
                    if (PracticeTricky(m.numberRecords, n))
                        byWrong.push_back(n);
                    if (m.numberRecords[n].wrong > 0)
                        allByWrong.push_back(n);
                }
                const auto mostFirst = [&](int x, int y) {
                    const NumberRecord &rx = m.numberRecords[x], &ry = m.numberRecords[y];
                    if (rx.wrong != ry.wrong)
                        return rx.wrong > ry.wrong;
                    return rx.lastWrong > ry.lastWrong;
                };
                std::sort(byWrong.begin(), byWrong.end(), mostFirst);
                std::sort(allByWrong.begin(), allByWrong.end(), mostFirst);
                const auto keep = [](std::vector<int> v, std::size_t k) {
                    v.resize(std::min(v.size(), k));
                    return v;
                };
                const std::vector<int> topOne = keep(byWrong, 1);
                const std::vector<int> topOneOfAll = keep(allByWrong, 1);
                byWrong = keep(byWrong, static_cast<std::size_t>(targets.count));
                const std::vector<int> asked = play.Level(true);
                if (std::getenv("FIGURES_DEBUG")) {
                    std::printf("round: targets");
                    for (int t = 0; t < targets.count; ++t)
                        std::printf(" %d", targets.numbers[t]);
                    std::printf(" | most missed");
                    for (int n : byWrong)
                        std::printf(" %d(%d)", n, m.numberRecords[n].wrong);
                    std::printf(" | asked");
                    for (int n : asked)
                        std::printf(" %d", n);
                    std::printf(" | lost %zu master %d\n", m.levelLost.size(), m.levelData.master);
                }
                const std::size_t quarter = std::max<std::size_t>(1, asked.size() / 4);
                const auto inQuarter = [&](int n) {
                    return std::find(asked.begin(), asked.begin() + static_cast<long>(quarter),
                                     n) != asked.begin() + static_cast<long>(quarter);
                };
                ++rounds;
                quarterHoldsMostMissed += std::all_of(byWrong.begin(), byWrong.end(), inQuarter);
                quarterHoldsTopOne += std::all_of(topOne.begin(), topOne.end(), inQuarter);
                quarterHoldsTopOneOfAll +=
                    std::all_of(topOneOfAll.begin(), topOneOfAll.end(), inQuarter);
                quarterHoldsTargets += std::all_of(
                    targets.numbers.begin(), targets.numbers.begin() + targets.count, inQuarter);
            }
        }
        // The mistakes fixed: the same learner, no misses from now on.
        Play fixed(resources, *fonts, store, static_cast<std::uint64_t>(seed) + 1000u, 0.0f);
        Main& m = fixed.main();
        m.gameLangDest = 3;
        m.gamePart = a.part;
        m.SavesLoadProgress();
        m.gamePart = a.part;
        std::vector<int> pool;
        for (int n = 0; n < kRecordNumbers; ++n) {
            if (PracticeTricky(m.numberRecords, n))
                pool.push_back(n);
        }
        std::vector<int> left(pool.size(), -1);
        for (int r = 1; r <= 20 && m.PracticeReady(); ++r) {
            fixed.Level(true);
            for (std::size_t i = 0; i < pool.size(); ++i) {
                if (left[i] < 0 && !PracticeTricky(m.numberRecords, pool[i]))
                    left[i] = r;
            }
        }
        if (fixed.lost > 0)
            std::printf("seed %d: the pilot that no longer misses lost %d frames\n", seed,
                        fixed.lost);
        for (std::size_t i = 0; i < pool.size(); ++i) {
            // Once the pool is empty no round is offered: what is left has left.
            if (left[i] < 0 && PracticeTricky(m.numberRecords, pool[i])) {
                ++neverLeft;
            } else {
                ++leftAfter[std::max(left[i], 1)];
            }
        }
    }
    std::printf("part %d, %d seeds, miss %.2f: %d rounds\n", a.part, a.seeds, a.miss, rounds);
    const auto share = [&](const char* what, int count) {
        std::printf("first quarter holds %-48s %3d of %d (%.1f %%)\n", what, count, rounds,
                    100.0 * count / rounds);
    };
    share("the most-missed number of all:", quarterHoldsTopOneOfAll);
    share("the most-missed number not yet put right:", quarterHoldsTopOne);
    share("the most-missed not yet put right, as many as", quarterHoldsMostMissed);
    std::printf("%22s the round has targets\n", "");
    share("the round's targets:", quarterHoldsTargets);
    int total = 0, sum = 0, most = 0;
    for (const auto& [r, count] : leftAfter) {
        total += count;
        sum += r * count;
        most = std::max(most, r);
    }
    std::printf("fixed mistakes leaving the pool: %d, after %.2f rounds on average (at most %d)",
                total, total > 0 ? static_cast<double>(sum) / total : 0.0, most);
    std::printf("; still in it after 20 rounds: %d\n", neverLeft);
    for (const auto& [r, count] : leftAfter)
        std::printf("  after %2d round%s: %d\n", r, r == 1 ? " " : "s", count);
    return 0;
}
