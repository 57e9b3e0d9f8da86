#pragma once
// The command line of build/towertide. Parsing never exits: errors come back as text, and the
// caller prints one usage line and exits with status 2.
#include <cstdint>
#include <optional>
#include <string>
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
    std::string checkLevel;          // check this level file and exit
    std::optional<std::string> bot;  // play with a bot of this strategy ("greedy", "idle")
    std::optional<int> levels;       // with the bot: quit once this many levels have ended
    std::optional<int> level;        // start from a fresh progress record at this level
    std::string recordFile;          // write the seed and every input event here
    std::string replayFile;          // play a recording back
    std::string screenshotFile;      // render the last frame of a headless run to this PNG
    std::string inputType;           // the gesture scheme for this run: circle, all, hold, release
    std::string gameType;            // classic or crossing
    bool help = false;
};

struct ParseResult {
    CommandLine options;
    std::string error;  // empty on success
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageLine();

}  // namespace tt
