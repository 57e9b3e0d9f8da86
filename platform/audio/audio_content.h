#pragma once
// The sound content: content/audio/<name>.json describes one sound effect as synthesizer
// layers and how it is played; content/audio/music.json holds the music's instruments and its
// two pieces. Reading checks every value the way all content is checked: a wrong type, an
// impossible value, an unknown key or a missing or unexpected file throws a ContentError whose
// one line names the file, the key and the reason. Rendering turns the checked definitions
// into the bank the mixer plays (all synthesis happens there, once, at start-up).
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/music_score.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/synth.h"

namespace tt {

// The file name of the music within the audio folder; no sound may take this name.
inline constexpr std::string_view kMusicFileName = "music";

struct SoundDefinition {
    std::string name;  // the file's name without ".json"
    std::string file;  // the file read, for messages
    SoundSettings settings;
    SynthPatch patch;
};

// A music layer's pitch may follow the note it plays: then `ratio` (and `ratioTo`) give its
// frequency as a multiple of the note's, instead of the layer's own frequency in Hz.
struct InstrumentLayer {
    SynthLayer layer;
    float ratio = 0.0f;    // 0: the layer keeps its frequency in Hz
    float ratioTo = 0.0f;  // 0: no glide (or the layer's own frequencyTo)
};

struct InstrumentDefinition {
    std::string name;
    std::vector<int> notes;  // MIDI notes it is rendered at, ascending
    std::vector<InstrumentLayer> layers;
};

struct AudioDefinitions {
    std::vector<SoundDefinition> sounds;            // in the order of the names asked for
    std::vector<InstrumentDefinition> instruments;  // in file order; tracks refer to them by index
    MusicScore score;                               // instruments without sounds yet
    bool hasMusic = false;                          // music.json exists
};

// What the mixer plays: every sound rendered and normalised, the music's instruments among them.
struct AudioAssets {
    SoundBank bank;
    MusicScore score;
    bool hasMusic = false;
};

// Reads `folder`: one file per name in `soundNames` (each must exist), music.json when it is
// there, and nothing else (any other .json file is a mistake: no game moment plays it).
AudioDefinitions ReadAudioContent(const std::string& folder, std::span<const std::string_view> soundNames);

// Reads one sound file (named `name` in messages and in the bank).
SoundDefinition ReadSoundFile(const std::string& file, std::string name);

// Renders every sound and instrument note. Each sound's buffer is scaled so that its peak is
// its gain; each instrument note so that its peak is -6 dBFS (the track's gain sets its level).
std::shared_ptr<AudioAssets> RenderAudioAssets(const AudioDefinitions& definitions);

}  // namespace tt
