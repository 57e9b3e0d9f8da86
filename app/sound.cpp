#include "app/sound.h"

#include <memory>

#include "platform/audio/audio.h"
#include "platform/engine/paths.h"
#include "services/audio_manager.h"
#if TT_HAVE_AUDIO_DEVICE
#include "platform/audio/device_output.h"
#endif

namespace tt {

AudioDefinitions ReadSoundContent() { return ReadAudioContent(Paths::ContentPath() + "/audio", GameSoundNames()); }

bool StartSound(const AudioDefinitions& content, const std::string& wavFile, bool device, uint64_t seed,
                std::string& error) {
    std::unique_ptr<IAudioOutput> output;
    if (!wavFile.empty()) output = std::make_unique<WavFileOutput>(wavFile);
#if TT_HAVE_AUDIO_DEVICE
    else if (device) output = MakeDeviceAudioOutput();
#else
    (void)device;
#endif
    if (!output) return true;
    // The sound's own generator: derived from the run's seed, never drawing from the game's.
    const uint64_t soundSeed = seed ^ 0x50554E44u;
    // A missing sound card is only a warning; a file asked for and not written is an error.
    return Audio::Start(RenderAudioAssets(content), std::move(output), soundSeed, {},
                        wavFile.empty() ? nullptr : &error) ||
           wavFile.empty();
}

void StopSound() { Audio::Stop(); }

}  // namespace tt
