#include "ui/panels/gui_pause_controller.h"

#include "core/game_manager.h"
#include "platform/engine/time.h"
#include "ui/gui_manager.h"
#include "ui/gui_system.h"

namespace tt {

void GUIPauseController::UI_OnPreShowEvent() {
    if (pausing_) return;
    previousScale_ = Time::timeScale();
    pausing_ = true;
    Time::set_timeScale(0.0f);
}

void GUIPauseController::Release() {
    if (!pausing_) return;
    pausing_ = false;
    Time::set_timeScale(previousScale_);
}

void GUIPauseController::UI_OnPreHideEvent() { Release(); }

void GUIPauseController::UI_OnResumeClick() {
    // Time runs again first, in the frame of the press.
    Release();
    if (GUIManager* m = GUIManager::instance.get()) m->ClosePausePanel();
}

void GUIPauseController::UI_OnRestartClick() { LeaveLevel(true); }

void GUIPauseController::UI_OnHomeClick() { LeaveLevel(false); }

// The level is left only from play: a press that arrives once play has ended (the popup fading
// out over a result) closes the popup and nothing else.
void GUIPauseController::LeaveLevel(bool playAgain) {
    Release();
    if (GUISystem* s = GUISystem::instance.get()) s->ClosePanelSafe(PanelNameID::Pause, false);
    GameManager* game = GameManager::cachedInstance();
    if (game && game->gameState() == GameState::Gameplay) game->LeaveLevel(playAgain);
}

void GUIPauseController::OnDisable() { Release(); }

}  // namespace tt
