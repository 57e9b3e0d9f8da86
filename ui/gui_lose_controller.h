#pragma once
// GUILoseController: the lose screen. Its full-screen button goes back to the menu, which loads
// the same level again. The view is shown only while the game is in the GameOverLose state.
#include "ui/gui_state_screen.h"

namespace tt {

class Button;
class GUIResultStats;
class Text;

class GUILoseController : public GUIStateScreen<> {
public:
    GUILoseController() : GUIStateScreen(GameState::GameOverLose, "GUILoseController: no button") {}

    // The screen's button; unset, the first Button below this object (inactive ones too).
    Ref<Button> RestartButton;
    // "Level n", the 1-based number of the level lost.
    Ref<Text> LevelText;
    // The figures of the play that has just ended; optional.
    Ref<GUIResultStats> ResultStats;

    // Fills LevelText from PlayerProgress.Level and ResultStats from the play that has ended.
    void UI_OnPreShowEvent();

    // Back to the menu (GameManager.GoToMenu); the level was not advanced, so it comes again.
    void UI_OnRestartClick();

    Ref<Button>& ScreenButton() override { return RestartButton; }

protected:
    void OnScreenButtonClick() override { UI_OnRestartClick(); }
};

}  // namespace tt
