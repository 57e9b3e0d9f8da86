#pragma once
// The music as data: instruments rendered as sounds of the bank at a few pitches, and for each
// variant (the calm menu piece, the livelier play piece) a tempo, a key, one chord per bar and
// the tracks that play over them. The mixer's sequencer reads it; nothing changes it after
// start-up.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tt {

enum class MusicVariant : uint8_t { Menu, Play };
inline constexpr int kMusicVariantCount = 2;
// A bar is four beats of four steps.
inline constexpr int kStepsPerBar = 16;

enum class TrackKind : uint8_t {
    Chord,   // every note of the bar's chord at once
    Bass,    // the chord's lowest note
    Arp,     // the chord's notes one after another, upwards
    Melody,  // a tune drawn from the key's pentatonic scale by the music's own seeded generator
    Hit,     // the instrument at its own pitch (drums)
};

struct MusicTrack {
    TrackKind kind = TrackKind::Hit;
    int instrument = 0;                         // index into MusicScore::instruments
    float gain = 1.0f;                          // linear
    float pan = 0.0f;                           // -1 left .. 1 right
    int transpose = 0;                          // semitones added to every note (12: an octave up)
    std::array<uint8_t, kStepsPerBar> steps{};  // per step: 0 rest, 1 soft, 2 accented
    float density = 1.0f;                       // Melody: the chance that a marked step gets a note; in [0, 1]
    float noteSteps = 0.0f;                     // steps a note lasts before it fades; 0 lets the sound run out
    float release = 0.05f;                      // seconds of that fade
    bool riseOnly = false;                      // sounds only while the music rises (the last wave)
};

struct MusicPiece {
    float tempo = 100.0f;                  // beats per minute
    int root = 60;                         // MIDI note of the key's root (60 is middle C)
    std::vector<std::vector<int>> chords;  // one per bar: semitones from the root, lowest first
    std::vector<MusicTrack> tracks;
};

struct MusicInstrument {
    std::string name;
    std::vector<int> notes;   // the MIDI notes it was rendered at, ascending
    std::vector<int> sounds;  // the bank's sound for each of those notes
};

struct MusicScore {
    std::vector<MusicInstrument> instruments;
    std::array<MusicPiece, kMusicVariantCount> pieces;  // by MusicVariant
    float gain = 1.0f;                                  // linear: the level of all music against the effects
    float crossfade = 1.5f;                             // seconds of a change from one piece to the other
    int riseTranspose = 2;                              // semitones the play piece climbs in the last wave
    float riseTempo = 1.06f;                            // the play piece's tempo factor in the last wave
};

}  // namespace tt
