// Frames: the gates of each number, their layout along the run, and the bonus frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/DrawPool.h"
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

// The gate patterns of one digit count: +-1 the next digit, +-2 a decoy, the sign the lane.
using GatePatterns = std::vector<std::vector<int>>;

// The introduced numbers up to introRow[newest] other than `asked`, in row order: the numbers
// an introduction frame's decoys may spell.
DrawPool<100> OtherIntroducedNumbers(const std::vector<int>& introRow, int newest, int asked) {
    DrawPool<100> others;
    const int introCount = static_cast<int>(introRow.size());
    for (int k = 0; k <= newest && k < introCount; ++k) {
        if (introRow[k] != asked)
            others.Add(introRow[k]);
    }
    return others;
}

// Walks the asked number's pattern and another number's pattern side by side: each gate
// serves the path that has a digit there, and where both have one it must be the same digit.
// Gives the gates in `gates` when every position is served, and leaves them alone otherwise.
bool SpellAlong(const std::vector<int>& askedPattern, const std::vector<int>& otherPattern,
                const DigitList& targets, const int* otherDigits, int otherCount,
                DigitList& gates) {
    DigitList spelled;
    int nextAsked = 0, nextOther = 0;
    for (std::size_t j = 0; j < askedPattern.size(); ++j) {
        const int askedEntry = askedPattern[j], otherEntry = otherPattern[j];
        const bool askedDigit = std::abs(askedEntry) == 1, otherDigit = std::abs(otherEntry) == 1;
        if (askedDigit && !otherDigit) {
            spelled.push_back(Sign(askedEntry) * (targets[nextAsked] + 10));
            ++nextAsked;
        } else if (!askedDigit && otherDigit) {
            if (nextOther >= otherCount)
                return false;
            spelled.push_back(Sign(otherEntry) * (otherDigits[nextOther] + 10));
            ++nextOther;
        } else if (askedDigit && otherDigit) {
            if (nextOther >= otherCount || targets[nextAsked] != otherDigits[nextOther])
                return false;
            spelled.push_back(Sign(askedEntry) * (targets[nextAsked] + 10));
            ++nextAsked;
            ++nextOther;
        } else {
            return false;  // a decoy on both paths spells neither
        }
    }
    if (spelled.size() != askedPattern.size())
        return false;
    gates = spelled;
    return true;
}

// Introduction frames: draws a pattern for the asked number, then another introduced number,
// and tries that number along every other pattern in turn, until one pair spells both
// numbers. False, with `gates` untouched, when no pair does.
bool SpellAnotherNumber(const GatePatterns& patterns, const DigitList& targets,
                        const DrawPool<100>& others, Random& random, DigitList& gates) {
    const int patternCount = static_cast<int>(patterns.size());
    DrawPool<8> askedPatterns;
    for (int k = 0; k < patternCount; ++k)
        askedPatterns.Add(k);
    while (!askedPatterns.empty()) {
        const int asked = askedPatterns.Draw(random);
        DrawPool<100> candidates = others;
        while (!candidates.empty()) {
            int otherDigits[10];
            const int otherCount = Digits(candidates.Draw(random), otherDigits);
            for (int other = 0; other < patternCount; ++other) {
                if (other != asked && SpellAlong(patterns[asked], patterns[other], targets,
                                                 otherDigits, otherCount, gates))
                    return true;
            }
        }
    }
    return false;
}

// A decoy for the gate at `position`, with `nextDigit` digits of the number already placed:
// never 9, never a leading 0 of a longer number, never the digit just hit or the one expected
// next. One random call; -1 when no digit is left, which never happens.
int DrawDecoy(std::size_t position, int nextDigit, const DigitList& targets, int digitCount,
              Random& random) {
    DrawPool<9> candidates;
    for (int digit = 0; digit <= 8; ++digit) {
        if (digit == 0 && position == 0 && digitCount > 1)
            continue;
        if (nextDigit >= 1 && digit == targets[nextDigit - 1])
            continue;
        if (nextDigit < digitCount && digit == targets[nextDigit])
            continue;
        candidates.Add(digit);
    }
    return candidates.empty() ? -1 : candidates.Draw(random);
}

// Any frame: a random pattern, its digit entries filled with the number's digits in order and,
// unless the frame is pure, its decoy entries with decoys.
void LayRandomPattern(const GatePatterns& patterns, const DigitList& targets, int digitCount,
                      bool pure, Random& random, DigitList& gates) {
    const std::vector<int>& pattern = patterns[random.Range(0, static_cast<int>(patterns.size()))];
    int nextDigit = 0;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        const int lane = Sign(pattern[j]);
        if (std::abs(pattern[j]) == 1) {
            gates.push_back(lane * (targets[nextDigit] + 10));
            ++nextDigit;
        } else if (!pure) {
            const int decoy = DrawDecoy(j, nextDigit, targets, digitCount, random);
            if (decoy >= 0)
                gates.push_back(lane * (decoy + 10));
        }
    }
}

}  // namespace

// Voice timing. A number is said before its gates come, and the clip's own length decides how
// much run that takes, so the clips shape the track. The pieces, and where each lives:
// - The clip (core/Language.cpp): GetPhraseLength(num) is the clip's seconds, capped at
//   kMaxPhraseSeconds, and 1 s for a number without a clip or one that did not decode;
//   GetPhraseOffset(num) is the number's voice lead in gate gaps, read from its "written|lead"
//   line of the phrases file (ParsePhraseLine and its bounds, core/TextLines.h).
// - The level's pace (core/Levels.cpp, NewLevel): levelData.frameDelay, seconds of run kept
//   free before each first gate (1 on introduction levels, then 0.125 less for each level
//   after them, so the frames close up), and playerSpeed.
// - The layout (here, AddFrame), with mz the runner's depth and g = mz x gateGap the gate
//   gap: h is the run covered while the clip plays (length x speed) plus the lead (lead x g,
//   scaled by the mean of base and current speed over the base). The first gate stands
//   frameDelay x speed + 0.5 mz + h after the gate before, never closer than g; the frame's
//   `start`, where its voice begins, is h, plus frameDelay x speed while that is positive,
//   plus soundDelay x speed before that gate. Later gates follow at g.
//   A frame whose first gate would come within 2 g takes its mirroring from the lane of the
//   previous frame's last gate.
// - The first frame (world/Map.cpp, Map::Init): a level's gates are laid from
//   (offset + 1) x floorStartPad ahead of the runner, so the first voice never starts at once.
// - The trigger (core/Main.cpp, GamePlay): the voice of the first frame not yet played starts
//   when runPos reaches its `start`. Up to the last free level with text (master <= -10) the
//   written number follows soundDelay later on the game clock (the delayed InterfacePhrase,
//   core/Interface.cpp). The last frame on the list has its finish moved floorFinishPad on
//   when its voice starts, so the level ends a little after its last gate.
// - soundDelay (core/Main.h, 0.1 s) is the time allowed for the sound to start: the voice is
//   started that much run early, and the written number waits that long so as not to lead it.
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
    int digits[10];
    const int digitCount = Digits(num, digits);
    frameStruct frame;
    frame.num = num;
    frame.targets.assign(digits, digits + digitCount);
    frames.push_back(frame);
    // The gates are laid into the record now in the list.
    DigitList& gates = frames.back().gates;
    const DigitList& targets = frames.back().targets;

    if (digitCount >= static_cast<int>(frameVariants.size()))
        return;
    const GatePatterns& patterns = frameVariants[digitCount];
    if (patterns.empty())
        return;
    Random& random = engine().random;

    const std::vector<int>& introRow = IntroRow();
    const int introCount = static_cast<int>(introRow.size());
    if (!pure && !practice && gameLevel + 1 < introCount) {
        // Introduction levels: the decoys spell another number already introduced.
        const DrawPool<100> others = OtherIntroducedNumbers(introRow, gameLevel + 1, num);
        if (SpellAnotherNumber(patterns, targets, others, random, gates))
            return;
    }
    LayRandomPattern(patterns, targets, digitCount, pure, random, gates);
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
