#include "services/audio_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "economy/perfect.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

constexpr std::string_view kNames[] = {
    "button_tap", "drag_start",  "send_whoosh",     "unit_arrive",  "floor_added",
    "arrow_shot", "cannon_shot", "enemy_hit",       "enemy_killed", "enemy_at_castle",
    "castle_hit", "coin_landed", "upgrade_bought",  "wave_alert",   "bonus_appear",
    "bonus_tick", "bonus_taken", "tutorial_prompt", "win_fanfare",  "lose_sting",
};
static_assert(std::size(kNames) == static_cast<size_t>(GameSound::Count));

// How far sounds are panned at the screen's edges: enough to place them, not so far that one
// ear hears them alone.
constexpr float kPanWidth = 0.7f;
// The music under the big moments: its gain and for how long it stays down.
constexpr float kDuckResultGain = 0.2f;
constexpr float kDuckResultSeconds = 2.5f;
constexpr float kDuckCastleHitGain = 0.55f;
constexpr float kDuckCastleHitSeconds = 0.3f;
// A tick in the ring's red share sounds this much higher (semitones).
constexpr float kUrgentTickSemitones = 5.0f;

// Sounds of the board: they belong to play and stay silent elsewhere (the castle's starting
// soldiers grow floors while the menu is shown; nothing should clatter there).
bool OnlyInPlay(GameSound s) {
    switch (s) {
        case GameSound::ButtonTap:
        case GameSound::CoinLanded:
        case GameSound::UpgradeBought:
        case GameSound::WinFanfare:
        case GameSound::LoseSting: return false;
        default: return true;
    }
}

bool InPlay() {
    const GameManager* gm = GameManager::cachedInstance();
    return gm && gm->gameState() == GameState::Gameplay;
}

}  // namespace

std::string_view GameSoundName(GameSound sound) { return kNames[static_cast<size_t>(sound)]; }
std::span<const std::string_view> GameSoundNames() { return kNames; }

float CoinRun::Next(double now) {
    constexpr int kTop = static_cast<int>(std::size(kSteps)) - 1;
    step_ = now - last_ <= kGapSeconds ? std::min(step_ + 1, kTop) : 0;
    last_ = now;
    return std::exp2(static_cast<float>(kSteps[step_]) / 12.0f);
}

// ---- life ------------------------------------------------------------------------------------

void AudioManager::Awake() {
    if (instance) {
        duplicate_ = true;
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    sounds_.fill(-1);
    // Before any frame: the choices hold from the first sample on.
    ApplySettings();
}

// The music changes on the "pre" event, with the panels: a result's fanfare starts as its
// screen does.
const StateListener<AudioManager> AudioManager::kStateListener{Message::PreGameStateChange,
                                                               &AudioManager::OnGameStatePreChange};

void AudioManager::OnEnable() {
    if (duplicate_) return;
    kStateListener.Add(this);
    Messenger<>::AddListener(Message::OnLastWaveStarted, this, &AudioManager::OnLastWaveStarted);
}

void AudioManager::OnDisable() {
    if (duplicate_) return;
    kStateListener.Remove(this);
    Messenger<>::RemoveListener(Message::OnLastWaveStarted, this, &AudioManager::OnLastWaveStarted);
}

void AudioManager::OnDestroy() {
    if (duplicate_) return;
    Audio::StopMusic();
}

void AudioManager::OnApplicationPause(bool paused) {
    if (!duplicate_) Audio::SetMuted(paused);
}

// ---- settings --------------------------------------------------------------------------------

void AudioManager::ApplySettings() {
    const GameManager* gm = GameManager::cachedInstance();
    Audio::SetBusOn(AudioBus::Effects, !gm || gm->Progress.sfxOn);
    Audio::SetBusOn(AudioBus::Music, !gm || gm->Progress.musicOn);
    Audio::SetMasterVolume(MasterVolume());
}

float AudioManager::MasterVolume() {
    return std::clamp(SettingsStore::GetFloat(std::string(kMasterVolumeKey), 1.0f), 0.0f, 1.0f);
}

void AudioManager::SetMasterVolume(float volume) {
    SettingsStore::SetFloat(std::string(kMasterVolumeKey), std::clamp(volume, 0.0f, 1.0f));
    SettingsStore::Save();
    Audio::SetMasterVolume(MasterVolume());
}

// ---- music -----------------------------------------------------------------------------------

void AudioManager::OnGameStatePreChange(GameState newState, GameState /*previousState*/) {
    switch (newState) {
        case GameState::Menu:
            Audio::SetRise(false);
            Audio::SetMusic(MusicVariant::Menu);
            break;
        case GameState::Gameplay:
            Audio::SetRise(false);
            Audio::SetMusic(MusicVariant::Play);
            break;
        case GameState::GameOverWin:
        case GameState::GameOverLose:
            Audio::Duck(kDuckResultGain, kDuckResultSeconds);
            Emit(newState == GameState::GameOverWin ? GameSound::WinFanfare : GameSound::LoseSting, 0.0f, 0.0f, 1.0f);
            Audio::SetRise(false);
            Audio::SetMusic(MusicVariant::Menu);
            break;
        default: break;
    }
}

void AudioManager::OnLastWaveStarted() { Audio::SetRise(true); }

// ---- sounds ----------------------------------------------------------------------------------

int AudioManager::SoundIndex(GameSound sound) {
    if (resolvedSession_ != Audio::session()) {
        resolvedSession_ = Audio::session();
        for (size_t i = 0; i < sounds_.size(); ++i) sounds_[i] = Audio::FindSound(kNames[i]);
    }
    return sounds_[static_cast<size_t>(sound)];
}

void AudioManager::Emit(GameSound sound, float pan, float panTo, float pitch) {
    if (!Audio::running() || (OnlyInPlay(sound) && !InPlay())) return;
    const int index = SoundIndex(sound);
    if (index < 0) return;
    Audio::Play(index, 1.0f, pan, panTo, pitch);
    if (sound == GameSound::CastleHit) Audio::Duck(kDuckCastleHitGain, kDuckCastleHitSeconds);
    // A run in game time (a file) lists its sounds with their frames, so that what is heard
    // can be matched to what happened.
    if (Audio::offline())
        Log::Info("Sound " + std::string(GameSoundName(sound)) + " frame " + std::to_string(Time::frameCount()));
}

float AudioManager::ScreenPan(glm::vec3 world) {
    const Camera* camera = Camera::main();
    if (!camera) return 0.0f;
    const float x = camera->WorldToScreenPoint(world).x / static_cast<float>(Screen::width);
    return std::clamp((x * 2.0f - 1.0f) * kPanWidth, -kPanWidth, kPanWidth);
}

void AudioManager::Play(GameSound sound) {
    if (AudioManager* m = instance.get()) m->Emit(sound, 0.0f, 0.0f, 1.0f);
}

void AudioManager::PlayAt(GameSound sound, glm::vec3 world) {
    AudioManager* m = instance.get();
    if (!m || !Audio::running()) return;
    const float pan = ScreenPan(world);
    m->Emit(sound, pan, pan, 1.0f);
}

void AudioManager::PlayAlong(GameSound sound, glm::vec3 from, glm::vec3 to) {
    AudioManager* m = instance.get();
    if (!m || !Audio::running()) return;
    m->Emit(sound, ScreenPan(from), ScreenPan(to), 1.0f);
}

void AudioManager::CoinLanded() {
    AudioManager* m = instance.get();
    if (!m || !Audio::running()) return;
    // The counter sits at the top right.
    m->Emit(GameSound::CoinLanded, kPanWidth * 0.6f, kPanWidth * 0.6f, m->coinRun_.Next(Time::unscaledTimeAsDouble()));
}

void AudioManager::BonusCountdown(float elapsed, float lifetime, glm::vec3 world) {
    AudioManager* m = instance.get();
    if (!m || !Audio::running() || lifetime <= 0.0f) return;
    const float remaining = lifetime - elapsed;
    const float before = remaining + Time::deltaTime();
    if (remaining <= 0.0f || remaining > lifetime * Perfect::kAlarmShare) return;
    // One tick each time the time left crosses a multiple of kTickSeconds.
    if (std::floor(before / kTickSeconds) == std::floor(remaining / kTickSeconds)) return;
    const float pitch = remaining < lifetime * Perfect::kFailShare ? std::exp2(kUrgentTickSemitones / 12.0f) : 1.0f;
    const float pan = ScreenPan(world);
    m->Emit(GameSound::BonusTick, pan, pan, pitch);
}

}  // namespace tt
