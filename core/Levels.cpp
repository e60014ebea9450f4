// Level set-up and the choice of each frame's number.
#include <algorithm>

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
    const std::vector<int>& R = IntroRow();
    const int n = static_cast<int>(R.size());
    const int L = gameLevel;
    const bool intro = L + 2 <= n;

    // Q: at most two favoured numbers, newest first; P: the pool. Fixed buffers: a draw
    // happens during play and must not reach the heap.
    int Q[2] = {0, 0};
    int qCount = 0;
    int P[100];
    int pCount = 0;

    if (!intro) {
        int last = -1;
        if (!frames.empty() && !frames.back().gates.empty()) {
            last = std::abs(frames.back().gates.back()) - 10;
        }
        int unit = 1;
        for (int i = 0; i < gamePart; ++i)
            unit *= 10;
        for (int j = levelData.dmin; j <= levelData.dmax && pCount < 100; ++j) {
            if (j / unit != last)
                P[pCount++] = j;
        }
    } else {
        if (L >= 1)
            Q[qCount++] = R[L + 1];
        if (L >= 2) {
            Q[qCount++] = R[L];
            for (int i = 0; i <= L - 1 && pCount < 100; ++i)
                P[pCount++] = R[i];
        } else {
            P[pCount++] = R[0];
            P[pCount++] = R[1];
        }
    }

    Random& rnd = engine().random;
    const int frameCount = static_cast<int>(frames.size());
    while (true) {
        int c = 0;
        bool fromQ = false;
        if (qCount > 0) {
            const float u = rnd.Value();
            if (u > 0.5f) {
                c = Q[0];
                Q[0] = Q[1];
                --qCount;
                fromQ = true;
            } else if (u > 0.25f && qCount == 2) {
                c = Q[1];
                --qCount;
                fromQ = true;
            }
        }
        if (!fromQ) {
            if (pCount == 0)
                return levelData.dmin;
            const int at = rnd.Range(0, pCount);
            c = P[at];
            std::copy(P + at + 1, P + pCount, P + at);
            --pCount;
        }

        bool rejected = false;
        if (intro && L == 0) {
            rejected = frameCount >= 2 && frames[frameCount - 1].num == c &&
                       frames[frameCount - 2].num == c;
        } else {
            const int depth = std::min(levelData.checkDepth, frameCount);
            for (int i = frameCount - depth; i < frameCount; ++i) {
                if (frames[i].num == c)
                    rejected = true;
            }
        }
        if (!rejected)
            return c;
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
