#include "ui/gui_win_controller.h"

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

#include <string>

namespace tt {

void GUIWinController::Awake() {
    if (!GreatButton) GreatButton = GetComponentInChildren<Button>(true);
    if (Button* b = GreatButton.get())
        b->AddListener([self = Ref<GUIWinController>(this)] {
            if (self) self->UI_OnGreatClick();
        });
    else Log::Warning("GUIWinController: no button");
    if (!PanelViewGO && GreatButton && GreatButton->gameObject() != gameObject())
        PanelViewGO = GreatButton->gameObject();
    const GameManager* gm = GameManager::cachedInstance();
    Show(gm ? gm->gameState() : GameState::SplashScreen);
}

void GUIWinController::OnEnable() {
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this,
                                                 &GUIWinController::OnGameStatePostChange);
}

void GUIWinController::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                    &GUIWinController::OnGameStatePostChange);
}

void GUIWinController::OnGameStatePostChange(GameState newState, GameState) { Show(newState); }

void GUIWinController::Show(GameState state) {
    if (GameObject* view = PanelViewGO.get()) view->SetActive(state == GameState::GameOverWin);
}

void GUIWinController::UI_OnGreatClick() { GameManager::instance()->GoToMenu(); }

void GUIWinController::UI_OnPreShowEvent() {
    const int level = GameManager::instance()->Progress.Level;
    // The level was advanced before the win: Level now names the won level 1-based, and a
    // won tutorial (-1 before) reads 0.
    if (Text* t = LevelText.get()) t->text = level != 0 ? "Level " + std::to_string(level) : "Training";
}

}  // namespace tt
