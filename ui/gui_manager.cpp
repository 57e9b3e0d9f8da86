/*
 * Turns game state changes and button presses into panel requests on GUISystem. A state change
 * arrives over the message bus at OnGameStatePreChange, which picks an Open...Panel method; these
 * go through the local Open helper, as do the buttons and the pause on lost focus. One manager is
 * registered in the static instance, and it alone listens to the bus and owns the visibility
 * callback. The close methods for Settings and Pause also open the panel that follows.
 */
#include "ui/gui_manager.h"

#include <vector>

#include "core/config_gui.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/state_listener.h"
#include "platform/engine/log.h"
#include "platform/ui/canvas.h"
#include "services/audio_manager.h"
#include "ui/gui_event_system_lock.h"
#include "ui/gui_panel.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

// Null when there is no GUI system; callers test for it, so panel requests then do nothing.
GUISystem* System() { return GUISystem::instance.get(); }

void Open(PanelNameID id, bool addToHistory, bool closeOthers) {
    if (GUISystem* s = System()) s->OpenPanel(id, addToHistory, closeOthers);
}

// Out of play the display never stays. Opening the next screen closes it when it is shown, but
// leaves it alone while it is still fading in (play can end within the fade that follows
// RESUME): it is hidden here then, or it would finish its show over the screen.
void HideDisplayStillShowing() {
    GUISystem* s = System();
    if (!s) return;
    // A copy is walked because HidePanel runs the panel's hide callbacks, which could change the
    // registry during the loop.
    const std::vector<Ref<GUIPanel>> panels = s->allGuiPanels;
    for (const Ref<GUIPanel>& ref : panels) {
        GUIPanel* panel = ref.get();
        if (!panel || panel->nameID != PanelNameID::Gameplay || !panel->IsShowing()) continue;
        Log::Info("Close Gameplay");
        panel->HidePanel();
    }
}

}  // namespace

void GUIManager::Awake() {
    if (instance && instance.get() != this) {
        // OnEnable, OnDisable and Start test this flag, so a second manager stays off the bus and
        // leaves the callback alone even if they still reach it.
        duplicate_ = true;
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
}

const StateListener<GUIManager> GUIManager::kStateListener{Message::PreGameStateChange,
                                                           &GUIManager::OnGameStatePreChange};

void GUIManager::OnEnable() {
    if (duplicate_) return;
    kStateListener.Add(this);
}

void GUIManager::OnDisable() {
    if (duplicate_) return;
    kStateListener.Remove(this);
}

void GUIManager::Start() {
    if (duplicate_) return;
    // The Ref is tested at each call, so a visibility change that comes after this manager is gone
    // does nothing.
    GUIConfiguration::onGuiVisibilityChanged = [self = Ref<GUIManager>(this)] {
        if (self) self->OnGUIChangeVisibility();
    };
    // Applies the current setting once, since the callback reports only later changes.
    OnGUIChangeVisibility();
}

void GUIManager::OnDestroy() {
    // A duplicate must not pass here, or its destruction would clear the live manager's
    // registration and callback.
    if (instance.get() != this) return;
    instance = Ref<GUIManager>();
    GUIConfiguration::onGuiVisibilityChanged = nullptr;
}

void GUIManager::OnApplicationPause(bool paused) {
    if (!paused || instance.get() != this) return;
    const GameManager* game = GameManager::cachedInstance();
    if (game && game->gameState() == GameState::Gameplay) OpenPausePanel();
}

void GUIManager::OpenMenuPanel() { Open(PanelNameID::Menu, true, true); }
void GUIManager::OpenGameplayPanel() { Open(PanelNameID::Gameplay, true, true); }
// Pause and Settings pass false for addToHistory, unlike the other four panels, which is why their
// close methods name the next panel themselves.
void GUIManager::OpenPausePanel() { Open(PanelNameID::Pause, false, true); }
void GUIManager::OpenSettingsPanel() { Open(PanelNameID::Settings, false, true); }
void GUIManager::OpenGameOverWinPanel() { Open(PanelNameID::GameoverWin, true, true); }
void GUIManager::OpenGameOverLoosePanel() { Open(PanelNameID::GameoverLose, true, true); }

void GUIManager::PauseFromPlay() {
    const GameManager* game = GameManager::cachedInstance();
    // Tested before ButtonOnClick, so a refused press neither plays the tap sound nor locks input.
    if (!game || game->gameState() != GameState::Gameplay) return;
    ButtonOnClick();
    OpenPausePanel();
}

void GUIManager::CloseSettingsPanel() {
    if (GUISystem* s = System()) s->ClosePanelSafe(PanelNameID::Settings, false);
    OpenMenuPanel();
}

void GUIManager::ClosePausePanel() {
    if (GUISystem* s = System()) s->ClosePanelSafe(PanelNameID::Pause, false);
    OpenGameplayPanel();
}

void GUIManager::CloseGameOverWinPanel() {
    if (GUISystem* s = System()) s->ClosePanel(PanelNameID::GameoverWin, true);
}

void GUIManager::OnGameStatePreChange(GameState newGameState, GameState) {
    switch (newGameState) {
        case GameState::Settings: OpenSettingsPanel(); break;
        case GameState::Gameplay: OpenGameplayPanel(); break;
        case GameState::Pause: OpenPausePanel(); break;
        case GameState::Menu:
            OpenMenuPanel();
            // Runs after the open call, so it deals only with a display which that call left
            // fading in.
            HideDisplayStillShowing();
            break;
        case GameState::GameOverWin:
            OpenGameOverWinPanel();
            HideDisplayStillShowing();
            break;
        case GameState::GameOverLose:
            OpenGameOverLoosePanel();
            HideDisplayStillShowing();
            break;
        // These states open no panel, so whatever is on screen stays.
        case GameState::SplashScreen:
        case GameState::PreGameplay:
        case GameState::PostGameplay: break;
    }
}

void GUIManager::ButtonOnClick() {
    AudioManager::Play(GameSound::ButtonTap);
    if (GUIEventSystemLock* lock = GUIEventSystemLock::instance.get()) lock->LockForTime();
}

void GUIManager::OnGUIChangeVisibility() {
    CanvasGroup* cg = GetComponent<CanvasGroup>();
    // The group is added on first need, and only its alpha is set: interactability is left as it
    // was.
    if (!cg) cg = gameObject()->AddComponent<CanvasGroup>();
    cg->alpha = GUIConfiguration::instance()->GuiVisible ? 1.0f : 0.0f;
}

}  // namespace tt
