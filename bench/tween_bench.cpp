// Per-frame cost of running tweens: many float tweens, each on a value inside its own owner (as
// canvas-group fades and image fills are), stepped one frame per iteration.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/tween/tweens.h"

namespace tt {
namespace {

struct FadeTarget : Component {
    float alpha = 0.0f;
};

// One engine frame with `n` running float tweens; ns_per_tween is the frame's time divided by n
// (the frame's own fixed cost, with no components to update, is included).
void BM_FloatTweens64k(benchmark::State& state) {
    Engine::ResetForTesting();
    const int n = static_cast<int>(state.range(0));
    // Grouped under panels of a thousand, as UI elements are (and so that tearing the scene down
    // stays quick).
    std::vector<FadeTarget*> targets;
    targets.reserve(static_cast<size_t>(n));
    GameObject* panel = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 1000 == 0) panel = GameObject::CreateLive("panel");
        GameObject* element = GameObject::Create("element");
        targets.push_back(element->AddComponent<FadeTarget>());
        Engine::MakeLive(element, panel->transform());
    }
    // Long enough that none ends while the benchmark runs.
    for (FadeTarget* t : targets) Tweens::Alpha(t, &t->alpha, 1.0f, 1.0e6f);
    Engine::Frame(1.0 / 60.0);
    for (auto _ : state) {
        Engine::Frame(1.0 / 60.0);
        benchmark::DoNotOptimize(targets.back()->alpha);
    }
    if (Tweens::ActiveCount() != static_cast<size_t>(n)) state.SkipWithError("a tween ended early");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::ResetForTesting();
}
BENCHMARK(BM_FloatTweens64k)->Arg(64000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt
