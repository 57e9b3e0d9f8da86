#include "ui/gui_lose_controller.h"

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

#include <string>

namespace tt {

void GUILoseController::Awake() {
    if (!RestartButton) RestartButton = GetComponentInChildren<Button>(true);
    if (Button* b = RestartButton.get())
        b->AddListener([self = Ref<GUILoseController>(this)] {
            if (self) self->UI_OnRestartClick();
        });
    else Log::Warning("GUILoseController: no button");
    if (!PanelViewGO && RestartButton && RestartButton->gameObject() != gameObject())
        PanelViewGO = RestartButton->gameObject();
    const GameManager* gm = GameManager::cachedInstance();
    Show(gm ? gm->gameState() : GameState::SplashScreen);
}

void GUILoseController::OnEnable() {
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this,
                                                 &GUILoseController::OnGameStatePostChange);
}

void GUILoseController::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                    &GUILoseController::OnGameStatePostChange);
}

void GUILoseController::OnGameStatePostChange(GameState newState, GameState) { Show(newState); }

void GUILoseController::Show(GameState state) {
    if (GameObject* view = PanelViewGO.get()) view->SetActive(state == GameState::GameOverLose);
}

void GUILoseController::UI_OnRestartClick() { GameManager::instance()->GoToMenu(); }

void GUILoseController::UI_OnPreShowEvent() {
    // A loss does not advance Level, so the lost level is Level + 1 counted from 1.
    if (Text* t = LevelText.get()) t->text = "Level " + std::to_string(GameManager::instance()->Progress.Level + 1);
}

}  // namespace tt
