/*
 * Holds the non-template part of the state screens: finding the button and view at creation,
 * reading the game state, and hiding a panel outside its state.
 */
#include "ui/gui_state_screen.h"

#include <utility>

#include "core/game_manager.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "ui/gui_panel.h"

namespace tt::GUIStateScreenWiring {

void Wire(Component& screen, Ref<Button>& button, Ref<GameObject>& view, std::function<void()> click,
          const char* noButtonWarning) {
    if (!button) button = screen.GetComponentInChildren<Button>(true);
    if (Button* b = button.get()) b->AddListener(std::move(click));
    else Log::Warning(noButtonWarning);
    // Runs after the button is found, since the view falls back on it. A button on the screen's
    // own object is not taken, as hiding it would switch off the screen too.
    if (!view && button && button->gameObject() != screen.gameObject()) view = button->gameObject();
}

GameState CurrentState() {
    const GameManager* gm = GameManager::cachedInstance();
    return gm ? gm->gameState() : GameState::SplashScreen;
}

bool FollowStateByPanel(const Component& screen, bool inItsState) {
    GUIPanel* panel = screen.GetComponent<GUIPanel>();
    if (!panel) return false;
    if (!inItsState && (panel->IsShowing() || panel->isPanelVisible)) panel->HidePanel();
    return true;
}

}  // namespace tt::GUIStateScreenWiring
