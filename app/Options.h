// The desktop program's command line: one table of options makes both the getopt_long
// parser and --help (from which the manual page is written), so the three cannot disagree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/Drills.h"

namespace mv {

// What the options ask for; a field as it is here is an option not given.
struct Options {
    bool headless = false;
    std::optional<int> autoplay;  // levels the pilot plays
    std::uint64_t frames = 0;     // 0: no limit
    float miss = 0.0f;
    float wrongLane = 0.0f;  // of the misses, the share run through the decoys
    bool practice = false;
    std::optional<Drill> drill;                 // the numbers the pilot drills
    std::optional<std::uint64_t> seed;          // none: from the clock
    std::optional<std::pair<int, int>> screen;  // width, height
    std::optional<std::filesystem::path> data;  // none: looked for
    std::filesystem::path storeFile;            // empty: the default, or none for the pilot
    std::filesystem::path captureDir;           // empty: no screenshots
    float captureEvery = 0.0f;                  // seconds of game time; 0: none
    bool diagnostics = false;
    bool json = false;
    bool stats = false;
    std::optional<int> today;  // a day number (platform/base/Calendar.h); none: the clock's
};

struct CommandLine {
    // --help and --version answer at once: what follows them is not read.
    enum class Answer { run, help, version };
    Answer answer = Answer::run;
    Options options;
    // Why the command line is refused, as one line without the program's name; empty when
    // it is taken.
    std::string error;
};

// Reads the options as getopt_long does: a value follows its option (--seed 7) or joins it
// after "=" (--seed=7), and "--" ends the options. Refused: an unknown option, an abbreviated
// one (getopt_long would take "--head" for --headless; a new option must not change what a
// command line means), a value missing, a value given to an option that takes none, a value
// that is not wholly a number in its range, and any argument that is not an option, before
// "--" or after it: the program takes no file names. Reads the process's getopt state, so
// once per process.
CommandLine ReadCommandLine(int argc, char* argv[]);

// Options that are each fine but do not go together; empty when they do.
std::string Conflict(const Options& options);

// The --help text: "usage:", then per option two spaces, --name and the value's name, and
// the help from column 24, wrapped with its further lines indented as far; then a paragraph
// on the syntax. packaging/make_manpage.cmake reads that layout.
std::string HelpText();

}  // namespace mv
