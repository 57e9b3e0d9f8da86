#pragma once
// GUIFadeFollower: keeps its object's canvas group exactly as visible as a panel's view: the
// view's alpha while the view is active, 0 while it is not. It is for parts of a display that
// sit beside its view because they must keep running while the view is hidden (the components
// of an inactive object stop), yet must never be seen without it: the gameplay display's wave
// alerts and flying coins, so that the display hides whole.
#include "platform/engine/game_object.h"

namespace tt {

class CanvasGroup;

class GUIFadeFollower : public Component {
public:
    // The view's canvas group that this object follows; unset, this object stays as it is.
    Ref<CanvasGroup> followed;

    void Awake() override;
    // After the frame's fades (tweens run before LateUpdate), so that both draw alike.
    void LateUpdate() override { Follow(); }
    void Follow();

private:
    Ref<CanvasGroup> own;  // the canvas group whose alpha follows
};

// Makes `go` (not live yet) follow `view`: a canvas group on `go` that neither takes taps nor
// hides what is behind it, and the follower.
GUIFadeFollower* AddFadeFollower(GameObject* go, CanvasGroup* view);

}  // namespace tt
