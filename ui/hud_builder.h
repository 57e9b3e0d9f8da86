#pragma once
// The gameplay display's scene objects and templates: a reference canvas (scaled with the
// window, like every other panel) with the level text, the coin counter at the top right, the
// wave bar at the top and the holders of the wave alerts and the flying coins, wired into a
// GUIGameplayController. In the Main scene the canvas is the Gameplay panel, shown while the
// game is in play.
#include <string>

#include <glm/vec2.hpp>

#include "platform/ui/canvas.h"
#include "ui/gui_gameplay_controller.h"

namespace tt {

class Button;
class GameObject;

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

// Where the display's parts sit, in units of the 1080 x 1920 reference canvas from its centre.
// The three rows (level text, coin counter, wave bar) lie one under the other with gaps, so
// that no text runs into another whatever its width; the coin icon is where flying coins land.
struct HudLayout {
    static constexpr glm::vec2 kLevelTextAt{0.0f, 885.0f};
    // Wide enough for "Level 1000" and "Training"; narrow enough to leave the speed button room.
    static constexpr glm::vec2 kLevelTextSize{400.0f, 70.0f};
    static constexpr float kLevelFontSize = 56.0f;
    // GUIGameplayController::CoinEndPos: kCoinEndInset in from the canvas's top right corner.
    static constexpr glm::vec2 kCoinIconAt{Canvas::kReferenceWidth * 0.5f - GUIGameplayController::kCoinEndInset,
                                           Canvas::kReferenceHeight * 0.5f - GUIGameplayController::kCoinEndInset};
    static constexpr glm::vec2 kCoinIconSize{64.0f, 64.0f};
    // The counter's digits end just left of the icon (right aligned), room for six of them.
    static constexpr glm::vec2 kCoinsTextSize{230.0f, 64.0f};
    static constexpr float kCoinsFontSize = 52.0f;
    static constexpr float kCoinsTextGap = 12.0f;
    static constexpr glm::vec2 CoinsTextAt() {
        return {kCoinIconAt.x - kCoinIconSize.x * 0.5f - kCoinsTextGap - kCoinsTextSize.x * 0.5f, kCoinIconAt.y};
    }
    // The bar is 50 high and as wide as its cells.
    static constexpr glm::vec2 kWaveBarAt{0.0f, 715.0f};
    // The round corner button (pause in play, settings on the menu): the coin icon's mirror at
    // the top left, left of the level text and above the wave bar, so it covers neither.
    static constexpr glm::vec2 kCornerButtonSize{120.0f, 120.0f};
    static constexpr glm::vec2 kCornerButtonAt{-kCoinIconAt.x, kCoinIconAt.y};
    // The speed button, in play only: beside the pause button on its line, a little smaller,
    // left of the level text and above the wave bar, touching neither.
    static constexpr glm::vec2 kSpeedButtonSize{100.0f, 100.0f};
    static constexpr float kSpeedButtonGap = 25.0f;
    static constexpr glm::vec2 kSpeedButtonAt{
        kCornerButtonAt.x + (kCornerButtonSize.x + kSpeedButtonSize.x) * 0.5f + kSpeedButtonGap, kCornerButtonAt.y};
    static constexpr float kSpeedFontSize = 44.0f;
    // The tips' banner, two lines: low on the screen, under the castle, where no tower stands and
    // the wave alerts (at the top, where the enemies come in) never go.
    static constexpr glm::vec2 kTipAt{0.0f, -770.0f};
    static constexpr glm::vec2 kTipSize{980.0f, 190.0f};
    static constexpr float kTipFontSize = 46.0f;
};

// The sprites of the two corner buttons, and of the speed button under its label.
inline constexpr const char* kPauseIconSprite = "icon_pause";
inline constexpr const char* kSettingsIconSprite = "icon_settings";
inline constexpr const char* kSpeedBadgeSprite = "icon_badge";

// Registers the cell, boss cell, alert and coin templates under the HudTemplates names.
void RegisterHudTemplates();

// Builds the display canvas (a live root object) and wires its parts into `gui`, laid out as
// HudLayout says.
// Returns the canvas object. The pause button ("PauseButton", opening the Pause popup while the
// game is in play), the speed button ("SpeedButton", cycling GameSpeed), the level text, the
// wave bar, the coin counter and the tips' banner ("TipBanner") sit in one view
// (GameplayHudView) that the Gameplay panel fades; the alerts and the flying coins sit beside
// it. The canvas carries GameSpeed and GUITips, which hear every state change.
GameObject* BuildGameplayHud(GUIGameplayController* gui);

// The view of a canvas made by BuildGameplayHud (it carries a canvas group); null for another
// object.
GameObject* GameplayHudView(GameObject* hudCanvas);
// The pause and speed buttons of a canvas made by BuildGameplayHud; null for another object.
Button* GameplayHudPauseButton(GameObject* hudCanvas);
Button* GameplayHudSpeedButton(GameObject* hudCanvas);

}  // namespace tt
