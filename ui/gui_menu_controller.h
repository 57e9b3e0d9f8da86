#pragma once
// GUIMenuController: the menu screen. Its full-screen tap-to-start control starts the level
// that the menu has loaded. The view is shown only while the game is in the Menu state.
#include <vector>

#include "core/game_state.h"
#include "platform/engine/singleton.h"

namespace tt {

class Button;
class GUIUpgradeButton;
class Text;

class GUIMenuController : public SingletonBehaviour<GUIMenuController> {
public:
    // The part of the panel that is on screen, shown exactly while the state is Menu. A
    // child of this object, so that the controller keeps listening while it is hidden; unset,
    // the button's object when that is a child.
    Ref<GameObject> PanelViewGO;
    // The tap-to-start control; unset, the first Button below this object (inactive ones too).
    Ref<Button> TapToStartButton;
    // Parent of the upgrade buttons; active only once the tutorial level is behind (Level >= 0).
    Ref<GameObject> UpgradesButtonHolderGO;
    // Refreshed in list order.
    std::vector<Ref<GUIUpgradeButton>> UpgradeButtons;
    // The coin counter: PlayerProgress.coins in decimal.
    Ref<Text> CoinsText;

    // The menu's refresh: upgrades holder, coin counter, every upgrade button.
    void UI_OnPreShowEvent();
    // Coin counter and buttons (after a purchase).
    void UpdateUpgradeGUI();
    void RefreshUpgradeButtons();

    // Starts the level (GameManager.StartLevel).
    void UI_OnTapToStart();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void UpdateCoinsCounter();
    void OnGameStatePostChange(GameState newState, GameState previousState);
    // The view is on screen in this panel's state only.
    void Show(GameState state);
};

}  // namespace tt
