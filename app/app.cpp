#include "app/app.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/sound.h"
#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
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

// A start that cannot go on: exit status 2 with one line on standard error (none when the cause
// has reported itself already).
struct StartFailure {
    std::string message;
};

// What a run leaves for the teardown.
struct RunEnd {
    int status = 0;
    std::string exitLine;  // a headless run's last line on standard output, once the engine is down
};

std::string ExitLine(const HeadlessResult& r, uint64_t hash) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"exit\",\"frames\":%" PRId64 ",\"sim_seconds\":%.3f,\"state_hash\":\"%016" PRIx64 "\"}",
                  r.frames, r.simSeconds, hash);
    return line;
}

uint64_t DefaultSeed() { return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }

// The log file, the data and content folders, and the seed. A replay brings its own seed and
// the bot settings it was recorded with.
uint64_t Configure(CommandLine& o) {
    if (!o.logFile.empty() && !Log::OpenFile(o.logFile)) throw StartFailure{};
    if (!o.dataDir.empty()) Paths::SetPersistentDataPath(o.dataDir);
    if (!o.contentDir.empty()) Paths::SetContentPath(o.contentDir);
    uint64_t seed = o.seed ? *o.seed : DefaultSeed();
    if (!o.replayFile.empty()) {
        const std::optional<uint64_t> replaySeed = InputRecorder::StartReplay(o.replayFile);
        if (!replaySeed) throw StartFailure{"cannot replay " + o.replayFile};
        seed = *replaySeed;
        if (const std::string error = TakeRecordedOptions(InputRecorder::replayOptions(), o); !error.empty())
            throw StartFailure{"cannot replay " + o.replayFile + ": " + error};
    }
    Random::InitState(seed);
    return seed;
}

// The scene and its templates, then every configuration asset, wave and sound checked: a
// content fault stops the start here, before a frame runs. Returns the sounds, read.
AudioDefinitions LoadContent() {
    RegisterGame();
    Configuration::ValidateAll();
    EnemyWaveSO::ValidateAll();
    return ReadSoundContent();
}

// The run's sound: a WAV file with --audio-out, the sound card with the window, else none. Before
// anything is written (a file that cannot be written stops the start) and before the scene, whose
// sound manager applies the player's choices as it is created.
void StartTheSound(const CommandLine& o, const AudioDefinitions& sounds, uint64_t seed) {
    const bool window = !o.headless && o.screenshotFile.empty();
    std::string error;
    if (!StartSound(sounds, o.audioOut, window, seed, error)) throw StartFailure{error};
}

// The development aids of the command line: the run's gesture scheme and game type (as the
// development menu sets them), a fresh record at a chosen level, the recording and the bot.
void ApplyDevelopmentOptions(const CommandLine& o, uint64_t seed) {
    if (!o.inputType.empty()) GameplayConfiguration::instance()->InputType = *ParseInputTypeOption(o.inputType);
    if (!o.gameType.empty()) GameplayConfiguration::instance()->GameType = *ParseGameTypeOption(o.gameType);
    if (o.level) {
        PlayerProgress fresh;
        fresh.Level = *o.level;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
    }
    if (!o.recordFile.empty() && !InputRecorder::StartRecording(o.recordFile, seed, RecordedOptions(o)))
        throw StartFailure{"cannot record to " + o.recordFile};
    if (o.bot) BotPlayer::Install(*ParseBotStrategy(*o.bot), o.levels.value_or(0));
}

// The last frame at the full portrait size, 1080 x 1920.
bool SaveScreenshot(const std::string& file) {
#if TT_HAVE_RENDER
    return render::SaveScreenshot(file, 1080, 1920);
#else
    (void)file;
    std::fprintf(stderr, "towertide: built without the renderer; no screenshot\n");
    return false;
#endif
}

RunEnd RunHeadlessToTheEnd(const CommandLine& o) {
    HeadlessLimits limits;
    limits.seconds = o.seconds;
    limits.frames = o.frames;
    // Without a limit a plain headless run keeps real time; a bot or a replay ends by itself.
    limits.realTime = !o.seconds && !o.frames && !o.bot && o.replayFile.empty();
    const HeadlessResult result = RunHeadless(limits);
    // The hash is taken before the quit-time save, which writes the wall-clock time.
    RunEnd end{0, ExitLine(result, Engine::StateHash())};
    if (!o.screenshotFile.empty() && !SaveScreenshot(o.screenshotFile)) end.status = 1;
    Engine::SendApplicationQuit();
    return end;
}

// Loads the Main scene and plays it: in the window until it closes, else headless (a
// screenshot is always taken headless, offscreen).
RunEnd Run(const CommandLine& o) {
    if (!Engine::LoadSceneNow(Scenes::MAIN)) return RunEnd{1, ""};
    if (o.headless || !o.screenshotFile.empty()) return RunHeadlessToTheEnd(o);
#if TT_HAVE_RENDER
    // A player's terminal shows what needs attention, the warnings and errors; the information
    // lines (a coin, a send, a panel opened) come with --verbose. A log file keeps every line,
    // and a headless run keeps them all on standard error, where scripts and tests read them.
    if (!o.verbose) Log::SetStderrLevel(LogLevel::Warning);
    // The window sends the application quit itself when it closes.
    return RunEnd{render::RunWindowed(render::WindowOptions{}), ""};
#else
    std::fprintf(stderr, "towertide: built without a window; running headless\n");
    return RunHeadlessToTheEnd(o);
#endif
}

// A level file is checked on its own, so one bad listed level does not hide the others.
RunEnd CheckLevel(const std::string& file) {
    LevelFiles::Check(file);
    std::printf("%s: ok\n", file.c_str());
    return RunEnd{};
}

RunEnd Refuse(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "towertide: %s\n", message.c_str());
    return RunEnd{kExitBadInput, ""};
}

// The one way out of every start that got past the command line: the sound ends (a WAV file
// with the last frame played), the recording is closed, the engine is shut down, then the exit
// line is printed and the log file closed.
void Teardown(const RunEnd& end) {
    StopSound();
    InputRecorder::StopRecording();
    Engine::Shutdown();
    if (!end.exitLine.empty()) std::printf("%s\n", end.exitLine.c_str());
    std::fflush(stdout);
    Log::CloseFile();
}

}  // namespace

int RunApp(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "towertide: %s; %s\n", parsed.error.c_str(), UsageLine().c_str());
        return kExitBadInput;
    }
    if (parsed.options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    CommandLine o = parsed.options;
    RunEnd end;
    try {
        const uint64_t seed = Configure(o);
        if (!o.checkLevel.empty()) {
            end = CheckLevel(o.checkLevel);
        } else {
            StartTheSound(o, LoadContent(), seed);
            ApplyDevelopmentOptions(o, seed);
            end = Run(o);
        }
    } catch (const ContentError& e) {
        end = Refuse(e.what());
    } catch (const StartFailure& e) {
        end = Refuse(e.message);
    }
    Teardown(end);
    return end.status;
}

}  // namespace tt
