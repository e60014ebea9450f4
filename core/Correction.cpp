// Teaching from each answer: the correction of a lost frame and the cues of won and lost ones.
// None of it touches the judging, the timing or the dice: a level plays the same without it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/Main.h"
#include "core/TextLines.h"
#include "platform/scene/Engine.h"

namespace mv {

namespace {

// The lost cue sounds first and the voice after it, so that the two do not blur.
constexpr float kSayAgainDelay = 0.25f;
// Quiet left between the end of a number said again and the next frame's voice.
constexpr float kSayAgainMargin = 0.3f;
// At the finish: a moment for the screen to come in, then a pause after each number.
constexpr float kFinishLead = 0.4f;
constexpr float kFinishGap = 0.5f;
// The cue files are quiet already (tools/make_cues.py); this keeps them lower again than the
// voice at every volume setting.
constexpr float kCueGain = 0.7f;

}  // namespace

void Main::CorrectionOnFrame(int number, bool right) {
    if (!teachOnFrame || number < 0 || number >= 100)
        return;
    if (asCue && gameCues != 0)
        asCue->PlayOneShot(right ? cueWon : cueLost,
                           static_cast<float>(gameVoiceVolume) * 0.2f * kCueGain);
    if (right)
        return;

    // What is still ahead of the runner or under it. The judged frame is behind it already
    // (or, on a master level, ends the level), so it is never among these.
    bool sameAhead = false;    // the number is asked again: showing it would tell the answer
    bool laterVoiced = false;  // a later frame's voice has started
    bool lastFrame = true;     // nothing ahead: the level ends at once
    const frameStruct* nextVoice = nullptr;
    for (const frameStruct& f : frames) {
        if (!(f.finish > runPos))
            continue;
        lastFrame = false;
        if (f.num < 0)
            continue;
        sameAhead = sameAhead || f.num == number;
        laterVoiced = laterVoiced || f.play;
        if (!f.play && !nextVoice)
            nextVoice = &f;
    }
    // A lost frame ends a master level; one lost while the level is being left waits too.
    if (state != kStatePlaying || levelData.master >= 0 || sameAhead) {
        CorrectionWait(number);
        return;
    }

    // The correction has a line of its own (below the written number where there is one), so
    // it never covers the next number's written form and shows in every stage.
    if (!lastFrame) {
        std::string text = std::to_string(number);
        const std::string phrase = GetPhrase(number);
        if (!phrase.empty())
            text.append(kCorrectionSeparator).append(phrase);
        CorrectionShow(std::move(text));
    }

    // Said again now only when it ends before the next frame's voice, with some quiet left.
    const float needed = (kSayAgainDelay + GetPhraseLength(number) + kSayAgainMargin) * playerSpeed;
    if (!laterVoiced && nextVoice && runPos + needed <= nextVoice->start) {
        engine().StartTask(*this, CorrectionSayAgain(correctionLevel_, number, kSayAgainDelay));
    } else {
        CorrectionWait(number);
    }
}

void Main::CorrectionWait(int number) {
    // Each number once: a learner hears "47" again, not the count of times it was lost.
    if (std::find(correctionWaiting_.begin(), correctionWaiting_.end(), number) ==
        correctionWaiting_.end())
        correctionWaiting_.push_back(number);
}

Task Main::CorrectionSayAgain(int level, int number, float delay) {
    co_await WaitSeconds{delay};
    if (level != correctionLevel_)
        co_return;  // another level has started
    if (state == kStatePlaying) {
        PlayPhrase(number);
    } else {
        CorrectionWait(number);  // paused or finished in the meantime
    }
}

void Main::CorrectionAtFinish() {
    if (!teachOnFrame || correctionWaiting_.empty())
        return;
    // Copied, so that the list keeps its room for the next level.
    std::vector<int> numbers = correctionWaiting_;
    correctionWaiting_.clear();
    engine().StartTask(*this, CorrectionSayWaiting(correctionLevel_, std::move(numbers)));
}

Task Main::CorrectionSayWaiting(int level, std::vector<int> numbers) {
    co_await WaitSeconds{kFinishLead};
    for (int number : numbers) {
        // A new level has started: its own voice comes now.
        if (level != correctionLevel_ || state == kStatePlaying)
            co_return;
        PlayPhrase(number);
        co_await WaitSeconds{GetPhraseLength(number) + kFinishGap};
    }
}

}  // namespace mv
