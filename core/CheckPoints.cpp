// Judging the gates the runner touches.
#include <string>

#include "core/Main.h"
#include "platform/data/Store.h"
#include "platform/scene/Engine.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

void Main::OnCheckPoint(Node& obj) {
    if (state != kStatePlaying || frames.empty())
        return;
    frameStruct& f = frames.front();
    DigitList& targets = f.targets;
    const Node* text = obj.Child("Text");
    const TextLabel* label = text ? text->Get<TextLabel>() : nullptr;
    // What the runner ran through, for the record and the review: every digit gate of a
    // number frame, also those after its digits are used up, which are not judged.
    if (f.num >= 0 && label && label->text.size() == 1 && label->text[0] >= '0' &&
        label->text[0] <= '9') {
        frameRan.push_back(label->text[0] - '0');
    }

    if (targets.empty()) {
        // A bonus gate, or a gate after the frame's digits are done: it costs nothing.
        if (f.num < 0)
            sPlayer->Repaint(-f.num);
        sMap->GateAction(obj, 0);
        return;
    }

    const bool right = label && label->text == std::to_string(targets.front());
    if (right) {
        levelData.stepsOk += 1;
        sMap->GateAction(obj, 1);
    } else {
        levelData.frameSuccess = false;
        sMap->GateAction(obj, 0);
        if (levelData.master >= 0) {
            GameFinish();
            return;
        }
    }
    // A wrong gate uses up the digit that was expected too.
    targets.pop_front();
    if (targets.empty()) {
        if (levelData.frameSuccess) {
            levelData.framesOk += 1;
            InterfaceScores(levelData.framesOk);
        }
        InterfacePhrase(std::string());
    }
}

namespace {

// The number `ran` spells: one digit, or two without a leading zero ("07" is no number
// anyone says); -1 for anything else.
int Spelled(const DigitList& ran) {
    if (ran.size() == 1)
        return ran[0];
    if (ran.size() == 2 && ran[0] != 0)
        return ran[0] * 10 + ran[1];
    return -1;
}

}  // namespace

void Main::NumberRecordJudge(const frameStruct& f, bool right) {
    if (f.num >= 0 && f.play) {
        int took = -1;
        if (!right) {
            // Taken for another number only when a gate run through was wrong: right digits
            // with one missed are a slip of the lane, not a confusion. A frame that the end of
            // a master level (or the pause screen's finish) cut short, before the runner was
            // past it, holds an answer only once it has as many digits as the number.
            const bool cutShort = !f.targets.empty() && runPos < f.finish;
            const std::size_t digits = f.num >= 10 ? 2 : 1;
            if (!levelData.frameSuccess && !(cutShort && frameRan.size() < digits))
                took = Spelled(frameRan);
            if (took == f.num)
                took = -1;
            // Room for the whole level was made at its start.
            levelLost.push_back({f.num, frameRan, took});
        }
        numberRecords.Answer(f.num, right, took);
        // In this frame's writes, the number's record and its day together: a game killed
        // later has counted it.
        const StoreGroup group(engine().store());
        NumberRecordSaveNumber(f.num);
        DaysCount(right);
        CorrectionOnFrame(f.num, right);
    }
    frameRan.clear();
}

void Main::InterfaceScores(int num) {
    tmScore->text = "{ " + std::to_string(num);
}

}  // namespace mv
