// The sound's costs: the mixer per second of audio with 32 effects sounding (and with the play
// piece over them), rendered in the sound card's callback size; and the synthesizer's start-up,
// every effect rendered from its content, and the music's instrument notes besides.
//
// What must stay true:
// - The mixer benchmarks keep exactly 32 effect voices sounding through every block: a voice
//   that ends is replaced at the next callback, as a busy level's arrows replace each other.
// - Reading the content is outside the start-up figure of the synthesizer; it has its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/game_run.h"
#include "platform/audio/audio_content.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/device_output.h"
#include "platform/audio/mixer.h"
#include "services/audio_manager.h"

namespace tt {
namespace {

const AudioDefinitions& Definitions() {
    static const AudioDefinitions defs = ReadAudioContent(gamerun::ShippedContent() + "/audio", GameSoundNames());
    return defs;
}

const AudioAssets& Assets() {
    static const std::shared_ptr<AudioAssets> assets = RenderAudioAssets(Definitions());
    return *assets;
}

// Tops the effects up to `voices` with the shipped sounds in turn.
void KeepVoices(Mixer& m, int voices, int& next) {
    const int sounds = static_cast<int>(GameSoundNames().size());
    for (int missing = voices - m.ActiveVoices(AudioBus::Effects); missing > 0; --missing) {
        AudioCommand c;
        c.sound = next++ % sounds;
        c.pan = static_cast<float>(next % 7) / 3.5f - 1.0f;
        c.panTo = -c.pan;
        m.Send(c);
    }
}

// One second of audio per iteration, in device callbacks; state.range(0) effects, and the play
// piece when state.range(1) is 1.
void BM_MixerSecond(benchmark::State& state) {
    const AudioAssets& assets = Assets();
    const int voices = static_cast<int>(state.range(0));
    Mixer m(assets.bank, &assets.score, 1);
    if (state.range(1)) {
        AudioCommand music;
        music.kind = AudioCommand::Kind::SetMusic;
        music.variant = MusicVariant::Play;
        m.Send(music);
    }
    std::vector<float> buffer(2 * kDeviceBufferFrames);
    int next = 0;
    constexpr int kCallbacks = kAudioSampleRate / kDeviceBufferFrames;
    int64_t voiceFrames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCallbacks; ++i) {
            KeepVoices(m, voices, next);
            m.Render(buffer.data(), kDeviceBufferFrames);
            voiceFrames += static_cast<int64_t>(m.ActiveVoices(AudioBus::Effects)) * kDeviceBufferFrames;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["voices_mean"] =
        benchmark::Counter(static_cast<double>(voiceFrames) /
                           (static_cast<double>(state.iterations()) * kCallbacks * kDeviceBufferFrames));
    state.counters["music_voices"] = benchmark::Counter(m.ActiveVoices(AudioBus::Music));
    state.SetLabel("one iteration = 1 s of audio; time/1 s = share of one core");
}
BENCHMARK(BM_MixerSecond)->Args({32, 0})->Args({32, 1})->Args({64, 1})->Unit(benchmark::kMicrosecond);

// Every effect of content/audio rendered and normalised (what start-up does for the effects).
void BM_SynthStartupEffects(benchmark::State& state) {
    AudioDefinitions effects = Definitions();
    effects.instruments.clear();
    effects.hasMusic = false;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto assets = RenderAudioAssets(effects);
        seconds = 0.0;
        for (int i = 0; i < assets->bank.size(); ++i)
            seconds += assets->bank.at(i).samples.size() / double(kAudioSampleRate);
        benchmark::DoNotOptimize(assets.get());
    }
    state.counters["sounds"] = benchmark::Counter(static_cast<double>(effects.sounds.size()));
    state.counters["audio_seconds"] = benchmark::Counter(seconds);
}
BENCHMARK(BM_SynthStartupEffects)->Unit(benchmark::kMillisecond);

// The whole bank as start-up renders it: the effects and every instrument note of the music.
void BM_SynthStartupAll(benchmark::State& state) {
    double seconds = 0.0;
    int sounds = 0;
    for (auto _ : state) {
        const auto assets = RenderAudioAssets(Definitions());
        seconds = 0.0;
        sounds = assets->bank.size();
        for (int i = 0; i < sounds; ++i) seconds += assets->bank.at(i).samples.size() / double(kAudioSampleRate);
        benchmark::DoNotOptimize(assets.get());
    }
    state.counters["sounds"] = benchmark::Counter(sounds);
    state.counters["audio_seconds"] = benchmark::Counter(seconds);
}
BENCHMARK(BM_SynthStartupAll)->Unit(benchmark::kMillisecond);

// Reading and checking the 21 files of content/audio.
void BM_ReadAudioContent(benchmark::State& state) {
    for (auto _ : state) {
        const AudioDefinitions defs = ReadAudioContent(gamerun::ShippedContent() + "/audio", GameSoundNames());
        benchmark::DoNotOptimize(&defs);
    }
}
BENCHMARK(BM_ReadAudioContent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt
