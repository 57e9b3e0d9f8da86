#include "ui/gui_win_controller.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"

namespace tt {

void GUIWinController::UI_OnGreatClick() { GameManager::instance()->GoToMenu(); }

void GUIWinController::UI_OnPreShowEvent() {
    const int level = GameManager::instance()->Progress.Level;
    // The level was advanced before the win: Level now names the won level 1-based, and a
    // won tutorial (-1 before) reads 0.
    if (Text* t = LevelText.get()) t->text = level != 0 ? "Level " + std::to_string(level) : "Training";
}

}  // namespace tt
