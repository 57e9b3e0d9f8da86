/*
 * Runs the program from command line to exit status. Options are applied to the global services
 * first, then content is registered and validated, the level reporter is installed, the main scene
 * is loaded and the headless loop runs to its end. The result goes to stdout as one JSON line,
 * while complaints go to stderr. Status 2 means bad input, 1 a main scene that failed to load.
 */
#include "platform/app/app.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/player_progress.h"
#include "core/templates/level_file.h"
#include "platform/app/level_report.h"
#include "units/enemy_wave.h"
#include "core/game_setup.h"
#include "core/scene_constants.h"
#include "platform/app/command_line.h"
#include "platform/app/headless.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

constexpr int kExitBadInput = 2;

void PrintExitLine(const HeadlessResult& r, uint64_t hash) {
    // The hash is zero-padded to 16 hex digits, so 255 prints as 00000000000000ff and hashes
    // compare as plain text.
    std::printf("{\"event\":\"exit\",\"frames\":%" PRId64 ",\"sim_seconds\":%.3f,\"state_hash\":\"%016" PRIx64 "\"}\n",
                r.frames, r.simSeconds, hash);
    std::fflush(stdout);
}

// Clock ticks differ between runs, so a repeatable run needs an explicit seed.
uint64_t DefaultSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

int RunApp(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "towertide: %s; %s\n", parsed.error.c_str(), UsageLine());
        return kExitBadInput;
    }
    const CommandLine& o = parsed.options;
    if (o.help) {
        std::printf("%s\n", UsageLine());
        return 0;
    }
    if (!o.logFile.empty() && !Log::OpenFile(o.logFile)) return kExitBadInput;
    if (!o.dataDir.empty()) Paths::SetPersistentDataPath(o.dataDir);
    if (!o.contentDir.empty()) Paths::SetContentPath(o.contentDir);
    // Tests whether a seed was given, not its value, so an explicit 0 is honoured.
    Random::InitState(o.seed ? *o.seed : DefaultSeed());

    try {
        RegisterGame();
        // Checking one level file ends here, before the full validation and without loading a
        // scene.
        if (!o.checkLevel.empty()) {
            LevelFiles::Check(o.checkLevel);
            std::printf("%s: ok\n", o.checkLevel.c_str());
            return 0;
        }
        Configuration::ValidateAll();
        EnemyWaveSO::ValidateAll();
    } catch (const ContentError& e) {
        std::fprintf(stderr, "towertide: %s\n", e.what());
        Log::CloseFile();
        return kExitBadInput;
    }
    if (o.level) {
        // A development aid: a fresh record that starts at the given level.
        PlayerProgress fresh;
        fresh.Level = *o.level;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
    }
    // Installed before the scene loads, so no level end is missed. The level limit counts only
    // with the bot; otherwise levels are reported but never end the run.
    LevelReporter::Install(o.bot ? o.levels : std::nullopt);

    bool windowed = !o.headless;
    if (windowed) {
        std::fprintf(stderr, "towertide: this build has no window yet; running headless (Ctrl+C ends the run)\n");
        windowed = false;
    }
    HeadlessLimits limits;
    limits.seconds = o.seconds;
    limits.frames = o.frames;
    // Either limit alone turns real-time mode off.
    limits.realTime = !o.seconds && !o.frames;

    if (!Engine::LoadSceneNow(Scenes::MAIN)) return 1;
    const HeadlessResult result = RunHeadless(limits);
    // The hash is taken before the quit-time save, which writes the wall-clock time.
    const uint64_t hash = Engine::StateHash();
    Engine::SendApplicationQuit();
    Engine::Shutdown();
    // Printed after shutdown, using the hash saved earlier.
    PrintExitLine(result, hash);
    Log::CloseFile();
    return 0;
}

}  // namespace tt
