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

void Main::InterfaceScores(int num) {
    tmScore->text = "{ " + std::to_string(num);
}

}  // namespace mv
