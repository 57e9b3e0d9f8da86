#include <SDL.h>

#include "platform/audio/audio_format.h"
#include "platform/audio/device_output.h"
#include "platform/audio/mixer.h"

namespace tt {
namespace {

class SdlAudioOutput final : public IAudioOutput {
public:
    ~SdlAudioOutput() override { Close(); }

    bool Open(Mixer& mixer, std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio device (") + SDL_GetError() + ")";
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = kAudioSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kAudioChannels;
        want.samples = kDeviceBufferFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = &mixer;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            error = std::string("no audio device (") + SDL_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        if (device_ == 0) return;
        // Waits for a running callback to return: the mixer is not touched after this.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // The audio thread. Mixer::Render neither allocates nor locks.
    static void SDLCALL Callback(void* userdata, Uint8* stream, int bytes) {
        static_cast<Mixer*>(userdata)->Render(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(kAudioChannels * sizeof(float)));
    }

    SDL_AudioDeviceID device_ = 0;  // open from Open to Close
};

}  // namespace

std::unique_ptr<IAudioOutput> MakeDeviceAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace tt
