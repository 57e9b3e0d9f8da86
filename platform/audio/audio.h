#pragma once
// The engine's sound service, the one door game code uses for sound. Start makes a mixer over
// the rendered assets and opens an output; every call after that is one command into the
// mixer's queue, so the game thread never waits on the audio thread. Before Start, after Stop,
// or when no output could be opened, every call does nothing and costs next to nothing: the
// game plays on silently.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_content.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

namespace tt {

class Audio {
public:
    // Opens `output` on a new mixer seeded with `seed` (the pitch spread and the music's tunes
    // come from it, never from the game's generator). An offline output renders at the end of
    // every engine frame, in game time counted from this call. False when the output cannot be
    // opened: the reason goes to `error` when given, else into one warning line of the log, and
    // the game goes on without sound.
    static bool Start(std::shared_ptr<const AudioAssets> assets, std::unique_ptr<IAudioOutput> output, uint64_t seed,
                      MixerSettings settings = {}, std::string* error = nullptr);
    // Closes the output (an offline output renders up to this moment first).
    static void Stop();
    static bool running();
    // The output renders in game time (a file or memory), not to a device.
    static bool offline();

    // A number that is new at every successful Start and 0 while not running: what was looked
    // up with FindSound holds as long as it stays the same.
    static uint64_t session();
    // The bank's index of the sound named `name`; -1 when not running or when there is none.
    static int FindSound(std::string_view name);

    // One play of `sound`: its level times `gain`, panned from `pan` to `panTo` over its
    // length (-1 left .. 1 right), its pitch times `pitch`.
    static void Play(int sound, float gain = 1.0f, float pan = 0.0f, float panTo = 0.0f, float pitch = 1.0f);
    static void SetBusOn(AudioBus bus, bool on);
    static void SetMasterVolume(float volume);
    // Silences everything (the application is paused) until unmuted.
    static void SetMuted(bool muted);
    // Holds the music at `gain` (0..1) for `seconds`, then lets it come back.
    static void Duck(float gain, float seconds);
    // Crossfades to `variant`; it starts from its beginning if it was not playing.
    static void SetMusic(MusicVariant variant);
    static void StopMusic();
    // The play piece rises from its next bar on (the last wave), or comes back down.
    static void SetRise(bool on);

    // Commands dropped because the queue was full since Start.
    static uint64_t droppedCommands();
    // The running mixer, for tests of an offline output on the game thread; null otherwise.
    static Mixer* mixerForTesting();
    // Renders an offline output up to now (the frame hook does it at every frame's end).
    static void FlushForTesting();
};

}  // namespace tt
