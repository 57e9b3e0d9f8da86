#include "ui/panels/gui_pause_controller.h"

#include "platform/engine/time.h"
#include "ui/gui_manager.h"

namespace tt {

void GUIPauseController::UI_OnPostShowEvent() {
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

void GUIPauseController::UI_OnResumeClick() {
    // Time must run again first: the popup's fade out runs on game time.
    Release();
    if (GUIManager* m = GUIManager::instance.get()) m->ClosePausePanel();
}

void GUIPauseController::OnDisable() { Release(); }

}  // namespace tt
