// What a finished level earns: its stars, whether it leads on and unlocks the next master
// level, and when the game asks for a review. Plain values in, plain values out: the finish
// screen (screens/MenuFinish.cpp) reads the counters and the store and applies the answers.
#pragma once

namespace mv {

// Stars (0 to 3) for `framesOk` frames right out of a level of `size` frames.
int LevelStars(int framesOk, int size);

// Whether the finish screen offers the next level: always before the master levels (`master`
// < 0), and after a master level only when it was perfect.
bool LeadsToNextLevel(int master, int stars);

// Whether this result opens one more master level: a perfect master level `master` while only
// `progressMaster` levels beyond the first are open and the next one is not yet.
bool UnlocksNextMaster(int master, int stars, int progressMaster);

// The review request due (1 to 3) after a perfect level has raised the perfect-level count to
// `perfectLevels`, with the saved review state `review`; 0 when none is.
int ReviewRequestDue(int perfectLevels, int review);

}  // namespace mv
