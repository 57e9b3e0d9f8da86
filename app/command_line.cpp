/*
 * Turns the program's argument words into a CommandLine, and writes the usage line, the help text
 * and the error messages that go with it. One static table describes the options and ties each to
 * its field, and a second holds the rules between pairs of options; parsing, help and recording
 * loop over these tables and keep no list of their own. ParseCommandLine looks up each word,
 * stores its value through the field pointer and tests the rules once all words are read.
 * RecordedOptions and TakeRecordedOptions carry the marked options into a recording and back
 * through the same store step, so a recorded value meets the same checks as a typed one.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <type_traits>
#include <utility>

#include "core/player_progress.h"
#include "platform/engine/number_text.h"

namespace tt {

// The table is a local static, built on the first call, so the pointers Find hands out stay valid
// for the whole run. Its order is the order of the help, and it decides which options are
// neighbours and can share a bracket in the usage line. Each name must start with "--": the
// recording functions cut two characters off it to make their keys.
const std::vector<CommandLineOption>& CommandLineOptions() {
    using C = CommandLine;
    // clang-format off
    static const std::vector<CommandLineOption> options = {
        {.name = "--headless", .field = &C::headless,
         .meaning = "no window: fixed 1/60 s frames, as fast as the machine goes"},
        {.name = "--seconds", .value = "S", .field = &C::seconds, .needs = "a number of seconds", .min = 0,
         .meaning = "end the run after S simulated seconds (a quit, with the quit-time save)"},
        {.name = "--frames", .value = "N", .field = &C::frames, .needs = "a whole number", .min = 0,
         .meaning = "end the run after N frames (a quit, with the quit-time save)"},
        {.name = "--data-dir", .value = "DIR", .field = &C::dataDir, .needs = "a folder",
         .meaning = "where the save file kwpp, settings.json and analytics.jsonl live (default "
                    "$XDG_DATA_HOME/towertide, else ~/.local/share/towertide); one process at a time plays on it"},
        {.name = "--content", .value = "DIR", .field = &C::contentDir, .needs = "a folder",
         .meaning = "read the shipped data (_Configuration/, levels/, waves/, audio/) from DIR instead of content/"},
        {.name = "--seed", .value = "N", .field = &C::seed, .needs = "a whole number", .min = 0,
         .meaning = "seed of the one random generator (default: from the clock)"},
        {.name = "--log", .value = "FILE", .field = &C::logFile, .needs = "a file",
         .meaning = "append every engine log line to FILE as well as standard error"},
        {.name = "--verbose", .field = &C::verbose,
         .meaning = "in the window, show every engine log line on standard error, information included (by "
                    "default the window shows warnings and errors only; a headless run and --log FILE keep "
                    "every line)"},
        {.name = "--bot", .field = &C::bot, .choices = {"greedy", "idle"}, .byDefault = "greedy", .recorded = true,
         .meaning = "a bot plays through synthetic pointer input on the same path as the mouse: greedy (the "
                    "default) sends soldiers where the enemies are and buys the cheapest affordable upgrade "
                    "between levels; idle only taps to start"},
        {.name = "--levels", .value = "N", .field = &C::levels, .needs = "a whole number", .min = 1, .recorded = true,
         .meaning = "with --bot: quit (as a window close does) once N levels have ended"},
        {.name = "--level", .value = "L", .field = &C::level, .needs = "a level index", .min = -1,
         .max = PlayerProgress::kMaxLevel, .recorded = true,
         .meaning = "start from a fresh progress record at level L (-1 is the tutorial); a save already in the "
                    "data folder is kept aside as kwpp.before-level-<UTC time>"},
        {.name = "--record", .value = "FILE", .field = &C::recordFile, .needs = "a file",
         .meaning = "write the seed, the options a replay needs, the starting progress record and stats and "
                    "every input event with its frame to FILE"},
        {.name = "--replay", .value = "FILE", .field = &C::replayFile, .needs = "a file",
         .meaning = "play such a recording back with its seed, options, starting record and stats (the same "
                    "final state_hash on any data folder, whose save, stats and settings it never writes)"},
        {.name = "--screenshot", .value = "FILE.png", .field = &C::screenshotFile, .needs = "a PNG file",
         .meaning = "run without a window (SDL's offscreen driver) and write the last frame at 1080 x 1920"},
        {.name = "--audio-out", .value = "FILE.wav", .field = &C::audioOut, .needs = "a WAV file",
         .meaning = "with --headless: write the run's sound to FILE.wav (48 kHz, stereo, 32-bit float) in "
                    "simulated time, 800 frames per game frame, each sound played logged as \"Sound <name> "
                    "frame <N>\"; the same seed gives the same bytes"},
        {.name = "--input-type", .field = &C::inputType, .choices = {"circle", "all", "hold", "release"},
         .recorded = true,
         .meaning = "the gesture scheme for this run, as the development menu (F1) sets it: release: drag "
                    "and release (the shipped one); hold: drag and hold; all: hold a tower to pull soldiers "
                    "from all towers; circle: hold a tower while a circle grows and pulls from the towers it "
                    "reaches"},
        {.name = "--game-type", .field = &C::gameType, .choices = {"classic", "crossing"}, .recorded = true,
         .meaning = "the game type for this run, as the development menu (F1) sets it: in crossing, soldiers "
                    "die when they touch an enemy on their way"},
        {.name = "--speed", .field = &C::speed, .choices = {"1", "2", "3"}, .recorded = true,
         .meaning = "the game speed in play for this run, as the speed button sets it: the level plays 1, 2 or 3 "
                    "times as fast (the physics keeps its fixed step, so the rules play out as at 1); the speed "
                    "the player picked, kept in settings.json, is left as it is"},
        {.name = "--check-level", .value = "FILE", .field = &C::checkLevel, .needs = "a level file",
         .meaning = "check one level file and exit: 0 when it is sound, 2 with one line naming the file, the "
                    "JSON path and the reason"},
        {.name = "--help", .alias = "-h", .field = &C::help, .inUsage = false,
         .meaning = "print this help and exit"},
    };
    // clang-format on
    return options;
}

// A rule with `false` in third place reads "the first needs the second"; the others exclude each
// other. Rules are tested in this order and the first one broken is reported. For an excluding
// pair to share a usage bracket, it must be listed in the order of the option table, as --record
// and --replay are.
const std::vector<CommandLineRule>& CommandLineRules() {
    static const std::vector<CommandLineRule> rules = {
        {"--seconds", "--frames"},
        {"--levels", "--bot", false},
        {"--record", "--replay"},
        {"--bot", "--replay", true, "a recording names its bot"},
        {"--audio-out", "--headless", false, "the window plays to the sound card"},
    };
    return rules;
}

namespace {

constexpr const char* kUsageStart = "usage: towertide";
constexpr size_t kHelpWidth = 100;     // --help's lines, at most
constexpr size_t kHelpNameWidth = 22;  // an option's name and value, beside its meaning
// Two spaces of indent, up to 22 characters of name and two spaces of gap: 2 + 22 + 2 = 26.
// HelpText resizes the start of the line to this width, so a column below 24 would cut the longest
// names that still fit.
constexpr size_t kHelpMeaningColumn = 26;

// Reads whole numbers. For double the plain overload below is chosen instead, since a non-template
// wins over a template on an equal match.
template <class N>
bool ParseNumber(const std::string& text, N& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // Both tests are needed: "12x" reads as 12 but leaves p on the x, while a number too large for
    // N uses up all its digits and sets ec. An empty text sets ec as well.
    return ec == std::errc() && p == e;
}

// Every standard library reads whole numbers; numbers with a fraction go through our own reader.
bool ParseNumber(const std::string& text, double& out) { return ParseDouble(text, out); }

// `last` stands before the final word and `between` before the other ones: "1", "2", "3" with ", "
// and " or " give "1, 2 or 3". Two words use `last` alone, and an empty list gives an empty
// string.
std::string Join(const std::vector<std::string_view>& words, std::string_view between, std::string_view last) {
    std::string s;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) s += i + 1 == words.size() ? last : between;
        s += words[i];
    }
    return s;
}

// The type of the field alone decides this. --bot is no flag although its value may be left out:
// its field has to hold the strategy.
bool IsFlag(const CommandLineOption& opt) { return std::holds_alternative<bool CommandLine::*>(opt.field); }

// The option with its value as usage and help show it: "--seconds S", "--bot [greedy|idle]".
std::string Spelling(const CommandLineOption& opt) {
    // A flag has neither choices nor a value name, so this stays empty and the name stands alone.
    // Square brackets around the value mark one that may be left out.
    const std::string value = opt.choices.empty() ? std::string(opt.value) : Join(opt.choices, "|", "|");
    std::string s(opt.name);
    if (!value.empty()) s += opt.byDefault.empty() ? " " + value : " [" + value + "]";
    return s;
}

// The text is ignored, so a flag can only be switched on; even "false" would set it.
bool StoreValue(const CommandLineOption&, const std::string&, bool& flag) {
    flag = true;
    return true;
}

// An empty text is refused for free values too, so `--log ""` is an error. Choices must match
// exactly, upper and lower case included.
bool Acceptable(const CommandLineOption& opt, const std::string& text) {
    if (text.empty()) return false;
    return opt.choices.empty() || std::find(opt.choices.begin(), opt.choices.end(), text) != opt.choices.end();
}

// As an empty text is never stored, an empty field means the option was not given. FieldText and
// the code that runs the program rely on that.
bool StoreValue(const CommandLineOption& opt, const std::string& text, std::string& out) {
    if (!Acceptable(opt, text)) return false;
    out = text;
    return true;
}

// Needed beside the template below, which would otherwise take std::string as its N and try to
// parse it as a number.
bool StoreValue(const CommandLineOption& opt, const std::string& text, std::optional<std::string>& out) {
    if (!Acceptable(opt, text)) return false;
    out = text;
    return true;
}

// A number is written in full ("2", "0.5"; no sign "+", no hex, no unit), finite and within range.
template <class N>
bool StoreValue(const CommandLineOption& opt, const std::string& text, std::optional<N>& out) {
    // Parsed into a local first, so a refused value leaves the field as it was.
    N n{};
    if (!ParseNumber(text, n)) return false;
    if constexpr (std::is_floating_point_v<N>) {
        // A NaN compares false with every bound and would pass both range tests, so finiteness is
        // tested on its own.
        if (!std::isfinite(n) || (opt.min && n < static_cast<N>(*opt.min))) return false;
        if (opt.max && n > static_cast<N>(*opt.max)) return false;
    } else {
        // std::cmp_less compares the true values even when N is unsigned and the bound signed. A
        // plain < could turn a bound of -1 into the largest unsigned number and refuse everything
        // below it.
        if (opt.min && std::cmp_less(n, *opt.min)) return false;
        if (opt.max && std::cmp_greater(n, *opt.max)) return false;
    }
    out = n;
    return true;
}

// Checks `text` as a value of `opt` and stores it in its field; false when the option does not take it.
bool Store(const CommandLineOption& opt, const std::string& text, CommandLine& o) {
    // The visitor is compiled for each type of field pointer the table can hold, and overload
    // resolution then picks the matching StoreValue. A new field type needs an overload there and
    // a branch in FieldText that fits it.
    return std::visit([&](auto field) { return StoreValue(opt, text, o.*field); }, opt.field);
}

// The value in an option's field as text, empty when it is not set.
std::string FieldText(const CommandLineOption& opt, const CommandLine& o) {
    return std::visit(
        [&](auto field) -> std::string {
            const auto& v = o.*field;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
                return v.value_or("");
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "";
            } else {
                // Tests whether the optional is set, not its number, so level 0 gives "0" and is
                // not lost. std::to_string writes a double with six decimals, which would round a
                // finer value if such an option were ever recorded.
                return v ? std::to_string(*v) : "";
            }
        },
        opt.field);
}

// `given` is null when the value is missing altogether. "--speed 4" gives "--speed takes 1, 2 or
// 3", and "--bot fast" gives "--bot takes greedy or idle, not 'fast'".
std::string ValueError(const CommandLineOption& opt, const std::string* given) {
    std::string m(opt.name);
    if (!opt.choices.empty()) {
        m += " takes " + Join(opt.choices, ", ", " or ");
        // A wrong value of an option whose value may be left out is named: the word may have
        // been meant as something else.
        if (!opt.byDefault.empty() && given) m += ", not '" + *given + "'";
        return m;
    }
    m += " needs ";
    m += opt.needs;
    // A whole number above the largest value is told the largest; anything else the least.
    int64_t n = 0;
    if (opt.max && given && ParseNumber(*given, n) && n > *opt.max)
        return m + " (at most " + std::to_string(*opt.max) + ")";
    // "--levels 0" ends up here as "--levels needs a whole number (1 or more)".
    if (opt.min) m += " (" + std::to_string(*opt.min) + " or more)";
    return m;
}

// Gives for example "--levels needs --bot", or "--bot and --replay exclude each other (a recording
// names its bot)". Parse errors and the end of the help share this wording; HelpText adds the full
// stop itself.
std::string RuleText(const CommandLineRule& rule) {
    std::string m(rule.first);
    m += rule.excludes ? " and " + std::string(rule.second) + " exclude each other"
                       : " needs " + std::string(rule.second);
    if (!rule.why.empty()) m += " (" + std::string(rule.why) + ")";
    return m;
}

// Matches whole words only, so a shortened name or "--seed=5" is unknown. The test for an empty
// alias keeps an empty argument from matching the first option that has none.
const CommandLineOption* Find(const std::string& arg) {
    for (const CommandLineOption& opt : CommandLineOptions())
        if (arg == opt.name || (!opt.alias.empty() && arg == opt.alias)) return &opt;
    return nullptr;
}

// Looks for the pair in the given order only; UsageItems passes it in table order.
bool Excludes(std::string_view a, std::string_view b) {
    for (const CommandLineRule& rule : CommandLineRules())
        if (rule.excludes && rule.first == a && rule.second == b) return true;
    return false;
}

// Splits at spaces and drops the empty pieces that several spaces in a row would leave.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// `words` on lines of at most `width` characters (a longer word keeps a line of its own); the
// first line starts with `first`, the others with as many spaces.
std::vector<std::string> WrapWords(const std::vector<std::string>& words, const std::string& first, size_t width) {
    std::vector<std::string> lines{first};
    bool fresh = true;  // no word on the last line yet
    for (const std::string& word : words) {
        // The 1 counts the space that would join the word to the line. A line without a word takes
        // the next one whatever its length, so an overlong word cannot cause an endless run of
        // empty lines.
        if (!fresh && lines.back().size() + 1 + word.size() > width) {
            lines.emplace_back(first.size(), ' ');
            fresh = true;
        }
        if (!fresh) lines.back() += ' ';
        lines.back() += word;
        fresh = false;
    }
    return lines;
}

// The bracketed groups of the usage line: "[--headless]", "[--seconds S | --frames N]", ...
std::vector<std::string> UsageItems() {
    std::vector<std::string> items;
    const auto& options = CommandLineOptions();
    for (size_t i = 0; i < options.size(); ++i) {
        if (!options[i].inUsage) continue;
        std::string item = "[";
        item += Spelling(options[i]);
        // Two neighbours that exclude each other share one bracket: [--seconds S | --frames N].
        if (i + 1 < options.size() && options[i + 1].inUsage && Excludes(options[i].name, options[i + 1].name)) {
            item += " | ";
            // Advancing i here uses up the neighbour, so the loop does not list it again in a
            // bracket of its own.
            item += Spelling(options[++i]);
        }
        item += "]";
        items.push_back(item);
    }
    return items;
}

}  // namespace

// Stops at the first fault with `error` set; the options may then be half filled, so a caller must
// look at the error first. An option given twice keeps its last value. "--bot --levels 3" stores
// greedy, the default, because the next word is an option, and then 3.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    auto failed = [&](std::string message) {
        r.error = std::move(message);
        return r;
    };
    // Holds the names from the table, not the words typed, so an alias counts as its option. The
    // views point into the static table and not into `args`.
    std::set<std::string_view> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const CommandLineOption* opt = Find(args[i]);
        if (!opt) return failed("unknown argument '" + args[i] + "'");
        given.insert(opt->name);
        if (IsFlag(*opt)) {
            Store(*opt, "", r.options);
            continue;
        }
        // A word that starts with "--" is the next option, never a value.
        const bool hasValue = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
        // Only two dashes mark an option, so the -1 in "--level -1" is taken as a value. With no
        // value to take, the option fails here unless it has a default.
        if (!hasValue && opt->byDefault.empty()) return failed(ValueError(*opt, nullptr));
        const std::string value = hasValue ? args[++i] : std::string(opt->byDefault);
        if (!Store(*opt, value, r.options)) return failed(ValueError(*opt, &value));
    }
    // Tested after the loop, so the order in which the options were typed does not matter.
    for (const CommandLineRule& rule : CommandLineRules()) {
        const bool first = given.count(rule.first) > 0;
        const bool second = given.count(rule.second) > 0;
        if (rule.excludes ? first && second : first && !second) return failed(RuleText(rule));
    }
    return r;
}

// Built on the first call and kept, so the reference stays valid for the rest of the run.
const std::string& UsageLine() {
    static const std::string line = [] {
        std::string s = kUsageStart;
        for (const std::string& item : UsageItems()) s += " " + item;
        return s;
    }();
    return line;
}

std::string HelpText() {
    std::string text;
    // Each bracketed group goes in as one word, so a line never breaks inside "[--seconds S |
    // --frames N]".
    for (const std::string& line : WrapWords(UsageItems(), std::string(kUsageStart) + " ", kHelpWidth))
        text += line + "\n";
    text += "\n";
    for (const CommandLineOption& opt : CommandLineOptions()) {
        const std::string name = Spelling(opt) + (opt.alias.empty() ? "" : ", " + std::string(opt.alias));
        // A name too long for its column puts its meaning on the lines below it.
        std::string first = "  " + name;
        if (name.size() > kHelpNameWidth) {
            text += first + "\n";
            first.clear();
        }
        // Pads a short name to the column, or makes 26 spaces when the name already went out on
        // its own line. WrapWords indents the following lines by the same width, which keeps the
        // meanings aligned.
        first.resize(kHelpMeaningColumn, ' ');
        const std::vector<std::string> lines = WrapWords(Words(opt.meaning), first, kHelpWidth);
        for (const std::string& line : lines) text += line + "\n";
    }
    text += "\n";
    for (const CommandLineRule& rule : CommandLineRules()) text += RuleText(rule) + ".\n";
    return text;
}

// Keys leave out the dashes: "--input-type" is kept as "input-type". Options that are not set are
// left out of the map. A caller that adds an entry of its own, as KeptForReplay does with "speed",
// must use the same form of key.
std::map<std::string, std::string> RecordedOptions(const CommandLine& o) {
    std::map<std::string, std::string> recorded;
    for (const CommandLineOption& opt : CommandLineOptions()) {
        if (!opt.recorded) continue;
        if (std::string text = FieldText(opt, o); !text.empty()) recorded[std::string(opt.name.substr(2))] = text;
    }
    return recorded;
}

// Returns an empty string on success, else the message for the first bad value, with the options
// before it already stored. A recorded value replaces the one in `o`, and names the table does not
// mark as recorded are ignored. The rules are not tested again: a recorded bot has to stand beside
// --replay, a pair ParseCommandLine refuses when typed.
std::string TakeRecordedOptions(const std::map<std::string, std::string>& recorded, CommandLine& o) {
    for (const CommandLineOption& opt : CommandLineOptions()) {
        if (!opt.recorded) continue;
        const auto it = recorded.find(std::string(opt.name.substr(2)));
        // An option the recording lacks keeps what the command line gave it.
        if (it == recorded.end() || it->second.empty()) continue;
        if (!Store(opt, it->second, o)) return ValueError(opt, &it->second);
    }
    return "";
}

}  // namespace tt
