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
    std::optional<double> seconds;   // run this many simulated seconds, then quit
    std::optional<int64_t> frames;   // or this many frames
    std::string dataDir;             // empty: the default persistent data folder
    std::string contentDir;          // empty: the shipped content folder
    std::optional<uint64_t> seed;
    std::string logFile;
    bool help = false;
};

struct ParseResult {
    CommandLine options;
    std::string error;  // empty on success
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageLine();

}  // namespace tt
