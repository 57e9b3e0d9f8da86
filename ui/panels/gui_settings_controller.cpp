/*
 * Turns presses on the settings popup into changed player choices and keeps its labels in step
 * with them. The toggles live in the game's progress record and the volume in AudioManager; this
 * class holds no copy of either, so each label is made from the stored value after a change and
 * again before each show. A toggle press flips the field, saves, applies it to the audio and
 * relabels, in that order.
 */
#include "ui/panels/gui_settings_controller.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "ui/gui_manager.h"

namespace tt {
namespace {

// The toggles relabelled on each show; one left out would keep the ": ON" it was built with until
// its first press.
constexpr SettingsToggle kToggles[] = {SettingsToggle::Sound, SettingsToggle::Music, SettingsToggle::Vibration};

const char* ToggleName(SettingsToggle toggle) {
    switch (toggle) {
        case SettingsToggle::Sound: return "SOUND";
        case SettingsToggle::Music: return "MUSIC";
        case SettingsToggle::Vibration: return "VIBRATION";
    }
    return "";
}

}  // namespace

std::string GUISettingsController::ToggleLabel(SettingsToggle toggle, bool on) {
    return std::string(ToggleName(toggle)) + (on ? ": ON" : ": OFF");
}

std::string GUISettingsController::VolumeLabel(float volume) {
    return "VOLUME: " + std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

// Returns a reference into the record, so a caller can flip the choice in place.
bool& GUISettingsController::Field(PlayerProgress& progress, SettingsToggle toggle) {
    switch (toggle) {
        case SettingsToggle::Sound: return progress.sfxOn;
        case SettingsToggle::Music: return progress.musicOn;
        case SettingsToggle::Vibration: return progress.hapticOn;
    }
    return progress.sfxOn;
}

Text* GUISettingsController::LabelOf(SettingsToggle toggle) const {
    switch (toggle) {
        case SettingsToggle::Sound: return SoundText.get();
        case SettingsToggle::Music: return MusicText.get();
        case SettingsToggle::Vibration: return VibrationText.get();
    }
    return nullptr;
}

void GUISettingsController::Relabel(SettingsToggle toggle) {
    Text* label = LabelOf(toggle);
    GameManager* game = GameManager::cachedInstance();
    if (!label || !game) return;
    label->text = ToggleLabel(toggle, Field(game->Progress, toggle));
}

// The volume row is built on the popup's first show, so VolumeText may still be unset here.
void GUISettingsController::RelabelVolume() {
    if (Text* label = VolumeText.get()) label->text = VolumeLabel(AudioManager::MasterVolume());
}

void GUISettingsController::UI_OnPreShowEvent() {
    shown_ = true;
    for (SettingsToggle toggle : kToggles) Relabel(toggle);
    RelabelVolume();
}

void GUISettingsController::UI_OnPreHideEvent() { shown_ = false; }

void GUISettingsController::UI_OnToggleClick(SettingsToggle toggle) {
    GameManager* game = GameManager::cachedInstance();
    if (!game) return;
    bool& field = Field(game->Progress, toggle);
    field = !field;
    // Saved at once: a choice must survive the game being closed from this popup.
    game->UpdateProgress();
    // The choice holds at once: the sound it turned off is silent from now on.
    if (AudioManager* audio = AudioManager::instance.get()) audio->ApplySettings();
    Relabel(toggle);
}

// A volume between steps is first rounded to one: 0.73 with +1 gives 7 + 1 = 8 steps, so 0.8. At
// full volume +1 gives 11 steps, clamped back to 1.
void GUISettingsController::UI_OnVolumeStep(int direction) {
    // Whole steps, so that ten presses from the top reach exactly 0.
    const float steps = std::round(AudioManager::MasterVolume() / kVolumeStep) + static_cast<float>(direction);
    AudioManager::SetMasterVolume(std::clamp(steps * kVolumeStep, 0.0f, 1.0f));
    RelabelVolume();
}

void GUISettingsController::UI_OnCloseClick() {
    if (GUIManager* m = GUIManager::instance.get()) m->CloseSettingsPanel();
}

}  // namespace tt
