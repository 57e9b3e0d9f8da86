#pragma once
// GUIPauseController: the pause popup. Game time stands still (time scale 0) from the press that
// opens the popup until resume, so nothing of the level moves once the player has asked for the
// pause; the popup's own fades run on real time. Resume restores the scale the game had before
// (the chosen game speed), at once, as the popup starts hiding.
//
// Besides Resume the popup offers Restart level and Home: both leave the level counted as
// neither won nor lost (GameManager::LeaveLevel); Restart then plays it again from its start,
// Home stays on the menu.
#include "platform/engine/game_object.h"

namespace tt {

class GUIPauseController : public Component {
public:
    // PreShowEvent of the Pause panel: freezes game time.
    void UI_OnPreShowEvent();
    // PreHideEvent of the Pause panel: game time runs again, however the popup is closed.
    void UI_OnPreHideEvent();
    // The resume button (and the back key on the popup): game time runs again, then the popup
    // closes back to Gameplay.
    void UI_OnResumeClick();
    // Restart level: the level again from a fresh start.
    void UI_OnRestartClick();
    // Home: back to the menu.
    void UI_OnHomeClick();
    // True while this popup holds the time scale at 0.
    bool isPausing() const { return pausing_; }

    void OnDisable() override;

private:
    void Release();
    // Time runs again, the popup closes (without the display coming back) and the level is left.
    void LeaveLevel(bool playAgain);

    bool pausing_ = false;        // time scale is held at 0 by this popup
    float previousScale_ = 1.0f;  // the scale to restore on resume
};

}  // namespace tt
