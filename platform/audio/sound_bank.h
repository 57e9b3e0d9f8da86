#pragma once
// The rendered sounds: each one a mono buffer made by the synthesizer at start-up, with the way
// the mixer plays it. The bank is filled before any output starts and never changes after, so
// the audio thread reads it without locks.
#include <string>
#include <string_view>
#include <vector>

namespace tt {

struct SoundSettings {
    float gain = 1.0f;         // linear; the buffer's peak is this
    int voiceLimit = 8;        // at most this many at once; one more takes the oldest one's place
    float pitchSpread = 0.0f;  // semitones: each play is tuned by a random amount within +-spread
    float gainSpread = 0.0f;   // dB: each play's level moves by a random amount within +-spread
};

struct RenderedSound {
    std::string name;
    std::vector<float> samples;  // mono at kAudioSampleRate, the last sample silent
    SoundSettings settings;
};

class SoundBank {
public:
    // Adds the sound and returns its index; the buffer gets a silent last sample if it lacks one.
    int Add(RenderedSound sound);
    // The index of the sound named `name`, or -1.
    int Find(std::string_view name) const;
    const RenderedSound& at(int index) const { return sounds_[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(sounds_.size()); }

private:
    std::vector<RenderedSound> sounds_;  // in the order they were added
};

}  // namespace tt
