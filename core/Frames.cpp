// Frames: the gates of each number, their layout along the run, and the bonus frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

namespace {

// Decimal digits, most significant first; 0 gives one digit.
int Digits(int num, int (&out)[10]) {
    int tmp[10];
    int count = 0;
    num = std::abs(num);
    do {
        tmp[count++] = num % 10;
        num /= 10;
    } while (num > 0 && count < 10);
    for (int i = 0; i < count; ++i)
        out[i] = tmp[count - 1 - i];
    return count;
}

int Sign(int v) {
    return v < 0 ? -1 : 1;
}

}  // namespace

bool Main::AddFrame(int num) {
    if (levelData.framesTotal >= LevelSize())
        return false;
    if (progressAdded >= 1 && progressAdded % bonusInterval == 0)
        AddFrameBonus();
    levelData.framesTotal += 1;
    char key[32];
    std::snprintf(key, sizeof key, "progress_added_%d", gameLangDest);
    // Added in the store, where another game on it may count its frames too; this run's
    // schedule goes on from its own count.
    SavesAdd(key, progressAdded, 1, kSavedCountMax);
    progressAdded += 1;

    if (num < 0) {
        NewFrame(NewNumber(), false);
    } else {
        NewFrame(num, true);
    }

    const int i = static_cast<int>(frames.size()) - 1;
    frameStruct F = frames[i];
    const float mz = sPlayer->modelSize.z;
    const float g = mz * gateGap;
    const float fs = levelData.frameDelay * playerSpeed;
    int d = engine().random.Range(0, 2) == 0 ? -1 : 1;
    float start = F.start;
    float e = 0.0f;
    int c = 1;
    const DigitList& gates = F.gates;
    for (std::size_t j = 0; j < gates.size(); ++j) {
        const int v = gates[j];
        c = v < 0 ? -1 : 1;
        float dist = g;
        float h = 0.0f;
        if (j == 0) {
            // The run covered while the voice plays, plus the number's lead. The frame's own
            // number: `num` is -1 for a drawn number.
            h = g * GetPhraseOffset(F.num) * (playerSpeedBase + playerSpeed) * 0.5f /
                    playerSpeedBase +
                GetPhraseLength(F.num) * playerSpeed;
            const float t = fs + (0.5f * mz + h);
            if (i > 0 && t < 2.0f * g)
                d = frames[i - 1].lloc;
            dist = t >= g ? t : g;
        }
        char label[4];
        const int digit = std::abs(v) - 10;
        label[0] = static_cast<char>('0' + digit % 10);
        label[1] = '\0';
        e = sMap->AddGate(label, dist * static_cast<float>(c * d));
        if (j == 0)
            start = e - (fs < 0.0f ? h : fs + h) - soundDelay * playerSpeed;
    }
    F.lpos = e;
    F.lloc = c * d;
    F.start = start;
    F.finish = e + 0.5f * mz;
    F.play = false;
    frames[i] = F;
    return true;
}

void Main::NewFrame(int num, bool pure) {
    int targetDigits[10];
    const int m = Digits(num, targetDigits);
    frameStruct frame;
    frame.num = num;
    frame.targets.assign(targetDigits, targetDigits + m);
    frames.push_back(frame);
    // The gates are laid into the record now in the list.
    DigitList& gates = frames.back().gates;
    const DigitList& targets = frames.back().targets;

    if (m >= static_cast<int>(frameVariants.size()))
        return;
    const auto& V = frameVariants[m];
    if (V.empty())
        return;
    Random& rnd = engine().random;

    const std::vector<int>& R = IntroRow();
    const int n = static_cast<int>(R.size());
    if (!pure && !practice && gameLevel + 1 < n) {
        // Introduction levels: the decoys spell another number already introduced.
        int D[8];
        int dCount = 0;
        for (int k = 0; k < static_cast<int>(V.size()) && dCount < 8; ++k)
            D[dCount++] = k;
        while (dCount > 0) {
            const int at = rnd.Range(0, dCount);
            const int d = D[at];
            std::copy(D + at + 1, D + dCount, D + at);
            --dCount;

            int E[100];
            int eCount = 0;
            for (int k = 0; k <= gameLevel + 1 && k < n && eCount < 100; ++k) {
                if (R[k] != num)
                    E[eCount++] = R[k];
            }
            while (eCount > 0) {
                const int fat = rnd.Range(0, eCount);
                const int f = E[fat];
                std::copy(E + fat + 1, E + eCount, E + fat);
                --eCount;
                int G[10];
                const int gCount = Digits(f, G);

                for (int i = 0; i < static_cast<int>(V.size()); ++i) {
                    if (i == d)
                        continue;
                    const auto& Vd = V[d];
                    const auto& Vi = V[i];
                    int l[8];
                    int lCount = 0;
                    int p = 0, q = 0;
                    bool failed = false;
                    for (std::size_t j = 0; j < Vd.size() && !failed; ++j) {
                        const int a = Vd[j], b = Vi[j];
                        const int aa = std::abs(a), ab = std::abs(b);
                        if (aa == 1 && ab == 2) {
                            l[lCount++] = Sign(a) * (targets[p] + 10);
                            ++p;
                        } else if (aa == 2 && ab == 1) {
                            if (q >= gCount) {
                                failed = true;
                            } else {
                                l[lCount++] = Sign(b) * (G[q] + 10);
                                ++q;
                            }
                        } else if (aa == 1 && ab == 1) {
                            if (q >= gCount || targets[p] != G[q]) {
                                failed = true;
                            } else {
                                l[lCount++] = Sign(a) * (targets[p] + 10);
                                ++p;
                                ++q;
                            }
                        } else {
                            failed = true;
                        }
                    }
                    if (!failed && lCount == static_cast<int>(Vd.size())) {
                        gates.assign(l, l + lCount);
                        return;
                    }
                }
            }
        }
    }

    // Random layout.
    const auto& pattern = V[rnd.Range(0, static_cast<int>(V.size()))];
    int p = 0;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        const int a = pattern[j];
        const int s = Sign(a);
        if (std::abs(a) == 1) {
            gates.push_back(s * (targets[p] + 10));
            ++p;
        } else if (!pure) {
            // Decoys: never 9, never a leading 0 of a longer number, never the digit just hit
            // or the one expected next.
            int candidates[9];
            int count = 0;
            for (int digit = 0; digit <= 8; ++digit) {
                if (digit == 0 && j == 0 && m > 1)
                    continue;
                if (p >= 1 && digit == targets[p - 1])
                    continue;
                if (p < m && digit == targets[p])
                    continue;
                candidates[count++] = digit;
            }
            if (count > 0)
                gates.push_back(s * (candidates[rnd.Range(0, count)] + 10));
        }
    }
}

void Main::AddFrameBonus() {
    int id;
    if (bonusId >= 1) {
        id = bonusId;
        bonusId = 0;
    } else {
        id = BonusGenerate();
    }
    const int piece = id / 100 - 1;
    const int colour = id % 100;
    static const char* const kLabels[] = {"#", "$", "%"};
    const char* label = piece >= 0 && piece < 3 ? kLabels[piece] : "#";

    const auto& colorSet = sPlayer->colorSet;
    const auto& bgColors = sPlayer->bgColors;
    std::string labelColor = "FFFFFF";
    if (piece >= 0 && piece < static_cast<int>(colorSet.size()) && colour >= 0 &&
        colour < static_cast<int>(colorSet[piece].size())) {
        labelColor = colorSet[piece][colour];
    }
    std::string bg = bgColors[0][0];
    for (std::size_t k = 1; k < bgColors[1].size(); ++k) {
        if (bgColors[1][k] == labelColor)
            bg = bgColors[1][0];
    }

    const float mz = sPlayer->modelSize.z;
    const float g = mz * gateGap;
    const int s = engine().random.Range(0, 2) == 0 ? -1 : 1;
    const float e = sMap->AddGate(label, static_cast<float>(s) * (0.5f * mz + 2.0f * g),
                                  HexToColor(bg), HexToColor(labelColor));
    frameStruct f;
    f.lpos = e;
    f.lloc = s;
    f.num = -id;
    f.start = e - 2.0f * g;
    f.finish = e + 0.5f * mz;
    f.play = true;
    frames.push_back(f);
}

int Main::BonusGenerate() {
    const int master = levelData.master;
    int a, b;
    if (gamePart != 0 && master > 3) {
        a = 3;
        b = 5;
    } else if (master >= 0) {
        a = 3;
        b = 4;
    } else if (master >= -9) {
        a = 2;
        b = 3;
    } else if (master >= -18) {
        a = 2;
        b = 2;
    } else {
        a = 1;
        b = 1;
    }
    const auto& colorSet = sPlayer->colorSet;
    Random& rnd = engine().random;
    const int piece = rnd.Range(0, std::min(a, static_cast<int>(colorSet.size())));
    int limit;
    if (b < 3) {
        limit = (piece == 0 && b == 2) ? 10 : 5;
    } else if (b < 5) {
        limit = 10;
    } else {
        limit = 15;
    }
    int candidates[32];
    int count = 0;
    const int available = std::min(limit, static_cast<int>(colorSet[piece].size()));
    for (int c = 0; c < available && count < 32; ++c) {
        if (c != sPlayer->colors[piece])
            candidates[count++] = c;
    }
    const int colour = count > 0 ? candidates[rnd.Range(0, count)] : 0;
    return 100 * (piece + 1) + colour;
}

}  // namespace mv
