/*
 * Reaches twenty separately named clip lists by number through one table of member pointers, which
 * lookup and JSON reading share. Position N of the table has to hold _clipsArray_N, because
 * ReadFields builds the key from the position and GetSoundArray selects by it.
 */
#include "core/config_audio.h"

namespace tt {
namespace {

using ClipField = std::vector<std::string> AudioConfiguration::*;

// Slot N of the sound index is the field _clipsArray_N.
constexpr std::array<ClipField, AudioConfiguration::kSoundArrayCount> kClipFields{
    &AudioConfiguration::_clipsArray_0,  &AudioConfiguration::_clipsArray_1,  &AudioConfiguration::_clipsArray_2,
    &AudioConfiguration::_clipsArray_3,  &AudioConfiguration::_clipsArray_4,  &AudioConfiguration::_clipsArray_5,
    &AudioConfiguration::_clipsArray_6,  &AudioConfiguration::_clipsArray_7,  &AudioConfiguration::_clipsArray_8,
    &AudioConfiguration::_clipsArray_9,  &AudioConfiguration::_clipsArray_10, &AudioConfiguration::_clipsArray_11,
    &AudioConfiguration::_clipsArray_12, &AudioConfiguration::_clipsArray_13, &AudioConfiguration::_clipsArray_14,
    &AudioConfiguration::_clipsArray_15, &AudioConfiguration::_clipsArray_16, &AudioConfiguration::_clipsArray_17,
    &AudioConfiguration::_clipsArray_18, &AudioConfiguration::_clipsArray_19,
};

}  // namespace

const std::vector<std::string>* AudioConfiguration::GetSoundArray(int soundIndex) const {
    // Tested before the cast, since a negative int would become a huge index; 19 is the last slot
    // and 20 gives nullptr.
    if (soundIndex < 0 || soundIndex >= kSoundArrayCount) return nullptr;
    // The pointer leads into this asset and dies with it when set_instance or a reset replaces the
    // instance.
    return &(this->*kClipFields[static_cast<std::size_t>(soundIndex)]);
}

void AudioConfiguration::ReadFields(JsonFields& in) {
    // For i = 7 the key "_clipsArray_7" fills the field of that name.
    for (std::size_t i = 0; i < kClipFields.size(); ++i)
        in.Read("_clipsArray_" + std::to_string(i), this->*kClipFields[i]);
}

}  // namespace tt
