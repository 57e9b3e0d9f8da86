// Per-frame cost of the engine core: calling Update on many components, and broadcasting on
// the event bus.
#include <benchmark/benchmark.h>

#include "core/game_state.h"
#include "core/messenger.h"
#include "platform/engine/engine.h"

namespace tt {
namespace {

struct Ticker : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct Idle : Component {};

// One frame with `n` components that update and as many that do nothing; the time per
// iteration divided by n is the cost of one call (items per second in the report).
void BM_FrameUpdateCalls(benchmark::State& state) {
    Engine::ResetForTesting();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::CreateLive("ticker");
        go->AddComponent<Ticker>();
        go->AddComponent<Idle>();
    }
    Engine::Frame(1.0 / 60.0);  // first frame runs Start
    for (auto _ : state) Engine::Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::ResetForTesting();
}
BENCHMARK(BM_FrameUpdateCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Listener {
    int calls = 0;
    void OnState(GameState, GameState) { ++calls; }
};

// A state-change broadcast to `n` listeners (the game has about ten).
void BM_BroadcastStateChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Listener> listeners(static_cast<size_t>(n));
    for (auto& l : listeners) Messenger<GameState, GameState>::AddListener("BenchStateChange", &l, &Listener::OnState);
    for (auto _ : state)
        Messenger<GameState, GameState>::Broadcast("BenchStateChange", GameState::Menu, GameState::Gameplay);
    for (auto& l : listeners)
        Messenger<GameState, GameState>::RemoveListener("BenchStateChange", &l, &Listener::OnState);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BroadcastStateChange)->Arg(10)->Arg(100);

}  // namespace
}  // namespace tt
