#include "app/Options.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/base/Calendar.h"
#include "platform/base/Math.h"

namespace mv {
namespace {

// Why a value is refused; empty when it is taken.
using Problem = std::string;

// The largest screen side --screen takes, headless or not: no display or GL here goes
// beyond it, and the window system's own limit (32767 on X) is never reached.
constexpr int kMaxScreenSide = 16384;
// Screenshots come at most once a frame (the game's own 1/61 s), and at least once a day.
constexpr float kShortestCapture = 1.0f / 61.0f;
constexpr float kLongestCapture = 86400.0f;

std::string FormatSeconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

template <class T>
Problem ReadNumber(std::string_view option, std::string_view text, T& value) {
    if (ParseNumber(text, value))
        return {};
    return "option --" + std::string(option) + " needs a number, not \"" + std::string(text) + "\"";
}

Problem ReadScreen(std::string_view text, Options& o) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return "--screen takes WIDTHxHEIGHT, e.g. 1080x1920";
    int width = 0, height = 0;
    if (Problem p = ReadNumber("screen", text.substr(0, x), width); !p.empty())
        return p;
    if (Problem p = ReadNumber("screen", text.substr(x + 1), height); !p.empty())
        return p;
    if (width < 16 || height < 16)
        return "--screen is too small";
    if (width > kMaxScreenSide || height > kMaxScreenSide)
        return "--screen is too large (at most " + std::to_string(kMaxScreenSide) + " a side)";
    o.screen = std::pair(width, height);
    return {};
}

struct OptionRow {
    const char* name;       // without its "--"
    char letter;            // a one-letter form ("-h"), or 0
    const char* valueName;  // in --help; null: the option takes no value
    const char* help;       // one paragraph; --help wraps it
    // Takes the option's value (null for one without) or says why not.
    Problem (*take)(CommandLine& line, const char* value);
};

// In --help's order. The checks and their texts are the program's; tests/app/test_cli.cpp pins
// many of them.
const OptionRow kOptions[] = {
    {"headless", 0, nullptr, "no window and no sound device; the pilot plays (see --autoplay)",
     [](CommandLine& l, const char*) -> Problem {
         l.options.headless = true;
         return {};
     }},
    {"autoplay", 0, "N", "the pilot plays N levels, then the program exits (headless: 3)",
     [](CommandLine& l, const char* v) -> Problem {
         int levels = 0;
         if (Problem p = ReadNumber("autoplay", v, levels); !p.empty())
             return p;
         if (levels < 0)
             return "--autoplay takes a number of levels, 0 or more";
         l.options.autoplay = levels;
         return {};
     }},
    {"frames", 0, "N",
     "the program exits after N frames (with --autoplay: whichever comes first; headless "
     "without --autoplay: the pilot plays on)",
     [](CommandLine& l, const char* v) -> Problem {
         if (Problem p = ReadNumber("frames", v, l.options.frames); !p.empty())
             return p;
         if (l.options.frames == 0)
             return "--frames takes a number of frames, 1 or more";
         return {};
     }},
    {"miss", 0, "P", "the pilot steers wrong at a digit gate with probability P",
     [](CommandLine& l, const char* v) -> Problem {
         if (Problem p = ReadNumber("miss", v, l.options.miss); !p.empty())
             return p;
         // Written so that "nan" fails it too.
         if (!(l.options.miss >= 0.0f && l.options.miss <= 1.0f))
             return "--miss takes a probability from 0 to 1";
         return {};
     }},
    {"wrong-lane", 0, "P",
     "of the pilot's misses (--miss), the share P after which it runs through the frame's "
     "decoys ahead instead of passing them by, so that numbers are taken for others; on dice "
     "of its own, so the misses fall as without it",
     [](CommandLine& l, const char* v) -> Problem {
         if (Problem p = ReadNumber("wrong-lane", v, l.options.wrongLane); !p.empty())
             return p;
         if (!(l.options.wrongLane >= 0.0f && l.options.wrongLane <= 1.0f))
             return "--wrong-lane takes a share from 0 to 1";
         return {};
     }},
    {"practice", 0, nullptr,
     "the pilot plays practice rounds (\"Tricky numbers\") once the play screen offers them, "
     "and levels until then",
     [](CommandLine& l, const char*) -> Problem {
         l.options.practice = true;
         return {};
     }},
    {"drill", 0, "NUMBERS",
     "the pilot plays drills of NUMBERS, as a drill chosen on the play screen's "
     "\"Drills\" is played: numbers and ranges from 0 to 99, comma separated (13,30,14,40 or "
     "60-79, or both); each level is the drill again",
     [](CommandLine& l, const char* v) -> Problem {
         Drill drill;
         Problem problem;
         if (!DrillParse(v, drill, problem))
             return problem;
         l.options.drill = drill;
         return {};
     }},
    {"seed", 0, "S", "seed of the game's random numbers (default: from the clock)",
     [](CommandLine& l, const char* v) -> Problem {
         std::uint64_t seed = 0;
         if (Problem p = ReadNumber("seed", v, seed); !p.empty())
             return p;
         l.options.seed = seed;
         return {};
     }},
    {"screen", 0, "WxH",
     "window size (default 540x960) or headless screen (1080x1920); a window fits the screen "
     "and the GL's limits",
     [](CommandLine& l, const char* v) { return ReadScreen(v, l.options); }},
    {"data", 0, "DIR",
     "data folder; without it: $MIRVANE_DATA, else ../share/mirvane beside the program, else, "
     "in a build folder, the source tree's assets",
     [](CommandLine& l, const char* v) -> Problem {
         if (!*v)
             return "--data needs a folder name";
         l.options.data = v;
         return {};
     }},
    {"store", 0, "FILE",
     "settings store (default: $XDG_DATA_HOME/mirvane/settings.sqlite3); when the pilot plays "
     "(--autoplay, --headless) without --store, it plays on a throwaway store and the "
     "player's save is left alone; the folder of a named store must exist",
     [](CommandLine& l, const char* v) -> Problem {
         if (!*v)
             return "--store needs a file name";
         l.options.storeFile = v;
         return {};
     }},
    {"capture", 0, "DIR",
     "write screenshots of the window into DIR (made if missing, inside a folder that exists; "
     "not with --headless) ...",
     [](CommandLine& l, const char* v) -> Problem {
         if (!*v)
             return "--capture needs a folder name";
         l.options.captureDir = v;
         return {};
     }},
    {"capture-every", 0, "S", "... every S seconds of game time",
     [](CommandLine& l, const char* v) -> Problem {
         float& every = l.options.captureEvery;
         if (Problem p = ReadNumber("capture-every", v, every); !p.empty())
             return p;
         if (!(every >= kShortestCapture && every <= kLongestCapture)) {
             return "--capture-every takes seconds from " + FormatSeconds(kShortestCapture) +
                    " (one frame) to " + FormatSeconds(kLongestCapture);
         }
         return {};
     }},
    {"diagnostics", 0, nullptr, "show the frame-rate graph and counter in the window",
     [](CommandLine& l, const char*) -> Problem {
         l.options.diagnostics = true;
         return {};
     }},
    {"json", 0, nullptr, "print one JSON line per finished level",
     [](CommandLine& l, const char*) -> Problem {
         l.options.json = true;
         return {};
     }},
    {"stats", 0, nullptr,
     "print the record of the store's learned language, one JSON line per number heard (with "
     "what it was taken for, where it was), then one per day played (the numbers heard and "
     "wrong that day), and exit; the store is only read",
     [](CommandLine& l, const char*) -> Problem {
         l.options.stats = true;
         return {};
     }},
    {"today", 0, "YYYY-MM-DD",
     "the date the game takes for today, for the days it counts, the streak and --stats "
     "(default: the device's local date)",
     [](CommandLine& l, const char* v) -> Problem {
         l.options.today = ParseIsoDay(v);
         if (!l.options.today)
             return "--today takes a date YYYY-MM-DD, e.g. 2026-12-26, not \"" + std::string(v) +
                    "\"";
         return {};
     }},
    {"version", 0, nullptr, "the program's version",
     [](CommandLine& l, const char*) -> Problem {
         l.answer = CommandLine::Answer::version;
         return {};
     }},
    {"help", 'h', nullptr, "this text",
     [](CommandLine& l, const char*) -> Problem {
         l.answer = CommandLine::Answer::help;
         return {};
     }},
};

// getopt_long's code for an option: its letter, else a number above every letter.
constexpr int kFirstLongCode = 256;

int CodeOf(const OptionRow& o) {
    return o.letter ? o.letter : kFirstLongCode + static_cast<int>(&o - kOptions);
}

const OptionRow* WithCode(int code) {
    for (const OptionRow& o : kOptions) {
        if (CodeOf(o) == code)
            return &o;
    }
    return nullptr;
}

const OptionRow* Named(std::string_view name) {
    for (const OptionRow& o : kOptions) {
        if (name == o.name)
            return &o;
    }
    return nullptr;
}

// getopt_long's two tables, from ours.
struct GetoptTables {
    std::vector<option> longOptions;
    // "-": arguments that are not options come back in their place, as code 1, so the first
    // thing wrong on the line is the one reported. ":": a missing value comes back as ':'.
    std::string letters = "-:";

    GetoptTables() {
        for (const OptionRow& o : kOptions) {
            longOptions.push_back(
                {o.name, o.valueName ? required_argument : no_argument, nullptr, CodeOf(o)});
            if (o.letter) {
                letters += o.letter;
                if (o.valueName)
                    letters += ':';
            }
        }
        longOptions.push_back({});
    }
};

// Why getopt_long refused what it returned as '?' or ':'; `arg` is the argument it read.
Problem Refusal(int code, const char* arg) {
    // A known option comes back refused only for its value: missing, or given to one that
    // takes none (--json=1).
    if (const OptionRow* o = WithCode(optopt)) {
        return "option --" + std::string(o->name) +
               (code == ':' ? " needs a value" : " takes no value");
    }
    if (optopt > 0 && optopt < kFirstLongCode)
        return "unknown option -" + std::string(1, static_cast<char>(optopt));
    return "unknown option " + std::string(arg);
}

Problem NotAnOption(const char* arg) {
    return "\"" + std::string(arg) + "\" is not an option, and mirvane takes no other arguments";
}

// A long option getopt_long is about to read must be named in full: it would take any
// unique abbreviation. Empty for anything else.
Problem AbbreviatedOrUnknown(const char* arg) {
    const std::string_view a(arg);
    if (!a.starts_with("--") || a == "--")
        return {};
    const std::string_view name = a.substr(2, a.find('=') - 2);
    if (Named(name))
        return {};
    return "unknown option " + std::string(name.empty() ? a : a.substr(0, 2 + name.size()));
}

constexpr std::size_t kHelpWidth = 88;

// `text` after `line`, wrapped at kHelpWidth, its further lines indented as far as `line`.
void AppendWrapped(std::string& out, std::string line, std::string_view text) {
    const std::size_t indent = line.size();
    while (!text.empty()) {
        std::size_t cut = text.size();
        if (indent + text.size() > kHelpWidth) {
            cut = text.rfind(' ', kHelpWidth - indent);
            if (cut == std::string_view::npos || cut == 0)
                cut = std::min(text.find(' '), text.size());  // a word wider than the column
        }
        out += line.append(text.substr(0, cut)) + "\n";
        text.remove_prefix(std::min(text.size(), cut + 1));
        line.assign(indent, ' ');
    }
}

// One option's entry: its name column, then its help from column 24.
void AppendEntry(std::string& out, const OptionRow& o) {
    constexpr std::size_t kTextColumn = 24;
    std::string line = "  --" + std::string(o.name);
    if (o.valueName)
        line += " " + std::string(o.valueName);
    // Two spaces at least: the manual page's maker tells the name from the text by them.
    line.resize(std::max(kTextColumn, line.size() + 2), ' ');
    std::string help = o.help;
    if (o.letter)
        help += std::string(" (also -") + o.letter + ")";
    AppendWrapped(out, line, help);
}

}  // namespace

CommandLine ReadCommandLine(int argc, char* argv[]) {
    static const GetoptTables tables;
    CommandLine line;
    opterr = 0;  // the refusals are ours, in the program's own form
    while (line.answer == CommandLine::Answer::run && line.error.empty()) {
        if (optind < argc) {
            line.error = AbbreviatedOrUnknown(argv[optind]);
            if (!line.error.empty())
                break;
        }
        const int at = optind;
        const int code =
            getopt_long(argc, argv, tables.letters.c_str(), tables.longOptions.data(), nullptr);
        if (code == -1) {
            if (optind < argc)  // after "--"
                line.error = NotAnOption(argv[optind]);
            break;
        }
        if (code == 1) {
            line.error = NotAnOption(optarg);
        } else if (const OptionRow* o = WithCode(code)) {
            line.error = o->take(line, optarg);
        } else {
            line.error = Refusal(code, argv[at]);
        }
    }
    return line;
}

std::string Conflict(const Options& o) {
    if (o.headless && (!o.captureDir.empty() || o.captureEvery > 0.0f))
        return "--capture takes screenshots of the window, and --headless has none";
    if (o.captureEvery > 0.0f && o.captureDir.empty())
        return "--capture-every needs --capture DIR";
    if (o.drill && o.practice)
        return "--drill and --practice each choose what the pilot plays: give one of them";
    if (o.drill && !o.headless && !o.autoplay)
        return "--drill is played by the pilot: give --autoplay N or --headless too";
    if (o.wrongLane > 0.0f && o.miss <= 0.0f)
        return "--wrong-lane shares out the pilot's misses, and there are none without --miss P";
    return {};
}

std::string HelpText() {
    std::string text = "usage: mirvane [options]\n";
    for (const OptionRow& o : kOptions)
        AppendEntry(text, o);
    AppendWrapped(text, "",
                  "An option's value follows it (--seed 7) or joins it after \"=\" (--seed=7); "
                  "\"--\" ends the options, and mirvane takes no other arguments.");
    return text;
}

}  // namespace mv
