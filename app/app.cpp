#include "app/app.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/sound.h"
#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/player_progress.h"
#include "core/player_stats.h"
#include "core/scene_constants.h"
#include "platform/device/analytics.h"
#include "platform/engine/data_folder_lock.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/settings_store.h"
#include "platform/input/recording.h"
#include "scene/game_setup.h"
#include "scene/level_file.h"
#include "services/level_stats_recorder.h"
#include "ui/game_speed.h"
#include "units/enemy_wave.h"
#if TT_HAVE_RENDER
#include "platform/render/window.h"
#endif

namespace tt {
namespace {

constexpr int kExitBadInput = 2;
// A run that played but could not keep what it did (its final save failed).
constexpr int kExitNotSaved = 1;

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

// The log file, opened as every file the game writes.
void OpenLog(const std::string& file) {
    std::string error;
    if (!Log::OpenFile(file, &error)) throw StartFailure{"the log file cannot be opened: " + error};
}

// The data folder, locked for the whole run: a second process on it would lose one of the
// two runs' progress when both save.
void LockDataFolder() {
    std::string error;
    if (!DataFolderLock::Acquire(Paths::PersistentDataPath(), &error)) throw StartFailure{error};
}

// The record a replay starts from: the one its recording holds (a recording made with --level
// by an older version holds none, and starts from a fresh record at that level). Without one the
// replay would play from whatever the data folder holds, and end somewhere else.
PlayerProgress ReplayStartRecord(const CommandLine& o) {
    const std::string& kept = InputRecorder::replayProgress();
    if (!kept.empty()) {
        const PlayerProgressReadResult read = PlayerProgressHelper::ReadJson(kept);
        if (!read.ok())
            throw StartFailure{"cannot replay " + o.replayFile + ": its starting progress record is not valid (" +
                               read.reason + ")"};
        return *read.progress;
    }
    if (!o.level)
        throw StartFailure{"cannot replay " + o.replayFile +
                           ": it holds no starting progress record, so it would replay differently on every "
                           "data folder"};
    PlayerProgress fresh;
    fresh.Level = *o.level;
    return fresh;
}

// The stats a replay starts from: those its recording holds (an older recording holds none, and
// starts from empty stats, as the recorded run did if it began on a fresh data folder). The
// result cards mark new bests against them, so a replay shows what the recorded run showed.
PlayerStats ReplayStartStats(const CommandLine& o) {
    const std::string& kept = InputRecorder::replayStats();
    if (kept.empty()) return {};
    std::string reason;
    std::optional<PlayerStats> stats = PlayerStatsHelper::ReadJson(kept, &reason);
    if (!stats)
        throw StartFailure{"cannot replay " + o.replayFile + ": its starting stats are not valid (" + reason + ")"};
    return *stats;
}

// A replay brings its own seed, the options it was recorded with, its starting record and
// stats; it never reads or writes the data folder's save or stats, it writes no settings, and it
// reports nothing to analytics: it is a game played once already.
uint64_t StartReplay(CommandLine& o) {
    std::string error;
    const std::optional<uint64_t> seed = InputRecorder::StartReplay(o.replayFile, &error);
    if (!seed) throw StartFailure{"cannot replay " + o.replayFile + ": " + error};
    if (const std::string bad = TakeRecordedOptions(InputRecorder::replayOptions(), o); !bad.empty())
        throw StartFailure{"cannot replay " + o.replayFile + ": " + bad};
    PlayerProgressHelper::KeepInMemory(ReplayStartRecord(o));
    SettingsStore::KeepInMemory();
    PlayerStatsHelper::KeepInMemory(ReplayStartStats(o));
    Analytics::SetBackend(std::make_unique<NoAnalyticsBackend>());
    return *seed;
}

// A file the run will write at its end is checked at its start, so that a FIFO, a device or a
// link in its place stops the run before it plays rather than after.
void CheckWritable(const std::string& what, const std::string& file) {
    const std::string kind = FileIo::KindOf(file);
    if (kind != "nothing" && kind != "a regular file")
        throw StartFailure{"cannot write the " + what + " " + file + ": it is " + kind + ", not a regular file"};
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    if (FileIo::KindOf(folder) == "nothing")
        throw StartFailure{"cannot write the " + what + " " + file + ": the folder " + folder + " does not exist"};
}

// The log file, the data and content folders (the data folder locked), and the seed. A replay
// brings its own seed and the bot settings it was recorded with.
uint64_t Configure(CommandLine& o) {
    if (!o.logFile.empty()) OpenLog(o.logFile);
    if (!o.dataDir.empty()) Paths::SetPersistentDataPath(o.dataDir);
    if (!o.contentDir.empty()) Paths::SetContentPath(o.contentDir);
    uint64_t seed = o.seed ? *o.seed : DefaultSeed();
    if (o.checkLevel.empty()) {
        LockDataFolder();
        if (!o.screenshotFile.empty()) CheckWritable("screenshot", o.screenshotFile);
        if (!o.replayFile.empty()) seed = StartReplay(o);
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

// --level L starts from a fresh record at level L. A save already in the data folder is kept
// aside first: nothing a player earned is lost to a command-line option.
void StartFreshAtLevel(int level) {
    const std::string path = PlayerProgressHelper::SaveFilePath();
    if (FileIo::PathExists(path)) {
        std::string movedTo;
        std::string error;
        if (!FileIo::MoveAside(path, "before-level", &movedTo, &error))
            throw StartFailure{"cannot keep the save file aside before starting at level " + std::to_string(level) +
                               ": " + error};
        Log::Warning("The save file " + path + " was kept as " + movedTo + " before starting a fresh record at level " +
                     std::to_string(level) + ".");
    }
    PlayerProgress fresh;
    fresh.Level = level;
    if (!PlayerProgressHelper::SavePlayerProgress(&fresh))
        throw StartFailure{"cannot start at level " + std::to_string(level) + ": " +
                           PlayerProgressHelper::LastSaveError()};
}

// What a recording keeps for its replay: the recorded options, and the speed the run starts at
// even when the command line left it to the settings store, whose file the replay does not see.
std::map<std::string, std::string> KeptForReplay(const CommandLine& o) {
    std::map<std::string, std::string> kept = RecordedOptions(o);
    kept.emplace("speed", std::to_string(GameSpeed::Chosen()));
    return kept;
}

// The development aids of the command line: the run's gesture scheme and game type (as the
// development menu sets them), a fresh record at a chosen level (not in a replay, which brings
// its own) and the bot.
void ApplyDevelopmentOptions(const CommandLine& o) {
    if (!o.inputType.empty()) {
        const std::optional<InputType> type = ParseInputTypeOption(o.inputType);
        if (!type) throw StartFailure{"unknown --input-type " + o.inputType};
        GameplayConfiguration::instance()->InputType = *type;
    }
    if (!o.gameType.empty()) {
        const std::optional<GameType> type = ParseGameTypeOption(o.gameType);
        if (!type) throw StartFailure{"unknown --game-type " + o.gameType};
        GameplayConfiguration::instance()->GameType = *type;
    }
    if (o.level && o.replayFile.empty()) StartFreshAtLevel(*o.level);
    if (!o.speed.empty()) GameSpeed::SetForRun(std::stoi(o.speed));
    if (o.bot) {
        const std::optional<BotStrategy> strategy = ParseBotStrategy(*o.bot);
        if (!strategy) throw StartFailure{"unknown --bot " + *o.bot};
        BotPlayer::Install(*strategy, o.levels.value_or(0));
    }
}

// With the scene loaded the run's starting record and stats are known; a recording keeps them in
// its header so that its replay starts from exactly those.
void StartRecording(const CommandLine& o, uint64_t seed) {
    if (o.recordFile.empty()) return;
    const std::string progress = PlayerProgressHelper::WriteJson(GameManager::instance()->Progress);
    std::string error;
    const LevelStatsRecorder* recorder = LevelStatsRecorder::instance.get();
    const std::string stats = PlayerStatsHelper::WriteJson(recorder ? recorder->stats() : PlayerStats{});
    if (!InputRecorder::StartRecording(o.recordFile, seed, KeptForReplay(o), progress, stats, &error))
        throw StartFailure{"cannot record to " + o.recordFile + ": " + error};
}

// The idle bot only taps to start, and the tutorial goes on only after a drag: with nothing
// else to end it, a headless run would never end (in a window a player can still drag).
void RefuseEndlessTutorial(const CommandLine& o) {
    const bool headless = o.headless || !o.screenshotFile.empty();
    if (!headless || !o.bot || *o.bot != "idle" || o.seconds || o.frames || !o.replayFile.empty()) return;
    if (GameManager::instance()->Progress.Level != -1) return;
    throw StartFailure{
        "the idle bot cannot end the tutorial, which needs a drag to go on; start at a level "
        "(--level 0), play it with --bot greedy, or give --seconds or --frames"};
}

// Whether the final save of the run went to disk; the end's status says so.
int FinalSaveStatus(int status) {
    return status == 0 && !PlayerProgressHelper::LastSaveError().empty() ? kExitNotSaved : status;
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
    end.status = FinalSaveStatus(end.status);
    return end;
}

// Loads the Main scene and plays it: in the window until it closes, else headless (a
// screenshot is always taken headless, offscreen).
RunEnd Run(const CommandLine& o, uint64_t seed) {
    if (!Engine::LoadSceneNow(Scenes::MAIN)) return RunEnd{1, ""};
    RefuseEndlessTutorial(o);
    StartRecording(o, seed);
    if (o.headless || !o.screenshotFile.empty()) return RunHeadlessToTheEnd(o);
#if TT_HAVE_RENDER
    // A player's terminal shows what needs attention, the warnings and errors; the information
    // lines (a coin, a send, a panel opened) come with --verbose. A log file keeps every line,
    // and a headless run keeps them all on standard error, where scripts and tests read them.
    if (!o.verbose) Log::SetStderrLevel(LogLevel::Warning);
    // The window sends the application quit itself when it closes.
    const int status = render::RunWindowed(render::WindowOptions{});
    return RunEnd{FinalSaveStatus(status), ""};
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
    Log::Flush();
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
    PlayerProgressHelper::UseSaveFile();
    Log::Flush();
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
            ApplyDevelopmentOptions(o);
            end = Run(o, seed);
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
