// A thousand levels in one process: the greedy bot plays from a fresh save (the tutorial, the
// level list, then the loop with its growing runner and boss waves) and the figures say whether
// the process stays flat: resident memory after the warm-up and at the end, the scene's objects
// at every menu, the largest pool, the wall time. BM_Soak/idle_level11 is the control: the idle
// bot loses level index 11 a thousand times, so every level is the same one and any growth is a
// leak, not a heavier level. Long runs, so they are registered only when asked:
//
//   TT_SOAK=1 build/towertide_bench --benchmark_filter=BM_Soak
//
// (TT_SOAK_LEVELS=N plays another number of levels.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/game_run.h"
#include "platform/engine/log.h"

namespace tt {
namespace {

using namespace gamerun;

constexpr int kDefaultLevels = 1000;
// Memory is read as the warm-up ends: pools, caches and the allocator have seen every kind of
// level by then (the list, and the loop's first passes).
constexpr int kWarmUpLevels = 50;
// No level lasts anywhere near this long; a run past it is stuck.
constexpr int64_t kMaxFramesPerLevel = 60 * 600;

int LevelsToPlay() {
    const char* text = std::getenv("TT_SOAK_LEVELS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : kDefaultLevels;
}

struct MinMax {
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    void Add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

// What the run saw: counted per ended level and per menu.
struct SoakFigures {
    int levels = 0, wins = 0, errors = 0;
    int lastLevel = 0;  // the progress level of the last level played
    uint64_t rssWarm = 0, rssHalf = 0, rssEnd = 0;
    MinMax rssAfterWarm;   // at every level end after the warm-up
    MinMax liveAtMenu;     // every live scene object on a menu's last frame
    MinMax settledAtMenu;  // the same without the level, the display, pool reserves, timed objects
    int largestPool = 0;
    int64_t frames = 0;
};

void OnLevelEnd(SoakFigures& s, const std::string& line, LogCapture& log, int levelsToPlay) {
    ++s.levels;
    const auto report = nlohmann::json::parse(line);
    s.lastLevel = report.at("level").get<int>();
    if (report.at("result") == "win") ++s.wins;
    for (const LogLine& l : log.Lines()) s.errors += l.level == LogLevel::Error;
    log.Clear();  // the capture must not grow with the run
    const uint64_t rss = ResidentBytes();
    if (s.levels == kWarmUpLevels) s.rssWarm = rss;
    if (s.levels == levelsToPlay / 2) s.rssHalf = rss;
    if (s.levels >= kWarmUpLevels) s.rssAfterWarm.Add(static_cast<double>(rss));
}

void OnMenuLeft(SoakFigures& s, const Census& c) {
    s.liveAtMenu.Add(static_cast<double>(c.sceneObjects));
    s.settledAtMenu.Add(static_cast<double>(c.settledObjects()));
    s.largestPool = std::max(s.largestPool, c.largestPool());
}

SoakFigures PlaySoak(int levels, RunOptions o) {
    SoakFigures s;
    LogCapture log;
    std::optional<std::string> ended;
    BotPlayer::SetReportSink([&ended](const std::string& line) { ended = line; });
    StartRun(o);
    std::optional<Census> menu;
    for (; s.levels < levels && s.frames < levels * kMaxFramesPerLevel; ++s.frames) {
        Frame();
        if (State() == GameState::Menu) {
            menu = TakeCensus();
        } else if (menu) {
            OnMenuLeft(s, *menu);
            menu.reset();
        }
        if (ended) {
            OnLevelEnd(s, *ended, log, levels);
            ended.reset();
        }
    }
    s.rssEnd = ResidentBytes();
    EndRun();
    BotPlayer::SetReportSink(nullptr);
    return s;
}

void BM_Soak(benchmark::State& state, RunOptions o) {
    Log::SetStderrLevel(LogLevel::Warning);
    const int levels = LevelsToPlay();
    SoakFigures s;
    double wall = 0.0;
    for (auto _ : state) {
        const std::string dir = NewTempDir("tt-soak");
        const auto t0 = std::chrono::steady_clock::now();
        o.contentDir = ShippedContent();
        o.dataDir = dir;
        s = PlaySoak(levels, o);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::filesystem::remove_all(dir);
    }
    Log::SetStderrLevel(LogLevel::Info);
    if (s.levels < levels) state.SkipWithError("the run stopped before every level had ended");
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["levels"] = s.levels;
    state.counters["wins"] = s.wins;
    state.counters["last_level"] = s.lastLevel;
    state.counters["error_lines"] = s.errors;
    state.counters["sim_s"] = static_cast<double>(s.frames) * kFrameSeconds;
    state.counters["wall_s"] = wall;
    state.counters["rss_warm_MB"] = static_cast<double>(s.rssWarm) / kMB;
    state.counters["rss_half_MB"] = static_cast<double>(s.rssHalf) / kMB;
    state.counters["rss_end_MB"] = static_cast<double>(s.rssEnd) / kMB;
    state.counters["rss_max_after_warm_MB"] = s.rssAfterWarm.max / kMB;
    state.counters["live_menu_min"] = s.liveAtMenu.min;
    state.counters["live_menu_max"] = s.liveAtMenu.max;
    state.counters["settled_menu_min"] = s.settledAtMenu.min;
    state.counters["settled_menu_max"] = s.settledAtMenu.max;
    state.counters["largest_pool"] = s.largestPool;
}

// Registered at start-up only when TT_SOAK=1, so a plain run of every benchmark leaves it out.
[[maybe_unused]] const bool kSoakRegistered = [] {
    const char* on = std::getenv("TT_SOAK");
    if (!on || std::string(on) != "1") return false;
    RunOptions fresh;
    fresh.seed = 1;
    RunOptions idle;
    idle.seed = 1;
    idle.level = 11;
    idle.strategy = BotStrategy::Idle;
    benchmark::RegisterBenchmark("BM_Soak/greedy_fresh_save", BM_Soak, fresh)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_Soak/idle_level11", BM_Soak, idle)->Iterations(1)->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
}  // namespace tt
