#include "ui/gui_lose_controller.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"

namespace tt {

void GUILoseController::UI_OnRestartClick() { GameManager::instance()->GoToMenu(); }

void GUILoseController::UI_OnPreShowEvent() {
    // A loss does not advance Level, so the lost level is Level + 1 counted from 1.
    if (Text* t = LevelText.get()) t->text = "Level " + std::to_string(GameManager::instance()->Progress.Level + 1);
}

}  // namespace tt
