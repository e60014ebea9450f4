// What a finished level earns (core/Rules.h).
#include "core/Rules.h"

namespace mv {

int LevelStars(int framesOk, int size) {
    const int percent = size >= 1 ? framesOk * 100 / size : 0;
    if (size >= 1 && percent >= 100)
        return 3;
    if (size >= 1 && percent >= 90)
        return 2;
    // One or two frames short of the whole level still earn two stars or one.
    if (framesOk + 1 == size)
        return 2;
    if (framesOk + 2 == size || percent >= 80)
        return 1;
    return 0;
}

bool LeadsToNextLevel(int master, int stars) {
    return master < 0 || stars == 3;
}

bool UnlocksNextMaster(int master, int stars, int progressMaster) {
    return master >= 0 && stars == 3 && progressMaster < master + 1;
}

int ReviewRequestDue(int perfectLevels, int review) {
    // Three times at most, after the 3rd, 13th and 33rd perfect level, or the next two should
    // a request have been dropped. A request never shown does not block a later one; 10 (the
    // store page was opened from a request) blocks them all.
    if (perfectLevels >= 3 && perfectLevels <= 5 && review <= 0)
        return 1;
    if (perfectLevels >= 13 && perfectLevels <= 15 && review <= 1)
        return 2;
    if (perfectLevels >= 33 && perfectLevels <= 35 && review <= 2)
        return 3;
    return 0;
}

}  // namespace mv
