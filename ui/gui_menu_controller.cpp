#include "ui/gui_menu_controller.h"

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "ui/gui_upgrade_button.h"

#include <string>

namespace tt {

void GUIMenuController::Awake() {
    if (!TapToStartButton) TapToStartButton = GetComponentInChildren<Button>(true);
    if (Button* b = TapToStartButton.get())
        b->AddListener([self = Ref<GUIMenuController>(this)] {
            if (self) self->UI_OnTapToStart();
        });
    else Log::Warning("GUIMenuController: no tap-to-start button");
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

void GUIMenuController::Start() { UI_OnPreShowEvent(); }

void GUIMenuController::UI_OnPreShowEvent() {
    // The upgrades stay hidden while the tutorial level is still ahead.
    if (GameObject* holder = UpgradesButtonHolderGO.get())
        holder->SetActive(GameManager::instance()->Progress.Level >= 0);
    UpdateUpgradeGUI();
}

void GUIMenuController::UpdateUpgradeGUI() {
    UpdateCoinsCounter();
    RefreshUpgradeButtons();
}

void GUIMenuController::UpdateCoinsCounter() {
    if (Text* t = CoinsText.get()) t->text = std::to_string(GameManager::instance()->Progress.coins);
}

void GUIMenuController::RefreshUpgradeButtons() {
    const std::vector<Ref<GUIUpgradeButton>> buttons = UpgradeButtons;
    for (const Ref<GUIUpgradeButton>& b : buttons)
        if (b) b->UpdateButton();
}

void GUIMenuController::UI_OnTapToStart() { GameManager::instance()->StartLevel(); }

}  // namespace tt
