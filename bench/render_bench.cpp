// Frame cost of the renderer at the heaviest moment of the heaviest level: level index 11 played
// in process by the greedy bot (as `towertide --headless --bot --level 11 --levels 1` plays it)
// up to the frame with the most enemies in view, then drawn offscreen at 540 x 960 on Mesa's
// software renderer. The goal is a median frame of at most 16.7 ms (60 frames per second).
//
// Rows:
// - BM_RenderPeakDraw/samples:N: the draw alone into a framebuffer of N samples per pixel,
//   finished (glFinish); no resolve and no read-back. This is what a window pays per frame
//   before the swap: hardware draws 4x, a software renderer none (FrameSamples()), so both rows
//   run everywhere to show what the samples cost.
// - BM_RenderPeakToPixels: the whole offscreen path of a render test at the renderer's sample
//   count (framebuffers made, drawn, resolved where multisampled, read back to memory).
// - BM_PlayPeakFrame: one frame of logic plus its draw at the renderer's sample count, for the
//   frames that follow the peak.
// Counters: draw_calls, instances (mesh instances), triangles and ui_quads of the last drawn
// frame, the samples per pixel of the row and the enemies in view. The label names the OpenGL
// renderer the figures came from.
//
// What must stay true: the draw rows never step the game, so every iteration draws the same
// frame; each row rebuilds the peak itself, since other benchmarks reset the engine in between.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bot_level_run.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/gl.h"
#include "platform/render/offscreen.h"
#include "platform/render/scene_renderer.h"
#include "units/enemy_unit.h"

namespace tt {
namespace {

constexpr int kLevel = 11;
constexpr uint64_t kSeed = 1;
constexpr int kW = 540;
constexpr int kH = 960;
constexpr int kSmooth = 4;        // the samples of a window on graphics hardware
constexpr int kPlayFrames = 120;  // frames of the logic row: two seconds after the peak

// The software renderer is chosen before any OpenGL context exists (at static initialisation,
// before the benchmarks run); an explicit choice in the environment is kept.
const bool gSoftwareGl = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    return true;
}();

int EnemiesInView() {
    const Camera* cam = Camera::main();
    if (!cam) return 0;
    int n = 0;
    for (EnemyUnit* e : Engine::FindObjectsOfType<EnemyUnit>()) {
        if (e->IsDead) continue;
        const glm::vec3 p = cam->WorldToScreenPoint(e->transform()->position());
        n += p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(Screen::width) &&
             p.y <= static_cast<float>(Screen::height);
    }
    return n;
}

// The level played to its peak: the first frame with the most enemies in view.
class PeakLevel {
public:
    // Plays the level to the peak frame (found once, by a first full play); false on failure.
    bool Reach(std::string* error) {
        if (peakFrame_ < 0 && !FindPeak(error)) return false;
        if (!run_.Start(kLevel, kSeed)) return Fail(error, "the main scene did not load");
        while (run_.frames() < peakFrame_)
            if (!run_.Step()) return Fail(error, "the level ended before its peak");
        return true;
    }
    bool Step() { return run_.Step(); }
    void Finish() { run_.Finish(); }
    int peakEnemies() const { return peakEnemies_; }

private:
    static bool Fail(std::string* error, const char* what) {
        *error = what;
        return false;
    }
    bool FindPeak(std::string* error) {
        if (!run_.Start(kLevel, kSeed)) return Fail(error, "the main scene did not load");
        while (run_.Step()) {
            const int n = EnemiesInView();
            if (n > peakEnemies_) {
                peakEnemies_ = n;
                peakFrame_ = run_.frames();
            }
        }
        if (!run_.ended()) return Fail(error, "the level did not end");
        return peakFrame_ >= 0 || Fail(error, "no enemy came into view");
    }

    bench::BotLevelRun run_;
    int64_t peakFrame_ = -1;  // frames played from the start to the peak
    int peakEnemies_ = 0;     // enemies in view at the peak
};

PeakLevel& Peak() {
    static PeakLevel peak;
    return peak;
}

// Draws the scene into the bound target and waits for the renderer to finish it. The Screen is
// the target's size while drawing (cameras and canvases take their layout from it).
void DrawAndWait(render::SceneRenderer* renderer) {
    render::ScreenSizeScope keep;
    Screen::SetSize(kW, kH);
    renderer->Draw(kW, kH);
    render::gl::Finish();
}

// The renderer, the level at its peak and the label; false (the row skipped) on failure.
render::SceneRenderer* Prepare(benchmark::State& state) {
    render::SceneRenderer* renderer = render::AcquireRenderer();
    if (!renderer) {
        state.SkipWithError("no OpenGL context");
        return nullptr;
    }
    std::string error;
    if (!Peak().Reach(&error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    const auto* name = render::gl::GetString(GL_RENDERER);
    state.SetLabel(name ? reinterpret_cast<const char*>(name) : "unknown renderer");
    return renderer;
}

void Report(benchmark::State& state, const render::SceneRenderer* renderer, int samples, int enemies) {
    const render::DrawStats& s = renderer->lastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["samples"] = samples;
    state.counters["enemies_in_view"] = enemies;
}

void BM_RenderPeakDraw(benchmark::State& state) {
    render::SceneRenderer* renderer = Prepare(state);
    if (!renderer) return;
    const int samples = static_cast<int>(state.range(0));
    render::FrameTarget target;
    if (!target.Make(kW, kH, samples)) {
        state.SkipWithError("cannot make the framebuffer");
        return;
    }
    render::gl::BindFramebuffer(GL_FRAMEBUFFER, target.drawFbo());
    DrawAndWait(renderer);  // warms the buffers up, as the frames before it would have
    for (auto _ : state) DrawAndWait(renderer);
    if (!render::CheckGlErrors("the draw benchmark")) state.SkipWithError("OpenGL errors");
    Report(state, renderer, samples, Peak().peakEnemies());
    Peak().Finish();
}
BENCHMARK(BM_RenderPeakDraw)->ArgName("samples")->Arg(kSmooth)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderPeakToPixels(benchmark::State& state) {
    render::SceneRenderer* renderer = Prepare(state);
    if (!renderer) return;
    std::vector<uint8_t> rgba;
    std::string error;
    for (auto _ : state) {
        if (!render::RenderToPixels(kW, kH, rgba, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    Report(state, renderer, render::FrameSamples(), Peak().peakEnemies());
    Peak().Finish();
}
BENCHMARK(BM_RenderPeakToPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayPeakFrame(benchmark::State& state) {
    render::SceneRenderer* renderer = Prepare(state);
    if (!renderer) return;
    const int samples = render::FrameSamples();
    render::FrameTarget target;
    if (!target.Make(kW, kH, samples)) {
        state.SkipWithError("cannot make the framebuffer");
        return;
    }
    render::gl::BindFramebuffer(GL_FRAMEBUFFER, target.drawFbo());
    for (auto _ : state) {
        if (!Peak().Step()) {
            state.SkipWithError("the level ended");
            break;
        }
        DrawAndWait(renderer);
    }
    Report(state, renderer, samples, EnemiesInView());
    Peak().Finish();
}
BENCHMARK(BM_PlayPeakFrame)->Iterations(kPlayFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tt
