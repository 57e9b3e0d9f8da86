#pragma once
// GUICanvasGroupAnimator: the panel fade for a canvas group that is not a registered panel,
// driven from buttons and callback lists of the scene.
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace tt {

class GUICanvasGroupAnimator : public Component {
public:
    Ref<CanvasGroup> viewCG;      // set in the scene, or the first on this object or its active children
    bool isPanelVisible = false;  // true once an open completed, false once a close completed

    // Fades in from 0 over showPopupTime; independentTimer: on real time instead of game time.
    // Nothing when the view is already active at alpha 1.
    void OpenPanel(bool independentTimer);
    // Fades out over hidePopusTime, then deactivates the view. Nothing when already hidden.
    void ClosePanel();

    void Awake() override;

private:
    Ref<GameObject> viewGO;  // the object of viewCG
};

}  // namespace tt
