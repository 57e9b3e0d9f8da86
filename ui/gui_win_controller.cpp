#include "ui/gui_win_controller.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "ui/gui_result_stats.h"

namespace tt {

void GUIWinController::UI_OnGreatClick() { GameManager::instance()->GoToMenu(); }

void GUIWinController::UI_OnPreShowEvent() {
    const GameManager* gm = GameManager::instance();
    // The level was advanced before the win: Level now names the won level 1-based, and a
    // won tutorial (-1 before) reads 0. A replay leaves Level alone and names its own level.
    const int level = gm->IsReplay() ? gm->PlayedLevel() + 1 : gm->Progress.Level;
    if (Text* t = LevelText.get()) t->text = level != 0 ? "Level " + std::to_string(level) : "Training";
    if (GUIResultStats* stats = ResultStats.get()) stats->ShowFinishedPlay(true);
}

}  // namespace tt
