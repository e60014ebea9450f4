// Judging the gates the runner touches.
#include <string>

#include "core/Main.h"
#include "world/Map.h"
#include "world/Player.h"

namespace mv {

void Main::OnCheckPoint(Node& obj) {
    if (state != kStatePlaying || frames.empty())
        return;
    frameStruct& f = frames.front();
    DigitList& targets = f.targets;

    if (targets.empty()) {
        // A bonus gate, or a gate after the frame's digits are done: it costs nothing.
        if (f.num < 0)
            sPlayer->Repaint(-f.num);
        sMap->GateAction(obj, 0);
        return;
    }

    const Node* text = obj.Child("Text");
    const TextLabel* label = text ? text->Get<TextLabel>() : nullptr;
    const bool right = label && label->text == std::to_string(targets.front());
    // What the runner ran through, for the record of what the number was taken for.
    if (label && label->text.size() == 1 && label->text[0] >= '0' && label->text[0] <= '9') {
        if (frameTakenDigits < 2)
            frameTaken = frameTaken * 10 + (label->text[0] - '0');
        frameTakenDigits += 1;
    }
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

void Main::NumberRecordJudge(const frameStruct& f, bool right) {
    // A whole answer only: as many digits run through as the number has.
    const int digits = f.num >= 10 ? 2 : 1;
    const int taken = !right && frameTakenDigits == digits ? frameTaken : -1;
    frameTaken = 0;
    frameTakenDigits = 0;
    if (f.num < 0 || !f.play)
        return;
    numberRecords.Answer(f.num, right, taken);
    CorrectionOnFrame(f.num, right);
}

void Main::InterfaceScores(int num) {
    tmScore->text = "{ " + std::to_string(num);
}

}  // namespace mv
