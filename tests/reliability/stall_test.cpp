// A stall: one frame that takes 500 ms of real time. In the window the frame loop is paced by
// the wall clock, so such a frame arrives with a 0.5 s delta; the engine must run only a bounded
// number of physics steps for it and the level must play on. A headless run is paced by its
// fixed 1/60 s frames alone, so a stall of the machine must not change where it ends.
//
// Each run is the shipped game played by the bot in a child process, so that the engine's and
// the assets' state of one run can neither leak into another nor into the other tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "scene/game_setup.h"
#include "tests/support/process.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kStallFrame = 200;
constexpr auto kStall = std::chrono::milliseconds(500);

struct ChildRun {
    int exitCode = -1;   // -1 when the child did not exit normally
    std::string output;  // everything it wrote to standard output
};

// Runs `body` in a child process whose standard output comes back to the caller; the child
// exits with the code `body` returns.
ChildRun RunInChild(const std::function<int()>& body) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        Log::SetStderrEnabled(false);
        int code = 99;  // nothing may escape into the test runner's copy in this process
        try {
            code = body();
        } catch (const std::exception& e) {
            std::printf("child failed: %s\n", e.what());
        } catch (...) {
            std::printf("child failed\n");
        }
        std::fflush(stdout);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// What earlier tests in this process may have left behind in the child's copy of it: the scene,
// every service's state and the bot's report sink.
void ForgetEarlierRuns() {
    BotPlayer::SetReportSink(nullptr);
    Engine::ResetForTesting();
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

class StallTest : public ProcessTest {
protected:
    // The data folder of one child run.
    std::string RunDataDir(const std::string& name) const { return (runs_ / name).string(); }
    const TempFolder runs_;
};

// The program as the command line runs it, with or without one frame that sleeps.
ChildRun HeadlessBotRun(const std::string& dataDir, bool stall) {
    return RunInChild([&] {
        ForgetEarlierRuns();
        if (stall) {
            Engine::AddHook(FramePhase::Render, [] {
                if (Time::frameCount() != kStallFrame) return;
                std::this_thread::sleep_for(kStall);
                std::printf("stalled at frame %lld\n", static_cast<long long>(kStallFrame));
            });
        }
        std::vector<std::string> args = {"towertide",
                                         "--headless",
                                         "--bot",
                                         "--level",
                                         "0",
                                         "--levels",
                                         "1",
                                         "--seed",
                                         "11",
                                         "--content",
                                         TT_SOURCE_DIR "/content",
                                         "--data-dir",
                                         dataDir};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return RunApp(static_cast<int>(args.size()), argv.data());
    });
}

TEST_F(StallTest, RealTimeStallLeavesTheHeadlessStateHashUnchanged) {
    const ChildRun steady = HeadlessBotRun(RunDataDir("steady"), false);
    const ChildRun stalled = HeadlessBotRun(RunDataDir("stalled"), true);
    ASSERT_EQ(steady.exitCode, 0) << steady.output;
    ASSERT_EQ(stalled.exitCode, 0) << stalled.output;
    const std::vector<nlohmann::json> a = JsonLines(steady.output);
    const std::vector<nlohmann::json> b = JsonLines(stalled.output);
    ASSERT_EQ(a.size(), 2u) << steady.output;
    EXPECT_EQ(a[0]["event"], "level_end");
    EXPECT_GT(a[1]["frames"].get<int64_t>(), kStallFrame) << "the stall falls inside the run";
    EXPECT_NE(stalled.output.find("stalled at frame"), std::string::npos) << stalled.output;
    EXPECT_EQ(a, b) << "the same level end on the same frame, the same exit line and state hash";
}

// What one run with a long frame in the middle of a level reports back from its child.
struct LongFrameReport {
    int stepsInLongFrame = -1;
    double gameSecondsOfLongFrame = -1;
    bool inGameplayAtTheLongFrame = false;
    int levelEnds = 0;
    int errorLines = 0;
};

TEST_F(StallTest, LongFrameInPlayRunsBoundedStepsAndTheLevelPlaysOn) {
    const std::string data = RunDataDir("long");
    const ChildRun run = RunInChild([&] {
        ForgetEarlierRuns();
        Paths::SetPersistentDataPath(data);
        Paths::SetContentPath(ShippedContent());
        Random::InitState(5);
        RegisterGame();
        Configuration::ValidateAll();
        EnemyWaveSO::ValidateAll();
        PlayerProgress fresh;
        fresh.Level = 0;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
        LongFrameReport report;
        BotPlayer::SetReportSink([&](const std::string&) { ++report.levelEnds; });
        BotPlayer::Install(BotStrategy::Greedy, 1);
        LogCapture log;
        int steps = 0;
        Engine::AddHook(FramePhase::PhysicsStep, [&] { ++steps; });
        if (!Engine::LoadSceneNow(Scenes::MAIN)) return 1;

        // Ten minutes of play is far more than the first level needs.
        for (int64_t frame = 0; frame < 36000 && !Application::quitRequested(); ++frame) {
            if (frame != kStallFrame) {
                Engine::Frame(1.0 / 60.0);
                continue;
            }
            const GameManager* gm = GameManager::instance();
            report.inGameplayAtTheLongFrame = gm && gm->gameState() == GameState::Gameplay;
            const int stepsBefore = steps;
            const double timeBefore = Time::timeAsDouble();
            Engine::Frame(std::chrono::duration<double>(kStall).count());
            report.stepsInLongFrame = steps - stepsBefore;
            report.gameSecondsOfLongFrame = Time::timeAsDouble() - timeBefore;
        }
        for (const LogLine& line : log.Lines()) report.errorLines += line.level == LogLevel::Error;
        std::printf("{\"steps\":%d,\"game_seconds\":%.6f,\"in_gameplay\":%d,\"level_ends\":%d,\"errors\":%d}\n",
                    report.stepsInLongFrame, report.gameSecondsOfLongFrame, report.inGameplayAtTheLongFrame,
                    report.levelEnds, report.errorLines);
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<nlohmann::json> lines = JsonLines(run.output);
    ASSERT_EQ(lines.size(), 1u) << run.output;
    const nlohmann::json& r = lines[0];
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["in_gameplay"], 1) << "the long frame must fall inside the level";
    const double maxGame = Time::maximumDeltaTime();
    EXPECT_NEAR(r["game_seconds"].get<double>(), maxGame, 1e-6) << "the frame advances game time by the cap only";
    EXPECT_GE(r["steps"].get<int>(), 1);
    EXPECT_LE(r["steps"].get<int>(), static_cast<int>(maxGame / Time::fixedDeltaTime()) + 1);
    EXPECT_EQ(r["level_ends"], 1) << "the level still comes to its end";
    EXPECT_EQ(r["errors"], 0);
}

}  // namespace
}  // namespace tt
