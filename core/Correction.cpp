// Teaching from each answer: the correction of a lost frame and the cues of won and lost ones.
#include "core/Main.h"

namespace mv {

void Main::CorrectionOnFrame(int, bool) {}

void Main::CorrectionAtFinish() {}

}  // namespace mv
