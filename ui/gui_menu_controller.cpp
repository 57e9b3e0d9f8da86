#include "ui/gui_menu_controller.h"

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"

namespace tt {

void GUIMenuController::Awake() {
    if (!TapToStartButton) TapToStartButton = GetComponentInChildren<Button>(true);
    if (Button* b = TapToStartButton.get())
        b->AddListener([self = Ref<GUIMenuController>(this)] {
            if (self) self->UI_OnTapToStart();
        });
    else
        Log::Warning("GUIMenuController: no tap-to-start button");
    if (!PanelViewGO && TapToStartButton && TapToStartButton->gameObject() != gameObject())
        PanelViewGO = TapToStartButton->gameObject();
    const GameManager* gm = GameManager::cachedInstance();
    Show(gm ? gm->gameState() : GameState::SplashScreen);
}

void GUIMenuController::OnEnable() {
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this,
                                                 &GUIMenuController::OnGameStatePostChange);
}

void GUIMenuController::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                    &GUIMenuController::OnGameStatePostChange);
}

void GUIMenuController::OnGameStatePostChange(GameState newState, GameState) { Show(newState); }

void GUIMenuController::Show(GameState state) {
    if (GameObject* view = PanelViewGO.get()) view->SetActive(state == GameState::Menu);
}

void GUIMenuController::UI_OnTapToStart() { GameManager::instance()->StartLevel(); }

}  // namespace tt
