/*
 * Keeps at most one sound session alive and turns each sound call into a command for its mixer.
 * Start builds the mixer and opens the output before it touches the shared state, so a failed
 * start leaves everything stopped; Stop takes the session down in the reverse order. The calls
 * fill an AudioCommand and hand it to Send, which does nothing while no mixer is set. An offline
 * output has no clock of its own, so a frame hook and Stop drive it through AdvanceOffline.
 */
#include "platform/audio/audio.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

// The mixer is given the score by pointer and the output is opened on the mixer, so the
// declaration order matters: members are destroyed from the bottom up, the output first and the
// assets last.
struct AudioState {
    std::shared_ptr<const AudioAssets> assets;  // what the mixer reads; kept alive while it runs
    std::unique_ptr<Mixer> mixer;               // set while running
    std::unique_ptr<IAudioOutput> output;       // set while running
    Engine::HookId hook = -1;                   // the end-of-frame render of an offline output
    double startSeconds = 0.0;                  // real game time at Start
    uint64_t dropped = 0;                       // commands lost to a full queue
    uint64_t session = 0;                       // 0 while stopped
    uint64_t lastSession = 0;                   // the last session handed out
};

AudioState& State() {
    static AudioState state;
    return state;
}

// A fresh run starts without sound: the engine's reset ends the last run's (after the scene,
// whose destroy callbacks may still send commands, is gone).
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] { Audio::Stop(); }), true);

void Send(const AudioCommand& c) {
    AudioState& s = State();
    if (!s.mixer) return;
    if (!s.mixer->Send(c)) ++s.dropped;
}

// Passes the total time since Start, not a step, so a second call at the same moment renders
// nothing more. Started at 2.0 s and called at 2.5 s, it asks for 0.5 s in total.
void AdvanceOffline() {
    AudioState& s = State();
    if (s.output && s.output->offline()) s.output->Advance(Time::unscaledTimeAsDouble() - s.startSeconds);
}

}  // namespace

bool Audio::Start(std::shared_ptr<const AudioAssets> assets, std::unique_ptr<IAudioOutput> output, uint64_t seed,
                  MixerSettings settings, std::string* error) {
    Stop();
    if (!assets || !output) return false;
    AudioState& s = State();
    auto mixer = std::make_unique<Mixer>(assets->bank, assets->hasMusic ? &assets->score : nullptr, seed, settings);
    std::string why;
    if (!output->Open(*mixer, why)) {
        if (error) *error = why;
        else Log::Warning("No sound: " + why + "; the game plays on silently");
        return false;
    }
    s.assets = std::move(assets);
    // Moving the pointers leaves the mixer and the score at their addresses, so what the opened
    // output and the mixer refer to stays valid.
    s.mixer = std::move(mixer);
    s.output = std::move(output);
    s.dropped = 0;
    // Counted up before use, so the first session is 1 and 0 stays free for "stopped". Stop leaves
    // lastSession alone, so a number does not come back after a restart.
    s.session = ++s.lastSession;
    s.startSeconds = Time::unscaledTimeAsDouble();
    if (s.output->offline()) s.hook = Engine::AddHook(FramePhase::EndOfFrame, AdvanceOffline);
    return true;
}

void Audio::Stop() {
    AudioState& s = State();
    if (!s.output) return;
    if (s.hook >= 0) Engine::RemoveHook(s.hook);
    s.hook = -1;
    // The last stretch must be rendered while the output is still open and the mixer still exists.
    AdvanceOffline();
    s.output->Close();
    s.output.reset();
    s.mixer.reset();
    s.session = 0;
    s.assets.reset();
}

bool Audio::running() { return State().mixer != nullptr; }
uint64_t Audio::session() { return State().session; }
bool Audio::offline() { return State().output && State().output->offline(); }

int Audio::FindSound(std::string_view name) {
    const AudioState& s = State();
    return s.assets && s.mixer ? s.assets->bank.Find(name) : -1;
}

void Audio::Play(int sound, float gain, float pan, float panTo, float pitch) {
    // FindSound gives -1 for an unknown name, so playing a sound that was not found is silently
    // skipped.
    if (sound < 0) return;
    AudioCommand c;
    c.kind = AudioCommand::Kind::Play;
    c.sound = sound;
    c.gain = gain;
    c.pan = pan;
    c.panTo = panTo;
    c.pitch = pitch;
    Send(c);
}

void Audio::SetBusOn(AudioBus bus, bool on) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetBusOn;
    c.bus = bus;
    c.on = on;
    Send(c);
}

void Audio::SetMasterVolume(float volume) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetMasterVolume;
    c.gain = volume;
    Send(c);
}

void Audio::SetMuted(bool muted) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetMuted;
    c.on = muted;
    Send(c);
}

void Audio::Duck(float gain, float seconds) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::Duck;
    c.gain = gain;
    c.seconds = seconds;
    Send(c);
}

void Audio::SetMusic(MusicVariant variant) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetMusic;
    c.variant = variant;
    Send(c);
}

void Audio::StopMusic() {
    AudioCommand c;
    c.kind = AudioCommand::Kind::StopMusic;
    Send(c);
}

void Audio::SetRise(bool on) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetRise;
    c.on = on;
    Send(c);
}

// The count outlives Stop and goes back to 0 at the next successful Start.
uint64_t Audio::droppedCommands() { return State().dropped; }

Mixer* Audio::mixerForTesting() { return offline() ? State().mixer.get() : nullptr; }

void Audio::FlushForTesting() { AdvanceOffline(); }

}  // namespace tt
