#pragma once
// The gameplay display's scene objects and templates: a screen-pixel canvas with the level
// text, the coin counter at the top right, the wave bar at the top and the holders of the wave
// alerts and the flying coins, wired into a GUIGameplayController.
#include <string>

namespace tt {

class GameObject;
class GUIGameplayController;

struct HudTemplates {
    // Used when the assets configuration leaves the matching template name empty.
    static constexpr const char* WAVE_CELL = "HudWaveCell";
    static constexpr const char* WAVE_CELL_BOSS = "HudWaveCellBoss";
    static constexpr const char* WAVE_ALERT = "HudWaveAlert";
    static constexpr const char* COIN = "HudCoin";

    // `configured` when set, else `fallback`.
    static std::string NameOr(const std::string& configured, const char* fallback) {
        return configured.empty() ? std::string(fallback) : configured;
    }
};

// Registers the cell, boss cell, alert and coin templates under the HudTemplates names.
void RegisterHudTemplates();

// Builds the display canvas (a live root object) and wires its parts into `gui`.
// Returns the canvas object.
GameObject* BuildGameplayHud(GUIGameplayController* gui);

}  // namespace tt
