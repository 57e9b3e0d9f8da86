// The cost of one simulation frame at the busiest moment of a level: the whole engine frame
// without a renderer (input and the bot's gestures, game logic, physics steps, timed sequences,
// tweens, deferred destruction), timed over the frames around the one with the most enemies alive.
//
// The peak is found by playing the seeded bot run once until its first level ends; every timed
// run then replays the same run to just before the peak (untimed) and times the window. A replay
// that does not reach the peak in the same state as the search reports an error instead of a
// figure.
//
//   build/towertide_bench --benchmark_filter=BM_SimFramePeak
//
// Goals: at most 2 ms per frame at the peak of level index 11, at most 10 ms at the peak of the
// overload level (level index 11 made heavier, written at run time into a temporary content tree).
// OverloadFireRateX10 also multiplies the towers' rate per soldier by ten: a harsher case, for
// comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "bench/game_run.h"
#include "platform/engine/log.h"

namespace tt {
namespace {

using namespace gamerun;

constexpr int kLevelIndex = 11;
constexpr uint64_t kSeed = 1;
// Two seconds of play centred on the peak.
constexpr int kWindowFrames = 120;
// A first level that has not ended by then is stuck; the search stops there.
constexpr int64_t kSearchFrames = 60 * 300;

// A temporary folder removed when the benchmark binary exits.
struct TempDir {
    explicit TempDir(const char* prefix) : path(NewTempDir(prefix)) {}
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TempDir& Scratch() {
    static TempDir dir("tt-simframe");
    return dir;
}

enum class Load { Shipped, Overload, OverloadFireRateX10 };

// The content tree to play: the shipped one, or an overload copy (each written once).
std::string ContentFor(Load load) {
    if (load == Load::Shipped) return ShippedContent();
    static std::map<Load, std::string> written;
    auto it = written.find(load);
    if (it != written.end()) return it->second;
    OverloadFactors factors;
    if (load == Load::OverloadFireRateX10) factors.fireRate = 10.0f;
    const std::string to = Scratch().path + "/content-" + std::to_string(static_cast<int>(load));
    WriteOverloadContent(ShippedContent(), to, kLevelIndex, factors);
    return written.emplace(load, to).first->second;
}

RunOptions OptionsFor(Load load) {
    static int runs = 0;
    RunOptions o;
    o.contentDir = ContentFor(load);
    o.dataDir = Scratch().path + "/data-" + std::to_string(++runs);
    o.seed = kSeed;
    o.level = kLevelIndex;
    return o;
}

int EnemiesAlive() {
    GameManager* gm = GameManager::instance();
    LevelManager* level = gm ? gm->currentLevelManager.get() : nullptr;
    return level && level->EnemySpawner ? static_cast<int>(level->EnemySpawner->AllEnemies().size()) : 0;
}

struct Peak {
    int64_t frame = -1;  // frames after the run started
    int enemies = 0;     // alive at that frame
    uint64_t hash = 0;   // the scene's state hash at that frame
};

// Plays the run until its first level ends; the first frame with the most enemies alive.
Peak FindPeak(Load load) {
    int ended = 0;
    BotPlayer::SetReportSink([&ended](const std::string&) { ++ended; });
    StartRun(OptionsFor(load));
    Peak peak;
    for (int64_t f = 1; f <= kSearchFrames && ended == 0; ++f) {
        Frame();
        const int alive = EnemiesAlive();
        if (alive > peak.enemies) peak = {f, alive, Engine::StateHash()};
    }
    EndRun();
    BotPlayer::SetReportSink(nullptr);
    return peak;
}

const Peak& PeakOf(Load load) {
    static std::map<Load, Peak> peaks;
    auto it = peaks.find(load);
    if (it == peaks.end()) it = peaks.emplace(load, FindPeak(load)).first;
    return it->second;
}

// Shots fired in the window: projectiles seen for the first time.
struct ShotCounter {
    std::unordered_set<uint64_t> seen;
    void Look() {
        for (Projectile* p : Engine::FindObjectsOfType<Projectile>()) {
            const Handle h = p->handle();
            seen.insert(static_cast<uint64_t>(h.index) << 32 | h.generation);
        }
    }
};

void BM_SimFramePeak(benchmark::State& state, Load load) {
    Log::SetStderrLevel(LogLevel::Warning);
    const Peak& peak = PeakOf(load);
    if (peak.frame < 0) {
        state.SkipWithError("no enemy was ever alive");
        return;
    }
    BotPlayer::SetReportSink([](const std::string&) {});
    StartRun(OptionsFor(load));
    const int64_t first = std::max<int64_t>(1, peak.frame - kWindowFrames / 2);
    int64_t f = 1;
    for (; f < first; ++f) Frame();
    ShotCounter shots;
    shots.Look();  // what is already flying was fired before the window
    const size_t shotsBefore = shots.seen.size();

    double enemies = 0, soldiers = 0, projectiles = 0, flying = 0, worst = 0;
    bool reachedPeak = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (f == peak.frame) reachedPeak = Engine::StateHash() == peak.hash;
        ++f;
        const Census c = TakeCensus();
        enemies += c.enemiesAlive;
        soldiers += c.soldiers();
        projectiles += c.projectiles;
        flying += c.projectilesFlying;
        shots.Look();
    }
    const double n = static_cast<double>(state.iterations());
    const double windowSeconds = n * kFrameSeconds;
    EndRun();
    BotPlayer::SetReportSink(nullptr);
    Log::SetStderrLevel(LogLevel::Info);
    if (!reachedPeak) {
        state.SkipWithError("the replay did not reach the peak in the searched state");
        return;
    }
    state.counters["peak_frame"] = static_cast<double>(peak.frame);
    state.counters["peak_enemies"] = peak.enemies;
    state.counters["enemies"] = enemies / n;
    state.counters["soldiers"] = soldiers / n;
    state.counters["projectiles"] = projectiles / n;
    state.counters["projectiles_flying"] = flying / n;
    state.counters["shots_per_s"] = static_cast<double>(shots.seen.size() - shotsBefore) / windowSeconds;
    state.counters["frame_max_ms"] = worst * 1e3;
}

BENCHMARK_CAPTURE(BM_SimFramePeak, Level11, Load::Shipped)
    ->Iterations(kWindowFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimFramePeak, Overload, Load::Overload)
    ->Iterations(kWindowFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimFramePeak, OverloadFireRateX10, Load::OverloadFireRateX10)
    ->Iterations(kWindowFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt
