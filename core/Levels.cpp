// Level set-up and the choice of each frame's number.
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/DrawPool.h"
#include "core/Main.h"
#include "core/Practice.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"

namespace mv {

namespace {

// The targets stand in the written number's place until the first voice of the round starts
// (the number said takes the place, or on a level without written numbers leaves it empty) or
// for this long, while the runner covers the track's start, whichever is first.
constexpr float kPracticeTargetsSeconds = 4.0f;

// The numbers of a part: 0-9 for part 0, 10-99 for part 1.
void PartRange(int part, int& dmin, int& dmax) {
    dmin = 0;
    dmax = 9;
    if (part >= 1) {
        int a = 9, b = 0;
        for (int i = 0; i < part; ++i) {
            b = 10 * a;
            a = b + 9;
        }
        dmax = a;
        dmin = (b + 10) / 10;
    }
}

// At most two numbers an introduction level favours, newest first.
struct Favoured {
    int numbers[2] = {0, 0};
    int count = 0;
};

// An introduction level's draw: it favours the number it introduces and, from its third
// level on, the one introduced before; the pool holds the older ones (the first two levels
// draw from the first two numbers).
void FillIntroductionDraw(const std::vector<int>& introRow, int level, Favoured& favoured,
                          DrawPool<100>& pool) {
    if (level >= 1)
        favoured.numbers[favoured.count++] = introRow[level + 1];
    if (level >= 2) {
        favoured.numbers[favoured.count++] = introRow[level];
        for (int i = 0; i <= level - 1 && !pool.full(); ++i)
            pool.Add(introRow[i]);
    } else {
        pool.Add(introRow[0]);
        pool.Add(introRow[1]);
    }
}

// The digit on the last gate already placed; -1 when there is none.
int LastGateDigit(const std::vector<frameStruct>& frames) {
    if (!frames.empty() && !frames.back().gates.empty())
        return std::abs(frames.back().gates.back()) - 10;
    return -1;
}

// The place of a number's leading digit in `part`: 1 for part 0, 10 for part 1.
int LeadingUnit(int part) {
    int unit = 1;
    for (int i = 0; i < part; ++i)
        unit *= 10;
    return unit;
}

// A free level's pool: the part's numbers from dmin to dmax, except those that begin with the
// digit on the last gate already placed, so that a frame never opens with the gate just run.
void FillFreeDraw(const std::vector<frameStruct>& frames, int part, int dmin, int dmax,
                  DrawPool<100>& pool) {
    const int lastDigit = LastGateDigit(frames);
    const int unit = LeadingUnit(part);
    for (int number = dmin; number <= dmax && !pool.full(); ++number) {
        if (number / unit != lastDigit)
            pool.Add(number);
    }
}

// Takes a favoured number into `out`: the first with chance 1/2, the second, while both wait,
// with 1/4. One random call when any waits; false when the draw falls to the pool.
bool TakeFavoured(Favoured& favoured, Random& random, int& out) {
    if (favoured.count == 0)
        return false;
    const float u = random.Value();
    if (u > 0.5f) {
        out = favoured.numbers[0];
        favoured.numbers[0] = favoured.numbers[1];
        --favoured.count;
        return true;
    }
    if (u > 0.25f && favoured.count == 2) {
        out = favoured.numbers[1];
        --favoured.count;
        return true;
    }
    return false;
}

// Whether `candidate` would repeat the frames before it: on the first introduction level only
// a third time in a row, elsewhere when any of the last `checkDepth` frames asked it (bonus
// frames take a place there and match nothing).
bool AskedRecently(const std::vector<frameStruct>& frames, int candidate, bool firstIntroLevel,
                   int checkDepth) {
    const int frameCount = static_cast<int>(frames.size());
    if (firstIntroLevel) {
        return frameCount >= 2 && frames[frameCount - 1].num == candidate &&
               frames[frameCount - 2].num == candidate;
    }
    const int depth = std::min(checkDepth, frameCount);
    for (int i = frameCount - depth; i < frameCount; ++i) {
        if (frames[i].num == candidate)
            return true;
    }
    return false;
}

}  // namespace

const std::vector<int>& Main::IntroRow() const {
    static const std::vector<int> none;
    if (gameLangDest < 0 || gameLangDest >= static_cast<int>(langIntro.size()))
        return none;
    const auto& rows = langIntro[gameLangDest];
    if (gamePart < 0 || gamePart >= static_cast<int>(rows.size()))
        return none;
    return rows[gamePart];
}

int Main::LevelSize() const {
    if (levelData.master < 0) {
        const int last = static_cast<int>(gameLevelSizeArray.size()) - 1;
        return gameLevelSizeArray[std::clamp(gameLevelSize, 0, last)];
    }
    return gameLevelSizeArray.back() + levelData.master * gameLevelSizeArray.front();
}

// frameDelay and playerSpeed: the voice timing note above Main::AddFrame (core/Frames.cpp).
void Main::NewLevel() {
    frames.clear();
    PartRange(gamePart, levelData.dmin, levelData.dmax);
    levelData.checkDepth = 1;
    levelData.frameDelay = 1.0f;
    playerSpeed = playerSpeedBase;

    const std::vector<int>& R = IntroRow();
    const int n = static_cast<int>(R.size());
    int L = gameLevel;
    if (practice) {
        // The free level whose stage GameLoad gave the round; its numbers come from the draw,
        // which starts afresh with the round's targets, so that a round played again names
        // and opens with the same ones.
        L = levelData.master + 18 + (n > 0 ? n - 1 : 0);
        if (drilling) {
            // A drill keeps to its numbers, which may lie in either part or across both.
            levelData.dmin = drill.First();
            levelData.dmax = drill.Last();
            PracticeBeginDrill(practiceRound, numberRecords, drill.numbers);
        } else {
            PracticeBegin(practiceRound, numberRecords, levelData.dmin, levelData.dmax);
        }
    }
    if (L + 1 < n) {
        if (L == 0) {
            AddFrame(R[0]);
            AddFrame(R[0]);
        }
        AddFrame(R[L + 1]);
        AddFrame(R[L + 1]);
        return;
    }
    const int k = n > 0 ? L + 1 - n : L;
    levelData.frameDelay = 1.0f - 0.125f * static_cast<float>(k);
    if (k >= 18) {
        playerSpeed = playerSpeedBase / 9.0f * static_cast<float>(k - 17) + playerSpeedBase;
    }
    levelData.checkDepth = 5;
}

int Main::NewNumber() {
    if (practice)
        return PracticeNumber();
    const std::vector<int>& introRow = IntroRow();
    const int level = gameLevel;
    const bool intro = level + 2 <= static_cast<int>(introRow.size());

    // Fixed buffers: a draw happens during play and must not reach the heap.
    Favoured favoured;
    DrawPool<100> pool;
    if (intro) {
        FillIntroductionDraw(introRow, level, favoured, pool);
    } else {
        FillFreeDraw(frames, gamePart, levelData.dmin, levelData.dmax, pool);
    }

    Random& random = engine().random;
    while (true) {
        int candidate = 0;
        if (!TakeFavoured(favoured, random, candidate)) {
            if (pool.empty())
                return levelData.dmin;
            candidate = pool.Draw(random);
        }
        // A candidate turned down has left its list; the draw goes on with what is left.
        if (!AskedRecently(frames, candidate, intro && level == 0, levelData.checkDepth))
            return candidate;
    }
}

// A practice frame keeps the rules of a free level: never one of the last checkDepth numbers,
// never a number that opens with the digit of the gate just before. Should those leave nothing
// open (a part that small has none, nor a drill of a few numbers), the leading digit rule
// stays and then only the rule of no number three times in a row; the record chooses among
// what is left. A drill allows only its own numbers.
int Main::PracticeNumber() {
    const bool inDrill = Drilling();
    const int dmin = std::max(levelData.dmin, 0);
    const int dmax = std::min(levelData.dmax, kRecordNumbers - 1);
    const int lastDigit = LastGateDigit(frames);
    std::bitset<kRecordNumbers> allowed;
    for (int rule = 0; rule < 3 && allowed.none(); ++rule) {
        for (int number = dmin; number <= dmax; ++number) {
            if (inDrill && !drill.numbers.test(static_cast<std::size_t>(number)))
                continue;
            // The leading digit, as the gates show it: a drill may hold numbers of both parts.
            const int leading = number >= 10 ? number / 10 : number;
            const bool opens = rule == 2 || leading != lastDigit;
            const bool recent = rule == 0
                                    ? AskedRecently(frames, number, false, levelData.checkDepth)
                                    : AskedRecently(frames, number, true, 0);
            if (opens && !recent)
                allowed.set(static_cast<std::size_t>(number));
        }
    }
    const int number = PracticeDraw(practiceRound, numberRecords, allowed, engine().random);
    return number >= 0 ? number : levelData.dmin;
}

std::string Main::PracticeTargetsText() const {
    const PracticeTargets& targets = practiceRound.targets;
    if ((targets.count <= 0 && !Drilling()) ||
        screens::kPhraseThisRound >= static_cast<int>(phrasesInterface.size()))
        return std::string();
    // A drill names itself: its numbers are all its targets.
    if (Drilling())
        return phrasesInterface[screens::kPhraseThisRound] + "\n" + drill.name;
    // The numbers on a line of their own: the words never break up the list, nor the list a
    // language's "This round :" before its colon.
    std::string text = phrasesInterface[screens::kPhraseThisRound];
    for (int i = 0; i < targets.count; ++i) {
        text += i == 0 ? "\n" : ", ";
        text += std::to_string(targets.numbers[static_cast<std::size_t>(i)]);
    }
    return text;
}

Task Main::PracticeTargetsShow() {
    const int round = ++practiceLoads;
    const std::string text = PracticeTargetsText();
    if (text.empty())
        co_return;
    InterfacePhrase(text);
    float shown = 0.0f;
    while (shown < kPracticeTargetsSeconds && replayNum < 0) {
        co_await NextFrame{};
        if (round != practiceLoads)
            co_return;  // another round started meanwhile and shows its own
        if (state == kStatePlaying)
            shown += engine().time.deltaTime;
        else if (state != kStatePaused)
            co_return;  // the round is over
    }
    // Something else may hold the place by now: a written number, a correction.
    if (tmPhrase->text == text)
        InterfacePhrase(std::string());
}

bool Main::PracticeReady() const {
    int dmin = 0, dmax = 0;
    PartRange(gamePart, dmin, dmax);
    return mv::PracticeReady(numberRecords, dmin, dmax);
}

void Main::PracticeStart() {
    int dmin = 0, dmax = 0;
    PartRange(gamePart, dmin, dmax);
    practice = true;
    drilling = false;
    // A round is paced as a free level, so its length is the level length setting.
    const int last = static_cast<int>(gameLevelSizeArray.size()) - 1;
    const int size = gameLevelSizeArray[std::clamp(gameLevelSize, 0, last)];
    practiceRound.targets = PracticeTargetsFor(numberRecords, dmin, dmax, size);
    GameLoad();
}

Drill Main::DrillWritten(const Drill& d) const {
    return DrillKeep(d, [this](int n) { return !GetPhrase(n).empty(); });
}

bool Main::DrillStart(const Drill& d) {
    const Drill written = DrillWritten(d);
    if (written.Count() < kDrillMinNumbers)
        return false;
    practice = true;
    drilling = true;
    drill = written;
    GameLoad();
    return true;
}

}  // namespace mv
