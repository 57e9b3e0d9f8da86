#pragma once
// The gameplay display's scene objects and templates: a screen-pixel canvas with the level
// text, the coin counter at the top right, the wave bar at the top and the holders of the wave
// alerts and the flying coins, wired into a GUIGameplayController. In the Main scene the canvas
// is the Gameplay panel, shown while the game is in play.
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
// Returns the canvas object. The level text, the wave bar and the coin counter sit in one view
// (GameplayHudView) that the Gameplay panel fades; the alerts and the flying coins sit beside it.
GameObject* BuildGameplayHud(GUIGameplayController* gui);

// The view of a canvas made by BuildGameplayHud (it carries a canvas group); null for another
// object.
GameObject* GameplayHudView(GameObject* hudCanvas);

}  // namespace tt
