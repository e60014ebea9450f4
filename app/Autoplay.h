// Plays a number of levels from whatever screen shows, as a player would: it taps the menu
// buttons by their paths (languages: back; main: play; play: start; finish: next, or repeat
// when there is no next; message: close) and leaves the steering to the pilot. A pilot that
// practises (PilotOptions::practice) takes "Tricky numbers" on the play screen when it is
// offered and "New round" after each round, and goes back to the play screen from a level's
// finish once the record holds enough to practise. Both the headless runner and the window
// use it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Records.h"

namespace mv {

class Main;
class Pilot;

// What one finished level came to.
struct LevelResult {
    int lang = 0, part = 0, level = 0, master = 0;
    int size = 0, framesOk = 0, stepsOk = 0, stars = 0;
    std::vector<LostFrame> lost;  // the frames lost, in the order they were judged
    std::string drill;            // a drill's name ("60-79"); empty for a level
    // One line: the counts, then "lost":[{"number":47,"took":7},...] (took null for -1).
    std::string Json() const;
    // What the level just loaded is: language, part, level, stage and length.
    static LevelResult Started(const Main& m);
    // The counts of the level the finish screen shows.
    void Finished(const Main& m);
};

class Autoplay {
public:
    // `levels` < 0: it plays on for as long as it is asked to act.
    Autoplay(Main& main, Pilot& pilot, int levels);
    // Call once before each frame, before the pilot acts.
    void Act();
    bool done() const { return levels_ >= 0 && played_ >= levels_; }
    int played() const { return played_; }
    // Frames since the last level started or finished; a stuck game shows here.
    int idleFrames() const { return idle_; }
    // Called at each finished level.
    std::function<void(const LevelResult&)> onLevel;

private:
    void TapFirst(const std::string& a, const std::string& b = {});
    Main& main_;
    Pilot& pilot_;
    int levels_;
    int played_ = 0;
    int idle_ = 0;
    bool inLevel_ = false;
    bool finishSeen_ = false;
    bool drillRefused_ = false;  // said once: the drill cannot be played in this language
    LevelResult current_;
};

}  // namespace mv
