#pragma once
// GUIPanel: one UI panel, shown and hidden by fading its canvas group. GUISystem keeps the
// registry of panels; screens hang their refresh code on the four callback lists.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace tt {

enum class PanelNameID : int32_t { Menu = 0, Settings = 1, Gameplay = 2, GameoverWin = 3, GameoverLose = 4, Pause = 5 };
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
    Callbacks PreShowEvent;          // run before the view is activated by a show
    Callbacks PostShowEvent;         // run when the fade in completes
    Callbacks PreHideEvent;          // run when a hide starts
    Callbacks PostHideEvent;         // run when a hide finishes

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

    Ref<CanvasGroup> viewCG;  // first canvas group on this object or below, inactive ones too
    Ref<GameObject> viewGO;   // the object that carries viewCG
};

}  // namespace tt
