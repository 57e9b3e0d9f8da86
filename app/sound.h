#pragma once
// The run's sound: the content read and checked at start-up with every other content file, and
// the output chosen by how the game runs (a WAV file in game time, the sound card with the
// window, nothing otherwise).
#include <cstdint>
#include <string>

#include "platform/audio/audio_content.h"

namespace tt {

// content/audio of the content folder, checked; a fault throws ContentError.
AudioDefinitions ReadSoundContent();

// Renders the sounds and starts the output: the WAV file `wavFile` when it is not empty (false,
// with the reason in `error`, when it cannot be written), else the audio device when `device`
// (without one the game plays silently, with one warning line), else nothing at all.
bool StartSound(const AudioDefinitions& content, const std::string& wavFile, bool device, uint64_t seed,
                std::string& error);

// Ends the sound; a WAV file is complete once this returns.
void StopSound();

}  // namespace tt
