// A level under way with its frames replaced by ones the test lays out; the gates stand well
// ahead of the runner and no engine frame runs, so only the test touches them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/GameFixture.h"

namespace mv::test {

class LaidOutLevel {
public:
    explicit LaidOutLevel(int level) {
        g.PastIntro();
        m().gameLevel = level;
        m().GameLoad();
        m().frames.clear();
    }
    Main& m() { return g.main(); }

    // Adds a frame asking for `num` with gate values `gates` (lane * (digit + 10)), or a
    // bonus frame when `num` is negative; returns the gate objects.
    std::vector<Node*> AddFrame(int num, const std::vector<std::int32_t>& gates) {
        frameStruct f;
        f.num = num;
        f.gates = num < 0 ? std::vector<std::int32_t>{} : gates;
        if (num >= 0) {
            for (char ch : std::to_string(num))
                f.targets.push_back(ch - '0');
        }
        f.play = true;
        f.start = m().runPos;
        f.finish = m().runPos + 500.0f;
        m().frames.push_back(f);
        std::vector<Node*> nodes;
        for (std::int32_t v : gates) {
            const std::string label = num < 0 ? "$" : std::to_string(std::abs(v) - 10);
            g.map().AddGate(label, (v < 0 ? -1.0f : 1.0f) * 2.1f);
            nodes.push_back(g.map().gates[g.map().activeGates.back().id]->node().parent());
        }
        return nodes;
    }

    // The runner passes the frame's end.
    void Pass() {
        if (m().state != kStatePlaying)
            return;
        m().frames[0].finish = m().runPos;
        m().GamePlay();
        if (m().state == kStatePlaying)
            m().GamePlay();  // no frame left: the level ends
    }

    Game g;
};

}  // namespace mv::test
