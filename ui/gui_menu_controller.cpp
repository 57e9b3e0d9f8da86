/*
 * Fills the menu from the player's progress and starts the loaded level on a tap.
 * UI_OnPreShowEvent is the full refresh, while UpdateUpgradeGUI redoes only the coins and upgrade
 * buttons.
 */
#include "ui/gui_menu_controller.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "ui/gui_upgrade_button.h"

namespace tt {

// GUIPanel::ShowPanel returns early for a view already active and opaque, so the first content is
// filled here.
void GUIMenuController::Start() { UI_OnPreShowEvent(); }

void GUIMenuController::UI_OnPreShowEvent() {
    const GameManager* gm = GameManager::instance();
    // The upgrades stay hidden while the tutorial level is still ahead.
    if (GameObject* holder = UpgradesButtonHolderGO.get()) holder->SetActive(gm->Progress.Level >= 0);
    if (GameObject* map = LevelMapButtonGO.get()) map->SetActive(gm->Progress.Level >= 0);
    if (Text* t = LevelToPlayText.get()) t->text = LevelLabel(gm->LevelToPlay());
    UpdateUpgradeGUI();
}

void GUIMenuController::UpdateUpgradeGUI() {
    UpdateCoinsCounter();
    RefreshUpgradeButtons();
}

void GUIMenuController::UpdateCoinsCounter() {
    if (Text* t = CoinsText.get()) t->text = std::to_string(GameManager::instance()->Progress.coins);
}

void GUIMenuController::RefreshUpgradeButtons() {
    // A copy, so a button's update may change the list without upsetting the loop.
    const std::vector<Ref<GUIUpgradeButton>> buttons = UpgradeButtons;
    for (const Ref<GUIUpgradeButton>& b : buttons)
        if (b) b->UpdateButton();
}

std::string GUIMenuController::LevelLabel(int level) {
    // Levels count from 0 inside: 4 reads "LEVEL 5", -1 reads "Training".
    return level < 0 ? "Training" : "LEVEL " + std::to_string(level + 1);
}

void GUIMenuController::UI_OnTapToStart() { GameManager::instance()->StartLevel(); }

}  // namespace tt
