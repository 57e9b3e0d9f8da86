/*
 * Runs a panel's show and hide as sequences of callbacks, activity changes and alpha fades.
 * ShowPanel leads through FadeIn to PanelVisible, HidePanel through FadeOut or PopOut to
 * PanelInvisible. The two sequences can overlap, so motion records the latest request and
 * hideCount voids the delayed input step of an older show. A panel without a canvas group ignores
 * both requests.
 */
#include "ui/gui_panel.h"

#include "core/config_gui.h"
#include "platform/engine/log.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "ui/gui_manager.h"
#include "ui/gui_system.h"

namespace tt {

const char* PanelNameIDName(PanelNameID id) {
    switch (id) {
        case PanelNameID::Menu: return "Menu";
        case PanelNameID::Settings: return "Settings";
        case PanelNameID::Gameplay: return "Gameplay";
        case PanelNameID::GameoverWin: return "GameoverWin";
        case PanelNameID::GameoverLose: return "GameoverLose";
        case PanelNameID::Pause: return "Pause";
        case PanelNameID::LevelMap: return "LevelMap";
    }
    // The switch has no default, so a compiler can warn when a new enumerator lacks a name; this
    // line serves values outside the enum.
    return "Unknown";
}

void GUIPanel::Awake() {
    viewCG = GetComponentInChildren<CanvasGroup>(true);
    if (!viewCG) {
        // viewCG stays null from here on, and the methods that use it test for that.
        Log::Warning("GUI_Panel: CanvasGroup not found");
        return;
    }
    viewGO = viewCG->gameObject();
    // The start state is applied directly, without a fade or callbacks.
    viewGO->SetActive(isPanelVisible);
    viewCG->alpha = isPanelVisible ? 1.0f : 0.0f;
    if (switchInteractable) viewCG->interactable = isPanelVisible;
}

void GUIPanel::Start() {
    if (GUISystem* system = GUISystem::instance.get()) system->ReportNewPanel(this);
}

void GUIPanel::Run(const Callbacks& list) {
    // A callback may add to the list; walk a copy.
    const Callbacks copy = list;
    for (const auto& fn : copy)
        if (fn) fn();
}

void GUIPanel::SetInteractable(bool b) {
    if (CanvasGroup* cg = viewCG.get()) cg->interactable = b;
}

bool GUIPanel::IsPanelActiveAndVIsible() const {
    const CanvasGroup* cg = viewCG.get();
    // Alpha must be exactly 1: a view at 0.99 is not yet visible, so ShowPanel still acts on it.
    return cg && viewGO && viewGO->activeSelf() && cg->alpha == 1.0f;
}

bool GUIPanel::PressBackButton() {
    Button* button = backButton.get();
    if (!button) return false;
    // As a tap would: not while an input lock holds the event system off, nor while the view
    // (or the button) takes no input.
    if (EventSystem::current() && button->IsInteractable()) button->Click();
    // True even when the button was not pressed, so a key press during a lock or fade does not
    // fall through to the history's back step.
    return true;
}

void GUIPanel::ShowPanel() {
    if (!viewCG || IsPanelActiveAndVIsible()) return;
    if (motion == Motion::Showing) return;  // the show under way finishes by itself
    const float delay = GUIConfiguration::instance()->showScreenTime;
    Tweens::DelayedCall(
        delay,
        [self = Ref<GUIPanel>(this), hides = hideCount] {
            if (self && self->switchInteractable && self->hideCount == hides) self->SetInteractable(true);
        },
        true, this);
    // Set before the callbacks run, so a ShowPanel call from PreShowEvent returns at the guard
    // above.
    motion = Motion::Showing;
    Run(PreShowEvent);
    if (viewGO) viewGO->SetActive(true);
    FadeIn();
}

void GUIPanel::Fade(float to, float time, void (GUIPanel::*done)()) {
    CanvasGroup* cg = viewCG.get();
    if (!cg) return;
    // The completion holds a Ref, so a panel destroyed during the fade gets no call.
    Tweens::Alpha(cg, &cg->alpha, to, time).SetUpdate(unscaledFades).OnComplete([self = Ref<GUIPanel>(this), done] {
        if (GUIPanel* p = self.get()) (p->*done)();
    });
}

void GUIPanel::FadeIn() {
    const GUIConfiguration* cfg = GUIConfiguration::instance();
    Fade(1.0f, panelType == PanelType::Screen ? cfg->showScreenTime : cfg->showPopupTime, &GUIPanel::PanelVisible);
}

void GUIPanel::PanelVisible() {
    // Cleared only while still Showing, so a completion that arrives after a hide began does not
    // erase that hide.
    if (motion == Motion::Showing) motion = Motion::None;
    isPanelVisible = true;
    Run(PostShowEvent);
}

void GUIPanel::HidePanel() {
    CanvasGroup* cg = viewCG.get();
    if (!cg) return;
    // Hidden means both inactive and at alpha 0; a view that is still active goes through the
    // whole hide.
    if (viewGO && !viewGO->activeSelf() && cg->alpha == 0.0f) return;
    if (motion == Motion::Hiding) return;  // the hide under way finishes by itself
    motion = Motion::Hiding;
    // Voids the input step of an earlier show. Input then goes off before the fade, so a vanishing
    // panel takes no taps.
    ++hideCount;
    if (switchInteractable) SetInteractable(false);
    Run(PreHideEvent);
    if (guiPanelAnimType == GUIPanelAnimType::Pop) PopOut();
    else FadeOut();
}

void GUIPanel::FadeOut() {
    const GUIConfiguration* cfg = GUIConfiguration::instance();
    Fade(0.0f, panelType == PanelType::Screen ? cfg->hideScreenTime : cfg->hidePopusTime, &GUIPanel::PanelInvisible);
}

void GUIPanel::PopOut() {
    if (CanvasGroup* cg = viewCG.get()) cg->alpha = 0.0f;
    // Called directly, so with Pop both PreHideEvent and PostHideEvent have run by the time
    // HidePanel returns.
    PanelInvisible();
}

void GUIPanel::PanelInvisible() {
    // A show that came after this hide is bringing the view back: it stays active for it.
    const bool overtaken = motion == Motion::Showing;
    if (motion == Motion::Hiding) motion = Motion::None;
    if (enabelAndDisableGO && !overtaken) DeactivatePanelGO();
    isPanelVisible = false;
    // Runs last, so the callbacks find isPanelVisible already false and may start a new show.
    Run(PostHideEvent);
}

void GUIPanel::DeactivatePanelGO() {
    if (GameObject* go = viewGO.get()) go->SetActive(false);
}

void GUIPanel::ChangeVisibilty(bool setVisible) {
    CanvasGroup* cg = viewCG.get();
    if (!cg) return;
    // An inactive view has nothing to fade out. A fade in is let through, but it raises alpha
    // without activating the view.
    if (!setVisible && viewGO && !viewGO->activeSelf()) return;
    // Both directions use the popup hide time, whatever the panel's type.
    Tweens::Alpha(cg, &cg->alpha, setVisible ? 1.0f : 0.0f, GUIConfiguration::instance()->hidePopusTime)
        .SetUpdate(unscaledFades);
}

void GUIPanel::ChangeInteractable(bool setInteractable) { SetInteractable(setInteractable); }

void GUIPanel::ChangeInteractableOffForTime() {
    SetInteractable(false);
    Invoke("ChangeInteractableToOn", &GUIPanel::ChangeInteractableToOn, 3.0);
}

void GUIPanel::ChangeInteractableToOn() { SetInteractable(true); }

void GUIPanel::ButtonOnClick() {
    // Without a manager the press makes no sound and sets no lock.
    if (GUIManager* m = GUIManager::instance.get()) m->ButtonOnClick();
}

}  // namespace tt
