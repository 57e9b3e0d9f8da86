#include "ui/gui_lose_controller.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "ui/gui_result_stats.h"

namespace tt {

void GUILoseController::UI_OnRestartClick() { GameManager::instance()->GoToMenu(); }

void GUILoseController::UI_OnPreShowEvent() {
    // A loss does not advance Level, so the lost level is the played one + 1 counted from 1.
    if (Text* t = LevelText.get()) t->text = "Level " + std::to_string(GameManager::instance()->PlayedLevel() + 1);
    if (GUIResultStats* stats = ResultStats.get()) stats->ShowFinishedPlay(false);
}

}  // namespace tt
