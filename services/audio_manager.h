#pragma once
// AudioManager gives every game moment that should be heard a named sound and plays it through
// the engine's sound service, pans it from where it happens on screen, follows the game states
// with the music (calm in the menu and on the result screens, livelier in play, rising in the
// last wave), ducks the music under the big moments, and applies the player's choices: SOUND
// switches the effects, MUSIC the music (both kept in the progress record), the master volume
// (kept in the settings store) scales everything, and the sound is muted while the application
// is paused. Game code reaches it through the static calls below, which do nothing when there is
// no manager or no sound.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tt {

// One sound per game moment; each is the file content/audio/<name>.json (GameSoundName).
enum class GameSound : uint8_t {
    ButtonTap,       // a button of the UI is tapped
    DragStart,       // a drag starts on a tower
    SendWhoosh,      // a send is released: a whoosh from tower to tower
    UnitArrive,      // a soldier reaches its tower
    FloorAdded,      // a tower grows a floor
    ArrowShot,       // an archer tower shoots
    CannonShot,      // a cannon tower shoots
    EnemyHit,        // a projectile hits an enemy
    EnemyKilled,     // an enemy dies
    EnemyAtCastle,   // an enemy reaches the castle and attacks
    CastleHit,       // the castle loses a hit point
    CoinLanded,      // a coin lands on the counter
    UpgradeBought,   // an upgrade is bought
    WaveAlert,       // a wave's alert shows
    BonusAppear,     // the bonus pickup appears
    BonusTick,       // the bonus pickup's last seconds tick away
    BonusTaken,      // a soldier takes the bonus pickup
    TutorialPrompt,  // the tutorial hand shows the gesture
    WinFanfare,      // a level is won
    LoseSting,       // a level is lost
    Count,
};

// The sound's file name without ".json" ("arrow_shot").
std::string_view GameSoundName(GameSound sound);
// Every name, in GameSound order: the files the game needs in content/audio/.
std::span<const std::string_view> GameSoundNames();

// A quick run of coins climbs a major scale: each coin within kGapSeconds of the one before
// sounds one step higher (up to the top step, a major tenth: higher, the coin turns shrill), and
// a pause starts the run again.
class CoinRun {
public:
    static constexpr double kGapSeconds = 0.25;
    static constexpr int kSteps[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};

    // The pitch factor of a coin landing at `now` (seconds of real time).
    float Next(double now);

private:
    double last_ = -1e9;  // when the previous coin landed
    int step_ = 0;        // index into kSteps of the previous coin
};

class AudioManager : public Component {
public:
    // The scene's manager: set by the first one at its creation; a later one removes its scene
    // object. Empty again once it is destroyed.
    static inline Ref<AudioManager> instance;
    // The settings store's key of the master volume (a float in [0, 1], 1 when absent).
    static constexpr std::string_view kMasterVolumeKey = "masterVolume";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // A sound with no place in the world (the UI's), in the middle.
    static void Play(GameSound sound);
    // A sound at a point of the world, panned from where that point is on screen.
    static void PlayAt(GameSound sound, glm::vec3 world);
    // A sound that travels from one point to another while it plays.
    static void PlayAlong(GameSound sound, glm::vec3 from, glm::vec3 to);
    // A coin lands on the counter; a quick run of them climbs in pitch.
    static void CoinLanded();
    // The bonus pickup at `world` has been up `elapsed` of its `lifetime` seconds: in its last
    // seconds (while its ring shows the alarm colour) it ticks, higher once the ring turns red.
    static void BonusCountdown(float elapsed, float lifetime, glm::vec3 world);

    // Applies the player's choices: effects and music from the progress record, the master
    // volume from the settings store. Runs at creation and after every change in Settings.
    void ApplySettings();
    // The stored master volume, in [0, 1].
    static float MasterVolume();
    // Stores `volume` (clamped to [0, 1]) in the settings store, saves it and applies it.
    static void SetMasterVolume(float volume);

    // Seconds between two ticks of the bonus countdown.
    static constexpr float kTickSeconds = 0.25f;

private:
    static const StateListener<AudioManager> kStateListener;

    void OnGameStatePreChange(GameState newState, GameState previousState);
    void OnLastWaveStarted();
    void Emit(GameSound sound, float pan, float panTo, float pitch);
    int SoundIndex(GameSound sound);
    static float ScreenPan(glm::vec3 world);

    std::array<int, static_cast<size_t>(GameSound::Count)> sounds_{};  // bank index of each sound
    uint64_t resolvedSession_ = 0;  // the sound session sounds_ was looked up in; 0 none
    CoinRun coinRun_;
    bool duplicate_ = false;  // a second manager that is removing itself
};

}  // namespace tt
