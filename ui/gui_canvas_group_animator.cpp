/*
 * Fades a canvas group with alpha tweens and keeps its object's active flag in step: on before a
 * fade in, off only once a fade out has completed. Without a canvas group both calls do nothing.
 */
#include "ui/gui_canvas_group_animator.h"

#include "core/config_gui.h"
#include "platform/tween/tweens.h"

namespace tt {

void GUICanvasGroupAnimator::Awake() {
    if (!viewCG) viewCG = GetComponentInChildren<CanvasGroup>(false);
    if (viewCG) viewGO = viewCG->gameObject();
}

void GUICanvasGroupAnimator::OpenPanel(bool independentTimer) {
    CanvasGroup* cg = viewCG.get();
    GameObject* go = viewGO.get();
    if (!cg || !go) return;
    // Only a fully shown view counts as open: an active one at alpha 0.5 starts again from 0.
    if (go->activeSelf() && cg->alpha == 1.0f) return;
    // Set before the object is activated, so that the view does not appear at its old alpha.
    cg->alpha = 0.0f;
    go->SetActive(true);
    Tweens::Alpha(cg, &cg->alpha, 1.0f, GUIConfiguration::instance()->showPopupTime)
        .SetUpdate(independentTimer)
        .OnComplete([self = Ref<GUICanvasGroupAnimator>(this)] {
            if (self) self->isPanelVisible = true;
        });
}

void GUICanvasGroupAnimator::ClosePanel() {
    CanvasGroup* cg = viewCG.get();
    GameObject* go = viewGO.get();
    if (!cg || !go) return;
    if (!go->activeSelf() && cg->alpha == 0.0f) return;
    Tweens::Alpha(cg, &cg->alpha, 0.0f, GUIConfiguration::instance()->hidePopusTime)
        .OnComplete([self = Ref<GUICanvasGroupAnimator>(this)] {
            // The component may be gone by the time the fade ends.
            if (!self) return;
            self->isPanelVisible = false;
            if (GameObject* view = self->viewGO.get()) view->SetActive(false);
        });
}

}  // namespace tt
