#pragma once
// GUILoseController: the lose screen. Its full-screen button goes back to the menu, which loads
// the same level again. The view is shown only while the game is in the GameOverLose state.
#include "core/game_state.h"
#include "platform/engine/game_object.h"

namespace tt {

class Button;
class Text;

class GUILoseController : public Component {
public:
    // The part of the panel that is on screen, shown exactly while the state is GameOverLose.
    // A child of this object, so that the controller keeps listening while it is hidden;
    // unset, the button's object when that is a child.
    Ref<GameObject> PanelViewGO;
    // The screen's button; unset, the first Button below this object (inactive ones too).
    Ref<Button> RestartButton;
    // "Level n", the 1-based number of the level lost.
    Ref<Text> LevelText;

    // Fills LevelText from PlayerProgress.Level.
    void UI_OnPreShowEvent();

    // Back to the menu (GameManager.GoToMenu); the level was not advanced, so it comes again.
    void UI_OnRestartClick();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStatePostChange(GameState newState, GameState previousState);
    // The view is on screen in this panel's state only.
    void Show(GameState state);
};

}  // namespace tt
