// `towertide --headless --audio-out FILE.wav`: the sound of a headless run written in game time.
// The file is as long as the run, its loud moments are the shots and coins the log lists, the
// same seed gives the same bytes, and the sound never changes the game. Bad sound content, a
// file that cannot be written and a run with a window stop with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using tt::LastLine;
using tt::ReadText;
using tt::RunGame;
using tt::RunResult;

constexpr size_t kHeaderBytes = 58;          // RIFF, fmt (18 bytes), fact, data
constexpr size_t kFramesPerGameFrame = 800;  // 48 kHz over 60 frames a second

nlohmann::json ExitLine(const std::string& out) { return nlohmann::json::parse(LastLine(out)); }

// Each game frame's RMS over both channels (frame N of the log is block N - 1: the engine counts
// frames from 1, and a frame's sound is rendered at its end).
std::vector<double> BlockRms(const std::string& wav) {
    const size_t frames = (wav.size() - kHeaderBytes) / 8;
    std::vector<float> samples(frames * 2);
    std::memcpy(samples.data(), wav.data() + kHeaderBytes, samples.size() * sizeof(float));
    std::vector<double> rms(frames / kFramesPerGameFrame);
    for (size_t b = 0; b < rms.size(); ++b) {
        double sum = 0.0;
        for (size_t i = 2 * b * kFramesPerGameFrame; i < 2 * (b + 1) * kFramesPerGameFrame; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        rms[b] = std::sqrt(sum / (2.0 * kFramesPerGameFrame));
    }
    return rms;
}

// "Sound <name> frame <N>" lines of the log, by name.
std::map<std::string, std::vector<int>> SoundFrames(const std::string& log) {
    std::map<std::string, std::vector<int>> out;
    const std::regex line(R"(\[info\] Sound (\w+) frame (\d+))");
    std::stringstream ss(log);
    for (std::string l; std::getline(ss, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) out[m[1]].push_back(std::stoi(m[2]));
    }
    return out;
}

// The game runs as a child process in a folder of the test's own.
class AudioOutTest : public ::testing::Test {
protected:
    // Level index 4 with the greedy bot, from a fresh record.
    RunResult PlayLevel(const std::string& name, const std::string& seed, bool withSound) {
        const fs::path data = dir_ / ("data-" + name);
        std::string args = "--headless --bot --level 4 --levels 1 --seed " + seed + " --data-dir " + data.string() +
                           " --log " + (dir_ / (name + ".log")).string();
        if (withSound) args += " --audio-out " + (dir_ / (name + ".wav")).string();
        return RunGame(args, dir_);
    }
    const tt::TempFolder folder_{"tt-audio-out"};
    const fs::path dir_ = folder_.path();
};

TEST_F(AudioOutTest, ALevelsSoundLastsItsSimulatedTimeAndIsLoudWhereItsShotsAndCoinsAre) {
    const RunResult r = PlayLevel("a", "1", true);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto exit = ExitLine(r.out);
    const std::string wav = ReadText(dir_ / "a.wav");
    ASSERT_GT(wav.size(), kHeaderBytes);
    EXPECT_EQ((wav.size() - kHeaderBytes) / 8, exit["frames"].get<size_t>() * kFramesPerGameFrame)
        << "48,000 frames per simulated second, no more, no less";
    EXPECT_NEAR((wav.size() - kHeaderBytes) / 8 / 48000.0, exit["sim_seconds"].get<double>(), 1e-3);

    const auto sounds = SoundFrames(ReadText(dir_ / "a.log"));
    std::vector<int> shotsAndCoins;
    for (const char* name : {"arrow_shot", "cannon_shot", "coin_landed"}) {
        ASSERT_TRUE(sounds.count(name)) << name << " never played";
        shotsAndCoins.insert(shotsAndCoins.end(), sounds.at(name).begin(), sounds.at(name).end());
    }
    std::sort(shotsAndCoins.begin(), shotsAndCoins.end());
    const std::vector<double> rms = BlockRms(wav);
    std::vector<size_t> loudest(rms.size());
    for (size_t i = 0; i < loudest.size(); ++i) loudest[i] = i;
    std::partial_sort(loudest.begin(), loudest.begin() + 30, loudest.end(),
                      [&](size_t a, size_t b) { return rms[a] > rms[b]; });
    for (size_t k = 0; k < 30; ++k) {
        const int frame = static_cast<int>(loudest[k]) + 1;
        const auto after = std::upper_bound(shotsAndCoins.begin(), shotsAndCoins.end(), frame);
        ASSERT_NE(after, shotsAndCoins.begin()) << "loud before any shot, at frame " << frame;
        EXPECT_LE(frame - *(after - 1), 2) << "the loud frame " << frame << " follows no shot or coin";
    }
    // The coins' own frames are louder than the frames just before them.
    double at = 0.0, before = 0.0;
    for (int f : sounds.at("coin_landed")) {
        at += rms[static_cast<size_t>(f - 1)];
        before += rms[static_cast<size_t>(f - 6)];
    }
    EXPECT_GT(at, 1.1 * before);
}

TEST_F(AudioOutTest, TheSameSeedGivesTheSameBytesAndTheSoundLeavesTheGameAsItWas) {
    const RunResult a = PlayLevel("a", "1", true);
    const RunResult b = PlayLevel("b", "1", true);
    const RunResult silent = PlayLevel("silent", "1", false);
    const RunResult other = PlayLevel("other", "2", true);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(silent.status, 0) << silent.err;
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(ReadText(dir_ / "a.wav") == ReadText(dir_ / "b.wav")) << "two runs of one seed differ";
    EXPECT_FALSE(ReadText(dir_ / "a.wav") == ReadText(dir_ / "other.wav")) << "the sound follows the seed";
    EXPECT_EQ(ExitLine(a.out)["state_hash"], ExitLine(silent.out)["state_hash"]) << "sound changed the game";
}

TEST_F(AudioOutTest, BadSoundContentStopsTheStartWithOneLineNamingFileKeyAndReason) {
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path sound = content / "audio" / "cannon_shot.json";
    auto j = nlohmann::ordered_json::parse(ReadText(sound));
    j["layers"][1]["decay"] = -0.5;
    { std::ofstream(sound) << j.dump(2); }
    // Checked in every run, whether or not it will sound.
    const RunResult r = RunGame(
        "--headless --frames 2 --content " + content.string() + " --data-dir " + (dir_ / "data").string(), dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "towertide: " + sound.string() + ": layers[1].decay: must be greater than 0, got -0.5\n");
}

TEST_F(AudioOutTest, AFileThatCannotBeWrittenOrAWindowedRunStopWithOneLine) {
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"unwritable", "--headless --frames 2 --audio-out /nonexistent-folder/x.wav", 2,
         "towertide: cannot write /nonexistent-folder/x.wav: No such file or directory\n"},
        {"with the window", "--frames 2 --audio-out " + (dir_ / "x.wav").string(), 2,
         "towertide: --audio-out needs --headless (the window plays to the sound card); "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = RunGame(c.args + " --data-dir " + (dir_ / "data").string(), dir_);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "x.wav"));
    }
}

}  // namespace
