#include "ui/panels/gui_settings_controller.h"

#include "ui/gui_manager.h"

namespace tt {

void GUISettingsController::UI_OnCloseClick() {
    if (GUIManager* m = GUIManager::instance.get()) m->CloseSettingsPanel();
}

}  // namespace tt
