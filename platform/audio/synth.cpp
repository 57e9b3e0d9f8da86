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

    // Adds the layer into `out`, which holds at least count() samples. Works a control step at
    // a time: the tones of a step first, then the filter, then the envelope.
    void AddInto(float* out) {
        float freq = l_.frequency;
        std::array<float, kControlStep> block{};
        std::array<float, kControlStep> cycles{};  // each sample's frequency in cycles per sample
        for (int start = 0; start < count_; start += kControlStep) {
            const int n = std::min(kControlStep, count_ - start);
            for (int i = 0; i < n; ++i) {
                cycles[static_cast<size_t>(i)] = freq / kRate;
                if (start + i < slideSamples_) freq *= slideFactor_;
            }
            block.fill(0.0f);
            const float share = static_cast<float>(start) / static_cast<float>(count_);
            if (l_.waveform == Waveform::Noise) {
                for (int i = 0; i < n; ++i) block[static_cast<size_t>(i)] = Noise();
            } else {
                AddTones(block, cycles, n, l_.fmIndex + (l_.fmIndexTo - l_.fmIndex) * share);
            }
            if (l_.filter != FilterKind::None) {
                filter_.Tune(CutoffAt(share), l_.resonance);
                for (int i = 0; i < n; ++i)
                    block[static_cast<size_t>(i)] = filter_.Process(l_.filter, block[static_cast<size_t>(i)]);
            }
            const float env0 = EnvelopeAt(l_, start) * l_.gain;
            const float env1 = EnvelopeAt(l_, start + n) * l_.gain;
            for (int i = 0; i < n; ++i)
                out[start + i] +=
                    block[static_cast<size_t>(i)] * (env0 + (env1 - env0) * static_cast<float>(i) / kControlStep);
        }
    }

private:
    using Block = std::array<float, kControlStep>;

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

    // The phase modulator's offset for each sample of the block, in cycles.
    void Modulation(Block& mod, const Block& cycles, int n, float fmIndex) {
        const auto& table = SineTable();
        for (int i = 0; i < n; ++i) {
            modPhase_ = Wrap01(modPhase_ + cycles[static_cast<size_t>(i)] * l_.fmRatio);
            mod[static_cast<size_t>(i)] = fmIndex * Sine01(table, modPhase_) / (2.0f * std::numbers::pi_v<float>);
        }
    }

    // Every tone of the layer, one waveform loop per tone; a tone above the highest frequency
    // the rate can carry stays silent.
    void AddTones(Block& block, const Block& cycles, int n, float fmIndex) {
        const auto& table = SineTable();
        Block mod{};
        const bool modulated = l_.fmRatio > 0.0f;
        if (modulated) Modulation(mod, cycles, n, fmIndex);
        for (Tone& t : tones_) {
            float phase = t.phase;
            for (int i = 0; i < n; ++i) {
                const float dt = cycles[static_cast<size_t>(i)] * t.ratio;
                phase += dt;
                if (phase >= 1.0f) phase -= 1.0f;
                if (dt >= 0.5f) continue;
                float v = 0.0f;
                switch (l_.waveform) {
                    case Waveform::Sine:
                        v = Sine01(table, modulated ? Wrap01(phase + mod[static_cast<size_t>(i)]) : phase);
                        break;
                    case Waveform::Triangle: v = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
                    case Waveform::Saw: v = 2.0f * phase - 1.0f - PolyBlep(phase, dt); break;
                    case Waveform::Square: {
                        const float half = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
                        v = (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(half, dt);
                        break;
                    }
                    case Waveform::Noise: break;
                }
                block[static_cast<size_t>(i)] += t.gain * v;
            }
            t.phase = phase;
        }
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
