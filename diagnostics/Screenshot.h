// Saves a picture of the screen when F9 goes down, named by the real time since start.
#pragma once

#include <string>

#include "platform/scene/Node.h"

namespace mv {

class Screenshot : public Component {
public:
    // Hundredths of a second since start, rounded half to even, then ".png".
    static std::string FileName(double secondsSinceStart);

    void OnFrame() override;
};

}  // namespace mv
