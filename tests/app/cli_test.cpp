// The program as a player or a script starts it: build/towertide with its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "core/encryptor.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using tt::LastLine;
using tt::ReadText;
using tt::RunGame;
using tt::RunResult;

// The game runs as a child process in a folder of the test's own.
class CliTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: `dir_` asks `folder_` for its path and
    // `data_` extends `dir_`, so this one has to stay first.
    const tt::TempFolder folder_;
    const fs::path dir_ = folder_.path();  // the runs' working folder
    // Only the path is set up here. A test that wants a file in place before the run has to create
    // the folder itself, because `std::ofstream` does not make missing directories.
    const fs::path data_ = dir_ / "data";  // their save folder
};

TEST_F(CliTest, HeadlessRunStartsFreshAndPrintsTheExitLine) {
    const RunResult r = RunGame("--headless --seconds 2 --seed 3 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto exitLine = nlohmann::json::parse(LastLine(r.out));
    EXPECT_EQ(exitLine["event"], "exit");
    // Two seconds asked for come out as 120 frames, so a simulated second is 60 frames.
    EXPECT_EQ(exitLine["frames"], 120);
    EXPECT_DOUBLE_EQ(exitLine["sim_seconds"].get<double>(), 2.0);
    // The hash is JSON text of 16 characters. Were it written as a number, `get<std::string>()`
    // would throw and fail the test.
    EXPECT_EQ(exitLine["state_hash"].get<std::string>().size(), 16u);

    const std::string json = tt::Encryptor::DecryptBase64(ReadText(data_ / "kwpp"));
    // `ordered_json` keeps the keys in the order they were written, which lets `begin()` below
    // check that "Level" comes first in the save. Plain `json` sorts its keys and would hide a
    // changed order.
    const auto record = nlohmann::ordered_json::parse(json);
    ASSERT_EQ(record.size(), 14u);
    EXPECT_EQ(record.begin().key(), "Level");
    // A fresh save holds -1, the index `--level` uses for the tutorial. Level 0 is the first level
    // after it.
    EXPECT_EQ(record["Level"], -1);
}

TEST_F(CliTest, SameSeedGivesTheSameHashAndAnotherSeedAnotherOne) {
    // Each call gets a data folder of its own, so no run can pick up the save an earlier one left.
    // The check inside is an EXPECT because gtest's ASSERT macros need a function that returns
    // void, and this lambda returns the hash.
    auto hash = [&](const std::string& seed, const std::string& sub) {
        const RunResult r =
            RunGame("--headless --frames 30 --seed " + seed + " --data-dir " + (dir_ / sub).string(), dir_);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(LastLine(r.out))["state_hash"].get<std::string>();
    };
    EXPECT_EQ(hash("5", "a"), hash("5", "b"));
    EXPECT_NE(hash("5", "c"), hash("6", "d"));
}

TEST_F(CliTest, GarbageSaveIsKeptAsideAndReplaced) {
    // The save is planted before the game starts. The braces around the stream in the next step
    // close it, so the text is on disk by the time the child process reads it.
    fs::create_directories(data_);
    { std::ofstream(data_ / "kwpp") << "this is not base64!"; }
    const RunResult r = RunGame("--headless --frames 2 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(data_)) {
        const std::string name = e.path().filename().string();
        // `rfind` with position 0 looks only at the start of the name, which makes it a prefix
        // test. Whatever follows the dash is left open.
        if (name.rfind("kwpp.unreadable-", 0) == 0) {
            ++aside;
            EXPECT_EQ(ReadText(e.path()), "this is not base64!");
        }
    }
    // Exactly one copy is expected: zero would mean the player's file was lost, two that it was
    // set aside more than once.
    EXPECT_EQ(aside, 1);
    const auto record = nlohmann::json::parse(tt::Encryptor::DecryptBase64(ReadText(data_ / "kwpp")));
    EXPECT_EQ(record["Level"], -1);
    // The run still ends with status 0, so this message on stderr is what tells the player that
    // the old save was not used.
    EXPECT_NE(r.err.find("unreadable"), std::string::npos) << r.err;
}

TEST_F(CliTest, BadConfigurationStopsWithOneClearLine) {
    // The fault goes into a copy of the whole content folder. The shipped files stay as they are,
    // and apart from the one changed value the run finds the complete content it needs.
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path gameplay = content / "_Configuration" / "GameplayConfiguration.json";
    auto j = nlohmann::ordered_json::parse(ReadText(gameplay));
    // Text takes the place of the value under this one key. The error below must name both the
    // file and the key, so that whoever edits the configuration can find the spot.
    j["TowerUnitsPerFloor"] = "five";
    { std::ofstream(gameplay) << j.dump(2); }
    const RunResult r =
        RunGame("--headless --frames 2 --content " + content.string() + " --data-dir " + data_.string(), dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("GameplayConfiguration.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("TowerUnitsPerFloor"), std::string::npos) << r.err;
    // Counting line ends proves the message is a single finished line: a second line would give 2,
    // a missing line end 0.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Every bad command line stops before anything is set up: status 2, one usage line, and no
// data folder, log, recording or save is created.
TEST_F(CliTest, BadArgumentsExitWithUsage) {
    // No run creates this file. The cases below that name it must therefore be refused for the way
    // their options combine. Two of the numbers sit just past a limit: 2147483648 is one more than
    // a 32-bit int holds, 18446744073709551616 one more than a 64-bit unsigned holds.
    const std::string rec = (dir_ / "run.jsonl").string();
    // clang-format off
    const std::string cases[] = {
        "--bogus", "--seconds", "--seconds -1", "--frames x", "--seconds 1 --frames 2", "--seed -3", "--data-dir",
        // unknown flags and forms
        "-x", "headless", "--seconds=2", "--HEADLESS",
        // missing values, also where the next word is another flag
        "--frames", "--seed", "--log", "--content", "--check-level", "--record", "--replay", "--screenshot",
        "--audio-out", "--input-type", "--game-type", "--level", "--data-dir --frames 2", "--seconds --bot",
        // bad numbers
        "--seconds nan", "--seconds inf", "--seconds 1e400", "--seconds +2", "--seconds 2s", "--seconds ''",
        "--frames -1", "--frames 1.5", "--frames 1e3", "--frames 99999999999999999999", "--seed 1.5",
        "--seed 18446744073709551616", "--seed 0x10", "--level 1.5", "--level 2147483648",
        // negative and zero counts
        "--bot --levels 0", "--bot --levels -1", "--level -2",
        // unknown names
        "--bot smart", "--input-type swipe", "--game-type co-op", "--speed 4", "--speed 0", "--speed fast",
        "--speed 1.5", "--speed",
        // options that exclude each other or need another
        "--record " + rec + " --replay " + rec, "--bot --replay " + rec, "--levels 2", "--frames 2 --seconds 1",
    };
    // clang-format on
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        // The log path lies inside `dir_`, so a log opened too early shows up in the folder check
        // at the end of the loop.
        const std::string log = (dir_ / "log.txt").string();
        // The case comes last on the line, after options that are valid by themselves. A bare
        // `--data-dir` or `--seconds` thus ends the command line and really has no value.
        const RunResult r = RunGame("--headless --data-dir " + data_.string() + " --log " + log + " " + args, dir_);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // One folder serves all the cases, and the sole entry allowed in it is the file with the
        // child's stderr. Anything a case leaves behind also fails the cases after it, so look at
        // the first failing trace.
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename(), "stderr.txt") << "written by a run that should not start";
    }
}

}  // namespace

namespace {

TEST_F(CliTest, BotRunPrintsOneLevelEndLinePerLevelBeforeTheExitLine) {
    // `--level 0` starts past the tutorial, and `--levels 2` has the bot play two levels before
    // the program ends.
    const RunResult r = RunGame("--headless --bot --level 0 --levels 2 --seed 4 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> lines;
    // Lines that do not begin with a brace are passed over, so other text on stdout does no harm.
    // A line that does begin with one has to be valid JSON, or `parse` throws.
    std::stringstream ss(r.out);
    for (std::string line; std::getline(ss, line);)
        if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    // Two level ends and the exit line. The size is asserted because the checks below index into
    // the vector.
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)]["event"], "level_end");
        EXPECT_TRUE(lines[static_cast<size_t>(i)]["result"] == "win" ||
                    lines[static_cast<size_t>(i)]["result"] == "lose");
        EXPECT_GT(lines[static_cast<size_t>(i)]["castle_max_hp"].get<int>(), 0);
    }
    EXPECT_EQ(lines[0]["level"], 0) << "the level that was played";
    EXPECT_EQ(lines[2]["event"], "exit");
    const auto saved = nlohmann::json::parse(tt::Encryptor::DecryptBase64(ReadText(data_ / "kwpp")));
    // The save started at -1, so 0 or more shows that the bot's progress was written. No upper
    // bound is set because either level may be won or lost.
    EXPECT_GE(saved["Level"].get<int>(), 0) << "the quit-time save says how far the bot got";
}

TEST_F(CliTest, ReplayEndsWithTheHashOfItsRecording) {
    // The recording lies beside the two data folders, not in one of them, so it is all that the
    // two runs share.
    const std::string rec = (dir_ / "run.jsonl").string();
    const RunResult recorded = RunGame(
        "--headless --bot --level 0 --levels 1 --seed 9 --record " + rec + " --data-dir " + (dir_ / "a").string(),
        dir_);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // The replay is given no bot, level or seed. Those have to come from the recording, and folder
    // "b" holds no save that could supply them.
    const RunResult replayed = RunGame("--headless --replay " + rec + " --data-dir " + (dir_ / "b").string(), dir_);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto a = nlohmann::json::parse(LastLine(recorded.out));
    const auto b = nlohmann::json::parse(LastLine(replayed.out));
    EXPECT_EQ(a["state_hash"], b["state_hash"]);
    // Equal frame counts show that the replay also stopped at the same moment, besides reaching
    // the same state.
    EXPECT_EQ(a["frames"], b["frames"]);
}

// The result card marks the figures that beat the player's stats, so those stats shape the state
// at the card: a recording keeps them, and its replay on an empty data folder shows the same
// marks, ends in the recorded state and writes no stats there.
TEST_F(CliTest, AReplayStartsFromTheStatsItsRecordingStartedWith) {
    const fs::path a = dir_ / "a", b = dir_ / "b", rec = dir_ / "run.jsonl";
    fs::create_directories(a);
    // One earlier win of level 0, beaten on every figure by the bot's.
    std::ofstream(a / "stats.json") << R"({"levels":[{"level":0,"plays":1,"wins":1,"stars":1,"mostCastleHp":10,)"
                                       R"("fewestSoldiersLost":9,"mostCoins":5,"fastestSeconds":99}],"totals":{}})";
    // 26 s: the result card of the win is up.
    const std::string play = "--headless --bot --level 0 --seconds 26 --seed 4";
    // The stats file was written through a temporary stream, which closes at the end of its
    // statement, so it is complete before this run starts.
    const RunResult recorded = RunGame(play + " --record " + rec.string() + " --data-dir " + a.string(), dir_);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // The control run: same level, seed and length, but an empty data folder. Apart from
    // `--record`, only the stats set it apart from the recorded run.
    const RunResult fresh = RunGame(play + " --data-dir " + (dir_ / "fresh").string(), dir_);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const auto hashOf = [](const RunResult& r) { return nlohmann::json::parse(LastLine(r.out))["state_hash"]; };
    // If both hashes were equal, the stats would not matter and the replay check below would pass
    // without proving anything, so the test stops here.
    ASSERT_NE(hashOf(recorded), hashOf(fresh)) << "the stats left no mark on the run";

    const RunResult replayed = RunGame("--headless --replay " + rec.string() + " --data-dir " + b.string(), dir_);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(hashOf(replayed), hashOf(recorded));
    // The recorded run had its stats in folder "a". The replay works with them from the recording
    // alone and must not leave them in the folder it was given.
    EXPECT_FALSE(fs::exists(b / "stats.json"));
}

// The speed a run starts at shapes the whole run, so a recording keeps it even when it came from
// the settings file and not the command line: its replay, on a data folder without that file,
// plays at the same speed to the same state. --speed itself is kept the same way.
TEST_F(CliTest, AReplayPlaysAtTheSpeedItsRecordingStartedAt) {
    // The three cases cover the places a speed can come from: the settings file, the command line
    // winning over that file, and the default of 1 when neither names one.
    const struct {
        const char* name;
        const char* settings;  // settings.json of the recorded run; empty: none
        const char* option;    // added to the recorded run's command line
        const char* kept;      // the speed the recording names
    } cases[] = {
        {"remembered x2", R"({"gameSpeed":2})", "", "2"},
        {"--speed 3 over a remembered x2", R"({"gameSpeed":2})", " --speed 3", "3"},
        {"nothing remembered", "", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path a = dir_ / "a", b = dir_ / "b", rec = dir_ / "run.jsonl";
        // Both folders are emptied for each case. Without this, the settings.json of an earlier
        // case would still be there for "nothing remembered", which would then run at speed 2
        // instead of 1.
        fs::remove_all(a);
        fs::remove_all(b);
        fs::create_directories(a);
        // The test looks at the first character, so an empty string writes no file at all. That is
        // a different start from a settings file that is empty.
        if (*c.settings) std::ofstream(a / "settings.json") << c.settings;
        const RunResult recorded = RunGame("--headless --bot --level 0 --levels 1 --seed 9" + std::string(c.option) +
                                               " --record " + rec.string() + " --data-dir " + a.string(),
                                           dir_);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        // The recording's first line is a JSON object with the options of the run. The speed in it
        // is text: "2", not 2. A missing key gives the empty string and fails the comparison,
        // while a number makes `value` throw.
        std::ifstream in(rec);
        std::string header;
        std::getline(in, header);
        EXPECT_EQ(nlohmann::json::parse(header).value("speed", ""), c.kept) << header;
        // Folder "b" has no settings.json and the command line names no speed, so the replay can
        // learn it only from the recording.
        const RunResult replayed = RunGame("--headless --replay " + rec.string() + " --data-dir " + b.string(), dir_);
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        const auto x = nlohmann::json::parse(LastLine(recorded.out));
        const auto y = nlohmann::json::parse(LastLine(replayed.out));
        EXPECT_EQ(x["state_hash"], y["state_hash"]);
        EXPECT_EQ(x["frames"], y["frames"]);
        // Where a file was planted it must still say 2 afterwards, also in the case that ran at 3.
        // The fallback of 0 makes a dropped key fail too.
        if (*c.settings) {
            EXPECT_EQ(nlohmann::json::parse(ReadText(a / "settings.json")).value("gameSpeed", 0), 2)
                << "--speed left the remembered speed alone";
        }
    }
}

TEST_F(CliTest, CheckLevelAcceptsShippedLevelsAndNamesTheFaultOfABadOne) {
    const RunResult good =
        RunGame("--check-level " + std::string(TT_SOURCE_DIR) + "/content/levels/Level12.json", dir_);
    EXPECT_EQ(good.status, 0) << good.err;
    const fs::path bad = dir_ / "bad.json";
    // A shipped level with just its waves emptied, so the list of waves is the one thing the check
    // can object to. The message has to name the file and that key.
    auto j = nlohmann::json::parse(ReadText(fs::path(TT_SOURCE_DIR) / "content/levels/Level01.json"));
    j["waves"] = nlohmann::json::array();
    { std::ofstream(bad) << j.dump(); }
    const RunResult r = RunGame("--check-level " + bad.string(), dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("waves"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// `text` with every `from` written as `to`.
std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
    // `from` must not be empty: an empty text matches everywhere and would never move `at`
    // forward.
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // Near the end `compare` sees fewer characters than `from` has, which simply counts as no
        // match.
        if (text.compare(at, from.size(), from) == 0) {
            out.append(to);
            // The search goes on behind the match and never looks at what was put in, so `to` may
            // contain `from`. With "aa" written as "b", "aaa" becomes "ba".
            at += from.size();
        } else {
            out.push_back(text[at++]);
        }
    }
    return out;
}

std::string Trimmed(const std::string& text) {
    // Only spaces count, tabs stay. For " a b " the first and last other characters are at 1 and
    // 3, which gives the three characters "a b". A text of nothing but spaces becomes empty.
    const size_t b = text.find_first_not_of(' ');
    const size_t e = text.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

using OptionRows = std::vector<std::pair<std::string, std::string>>;

// Option spelling and meaning, one pair per option, as --help prints them (meanings rewrapped).
OptionRows HelpRows(const std::string& help) {
    OptionRows rows;
    std::stringstream ss(help);
    for (std::string line; std::getline(ss, line);) {
        // The indent decides what a line is: exactly two spaces and a dash start an option, a
        // deeper indent continues the meaning above it, and everything else is skipped.
        const size_t text = line.find_first_not_of(' ');
        if (text == 2 && line[2] == '-') {
            // Two spaces in a row end the spelling, so single spaces may occur within it. In "
            // --seed N  text" the gap is at 10, and the 8 characters from 2 on are "--seed N".
            // Without a gap the whole rest is the spelling, and the meaning starts on the next
            // line.
            const size_t gap = line.find("  ", 2);
            rows.emplace_back(line.substr(2, gap - 2), gap == std::string::npos ? "" : Trimmed(line.substr(gap)));
        } else if (text != std::string::npos && text > 2 && !rows.empty()) {
            std::string& meaning = rows.back().second;
            // Wrapped lines are joined with one space, which undoes the line breaks of the help so
            // that its text can equal the README's one-line cell.
            if (!meaning.empty()) meaning.push_back(' ');
            meaning.append(Trimmed(line));
        }
    }
    return rows;
}

// The rows of the README's command-line table, without the Markdown (backticks, escaped bars).
OptionRows ReadmeRows(const std::string& readme) {
    OptionRows rows;
    // The heading has to exist: with no match, `substr` below throws and the test fails.
    const size_t section = readme.find("\n## Command line");
    // The search starts one character further on, or it would find the same heading again. If this
    // is the last section, `next` is `npos` and the text runs to the end of the file.
    const size_t next = readme.find("\n## ", section + 1);
    std::stringstream ss(readme.substr(section, next - section));
    auto plain = [](const std::string& cell) { return Replaced(Replaced(cell, "`", ""), "\x01", "|"); };
    for (std::string line; std::getline(ss, line);) {
        // Only rows whose first cell is an option in backticks count, which leaves out the table's
        // header and its dashed rule.
        if (line.rfind("| `-", 0) != 0) continue;
        // Bars within a cell are written `\|` in Markdown. They are swapped for a control
        // character before the cells are split, so that they do not pass for column borders, and
        // `plain` turns them back into bars.
        const std::string cells = Replaced(line, "\\|", "\x01");
        // The first border ends the spelling and the last one ends the meaning. In "| `--seed N` |
        // The seed |" they are at 12 and 23, so the cells are the 10 characters from 2 and the 8
        // characters from 15.
        const size_t split = cells.find(" | ");
        const size_t end = cells.rfind(" |");
        rows.emplace_back(plain(cells.substr(2, split - 2)), plain(cells.substr(split + 3, end - split - 3)));
    }
    return rows;
}

// --help and the README's table come from one table; a change to either side shows here.
TEST_F(CliTest, HelpListsEveryOptionWithTheMeaningTheReadmeGives) {
    const RunResult help = RunGame("--help", dir_);
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.err.empty()) << help.err;
    EXPECT_EQ(help.out.rfind("usage: towertide [--headless] [--seconds S | --frames N]", 0), 0u) << help.out;
    EXPECT_EQ(RunGame("-h", dir_).out, help.out);

    const auto helpRows = HelpRows(help.out);
    const auto readmeRows = ReadmeRows(ReadText(fs::path(TT_SOURCE_DIR) / "README.md"));
    // Both row lists come from text parsed above, so an option missed on both sides would go
    // unnoticed if they were only compared with each other. The count ties them to the program's
    // own table.
    ASSERT_EQ(helpRows.size(), tt::CommandLineOptions().size()) << help.out;
    // Vectors compare element by element, so the order of the options has to agree as well as
    // their words.
    EXPECT_EQ(readmeRows, helpRows);
    for (const auto& [option, meaning] : helpRows) EXPECT_FALSE(meaning.empty()) << option;
    EXPECT_FALSE(fs::exists(dir_ / "data")) << "--help starts nothing";
}

// A command line that must be accepted, and the condition its parsed options must meet.
struct GoodLine {
    // The words as the parser gets them, already split and without the program's name.
    std::vector<std::string> args;
    // A function instead of an expected value, since the cases look at different fields and some
    // at several together.
    std::function<bool(const tt::CommandLine&)> holds;
    const char* what;
};

// Each kind of value the table takes, at the edges of what its option allows.
TEST(CommandLineTable, TakesEachKindOfValueAtItsEdges) {
    using tt::CommandLine;
    // Together the cases show how a following word is treated: `--bot` may stand alone and leaves
    // a following flag untouched, while `-1` and `-d` are taken as values in spite of their dash.
    // A word with two dashes is no value, as the cases of bad arguments show.
    const GoodLine cases[] = {
        {{}, [](const CommandLine& o) { return !o.headless && !o.bot && !o.seconds && !o.help; }, "nothing set"},
        {{"--headless", "--headless"}, [](const CommandLine& o) { return o.headless; }, "a flag twice"},
        {{"--seconds", "0"}, [](const CommandLine& o) { return o.seconds == 0.0; }, "zero seconds"},
        {{"--seconds", "-0"}, [](const CommandLine& o) { return o.seconds == 0.0; }, "minus zero is zero"},
        {{"--seconds", "24.3"}, [](const CommandLine& o) { return o.seconds == 24.3; }, "a fraction"},
        {{"--frames", "0"}, [](const CommandLine& o) { return o.frames == 0; }, "zero frames"},
        {{"--seed", "18446744073709551615"},
         [](const CommandLine& o) { return o.seed == UINT64_MAX; },
         "the largest seed"},
        {{"--seed", "1", "--seed", "2"}, [](const CommandLine& o) { return o.seed == 2u; }, "the last one counts"},
        {{"--level", "-1"}, [](const CommandLine& o) { return o.level == -1; }, "the tutorial"},
        {{"--bot"}, [](const CommandLine& o) { return o.bot == "greedy"; }, "the bot's default"},
        {{"--bot", "--levels", "1"},
         [](const CommandLine& o) { return o.bot == "greedy" && o.levels == 1; },
         "a flag after --bot is no strategy"},
        {{"--bot", "idle"}, [](const CommandLine& o) { return o.bot == "idle"; }, "a named strategy"},
        {{"--input-type", "release", "--game-type", "crossing"},
         [](const CommandLine& o) { return o.inputType == "release" && o.gameType == "crossing"; },
         "two choices"},
        {{"--data-dir", "-d"}, [](const CommandLine& o) { return o.dataDir == "-d"; }, "a folder named -d"},
        {{"-h"}, [](const CommandLine& o) { return o.help; }, "the short help"},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser is called directly, so no process is started and no file is touched.
        const tt::ParseResult r = tt::ParseCommandLine(c.args);
        // An empty error means the line was accepted. The options are worth looking at only then.
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(c.holds(r.options));
    }
}

// The usage errors name the option and what it takes; they are built from the table, so one of
// each kind shows the table's words reach them.
TEST(CommandLineTable, UsageErrorsNameTheOptionAndWhatItTakes) {
    // Each message is compared whole, so changing an option's wording in the table means changing
    // it here too.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--seconds", "-1"}, "--seconds needs a number of seconds (0 or more)"},
        {{"--level", "-2"}, "--level needs a level index (-1 or more)"},
        {{"--bot", "--levels", "0"}, "--levels needs a whole number (1 or more)"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--screenshot"}, "--screenshot needs a PNG file"},
        {{"--bot", "smart"}, "--bot takes greedy or idle, not 'smart'"},
        {{"--input-type", "swipe"}, "--input-type takes circle, all, hold or release"},
        {{"--game-type"}, "--game-type takes classic or crossing"},
        {{"--seconds=2"}, "unknown argument '--seconds=2'"},
        {{"--frames", "2", "--seconds", "1"}, "--seconds and --frames exclude each other"},
        {{"--levels", "2"}, "--levels needs --bot"},
        {{"--replay", "r", "--bot"}, "--bot and --replay exclude each other (a recording names its bot)"},
        {{"--audio-out", "x.wav"}, "--audio-out needs --headless (the window plays to the sound card)"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(tt::ParseCommandLine(args).error, error);
    }
    // The full usage text, in the table's order. A new, renamed or moved option has to be entered
    // here as well.
    EXPECT_EQ(tt::UsageLine(),
              "usage: towertide [--headless] [--seconds S | --frames N] [--data-dir DIR] [--content DIR] "
              "[--seed N] [--log FILE] [--verbose] [--bot [greedy|idle]] [--levels N] [--level L] [--record FILE | "
              "--replay FILE] [--screenshot FILE.png] [--audio-out FILE.wav] [--input-type circle|all|hold|release] "
              "[--game-type classic|crossing] [--speed 1|2|3] [--check-level FILE]");
}

// A recording keeps the bot settings its replay runs with; what it keeps is read back through the
// same checks as the command line.
TEST(CommandLineTable, ARecordingKeepsTheBotSettingsAndReadsThemBackChecked) {
    const tt::ParseResult recorded = tt::ParseCommandLine(
        {"--bot", "idle", "--levels", "3", "--level", "-1", "--input-type", "hold", "--seed", "7", "--headless"});
    ASSERT_EQ(recorded.error, "");
    const std::map<std::string, std::string> kept = tt::RecordedOptions(recorded.options);
    // The keys have no leading dashes and the values stay text. The comparison is exact:
    // `--headless` and `--seed` were given but must not appear, and options that were not given
    // must not be filled in.
    EXPECT_EQ(kept, (std::map<std::string, std::string>{
                        {"bot", "idle"}, {"levels", "3"}, {"level", "-1"}, {"input-type", "hold"}}));
    // Starts from default options, so whatever is found in it below was put there by
    // `TakeRecordedOptions`. That function reports failure through its returned text, which is
    // empty on success.
    tt::CommandLine replayed;
    EXPECT_EQ(tt::TakeRecordedOptions(kept, replayed), "");
    EXPECT_EQ(replayed.bot, "idle");
    EXPECT_EQ(replayed.levels, 3);
    EXPECT_EQ(replayed.level, -1);
    EXPECT_EQ(replayed.inputType, "hold");
    EXPECT_FALSE(replayed.seed) << "the seed has a line of its own in a recording";
}

// A hand-edited or damaged recording stops the start with one line instead of running with a
// value the command line would refuse.
TEST_F(CliTest, ReplayWithABadOptionStopsWithOneLine) {
    const std::string rec = (dir_ / "run.jsonl").string();
    // A real recording is made first, so that each bad file below differs from a working one only
    // in its first line.
    const RunResult made = RunGame("--headless --bot --level 0 --levels 1 --seed 9 --frames 30 --record " + rec +
                                       " --data-dir " + (dir_ / "a").string(),
                                   dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string body = ReadText(rec);
    // Removes the first line but keeps its line end, so a new first line can be put straight in
    // front of the rest.
    body.erase(0, body.find('\n'));
    // The first text is a raw piece of JSON, set into the new first line as it is. `"levels":0` is
    // a number where a recording holds text, and it must get the same answer as a bad text.
    const std::pair<const char*, const char*> cases[] = {
        {R"("levels":"x")", "--levels needs a whole number (1 or more)"},
        {R"("levels":0)", "--levels needs a whole number (1 or more)"},
        {R"("bot":"smart")", "--bot takes greedy or idle, not 'smart'"},
        {R"("input-type":"swipe")", "--input-type takes circle, all, hold or release"},
        {R"("game-type":"co-op")", "--game-type takes classic or crossing"},
        {R"("level":"-7")", "--level needs a level index (-1 or more)"},
    };
    for (const auto& [option, error] : cases) {
        SCOPED_TRACE(option);
        // The same file is written anew for each case. With the first option its first line
        // becomes {"seed":9,"levels":"x"}, followed by the untouched rest of the recording.
        const fs::path bad = dir_ / "bad.jsonl";
        { std::ofstream(bad) << "{\"seed\":9," << option << "}" << body; }
        const RunResult r =
            RunGame("--headless --replay " + bad.string() + " --data-dir " + (dir_ / "b").string(), dir_);
        EXPECT_EQ(r.status, 2);
        // The message names the recording and then gives the same words as the command line's own
        // error, which shows that both go through the same checks.
        EXPECT_NE(r.err.find("towertide: cannot replay " + bad.string() + ": " + error), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
