#include "app/command_line.h"

#include <charconv>
#include <cmath>

#include "platform/engine/number_text.h"

namespace tt {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Every standard library reads whole numbers; numbers with a fraction go through our own reader.
bool ParseNumber(const std::string& text, double& out) { return ParseDouble(text, out); }

}  // namespace

const char* UsageLine() {
    return "usage: towertide [--headless] [--seconds S | --frames N] [--data-dir DIR] [--content DIR] "
           "[--seed N] [--log FILE] [--bot [greedy|idle]] [--levels N] [--level L] [--record FILE | "
           "--replay FILE] [--screenshot FILE.png] [--input-type circle|all|hold|release] "
           "[--game-type classic|crossing] [--check-level FILE]";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s < 0)
                return fail("--seconds needs a number of seconds (0 or more)");
            o.seconds = s;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number (0 or more)");
            o.frames = n;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number (0 or more)");
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--content") {
            if (!value(o.contentDir) || o.contentDir.empty()) return fail("--content needs a folder");
        } else if (a == "--log") {
            if (!value(o.logFile) || o.logFile.empty()) return fail("--log needs a file");
        } else if (a == "--check-level") {
            if (!value(o.checkLevel) || o.checkLevel.empty()) return fail("--check-level needs a level file");
        } else if (a == "--bot") {
            o.bot = "greedy";
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.bot = args[++i];
            if (*o.bot != "greedy" && *o.bot != "idle") return fail("--bot takes greedy or idle, not '" + *o.bot + "'");
        } else if (a == "--levels") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--levels needs a whole number (1 or more)");
            o.levels = n;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < -1) return fail("--level needs a level index (-1 or more)");
            o.level = n;
        } else if (a == "--record") {
            if (!value(o.recordFile) || o.recordFile.empty()) return fail("--record needs a file");
        } else if (a == "--input-type") {
            if (!value(o.inputType) ||
                (o.inputType != "circle" && o.inputType != "all" && o.inputType != "hold" && o.inputType != "release"))
                return fail("--input-type takes circle, all, hold or release");
        } else if (a == "--game-type") {
            if (!value(o.gameType) || (o.gameType != "classic" && o.gameType != "crossing"))
                return fail("--game-type takes classic or crossing");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile) || o.screenshotFile.empty()) return fail("--screenshot needs a PNG file");
        } else if (a == "--replay") {
            if (!value(o.replayFile) || o.replayFile.empty()) return fail("--replay needs a file");
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    if (o.seconds && o.frames) return fail("--seconds and --frames exclude each other");
    if (o.levels && !o.bot) return fail("--levels needs --bot");
    if (!o.recordFile.empty() && !o.replayFile.empty()) return fail("--record and --replay exclude each other");
    if (o.bot && !o.replayFile.empty())
        return fail("--bot and --replay exclude each other (a recording names its bot)");
    return r;
}

}  // namespace tt
