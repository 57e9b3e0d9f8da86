#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_format.h"

namespace tt {
namespace {

constexpr float kRate = static_cast<float>(kAudioSampleRate);
constexpr int8_t kRest = INT8_MIN;
constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point

// Seconds of the ramps. Switches are quick but never instant (an instant jump clicks); the
// music comes back from a duck slowly so the end of the duck is not heard as an event.
constexpr float kBusSwitchSeconds = 0.01f;
constexpr float kMasterSeconds = 0.05f;
constexpr float kMuteSeconds = 0.03f;
constexpr float kDuckAttackSeconds = 0.04f;
constexpr float kDuckReleaseSeconds = 0.8f;
// A voice that gives its place to a newer one of its sound fades out this fast.
constexpr float kStealSeconds = 0.005f;
// Level of a soft step against an accented one.
constexpr float kSoftAccent = 0.55f;

// The key's major pentatonic scale over two octaves, in semitones from the root: any of its
// notes sounds well over the pieces' chords, so a drawn tune is never sour.
constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
constexpr int kScaleSize = static_cast<int>(std::size(kScale));
// The tune's next move in scale steps: mostly small steps, sometimes a leap or a repeat.
constexpr int kMelodyMoves[] = {-2, -1, -1, 0, 1, 1, 2, -1, 1};

float PerFrame(float seconds) { return 1.0f / (seconds * kRate); }

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t NextRandom(uint64_t& s) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
}

// A float in [0, 1).
float Unit(uint64_t& s) { return static_cast<float>(NextRandom(s) >> 40) / 16777216.0f; }

// The equal-power pan law: the sum of the channels' powers stays the same across the field.
void PanGains(float pan, float gain, float& l, float& r) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * (std::numbers::pi_v<float> / 4.0f);
    l = std::cos(angle) * gain;
    r = std::sin(angle) * gain;
}

// The crossfade's curve: equal power, so the middle of a change is not a dip.
float FadeCurve(float x) { return std::sin(x * (std::numbers::pi_v<float> / 2.0f)); }

bool PitchClassInChord(int semitones, const std::vector<int>& chord) {
    for (int c : chord)
        if (((semitones - c) % 12 + 12) % 12 == 0) return true;
    return false;
}

}  // namespace

Mixer::Mixer(const SoundBank& bank, const MusicScore* score, uint64_t seed, MixerSettings initial)
    : bank_(bank), score_(score) {
    uint64_t s = seed;
    spreadRng_ = SplitMix(s) | 1u;
    const float bus = PerFrame(kBusSwitchSeconds);
    effectsGain_ = {initial.effectsOn ? 1.0f : 0.0f, initial.effectsOn ? 1.0f : 0.0f, bus, bus};
    musicGain_ = {initial.musicOn ? 1.0f : 0.0f, initial.musicOn ? 1.0f : 0.0f, bus, bus};
    const float volume = std::clamp(initial.masterVolume, 0.0f, 1.0f);
    master_ = {volume, volume, PerFrame(kMasterSeconds), PerFrame(kMasterSeconds)};
    mute_ = {1.0f, 1.0f, PerFrame(kMuteSeconds), PerFrame(kMuteSeconds)};
    duck_ = {1.0f, 1.0f, PerFrame(kDuckReleaseSeconds), PerFrame(kDuckAttackSeconds)};
    for (int v = 0; v < kMusicVariantCount; ++v) {
        MusicPlayer& p = players_[static_cast<size_t>(v)];
        p.piece = score_ ? &score_->pieces[static_cast<size_t>(v)] : nullptr;
        p.rng = SplitMix(s) | 1u;
        const float fade = score_ ? PerFrame(std::max(score_->crossfade, 0.01f)) : 1.0f;
        p.fade = {0.0f, 0.0f, fade, fade};
    }
}

// ---- commands --------------------------------------------------------------------------------

// Before the first frame is rendered nothing sounds yet, so the settings a session starts with
// hold at once instead of ramping in from the defaults.
void Mixer::Set(Ramp& ramp, float target) {
    ramp.target = target;
    if (!rendered_) ramp.value = target;
}

void Mixer::Apply(const AudioCommand& c) {
    switch (c.kind) {
        case AudioCommand::Kind::Play: Play(c); break;
        case AudioCommand::Kind::SetBusOn:
            Set(c.bus == AudioBus::Effects ? effectsGain_ : musicGain_, c.on ? 1.0f : 0.0f);
            break;
        case AudioCommand::Kind::SetMasterVolume: Set(master_, std::clamp(c.gain, 0.0f, 1.0f)); break;
        case AudioCommand::Kind::SetMuted: Set(mute_, c.on ? 0.0f : 1.0f); break;
        case AudioCommand::Kind::Duck:
            duck_.target = std::min(duck_.target, std::clamp(c.gain, 0.0f, 1.0f));
            duckHold_ = std::max(duckHold_, static_cast<int64_t>(c.seconds * kRate));
            break;
        case AudioCommand::Kind::SetMusic:
            for (int v = 0; v < kMusicVariantCount; ++v)
                players_[static_cast<size_t>(v)].fade.target = v == static_cast<int>(c.variant) ? 1.0f : 0.0f;
            break;
        case AudioCommand::Kind::StopMusic:
            for (MusicPlayer& p : players_) p.fade.target = 0.0f;
            break;
        case AudioCommand::Kind::SetRise: rise_ = c.on; break;
    }
}

float Mixer::NextSpread() { return Unit(spreadRng_) * 2.0f - 1.0f; }

void Mixer::Play(const AudioCommand& c) {
    // Nothing new starts on a switched-off bus: what the player turned off stays silent.
    if (effectsGain_.target <= 0.0f || c.sound < 0 || c.sound >= bank_.size()) return;
    const RenderedSound& sound = bank_.at(c.sound);
    const SoundSettings& s = sound.settings;
    // Both spreads are drawn for every play, so the generator's sequence depends only on the
    // plays and not on which of them found a voice.
    const float rate = c.pitch * SemitonesToRatio(NextSpread() * s.pitchSpread);
    const float gain = c.gain * DbToGain(NextSpread() * s.gainSpread);
    if (PlayingVoicesOf(c.sound) >= std::max(s.voiceLimit, 1)) {
        Voice* oldest = nullptr;
        for (int i = 0; i < kEffectVoices; ++i) {
            Voice& v = voices_[static_cast<size_t>(i)];
            if (v.data && v.sound == c.sound && v.levelStep >= 0.0f && (!oldest || v.serial < oldest->serial))
                oldest = &v;
        }
        if (oldest) oldest->levelStep = -PerFrame(kStealSeconds);
    }
    if (Voice* v = TakeVoice(0, kEffectVoices)) StartVoice(*v, c.sound, gain, c.pan, c.panTo, rate, 0);
}

// A free voice in [first, first + count), else the oldest one fading out, else the oldest.
Mixer::Voice* Mixer::TakeVoice(int first, int count) {
    Voice* oldestFading = nullptr;
    Voice* oldest = nullptr;
    for (int i = first; i < first + count; ++i) {
        Voice& v = voices_[static_cast<size_t>(i)];
        if (!v.data) return &v;
        if (v.levelStep < 0.0f && (!oldestFading || v.serial < oldestFading->serial)) oldestFading = &v;
        if (!oldest || v.serial < oldest->serial) oldest = &v;
    }
    return oldestFading ? oldestFading : oldest;
}

void Mixer::StartVoice(Voice& v, int sound, float gain, float pan, float panTo, float rate, uint8_t group) {
    const RenderedSound& s = bank_.at(sound);
    v = Voice{};
    v.data = s.samples.data();
    v.length = static_cast<uint32_t>(s.samples.size());
    v.step = static_cast<uint64_t>(std::max(rate, 0.01f) * kFixedOne);
    v.sound = sound;
    v.group = group;
    v.serial = serial_++;
    v.gain = gain;
    v.pan = pan;
    const double frames = static_cast<double>(v.length) * kFixedOne / static_cast<double>(v.step);
    v.panStep = frames > 1.0 ? static_cast<float>((panTo - pan) / frames) : 0.0f;
}

// ---- rendering -------------------------------------------------------------------------------

void Mixer::Render(float* out, int frames) {
    for (AudioCommand c; queue_.Pop(c);) Apply(c);
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        RenderBlock(out + 2 * done, n);
        done += n;
    }
    framesRendered_.store(framesRendered_.load(std::memory_order_relaxed) + static_cast<uint64_t>(frames),
                          std::memory_order_relaxed);
}

void Mixer::RenderBlock(float* out, int frames) {
    // A switched-off effects bus that has faded out drops its voices: switched on again, it
    // starts from silence, not with the tails of what played before.
    if (effectsGain_.target <= 0.0f && effectsGain_.value <= 0.0f)
        for (int i = 0; i < kEffectVoices; ++i) voices_[static_cast<size_t>(i)].data = nullptr;
    UpdatePieces();
    std::fill_n(effectsBus_.begin(), 2 * frames, 0.0f);
    for (auto& bus : musicBus_) std::fill_n(bus.begin(), 2 * frames, 0.0f);
    for (MusicPlayer& p : players_) AdvanceMusic(p, frames);
    for (Voice& v : voices_) {
        if (!v.data) continue;
        float* bus = v.group == 0 ? effectsBus_.data() : musicBus_[static_cast<size_t>(v.group - 1)].data();
        MixVoice(v, bus, frames);
    }
    const float musicLevel = score_ ? score_->gain : 1.0f;
    if (duckHold_ > 0) duckHold_ -= frames;
    else duck_.target = 1.0f;
    for (int i = 0; i < frames; ++i) {
        const float fx = effectsGain_.Next();
        const float music = musicGain_.Next() * duck_.Next() * musicLevel;
        const float master = master_.Next() * mute_.Next();
        const float menu = FadeCurve(players_[0].fade.Next()) * music;
        const float play = FadeCurve(players_[1].fade.Next()) * music;
        for (int ch = 0; ch < 2; ++ch) {
            const int k = 2 * i + ch;
            const float sum = effectsBus_[static_cast<size_t>(k)] * fx + musicBus_[0][static_cast<size_t>(k)] * menu +
                              musicBus_[1][static_cast<size_t>(k)] * play;
            out[k] = sum * master;
        }
    }
    limiter_.Process(out, frames);
    rendered_ = true;
}

void Mixer::MixVoice(Voice& v, float* bus, int frames) {
    int i = 0;
    if (v.delay > 0) {
        const int wait = static_cast<int>(std::min<uint32_t>(v.delay, static_cast<uint32_t>(frames)));
        v.delay -= static_cast<uint32_t>(wait);
        i = wait;
        if (i >= frames) return;
    }
    const int n = frames - i;
    if (v.releaseIn >= 0) {
        v.releaseIn -= n;
        if (v.releaseIn < 0 && v.levelStep >= 0.0f) v.levelStep = v.releaseStep;
    }
    const float levelEnd = std::clamp(v.level + v.levelStep * static_cast<float>(n), 0.0f, 1.0f);
    const float panEnd = v.pan + v.panStep * static_cast<float>(n);
    float l0 = v.lastL, r0 = v.lastR;
    if (!v.started) PanGains(v.pan, v.gain * v.level, l0, r0);
    float l1 = 0.0f, r1 = 0.0f;
    PanGains(panEnd, v.gain * levelEnd, l1, r1);
    const float dl = (l1 - l0) / static_cast<float>(n), dr = (r1 - r0) / static_cast<float>(n);
    const float* data = v.data;
    const uint64_t last = static_cast<uint64_t>(v.length - 1) << 32;
    uint64_t pos = v.pos;
    float gl = l0, gr = r0;
    bool ended = false;
    for (int k = i; k < frames; ++k) {
        if (pos >= last) {
            ended = true;
            break;
        }
        const uint32_t idx = static_cast<uint32_t>(pos >> 32);
        const float frac = static_cast<float>(pos & 0xFFFFFFFFull) * (1.0f / 4294967296.0f);
        const float s = data[idx] + frac * (data[idx + 1] - data[idx]);
        bus[2 * k] += s * gl;
        bus[2 * k + 1] += s * gr;
        gl += dl;
        gr += dr;
        pos += v.step;
    }
    v.pos = pos;
    v.level = levelEnd;
    v.pan = panEnd;
    v.lastL = l1;
    v.lastR = r1;
    v.started = true;
    if (ended || levelEnd <= 0.0f) v.data = nullptr;
}

// ---- music -----------------------------------------------------------------------------------

// A piece runs while it is chosen or still fading out, and only while the music bus is on: a
// switched-off bus stops every piece (nothing is rendered for nobody), and switching it back on
// starts the chosen piece from its beginning.
void Mixer::UpdatePieces() {
    const bool musicOff = musicGain_.target <= 0.0f && musicGain_.value <= 0.0f;
    for (int v = 0; v < kMusicVariantCount; ++v) {
        MusicPlayer& p = players_[static_cast<size_t>(v)];
        if (musicOff || (p.running && p.fade.value <= 0.0f && p.fade.target <= 0.0f)) {
            StopPiece(p, v);
            continue;
        }
        if (!p.running && p.fade.target > 0.0f && musicGain_.target > 0.0f) StartPiece(p);
    }
}

void Mixer::StartPiece(MusicPlayer& p) {
    if (!p.piece || p.piece->chords.empty() || !score_) return;
    p.running = true;
    p.framesToStep = 0.0;
    p.step = 0;
    p.bar = 0;
    p.pass = 0;
    p.arp.fill(0);
    MakeMelodies(p);
}

void Mixer::StopPiece(MusicPlayer& p, int variant) {
    p.running = false;
    p.fade.value = 0.0f;
    p.risen = false;
    p.transpose = 0;
    p.tempoFactor = 1.0f;
    for (int i = kEffectVoices; i < kEffectVoices + kMusicVoices; ++i)
        if (voices_[static_cast<size_t>(i)].group == 1 + variant) voices_[static_cast<size_t>(i)].data = nullptr;
}

double Mixer::FramesPerStep(const MusicPlayer& p) const {
    const double beatsPerSecond = p.piece->tempo * p.tempoFactor / 60.0;
    return kRate / (beatsPerSecond * 4.0);
}

void Mixer::AdvanceMusic(MusicPlayer& p, int frames) {
    if (!p.running) return;
    while (p.framesToStep < frames) {
        const int offset = std::clamp(static_cast<int>(std::ceil(p.framesToStep)), 0, frames - 1);
        if (p.step == 0) StartBar(p);
        PlayStep(p, offset);
        NextStep(p);
        p.framesToStep += FramesPerStep(p);
    }
    p.framesToStep -= frames;
}

// The rise takes hold (or lets go) on a bar line, where a change of key sounds intended.
void Mixer::StartBar(MusicPlayer& p) {
    p.risen = rise_ && score_ && &p == &players_[static_cast<size_t>(MusicVariant::Play)];
    p.transpose = p.risen ? score_->riseTranspose : 0;
    p.tempoFactor = p.risen ? score_->riseTempo : 1.0f;
}

void Mixer::NextStep(MusicPlayer& p) {
    if (++p.step < kStepsPerBar) return;
    p.step = 0;
    if (++p.bar < static_cast<int>(std::min<size_t>(p.piece->chords.size(), kMaxBars))) return;
    p.bar = 0;
    // A new tune every second pass keeps the loop from wearing thin.
    if (++p.pass % 2 == 0) MakeMelodies(p);
}

void Mixer::PlayStep(MusicPlayer& p, int offset) {
    const std::vector<int>& chord = p.piece->chords[static_cast<size_t>(p.bar)];
    const int tracks = static_cast<int>(std::min<size_t>(p.piece->tracks.size(), kMaxTracks));
    for (int t = 0; t < tracks; ++t) {
        const MusicTrack& track = p.piece->tracks[static_cast<size_t>(t)];
        const uint8_t accent = track.steps[static_cast<size_t>(p.step)];
        if (accent == 0 || (track.riseOnly && !p.risen) || chord.empty()) continue;
        switch (track.kind) {
            case TrackKind::Chord:
                for (int note : chord) PlayNote(p, track, note, accent, offset);
                break;
            case TrackKind::Bass: PlayNote(p, track, chord.front(), accent, offset); break;
            case TrackKind::Arp: {
                int& next = p.arp[static_cast<size_t>(t)];
                PlayNote(p, track, chord[static_cast<size_t>(next) % chord.size()], accent, offset);
                next = (next + 1) % static_cast<int>(chord.size());
                break;
            }
            case TrackKind::Melody: {
                const int8_t note =
                    p.melody[static_cast<size_t>(t)][static_cast<size_t>(p.bar * kStepsPerBar + p.step)];
                if (note != kRest) PlayNote(p, track, note, accent, offset);
                break;
            }
            case TrackKind::Hit: PlayNote(p, track, INT32_MIN, accent, offset); break;
        }
    }
}

// `note` is in semitones from the root; INT32_MIN plays the instrument at its own pitch.
void Mixer::PlayNote(MusicPlayer& p, const MusicTrack& track, int note, uint8_t accent, int offset) {
    const MusicInstrument& inst = score_->instruments[static_cast<size_t>(track.instrument)];
    if (inst.sounds.empty()) return;
    size_t nearest = 0;
    float rate = 1.0f;
    if (note != INT32_MIN) {
        const int midi = p.piece->root + note + track.transpose + p.transpose;
        for (size_t i = 1; i < inst.notes.size(); ++i)
            if (std::abs(inst.notes[i] - midi) < std::abs(inst.notes[nearest] - midi)) nearest = i;
        rate = SemitonesToRatio(static_cast<float>(midi - inst.notes[nearest]));
    }
    const float level =
        track.gain * (accent >= 2 ? 1.0f : kSoftAccent) /
        (track.kind == TrackKind::Chord
             ? std::sqrt(static_cast<float>(std::max<size_t>(p.piece->chords[static_cast<size_t>(p.bar)].size(), 1)))
             : 1.0f);
    Voice* v = TakeVoice(kEffectVoices, kMusicVoices);
    const uint8_t group = static_cast<uint8_t>(1 + (&p - players_.data()));
    StartVoice(*v, inst.sounds[nearest], level, track.pan, track.pan, rate, group);
    v->delay = static_cast<uint32_t>(offset);
    v->releaseStep = -PerFrame(std::max(track.release, 0.005f));
    if (track.noteSteps > 0.0f) v->releaseIn = static_cast<int64_t>(track.noteSteps * FramesPerStep(p));
}

// Draws each Melody track's tune for the whole loop: bars one and two, bar three repeating
// bar one, bar four an answer (and so on for longer loops), each bar starting on a note of its
// chord, the rest moving through the scale mostly by steps.
void Mixer::MakeMelodies(MusicPlayer& p) {
    const int bars = static_cast<int>(std::min<size_t>(p.piece->chords.size(), kMaxBars));
    const int tracks = static_cast<int>(std::min<size_t>(p.piece->tracks.size(), kMaxTracks));
    for (int t = 0; t < tracks; ++t) {
        const MusicTrack& track = p.piece->tracks[static_cast<size_t>(t)];
        auto& tune = p.melody[static_cast<size_t>(t)];
        tune.fill(kRest);
        if (track.kind != TrackKind::Melody) continue;
        int pos = kScaleSize / 2;
        for (int bar = 0; bar < bars; ++bar) {
            if (bar % 4 == 2) {
                std::copy_n(tune.begin() + (bar - 2) * kStepsPerBar, kStepsPerBar, tune.begin() + bar * kStepsPerBar);
                continue;
            }
            const std::vector<int>& chord = p.piece->chords[static_cast<size_t>(bar)];
            bool first = true;
            for (int s = 0; s < kStepsPerBar; ++s) {
                const uint8_t mark = track.steps[static_cast<size_t>(s)];
                const float chance = mark >= 2 ? std::min(1.0f, track.density * 1.5f) : track.density;
                if (mark == 0 || Unit(p.rng) >= chance) continue;
                if (first) {
                    int best = pos;
                    for (int i = 0; i < kScaleSize; ++i)
                        if (PitchClassInChord(kScale[i], chord) &&
                            (!PitchClassInChord(kScale[best], chord) || std::abs(i - pos) < std::abs(best - pos)))
                            best = i;
                    pos = best;
                    first = false;
                } else {
                    const int move = kMelodyMoves[NextRandom(p.rng) % std::size(kMelodyMoves)];
                    pos = std::clamp(pos + move, 0, kScaleSize - 1);
                }
                tune[static_cast<size_t>(bar * kStepsPerBar + s)] = static_cast<int8_t>(kScale[pos]);
            }
        }
    }
}

// ---- views -----------------------------------------------------------------------------------

int Mixer::ActiveVoices(AudioBus bus) const {
    int n = 0;
    const int first = bus == AudioBus::Effects ? 0 : kEffectVoices;
    const int count = bus == AudioBus::Effects ? kEffectVoices : kMusicVoices;
    for (int i = first; i < first + count; ++i) n += voices_[static_cast<size_t>(i)].data ? 1 : 0;
    return n;
}

int Mixer::PlayingVoicesOf(int sound) const {
    int n = 0;
    for (int i = 0; i < kEffectVoices; ++i) {
        const Voice& v = voices_[static_cast<size_t>(i)];
        n += v.data && v.sound == sound && v.levelStep >= 0.0f ? 1 : 0;
    }
    return n;
}

}  // namespace tt
