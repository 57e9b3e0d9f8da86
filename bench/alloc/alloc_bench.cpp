// Heap allocations per frame in steady play. A frame may allocate for what the rules create on
// purpose (enemies, projectiles, top segments, lines, coins and what comes with them); a frame
// in which nothing appeared or went away should allocate nothing, and the menu, where nothing
// spawns at all, must stay at 0.
//
// Counters (per measured frame): allocs_per_frame and bytes_per_frame over every frame of play,
// and quiet_allocs_per_frame and quiet_bytes_per_frame over the quiet frames alone (no scene
// object was created, destroyed, activated or deactivated). Run with TT_ALLOC_BACKTRACE=1 and a
// filter on one benchmark to see where each counted allocation comes from.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc/alloc_counter.h"
#include "bench/bot_level_run.h"
#include "core/game_manager.h"

namespace tt {
namespace {

constexpr uint64_t kSeed = 1;
// Frames the menu and a level run before counting starts: first-frame calls, pools filling,
// the castle's first soldiers, containers reaching their working size.
constexpr int kMenuWarmupFrames = 120;
constexpr int kPlayWarmupFrames = 300;

// Which objects are in the scene and which of them are active. Two equal signatures around a
// frame mean nothing spawned, despawned or was destroyed in it.
struct SceneSignature {
    uint64_t objects = 0;    // live scene objects, active or not
    uint64_t activeSum = 0;  // sum of the addresses of the active ones: changes when the set does
    bool operator==(const SceneSignature&) const = default;
};

void AddTree(const GameObject* go, SceneSignature& s) {
    ++s.objects;
    if (go->activeInHierarchy()) s.activeSum += reinterpret_cast<uintptr_t>(go);
    for (const Transform* child : go->transform()->children()) AddTree(child->gameObject(), s);
}

SceneSignature Signature() {
    SceneSignature s;
    for (const GameObject* root : Engine::Roots()) AddTree(root, s);
    return s;
}

// Frames counted so far and what they allocated.
struct FrameTally {
    uint64_t frames = 0;
    uint64_t calls = 0;
    uint64_t bytes = 0;
    uint64_t maxCalls = 0;  // the most allocations of one frame
    void Add(const alloc::Counts& c) {
        ++frames;
        calls += c.calls;
        bytes += c.bytes;
        if (c.calls > maxCalls) maxCalls = c.calls;
    }
};

// One frame with counting on; a run's frame when `run` is given, else a bare engine frame.
alloc::Counts CountedFrame(bench::BotLevelRun* run = nullptr) {
    alloc::Start();
    if (run) run->Step();
    else Engine::Frame(kHeadlessFrameSeconds);
    return alloc::Stop();
}

void Report(benchmark::State& state, const char* prefix, const FrameTally& t) {
    using benchmark::Counter;
    const double n = t.frames ? static_cast<double>(t.frames) : 1.0;
    const std::string p(prefix);
    state.counters[p + "frames"] = Counter(static_cast<double>(t.frames));
    state.counters[p + "allocs_per_frame"] = Counter(static_cast<double>(t.calls) / n);
    state.counters[p + "bytes_per_frame"] = Counter(static_cast<double>(t.bytes) / n);
    state.counters[p + "max_allocs_in_a_frame"] = Counter(static_cast<double>(t.maxCalls));
}

bool InGameplay() {
    const GameManager* gm = GameManager::instance();
    return gm && gm->gameState() == GameState::Gameplay;
}

// The main scene on its menu, nobody touching it: one iteration is one frame.
void BM_MenuFrameAllocations(benchmark::State& state) {
    bench::BotLevelRun run;
    if (!run.Start(0, kSeed, /*withBot=*/false)) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    for (int i = 0; i < kMenuWarmupFrames; ++i) run.Step();
    FrameTally all;
    for (auto _ : state) all.Add(CountedFrame());
    Report(state, "", all);
    if (all.calls != 0) state.SetLabel("the menu frame allocates");
}
BENCHMARK(BM_MenuFrameAllocations);

// A whole level played by the greedy bot: every frame of play after the warm-up is counted,
// up to the moment the level ends. One iteration is one level.
void BM_LevelFrameAllocations(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    bench::BotLevelRun run;
    FrameTally all;
    FrameTally quiet;
    for (auto _ : state) {
        if (!run.Start(level, kSeed)) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        int playFrames = 0;
        while (!run.ended() && run.frames() < bench::kMaxLevelFrames) {
            if (!InGameplay() || playFrames < kPlayWarmupFrames) {
                if (InGameplay()) ++playFrames;
                run.Step();
                continue;
            }
            const SceneSignature before = Signature();
            const alloc::Counts c = CountedFrame(&run);
            // The frame that ends the level builds the result screen; it is not steady play.
            if (!InGameplay()) break;
            all.Add(c);
            const bool isQuiet = Signature() == before;
            if (isQuiet) quiet.Add(c);
            alloc::MarkFrame(isQuiet ? "quiet" : "busy");
        }
        run.Finish();
    }
    Report(state, "", all);
    Report(state, "quiet_", quiet);
}
BENCHMARK(BM_LevelFrameAllocations)->Arg(4)->Arg(11)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt
