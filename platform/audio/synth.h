#pragma once
// The game's own synthesizer. A patch is a few layers, each an oscillator (or noise) with its
// partials, a pitch glide, an optional phase modulator, a filter with a moving cutoff and an
// attack-hold-decay envelope that ends in silence. Rendering a patch gives a mono buffer at
// kAudioSampleRate that ends where its last layer's envelope ends, so no sound has an endless
// tail. The same patch always renders the same samples (noise comes from a fixed seed).
#include <cstdint>
#include <vector>

namespace tt {

enum class Waveform : uint8_t { Sine, Triangle, Square, Saw, Noise };
enum class FilterKind : uint8_t { None, LowPass, HighPass, BandPass };

// One more tone of a layer's oscillator at `ratio` times its frequency.
struct Partial {
    float ratio = 1.0f;  // multiple of the layer's frequency; above 0
    float gain = 1.0f;   // relative to the layer's own tone (which has gain 1)
};

struct SynthLayer {
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;       // Hz at the start; above 0 (ignored by noise)
    float frequencyTo = 0.0f;       // Hz reached after `slideTime`; 0 keeps `frequency`
    float slideTime = 0.0f;         // seconds of the glide, exponential in pitch; 0 with frequencyTo 0
    float gain = 1.0f;              // the layer's share of the patch; 0 or more
    float delay = 0.0f;             // seconds from the patch's start to the layer's start
    float attack = 0.002f;          // seconds of a linear rise from silence
    float hold = 0.0f;              // seconds at full level after the attack
    float decay = 0.2f;             // seconds of the fall to silence after the hold; above 0
    float decayShape = 2.0f;        // the fall is (1 - u)^decayShape: 1 linear, higher dies sooner
    std::vector<Partial> partials;  // tones added to the layer's own, same waveform
    float fmRatio = 0.0f;           // sine only: a phase modulator at this multiple of the frequency; 0 none
    float fmIndex = 0.0f;           // modulation depth (radians) at the layer's start
    float fmIndexTo = 0.0f;         // modulation depth at the layer's end (linear in between)
    FilterKind filter = FilterKind::None;
    float cutoff = 1000.0f;    // Hz at the layer's start
    float cutoffTo = 0.0f;     // Hz at the layer's end (exponential in between); 0 keeps `cutoff`
    float resonance = 0.707f;  // the filter's Q; above 0

    // Seconds from the patch's start to the end of this layer's envelope.
    float EndTime() const { return delay + attack + hold + decay; }
};

struct SynthPatch {
    std::vector<SynthLayer> layers;

    // Seconds of the longest layer; the rendered buffer is this long.
    float Length() const;
};

// The patch as mono samples at kAudioSampleRate: ceil(Length() * rate) + 1 of them, the last
// one silent. Not normalised: the caller scales it.
std::vector<float> RenderPatch(const SynthPatch& patch);

// The largest absolute sample.
float PeakOf(const std::vector<float>& samples);

}  // namespace tt
