#pragma once
// A whole level played in process the way `towertide --headless --bot --level L --levels 1`
// plays it: the shipped content, a fresh progress record at that level, the seeded random
// generator, the bot on the real input path and fixed 1/60 s frames until the bot asks to quit
// after the level's end. Shared by the throughput and the allocation benchmarks, so both measure
// the same run as the command line does (same frames, same level_end line).
//
// What must stay true:
// - Every run starts from the same state (engine, input, recorder, configuration caches, quit
//   request, random seed, an empty data folder), so repeated iterations play the same frames.
// - The shipped content is read from where the build found it (the engine's default path).
// - Nothing of the previous run survives into the next: Finish() resets what Start() set up.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless.h"
#include "bench/game_run.h"
#include "bot/bot_player.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt::bench {

// Longest run accepted before giving up: a level that never ends is a broken run, not a figure.
constexpr int64_t kMaxLevelFrames = 60 * 60 * 20;

class BotLevelRun {
public:
    BotLevelRun() {
        char tmpl[] = "/tmp/tt-bench-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        dataDir_ = dir ? dir : "";
    }
    ~BotLevelRun() {
        Finish();
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    }
    BotLevelRun(const BotLevelRun&) = delete;
    BotLevelRun& operator=(const BotLevelRun&) = delete;

    // Loads the main scene with a fresh record at `level`; with `withBot` false the scene stays
    // on the menu (nothing taps to start). false when the scene cannot be loaded.
    bool Start(int level, uint64_t seed, bool withBot = true) {
        Finish();
        Log::SetStderrEnabled(false);
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        reports_.clear();
        BotPlayer::SetReportSink([this](const std::string& line) { reports_.push_back(line); });
        gamerun::RunOptions o;
        o.contentDir = gamerun::ShippedContent();
        o.dataDir = dataDir_;
        o.seed = seed;
        o.level = level;
        o.withBot = withBot;
        o.levelsToPlay = 1;
        try {
            gamerun::StartRun(o);
            started_ = true;
        } catch (const std::exception&) {
            started_ = false;
        }
        frames_ = 0;
        return started_;
    }

    // One frame; false once the run has asked to quit (the level has ended) or ran too long.
    bool Step() {
        if (!started_ || Application::quitRequested() || frames_ >= kMaxLevelFrames) return false;
        Engine::Frame(kHeadlessFrameSeconds);
        ++frames_;
        return true;
    }

    // Plays to the level's end; the frames played.
    int64_t PlayToEnd() {
        while (Step()) {}
        return frames_;
    }

    void Finish() {
        if (!started_) return;
        started_ = false;
        gamerun::ResetProcess();
        BotPlayer::SetReportSink(nullptr);
        Log::SetStderrEnabled(true);
    }

    bool ended() const { return Application::quitRequested(); }
    int64_t frames() const { return frames_; }
    double simSeconds() const { return static_cast<double>(frames_) * kHeadlessFrameSeconds; }
    // The "level_end" lines the bot reported.
    const std::vector<std::string>& reports() const { return reports_; }

private:
    std::string dataDir_;               // the run's own save folder, emptied before each start
    std::vector<std::string> reports_;  // level_end lines of the current run
    int64_t frames_ = 0;                // frames played since Start
    bool started_ = false;              // a scene is loaded and not yet reset
};

}  // namespace tt::bench
