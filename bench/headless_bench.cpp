// Headless throughput: a whole level played by the greedy bot, from a fresh record at that level
// to its level_end, in process. The figure that matters is sim_seconds_per_second (simulated
// game seconds per wall-clock second on one core; the game wants at least 300). Loading the
// scene is left out of the timing: only the frames of play count.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bot_level_run.h"

namespace tt {
namespace {

constexpr uint64_t kSeed = 1;

void BM_HeadlessBotLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    bench::BotLevelRun run;
    int64_t frames = 0;
    double simSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool started = run.Start(level, kSeed);
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the main scene did not load");
            break;
        }
        run.PlayToEnd();
        state.PauseTiming();
        if (!run.ended()) {
            state.SkipWithError("the level did not end");
            break;
        }
        frames += run.frames();
        simSeconds += run.simSeconds();
        if (!run.reports().empty()) state.SetLabel(run.reports().back());
        run.Finish();
        state.ResumeTiming();
    }
    using benchmark::Counter;
    state.counters["frames"] = Counter(static_cast<double>(frames), Counter::kAvgIterations);
    state.counters["sim_seconds"] = Counter(simSeconds, Counter::kAvgIterations);
    state.counters["sim_seconds_per_second"] = Counter(simSeconds, Counter::kIsRate);
}
BENCHMARK(BM_HeadlessBotLevel)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tt
