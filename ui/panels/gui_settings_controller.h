#pragma once
// GUISettingsController: the settings popup, reached from the menu; its close button goes back
// to the menu.
#include "platform/engine/game_object.h"

namespace tt {

class GUISettingsController : public Component {
public:
    // The close button: back to the menu.
    void UI_OnCloseClick();
};

}  // namespace tt
