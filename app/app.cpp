#include "app/app.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless.h"
#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/input/recording.h"
#include "scene/game_setup.h"
#include "scene/level_file.h"
#include "units/enemy_wave.h"
#if TT_HAVE_RENDER
#include "platform/render/window.h"
#endif

namespace tt {
namespace {

constexpr int kExitBadInput = 2;
constexpr int kScreenshotWidth = 1080;
constexpr int kScreenshotHeight = 1920;

void PrintExitLine(const HeadlessResult& r, uint64_t hash) {
    std::printf("{\"event\":\"exit\",\"frames\":%" PRId64 ",\"sim_seconds\":%.3f,\"state_hash\":\"%016" PRIx64 "\"}\n",
                r.frames, r.simSeconds, hash);
    std::fflush(stdout);
}

uint64_t DefaultSeed() { return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "towertide: %s\n", message.c_str());
    Log::CloseFile();
    return kExitBadInput;
}

// A replay runs with the bot settings its recording was made with.
void TakeReplayOptions(CommandLine& o) {
    const auto& opts = InputRecorder::replayOptions();
    if (auto it = opts.find("bot"); it != opts.end() && !it->second.empty()) o.bot = it->second;
    if (auto it = opts.find("levels"); it != opts.end() && !it->second.empty()) o.levels = std::stoi(it->second);
    if (auto it = opts.find("level"); it != opts.end() && !it->second.empty()) o.level = std::stoi(it->second);
    if (auto it = opts.find("input-type"); it != opts.end()) o.inputType = it->second;
    if (auto it = opts.find("game-type"); it != opts.end()) o.gameType = it->second;
}

std::map<std::string, std::string> RecordOptions(const CommandLine& o) {
    std::map<std::string, std::string> opts;
    if (o.bot) opts["bot"] = *o.bot;
    if (o.levels) opts["levels"] = std::to_string(*o.levels);
    if (o.level) opts["level"] = std::to_string(*o.level);
    if (!o.inputType.empty()) opts["input-type"] = o.inputType;
    if (!o.gameType.empty()) opts["game-type"] = o.gameType;
    return opts;
}

}  // namespace

int RunApp(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "towertide: %s; %s\n", parsed.error.c_str(), UsageLine());
        return kExitBadInput;
    }
    CommandLine o = parsed.options;
    if (o.help) {
        std::printf("%s\n", UsageLine());
        return 0;
    }
    if (!o.logFile.empty() && !Log::OpenFile(o.logFile)) return kExitBadInput;
    if (!o.dataDir.empty()) Paths::SetPersistentDataPath(o.dataDir);
    if (!o.contentDir.empty()) Paths::SetContentPath(o.contentDir);

    uint64_t seed = o.seed ? *o.seed : DefaultSeed();
    if (!o.replayFile.empty()) {
        const auto replaySeed = InputRecorder::StartReplay(o.replayFile);
        if (!replaySeed) return Fail("cannot replay " + o.replayFile);
        seed = *replaySeed;
        TakeReplayOptions(o);
    }
    Random::InitState(seed);

    try {
        // A level file is checked on its own, so one bad listed level does not block the others.
        if (!o.checkLevel.empty()) {
            LevelFiles::Check(o.checkLevel);
            std::printf("%s: ok\n", o.checkLevel.c_str());
            return 0;
        }
        RegisterGame();
        Configuration::ValidateAll();
        EnemyWaveSO::ValidateAll();
    } catch (const ContentError& e) {
        return Fail(e.what());
    }
    // The run's gesture scheme and game type, as the development menu sets them.
    if (!o.inputType.empty()) GameplayConfiguration::instance()->InputType = *ParseInputTypeOption(o.inputType);
    if (!o.gameType.empty()) GameplayConfiguration::instance()->GameType = *ParseGameTypeOption(o.gameType);
    if (o.level) {
        // A development aid: a fresh record that starts at the given level.
        PlayerProgress fresh;
        fresh.Level = *o.level;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
    }
    if (!o.recordFile.empty() && !InputRecorder::StartRecording(o.recordFile, seed, RecordOptions(o)))
        return Fail("cannot record to " + o.recordFile);
    if (o.bot) BotPlayer::Install(*ParseBotStrategy(*o.bot), o.levels.value_or(0));

    if (!Engine::LoadSceneNow(Scenes::MAIN)) return 1;

    const bool headless = o.headless || !o.screenshotFile.empty();
#if TT_HAVE_RENDER
    if (!headless) {
        const int rc = render::RunWindowed(render::WindowOptions{});
        InputRecorder::StopRecording();
        Engine::Shutdown();
        Log::CloseFile();
        return rc;
    }
#else
    if (!headless) std::fprintf(stderr, "towertide: built without a window; running headless\n");
#endif

    HeadlessLimits limits;
    limits.seconds = o.seconds;
    limits.frames = o.frames;
    // Without a limit a plain headless run keeps real time; a bot or a replay ends by itself.
    limits.realTime = !o.seconds && !o.frames && !o.bot && o.replayFile.empty();
    const HeadlessResult result = RunHeadless(limits);
    // The hash is taken before the quit-time save, which writes the wall-clock time.
    const uint64_t hash = Engine::StateHash();
    InputRecorder::StopRecording();
    int rc = 0;
#if TT_HAVE_RENDER
    if (!o.screenshotFile.empty() && !render::SaveScreenshot(o.screenshotFile, kScreenshotWidth, kScreenshotHeight))
        rc = 1;
#else
    if (!o.screenshotFile.empty()) {
        std::fprintf(stderr, "towertide: built without the renderer; no screenshot\n");
        rc = 1;
    }
#endif
    Engine::SendApplicationQuit();
    Engine::Shutdown();
    PrintExitLine(result, hash);
    Log::CloseFile();
    return rc;
}

}  // namespace tt
