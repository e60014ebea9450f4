// The screenshot key: F9 asks the backend for a picture of the screen (Display::captureAsked),
// and what the backend says of it (where it went, or why it did not) shows at the bottom of
// the screen for a few seconds, though never in a picture taken meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Node.h"

namespace mv {

class Screenshot : public Component {
public:
    // How long a note shows, in real seconds.
    static constexpr double kNoteSeconds = 4.0;

    void OnFrame() override;
    void OnOverlay() override;

private:
    // Breaks the note into lines that fit the screen's width, once for each note and width.
    void LayOut();

    std::uint64_t notesSeen_ = 0;
    double noteSince_ = -1.0;
    std::string shown_;  // the note in its lines
    float fontSize_ = 0.0f;
    Vec2 block_{0.0f};  // its size at fontSize_
    int laidOutWidth_ = 0;
};

}  // namespace mv
