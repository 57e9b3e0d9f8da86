#pragma once
// The command line of build/towertide. One table of options (CommandLineOptions) is what the
// parser, the one-line usage error and --help all read, so they cannot disagree. Parsing never
// exits: errors come back as text, and the caller prints one usage line and exits with status 2.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tt {

struct CommandLine {
    bool headless = false;
    std::optional<double> seconds;  // run this many simulated seconds, then quit
    std::optional<int64_t> frames;  // or this many frames
    std::string dataDir;            // empty: the default persistent data folder
    std::string contentDir;         // empty: the shipped content folder
    std::optional<uint64_t> seed;
    std::string logFile;
    bool verbose = false;            // in the window, information lines reach standard error too
    std::string checkLevel;          // check this level file and exit
    std::optional<std::string> bot;  // play with a bot of this strategy ("greedy", "idle")
    std::optional<int> levels;       // with the bot: quit once this many levels have ended
    std::optional<int> level;        // start from a fresh progress record at this level
    std::string recordFile;          // write the seed and every input event here
    std::string replayFile;          // play a recording back
    std::string screenshotFile;      // render the last frame of a headless run to this PNG
    std::string audioOut;            // write the sound of a headless run to this WAV file
    std::string inputType;           // the gesture scheme for this run: circle, all, hold, release
    std::string gameType;            // classic or crossing
    std::string speed;               // the game speed in play for this run: 1, 2 or 3
    bool help = false;
};

// The field an option fills; its type is the kind of value the option takes: a flag, a finite
// number, a whole number, or a text (a choice when the option lists its choices).
using OptionField =
    std::variant<bool CommandLine::*, std::optional<double> CommandLine::*, std::optional<int64_t> CommandLine::*,
                 std::optional<uint64_t> CommandLine::*, std::optional<int> CommandLine::*, std::string CommandLine::*,
                 std::optional<std::string> CommandLine::*>;

struct CommandLineOption {
    std::string_view name = {};                  // "--seconds"
    std::string_view alias = {};                 // a second spelling ("-h"), or empty
    std::string_view value = {};                 // how usage and help show the value ("S"); empty: a flag or a choice
    OptionField field = {};                      // where the value goes
    std::string_view needs = {};                 // what the usage error asks for ("a folder")
    std::optional<int64_t> min = {};             // numbers: the least value taken
    std::optional<int64_t> max = {};             // numbers: the largest value taken
    std::vector<std::string_view> choices = {};  // the only values taken, when not empty
    std::string_view byDefault = {};             // a value that may be left out: what the option takes then
    bool inUsage = true;                         // shown in the one-line usage
    bool recorded = false;                       // a recording keeps it, and its replay runs with it
    std::string_view meaning = {};               // its line in --help and in the README's table
};

// Two options that exclude each other, or the first needs the second.
struct CommandLineRule {
    std::string_view first = {};
    std::string_view second = {};
    bool excludes = true;
    std::string_view why = {};  // added in brackets to the error, or empty
};

// Every option, in the order of the usage line and --help.
const std::vector<CommandLineOption>& CommandLineOptions();
const std::vector<CommandLineRule>& CommandLineRules();

struct ParseResult {
    CommandLine options;
    std::string error;  // empty on success
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// "usage: towertide [--headless] ..." on one line.
const std::string& UsageLine();
// The usage line, every option with its meaning, and the rules between options.
std::string HelpText();

// The options a recording keeps (option name without "--", value as text).
std::map<std::string, std::string> RecordedOptions(const CommandLine& o);
// Sets the options a recording kept, checked as on the command line; returns the error, or empty.
std::string TakeRecordedOptions(const std::map<std::string, std::string>& recorded, CommandLine& o);

}  // namespace tt
