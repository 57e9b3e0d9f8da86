// Heap allocations of the audio thread's work: Mixer::Render with effects starting, stopping and
// giving way to each other, the play piece sequencing its notes (its tunes redrawn every second
// pass), the buses switched and the music ducked, crossfaded and risen. It must allocate
// nothing: the audio callback runs on a thread that may not wait for the heap's lock.
//
// Counter: allocs over the whole measured stretch (60 s of audio per iteration).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc/alloc_counter.h"
#include "bench/game_run.h"
#include "platform/audio/audio_content.h"
#include "platform/audio/device_output.h"
#include "platform/audio/mixer.h"
#include "services/audio_manager.h"

namespace tt {
namespace {

AudioCommand Kind(AudioCommand::Kind kind, bool on = false) {
    AudioCommand c;
    c.kind = kind;
    c.on = on;
    c.gain = 0.3f;
    c.seconds = 0.5f;
    return c;
}

void BM_MixerRenderAllocations(benchmark::State& state) {
    const auto assets = RenderAudioAssets(ReadAudioContent(gamerun::ShippedContent() + "/audio", GameSoundNames()));
    Mixer m(assets->bank, &assets->score, 1);
    std::vector<float> buffer(2 * kDeviceBufferFrames);
    constexpr int kCallbacksPerSecond = 48000 / kDeviceBufferFrames;
    uint64_t allocs = 0;
    int next = 0;
    for (auto _ : state) {
        alloc::Start();
        for (int second = 0; second < 60; ++second) {
            AudioCommand music = Kind(AudioCommand::Kind::SetMusic);
            music.variant = second % 20 < 10 ? MusicVariant::Play : MusicVariant::Menu;
            m.Send(music);
            m.Send(Kind(AudioCommand::Kind::SetRise, second % 8 >= 4));
            if (second % 5 == 0) m.Send(Kind(AudioCommand::Kind::Duck));
            m.Send(Kind(AudioCommand::Kind::SetBusOn, second % 15 != 7));
            for (int i = 0; i < kCallbacksPerSecond; ++i) {
                AudioCommand play;
                play.sound = next++ % assets->bank.size();
                m.Send(play);
                m.Render(buffer.data(), kDeviceBufferFrames);
            }
        }
        allocs += alloc::Stop().calls;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs));
}
BENCHMARK(BM_MixerRenderAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt
