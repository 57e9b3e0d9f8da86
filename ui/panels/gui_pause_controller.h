#pragma once
// GUIPauseController: the pause popup. Game time stands still (time scale 0) from the moment the
// popup has faded in until resume; resume restores the scale the game had before.
#include "platform/engine/game_object.h"

namespace tt {

class GUIPauseController : public Component {
public:
    // PostShowEvent of the Pause panel: freezes game time.
    void UI_OnPostShowEvent();
    // The resume button: game time runs again, then the popup closes back to Gameplay.
    void UI_OnResumeClick();
    // True while this popup holds the time scale at 0.
    bool isPausing() const { return pausing_; }

    void OnDisable() override;

private:
    void Release();

    bool pausing_ = false;        // time scale is held at 0 by this popup
    float previousScale_ = 1.0f;  // the scale to restore on resume
};

}  // namespace tt
