#pragma once
// GUIMenuController: the menu screen. Its full-screen tap-to-start control starts the level
// that the menu has loaded. The view is shown only while the game is in the Menu state.
#include <string>
#include <vector>

#include "platform/engine/singleton.h"
#include "ui/gui_state_screen.h"

namespace tt {

class Button;
class GUIUpgradeButton;
class Text;

class GUIMenuController : public GUIStateScreen<SingletonBehaviour<GUIMenuController>> {
public:
    GUIMenuController() : GUIStateScreen(GameState::Menu, "GUIMenuController: no tap-to-start button") {}

    // The tap-to-start control; unset, the first Button below this object (inactive ones too).
    Ref<Button> TapToStartButton;
    // Parent of the upgrade buttons; active only once the tutorial level is behind (Level >= 0).
    Ref<GameObject> UpgradesButtonHolderGO;
    // Refreshed in list order.
    std::vector<Ref<GUIUpgradeButton>> UpgradeButtons;
    // The coin counter: PlayerProgress.coins in decimal.
    Ref<Text> CoinsText;
    // The level tap to start plays: "LEVEL 5", or "Training" for the tutorial; optional.
    Ref<Text> LevelToPlayText;
    // The button that opens the level map; shown, as the upgrades are, once the tutorial is
    // behind (before that the tutorial is the only level reached). Optional.
    Ref<GameObject> LevelMapButtonGO;

    // What LevelToPlayText shows for level `level` (-1 the tutorial).
    static std::string LevelLabel(int level);

    // The menu's refresh: upgrades holder, level map button, the level to play, coin counter,
    // every upgrade button.
    void UI_OnPreShowEvent();
    // Coin counter and buttons (after a purchase).
    void UpdateUpgradeGUI();
    void RefreshUpgradeButtons();

    // Starts the level (GameManager.StartLevel).
    void UI_OnTapToStart();

    void Start() override;

    Ref<Button>& ScreenButton() override { return TapToStartButton; }

protected:
    void OnScreenButtonClick() override { UI_OnTapToStart(); }

private:
    void UpdateCoinsCounter();
};

}  // namespace tt
