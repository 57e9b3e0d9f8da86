#pragma once
// GUISettingsController: the settings popup, reached from the menu. Its three toggles flip the
// player's sound, music and vibration choices in the progress record, save it at once and take
// effect at once; its volume buttons set the master volume in the settings store; its close
// button (which the back key presses) goes back to the menu.
#include <string>

#include "core/player_progress.h"
#include "platform/engine/game_object.h"

namespace tt {

class Text;

// The choices the popup offers, in the order of its buttons.
enum class SettingsToggle { Sound, Music, Vibration };

class GUISettingsController : public Component {
public:
    // Each toggle's label, showing the choice stored in the progress record.
    Ref<Text> SoundText;
    Ref<Text> MusicText;
    Ref<Text> VibrationText;
    // The master volume's label ("VOLUME: 80%").
    Ref<Text> VolumeText;

    // One press of a volume button changes the master volume by this much.
    static constexpr float kVolumeStep = 0.1f;

    // PreShowEvent of the Settings panel: the labels follow the record.
    void UI_OnPreShowEvent();
    // PreHideEvent of the Settings panel.
    void UI_OnPreHideEvent();
    // A toggle's button: flips its field, saves the progress and relabels the button.
    void UI_OnToggleClick(SettingsToggle toggle);
    // A volume button: the master volume one step down (-1) or up (+1), within [0, 1], stored and
    // applied at once, and the label follows.
    void UI_OnVolumeStep(int direction);
    // The close button: back to the menu.
    void UI_OnCloseClick();
    // True from the popup's show until its hide starts.
    bool isShown() const { return shown_; }

    // "SOUND: ON", "MUSIC: OFF", "VIBRATION: ON", ...
    static std::string ToggleLabel(SettingsToggle toggle, bool on);
    // "VOLUME: 80%".
    static std::string VolumeLabel(float volume);
    // The progress field a toggle stands for: sfxOn, musicOn, hapticOn.
    static bool& Field(PlayerProgress& progress, SettingsToggle toggle);

private:
    Text* LabelOf(SettingsToggle toggle) const;
    void Relabel(SettingsToggle toggle);
    void RelabelVolume();

    bool shown_ = false;  // the popup is showing or shown, not hiding or hidden
};

}  // namespace tt
