// Level set-up and the choice of each frame's number.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/DrawPool.h"
#include "core/Main.h"
#include "core/Practice.h"
#include "platform/scene/Engine.h"

namespace mv {

namespace {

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

// A free level's pool: the part's numbers from dmin to dmax, except those that begin with the
// digit on the last gate already placed, so that a frame never opens with the gate just run.
void FillFreeDraw(const std::vector<frameStruct>& frames, int part, int dmin, int dmax,
                  DrawPool<100>& pool) {
    int lastDigit = -1;
    if (!frames.empty() && !frames.back().gates.empty())
        lastDigit = std::abs(frames.back().gates.back()) - 10;
    int unit = 1;  // the place of a number's leading digit
    for (int i = 0; i < part; ++i)
        unit *= 10;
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
        // The free level whose stage GameLoad gave the round; its numbers come from the draw.
        L = levelData.master + 18 + (n > 0 ? n - 1 : 0);
        practiceNext = 0;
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
    if (practice) {
        // A round drawn shorter than the level (it never is) ends on the part's first number.
        if (practiceNext < practiceNumbers.size())
            return practiceNumbers[practiceNext++];
        return levelData.dmin;
    }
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

bool Main::PracticeReady() const {
    int dmin = 0, dmax = 0;
    PartRange(gamePart, dmin, dmax);
    return mv::PracticeReady(numberRecords, dmin, dmax);
}

void Main::PracticeStart() {
    int dmin = 0, dmax = 0;
    PartRange(gamePart, dmin, dmax);
    practice = true;
    // A round is paced as a free level, so its length is the level length setting.
    const int last = static_cast<int>(gameLevelSizeArray.size()) - 1;
    const int size = gameLevelSizeArray[std::clamp(gameLevelSize, 0, last)];
    practiceNumbers = DrawPracticeNumbers(numberRecords, dmin, dmax, size, engine().random);
    GameLoad();
}

}  // namespace mv
