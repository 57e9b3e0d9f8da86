#pragma once
// The mixer: voices that play the bank's sounds with their own gain, pan and pitch, on two
// buses (effects and music, each switched on and off with a short ramp), the music sequencer
// with its two pieces and their crossfade, the music's ducking under big moments, the master
// volume and mute, and the limiter at the end. Commands arrive through a single-producer queue;
// Render, on the audio thread, applies them and renders. Render never allocates, locks or
// blocks: every voice, buffer and sequencer state is fixed-size and made here.
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/command_queue.h"
#include "platform/audio/limiter.h"
#include "platform/audio/music_score.h"
#include "platform/audio/sound_bank.h"

namespace tt {

enum class AudioBus : uint8_t { Effects, Music };

struct AudioCommand {
    enum class Kind : uint8_t { Play, SetBusOn, SetMasterVolume, SetMuted, Duck, SetMusic, StopMusic, SetRise };
    Kind kind = Kind::Play;
    int32_t sound = -1;    // Play: the bank's index
    float gain = 1.0f;     // Play: level factor; SetMasterVolume: the volume; Duck: the music's gain under it
    float pan = 0.0f;      // Play: -1 left .. 1 right at the sound's start
    float panTo = 0.0f;    // Play: the pan at the sound's end (equal to pan: no glide)
    float pitch = 1.0f;    // Play: playback-rate factor (2 is an octave up)
    float seconds = 0.0f;  // Duck: how long the music stays down before it comes back
    AudioBus bus = AudioBus::Effects;           // SetBusOn
    bool on = false;                            // SetBusOn, SetMuted, SetRise
    MusicVariant variant = MusicVariant::Menu;  // SetMusic
};

// What holds from the first sample on, before any command.
struct MixerSettings {
    bool effectsOn = true;
    bool musicOn = true;
    float masterVolume = 1.0f;  // in [0, 1]
};

class Mixer {
public:
    static constexpr int kEffectVoices = 64;  // effects sounding at once, at most
    static constexpr int kMusicVoices = 32;   // music notes sounding at once, at most
    static constexpr int kBlockFrames = 128;  // frames rendered per inner step
    static constexpr int kMaxTracks = 8;      // tracks per piece the sequencer can hold
    static constexpr int kMaxBars = 8;        // chords per piece the sequencer can hold
    static constexpr size_t kQueueCapacity = 1024;

    // `bank` and `score` (may be null: no music) must outlive the mixer and stay unchanged.
    Mixer(const SoundBank& bank, const MusicScore* score, uint64_t seed, MixerSettings initial = {});

    // Game thread: queues a command; false (and the command dropped) when the queue is full.
    bool Send(const AudioCommand& command) { return queue_.Push(command); }

    // Audio thread: applies every queued command, then writes `frames` interleaved stereo
    // frames to `out`.
    void Render(float* out, int frames);

    // For tests and benchmarks, read on the thread that renders.
    int ActiveVoices(AudioBus bus) const;
    // Voices of `sound` that are playing and not fading out.
    int PlayingVoicesOf(int sound) const;
    bool musicRunning(MusicVariant variant) const { return players_[static_cast<size_t>(variant)].running; }
    // The play piece is risen (in its last wave), from the bar line after SetRise on.
    bool risen() const { return players_[static_cast<size_t>(MusicVariant::Play)].risen; }
    // Frames rendered so far; safe to read from any thread.
    uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }
    float limiterGain() const { return limiter_.gain(); }

private:
    struct Voice {
        const float* data = nullptr;       // the sound's samples; null while the voice is free
        uint32_t length = 0;               // samples in data, the last one silent
        uint64_t pos = 0;                  // read position, 32.32 fixed point
        uint64_t step = 0;                 // position advance per frame, 32.32 (the pitch)
        int32_t sound = -1;                // the bank's index
        uint8_t group = 0;                 // 0 effects; 1 + variant for the notes of a music piece
        uint32_t delay = 0;                // frames to wait before it starts (notes fall inside a block)
        uint64_t serial = 0;               // start order: the lowest is the oldest
        float gain = 1.0f;                 // level before the pan law
        float pan = 0.0f;                  // -1 .. 1 now
        float panStep = 0.0f;              // change of pan per frame (a glide along a path)
        float level = 1.0f;                // fade factor: 1 while playing, down to 0 in a release
        float levelStep = 0.0f;            // change of level per frame; negative while releasing
        int64_t releaseIn = -1;            // frames until its release starts; -1 never
        float releaseStep = 0.0f;          // the levelStep of that release
        float lastL = 0.0f, lastR = 0.0f;  // channel gains at the end of the last block
        bool started = false;              // has rendered at least one frame
    };

    // A value that moves towards its target by at most `rate` per frame, so that every switch
    // is a short ramp and never a click.
    struct Ramp {
        float value = 0.0f;
        float target = 0.0f;
        float up = 1.0f;    // largest rise per frame
        float down = 1.0f;  // largest fall per frame
        float Next() {
            const float d = target - value;
            value += d > 0.0f ? (d < up ? d : up) : (-d < down ? d : -down);
            return value;
        }
    };

    struct MusicPlayer {
        const MusicPiece* piece = nullptr;
        bool running = false;               // steps are being played
        Ramp fade;                          // 0 .. 1: the piece's share in the crossfade
        double framesToStep = 0.0;          // frames until the next step begins
        int step = 0;                       // 0 .. kStepsPerBar - 1 within the bar
        int bar = 0;                        // index into the chords
        int pass = 0;                       // times the chords have been played through since the start
        int transpose = 0;                  // semitones added now (the rise)
        bool risen = false;                 // the rise holds in this bar
        float tempoFactor = 1.0f;           // tempo factor now (the rise)
        std::array<int, kMaxTracks> arp{};  // next chord note of each Arp track
        // The tune of each Melody track: a note (semitones from the root) or kRest per step.
        std::array<std::array<int8_t, kMaxBars * kStepsPerBar>, kMaxTracks> melody{};
        uint64_t rng = 1;  // the tune's own generator
    };

    void Apply(const AudioCommand& c);
    void Play(const AudioCommand& c);
    void Set(Ramp& ramp, float target);
    void UpdatePieces();
    void StartPiece(MusicPlayer& p);
    void StopPiece(MusicPlayer& p, int variant);
    Voice* TakeVoice(int first, int count);
    void StartVoice(Voice& v, int sound, float gain, float pan, float panTo, float rate, uint8_t group);
    void RenderBlock(float* out, int frames);
    void MixVoice(Voice& v, float* bus, int frames);

    void AdvanceMusic(MusicPlayer& p, int frames);
    void PlayStep(MusicPlayer& p, int offset);
    void PlayNote(MusicPlayer& p, const MusicTrack& track, int note, uint8_t accent, int offset);
    void NextStep(MusicPlayer& p);
    void StartBar(MusicPlayer& p);
    void MakeMelodies(MusicPlayer& p);
    double FramesPerStep(const MusicPlayer& p) const;
    float NextSpread();

    const SoundBank& bank_;
    const MusicScore* score_;
    SpscQueue<AudioCommand, kQueueCapacity> queue_;
    std::array<Voice, kEffectVoices + kMusicVoices> voices_{};  // effects first, then music
    uint64_t serial_ = 0;                                       // the next voice's start order
    uint64_t spreadRng_;                                        // the pitch and gain spread's own generator
    std::array<MusicPlayer, kMusicVariantCount> players_{};
    bool rise_ = false;                        // the play piece climbs from its next bar on
    bool rendered_ = false;                    // at least one block has been rendered
    std::atomic<uint64_t> framesRendered_{0};  // written by Render only
    Ramp effectsGain_, musicGain_, master_, mute_, duck_;
    int64_t duckHold_ = 0;  // frames the music stays ducked
    std::array<float, 2 * kBlockFrames> effectsBus_{};
    std::array<std::array<float, 2 * kBlockFrames>, kMusicVariantCount> musicBus_{};
    Limiter limiter_;
};

}  // namespace tt
