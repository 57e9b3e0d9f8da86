#include "platform/audio/sound_bank.h"

namespace tt {

int SoundBank::Add(RenderedSound sound) {
    // The mixer reads one sample past its position to interpolate; a silent last sample makes
    // that read safe and the end click-free.
    if (sound.samples.empty() || sound.samples.back() != 0.0f) sound.samples.push_back(0.0f);
    sounds_.push_back(std::move(sound));
    return size() - 1;
}

int SoundBank::Find(std::string_view name) const {
    for (int i = 0; i < size(); ++i)
        if (sounds_[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

}  // namespace tt
