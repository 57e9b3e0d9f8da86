#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_format.h"

namespace tt {
namespace {

constexpr float kRate = static_cast<float>(kAudioSampleRate);
// Slow-moving values (envelope, cutoff, modulation depth) are computed every this many samples
// and interpolated in between; 1/3 ms is far below what an ear can follow.
constexpr int kControlStep = 16;
// The filter's cutoff stays below this share of the sample rate, where the filter is stable.
constexpr float kMaxCutoffShare = 0.45f;

constexpr int kSineTableSize = 4096;

// One period of a sine over [0, 1) with one extra entry, so interpolation never wraps.
const std::array<float, kSineTableSize + 1>& SineTable() {
    static const std::array<float, kSineTableSize + 1> table = [] {
        std::array<float, kSineTableSize + 1> t{};
        for (int i = 0; i <= kSineTableSize; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineTableSize));
        return t;
    }();
    return table;
}

float Wrap01(float phase) { return phase - std::floor(phase); }

// Samples that `seconds` take, rounded up; a rounding error of the float sum of a layer's times
// (0.2 + 0.1 giving 0.30000001) must not add a sample.
int SamplesOf(float seconds) { return static_cast<int>(std::ceil(seconds * kRate - 1e-3f)); }

// sin(2 pi phase) for a phase in [0, 1).
float Sine01(const std::array<float, kSineTableSize + 1>& table, float phase) {
    const float x = phase * static_cast<float>(kSineTableSize);
    const int i = std::min(static_cast<int>(x), kSineTableSize - 1);
    const float f = x - static_cast<float>(i);
    return table[static_cast<size_t>(i)] + f * (table[static_cast<size_t>(i) + 1] - table[static_cast<size_t>(i)]);
}

// The correction that takes the step out of a naive saw or square (polynomial band limiting):
// without it, high notes fold back as harsh inharmonic tones.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Tone {
    float ratio;      // multiple of the layer's frequency
    float gain;       // weight in the layer's sum
    float phase = 0;  // in [0, 1)
};

// A state-variable filter in trapezoidal form: stable while the cutoff moves.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;  // the two integrators' states
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;

    void Tune(float cutoff, float q) {
        const float g = std::tan(std::numbers::pi_v<float> * std::min(cutoff, kRate * kMaxCutoffShare) / kRate);
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float Process(FilterKind kind, float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (kind) {
            case FilterKind::LowPass: return v2;
            case FilterKind::BandPass: return v1;
            case FilterKind::HighPass: return x - k * v1 - v2;
            case FilterKind::None: break;
        }
        return x;
    }
};

// The envelope's level `i` samples into the layer.
float EnvelopeAt(const SynthLayer& l, int i) {
    const float t = static_cast<float>(i) / kRate;
    if (t < l.attack) return t / l.attack;
    const float intoDecay = t - l.attack - l.hold;
    if (intoDecay <= 0.0f) return 1.0f;
    const float u = std::min(intoDecay / l.decay, 1.0f);
    return std::pow(1.0f - u, l.decayShape);
}

class LayerRenderer {
public:
    LayerRenderer(const SynthLayer& layer, uint32_t noiseSeed) : l_(layer), noise_(noiseSeed | 1u) {
        tones_.push_back({1.0f, 1.0f});
        for (const Partial& p : l_.partials) tones_.push_back({p.ratio, p.gain});
        count_ = SamplesOf(l_.attack + l_.hold + l_.decay);
        const bool slides = l_.frequencyTo > 0.0f && l_.slideTime > 0.0f;
        slideSamples_ = slides ? static_cast<int>(l_.slideTime * kRate) : 0;
        slideFactor_ =
            slides ? std::pow(l_.frequencyTo / l_.frequency, 1.0f / static_cast<float>(slideSamples_)) : 1.0f;
    }

    int count() const { return count_; }

    // Adds the layer into `out`, which holds at least count() samples.
    void AddInto(float* out) {
        float freq = l_.frequency;
        for (int block = 0; block < count_; block += kControlStep) {
            const int end = std::min(block + kControlStep, count_);
            const float env0 = EnvelopeAt(l_, block) * l_.gain;
            const float env1 = EnvelopeAt(l_, end) * l_.gain;
            const float share = static_cast<float>(block) / static_cast<float>(count_);
            if (l_.filter != FilterKind::None) filter_.Tune(CutoffAt(share), l_.resonance);
            const float index = l_.fmIndex + (l_.fmIndexTo - l_.fmIndex) * share;
            for (int i = block; i < end; ++i) {
                const float env = env0 + (env1 - env0) * static_cast<float>(i - block) / kControlStep;
                float s = l_.waveform == Waveform::Noise ? Noise() : Tones(freq, index);
                if (l_.filter != FilterKind::None) s = filter_.Process(l_.filter, s);
                out[i] += s * env;
                if (i < slideSamples_) freq *= slideFactor_;
            }
        }
    }

private:
    float CutoffAt(float share) const {
        if (l_.cutoffTo <= 0.0f) return l_.cutoff;
        return l_.cutoff * std::pow(l_.cutoffTo / l_.cutoff, share);
    }

    float Noise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<float>(noise_) * (2.0f / 4294967295.0f) - 1.0f;
    }

    float Tones(float freq, float fmIndex) {
        const auto& table = SineTable();
        float sum = 0.0f;
        if (l_.fmRatio > 0.0f) {
            modPhase_ = Wrap01(modPhase_ + freq * l_.fmRatio / kRate);
        }
        const float modulation =
            l_.fmRatio > 0.0f ? fmIndex * Sine01(table, modPhase_) / (2.0f * std::numbers::pi_v<float>) : 0.0f;
        for (Tone& t : tones_) {
            const float dt = freq * t.ratio / kRate;
            t.phase = Wrap01(t.phase + dt);
            if (dt >= 0.5f) continue;  // above the highest frequency the rate can carry
            sum += t.gain * Wave(table, t.phase, dt, modulation);
        }
        return sum;
    }

    float Wave(const std::array<float, kSineTableSize + 1>& table, float phase, float dt, float modulation) const {
        switch (l_.waveform) {
            case Waveform::Sine: return Sine01(table, Wrap01(phase + modulation));
            case Waveform::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
            case Waveform::Saw: return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
            case Waveform::Square:
                return (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(Wrap01(phase + 0.5f), dt);
            case Waveform::Noise: break;
        }
        return 0.0f;
    }

    const SynthLayer& l_;
    std::vector<Tone> tones_;  // the layer's own tone first, then its partials
    uint32_t noise_;           // the noise generator's state; never 0
    float modPhase_ = 0.0f;    // the phase modulator's phase, in [0, 1)
    Svf filter_;
    int count_ = 0;             // samples from the layer's start to the end of its envelope
    int slideSamples_ = 0;      // samples over which the frequency glides
    float slideFactor_ = 1.0f;  // the frequency's factor per sample during the glide
};

}  // namespace

float SynthPatch::Length() const {
    float end = 0.0f;
    for (const SynthLayer& l : layers) end = std::max(end, l.EndTime());
    return end;
}

std::vector<float> RenderPatch(const SynthPatch& patch) {
    // One sample more than the longest layer: the buffer always ends in silence.
    std::vector<float> out(static_cast<size_t>(SamplesOf(patch.Length())) + 1, 0.0f);
    uint32_t seed = 0x9E3779B9u;
    for (const SynthLayer& layer : patch.layers) {
        LayerRenderer renderer(layer, seed);
        seed = seed * 747796405u + 2891336453u;
        const size_t start = static_cast<size_t>(std::lround(layer.delay * kRate));
        if (start >= out.size()) continue;
        const size_t room = out.size() - 1 - start;
        if (static_cast<size_t>(renderer.count()) > room) {
            std::vector<float> tmp(static_cast<size_t>(renderer.count()), 0.0f);
            renderer.AddInto(tmp.data());
            for (size_t i = 0; i < room; ++i) out[start + i] += tmp[i];
        } else {
            renderer.AddInto(out.data() + start);
        }
    }
    out.back() = 0.0f;
    return out;
}

float PeakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace tt
