#pragma once
// GUIPanel: one UI panel, shown and hidden by fading its canvas group. GUISystem keeps the
// registry of panels; screens hang their refresh code on the four callback lists.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace tt {

class Button;

enum class PanelNameID : int32_t {
    Menu = 0,
    Settings = 1,
    Gameplay = 2,
    GameoverWin = 3,
    GameoverLose = 4,
    Pause = 5,
    LevelMap = 6
};
enum class PanelType : int32_t { Screen = 0, Popup = 1 };
enum class GUIPanelAnimType : int32_t { Fade = 0, Pop = 1 };

// The enumerator's name, e.g. "Gameplay"; "Unknown" for a value outside the table.
const char* PanelNameIDName(PanelNameID id);

class GUIPanel : public Component {
public:
    using Callbacks = std::vector<std::function<void()>>;

    PanelNameID nameID = PanelNameID::Menu;                      // the panel's identity in the registry
    PanelType panelType = PanelType::Screen;                     // picks the screen or the popup fade times
    GUIPanelAnimType guiPanelAnimType = GUIPanelAnimType::Fade;  // Fade fades out; Pop vanishes at once
    bool enabelAndDisableGO = true;                              // true: the view is deactivated once a hide completes
    bool isPanelVisible = false;     // true from a show's completion to a hide's; its start value is the initial state
    bool switchInteractable = true;  // true: show and hide switch the view's interactable flag
    // true: the fades run on real time, so that the panel still fades while game time stands
    // still (the pause popup, and the display it hides); false: on game time.
    bool unscaledFades = false;
    // What the back key presses while this panel is the current one: it is pressed only when a
    // tap could press it (the view takes input and no input lock runs), so the key never acts
    // on a panel that is still fading in or already fading out. Unset: the history's back step.
    Ref<Button> backButton;
    Callbacks PreShowEvent;   // run before the view is activated by a show
    Callbacks PostShowEvent;  // run when the fade in completes
    Callbacks PreHideEvent;   // run when a hide starts
    Callbacks PostHideEvent;  // run when a hide finishes

    void ShowPanel();
    void HidePanel();
    // Fades alpha without touching activity, interactability, isPanelVisible or callbacks.
    void ChangeVisibilty(bool setVisible);
    void ChangeInteractable(bool setInteractable);
    // Non-interactable now, interactable again after 3 s of game time.
    void ChangeInteractableOffForTime();
    void ChangeInteractableToOn();
    // The view is active and fully opaque.
    bool IsPanelActiveAndVIsible() const;
    // A show has started and neither completed nor been followed by a hide; a second show
    // meanwhile does nothing. Such a panel is not yet isPanelVisible, so opening another screen
    // leaves it alone.
    bool IsShowing() const { return motion == Motion::Showing; }
    // A hide has started and not finished; a second hide meanwhile does nothing.
    bool IsHiding() const { return motion == Motion::Hiding; }
    // The back key on this panel: presses backButton when a tap could. False when the panel has
    // no back button (the caller then takes the history's back step).
    bool PressBackButton();
    // Locks UI input briefly (GUIManager::ButtonOnClick).
    void ButtonOnClick();

    // The view's canvas group and object (null when the panel has none).
    CanvasGroup* view() const { return viewCG.get(); }
    GameObject* viewObject() const { return viewGO.get(); }

    void Awake() override;
    void Start() override;

private:
    void FadeIn();
    void FadeOut();
    void PopOut();
    void PanelVisible();
    void PanelInvisible();
    void DeactivatePanelGO();
    void SetInteractable(bool b);
    static void Run(const Callbacks& list);

    // The alpha tween of a fade, on game or real time as unscaledFades says.
    void Fade(float to, float time, void (GUIPanel::*done)());

    // The latest of ShowPanel and HidePanel while its fade runs; None once it has finished.
    enum class Motion { None, Showing, Hiding };
    Motion motion = Motion::None;

    Ref<CanvasGroup> viewCG;  // first canvas group on this object or below, inactive ones too
    Ref<GameObject> viewGO;   // the object that carries viewCG
    // Counts hides. A show's delayed interactable step acts only if no hide has started since:
    // a panel that is fading out must not take taps again.
    int hideCount = 0;
};

}  // namespace tt
