#include "ui/panels/gui_pause_controller.h"

#include "platform/engine/time.h"
#include "ui/gui_manager.h"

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

void GUIPauseController::OnDisable() { Release(); }

}  // namespace tt
