/*
 * Copies one canvas group's alpha onto another, at creation and again in each LateUpdate.
 */
#include "ui/gui_fade_follower.h"

#include "platform/ui/canvas.h"

namespace tt {

void GUIFadeFollower::Awake() {
    own = GetComponent<CanvasGroup>();
    Follow();
}

void GUIFadeFollower::Follow() {
    CanvasGroup* group = own.get();
    const CanvasGroup* view = followed.get();
    if (!group || !view) return;
    // A hidden parent counts too: a view at alpha 1 under an inactive object gives 0.
    group->alpha = view->gameObject()->activeInHierarchy() ? view->alpha : 0.0f;
}

GUIFadeFollower* AddFadeFollower(GameObject* go, CanvasGroup* view) {
    // Added before the follower, whose Awake looks for it on the same object.
    auto* group = go->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* follower = go->AddComponent<GUIFadeFollower>();
    follower->followed = view;
    return follower;
}

}  // namespace tt
