// The program as a player or a script starts it: build/towertide with its command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/encryptor.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult RunGame(const std::string& args, const fs::path& workDir) {
    const fs::path errFile = workDir / "stderr.txt";
    const std::string cmd = std::string(TT_BINARY) + " " + args + " 2>" + errFile.string();
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadText(errFile);
    return r;
}

std::string LastLine(const std::string& text) {
    std::string s = text;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const auto nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tt-cli-XXXXXX";
        dir_ = mkdtemp(tmpl);
        data_ = dir_ / "data";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_, data_;
};

TEST_F(CliTest, HeadlessRunStartsFreshAndPrintsTheExitLine) {
    const RunResult r = RunGame("--headless --seconds 2 --seed 3 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto exitLine = nlohmann::json::parse(LastLine(r.out));
    EXPECT_EQ(exitLine["event"], "exit");
    EXPECT_EQ(exitLine["frames"], 120);
    EXPECT_DOUBLE_EQ(exitLine["sim_seconds"].get<double>(), 2.0);
    EXPECT_EQ(exitLine["state_hash"].get<std::string>().size(), 16u);

    const std::string json = tt::Encryptor::DecryptBase64(ReadText(data_ / "kwpp"));
    const auto record = nlohmann::ordered_json::parse(json);
    ASSERT_EQ(record.size(), 14u);
    EXPECT_EQ(record.begin().key(), "Level");
    EXPECT_EQ(record["Level"], -1);
}

TEST_F(CliTest, SameSeedGivesTheSameHashAndAnotherSeedAnotherOne) {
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
    fs::create_directories(data_);
    { std::ofstream(data_ / "kwpp") << "this is not base64!"; }
    const RunResult r = RunGame("--headless --frames 2 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(data_)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("kwpp.unreadable-", 0) == 0) {
            ++aside;
            EXPECT_EQ(ReadText(e.path()), "this is not base64!");
        }
    }
    EXPECT_EQ(aside, 1);
    const auto record = nlohmann::json::parse(tt::Encryptor::DecryptBase64(ReadText(data_ / "kwpp")));
    EXPECT_EQ(record["Level"], -1);
    EXPECT_NE(r.err.find("unreadable"), std::string::npos) << r.err;
}

TEST_F(CliTest, BadConfigurationStopsWithOneClearLine) {
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path gameplay = content / "_Configuration" / "GameplayConfiguration.json";
    auto j = nlohmann::ordered_json::parse(ReadText(gameplay));
    j["TowerUnitsPerFloor"] = "five";
    { std::ofstream(gameplay) << j.dump(2); }
    const RunResult r =
        RunGame("--headless --frames 2 --content " + content.string() + " --data-dir " + data_.string(), dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("GameplayConfiguration.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("TowerUnitsPerFloor"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Every bad command line stops before anything is set up: status 2, one usage line, and no
// data folder, log, recording or save is created.
TEST_F(CliTest, BadArgumentsExitWithUsage) {
    const std::string rec = (dir_ / "run.jsonl").string();
    // clang-format off
    const std::string cases[] = {
        "--bogus", "--seconds", "--seconds -1", "--frames x", "--seconds 1 --frames 2", "--seed -3", "--data-dir",
        // unknown flags and forms
        "-x", "headless", "--seconds=2", "--HEADLESS",
        // missing values, also where the next word is another flag
        "--frames", "--seed", "--log", "--content", "--check-level", "--record", "--replay", "--screenshot",
        "--input-type", "--game-type", "--level", "--data-dir --frames 2", "--seconds --bot",
        // bad numbers
        "--seconds nan", "--seconds inf", "--seconds 1e400", "--seconds +2", "--seconds 2s", "--seconds ''",
        "--frames -1", "--frames 1.5", "--frames 1e3", "--frames 99999999999999999999", "--seed 1.5",
        "--seed 18446744073709551616", "--seed 0x10", "--level 1.5", "--level 2147483648",
        // negative and zero counts
        "--bot --levels 0", "--bot --levels -1", "--level -2",
        // unknown names
        "--bot smart", "--input-type swipe", "--game-type co-op",
        // options that exclude each other or need another
        "--record " + rec + " --replay " + rec, "--bot --replay " + rec, "--levels 2", "--frames 2 --seconds 1",
    };
    // clang-format on
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const std::string log = (dir_ / "log.txt").string();
        const RunResult r = RunGame("--headless --data-dir " + data_.string() + " --log " + log + " " + args, dir_);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename(), "stderr.txt") << "written by a run that should not start";
    }
}

}  // namespace

namespace {

TEST_F(CliTest, BotRunPrintsOneLevelEndLinePerLevelBeforeTheExitLine) {
    const RunResult r = RunGame("--headless --bot --level 0 --levels 2 --seed 4 --data-dir " + data_.string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> lines;
    std::stringstream ss(r.out);
    for (std::string line; std::getline(ss, line);)
        if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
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
    EXPECT_GE(saved["Level"].get<int>(), 0) << "the quit-time save says how far the bot got";
}

TEST_F(CliTest, ReplayEndsWithTheHashOfItsRecording) {
    const std::string rec = (dir_ / "run.jsonl").string();
    const RunResult recorded = RunGame(
        "--headless --bot --level 0 --levels 1 --seed 9 --record " + rec + " --data-dir " + (dir_ / "a").string(),
        dir_);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const RunResult replayed = RunGame("--headless --replay " + rec + " --data-dir " + (dir_ / "b").string(), dir_);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto a = nlohmann::json::parse(LastLine(recorded.out));
    const auto b = nlohmann::json::parse(LastLine(replayed.out));
    EXPECT_EQ(a["state_hash"], b["state_hash"]);
    EXPECT_EQ(a["frames"], b["frames"]);
}

TEST_F(CliTest, CheckLevelAcceptsShippedLevelsAndNamesTheFaultOfABadOne) {
    const RunResult good =
        RunGame("--check-level " + std::string(TT_SOURCE_DIR) + "/content/levels/Level12.json", dir_);
    EXPECT_EQ(good.status, 0) << good.err;
    const fs::path bad = dir_ / "bad.json";
    auto j = nlohmann::json::parse(ReadText(fs::path(TT_SOURCE_DIR) / "content/levels/Level01.json"));
    j["waves"] = nlohmann::json::array();
    { std::ofstream(bad) << j.dump(); }
    const RunResult r = RunGame("--check-level " + bad.string(), dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("waves"), std::string::npos) << r.err;
}

}  // namespace
