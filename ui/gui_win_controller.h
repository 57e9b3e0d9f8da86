#pragma once
// GUIWinController: the win screen. Its full-screen button goes back to the menu, which loads
// the next level. The view is shown only while the game is in the GameOverWin state.
#include "ui/gui_state_screen.h"

namespace tt {

class Button;
class GUIResultStats;
class Text;

class GUIWinController : public GUIStateScreen<> {
public:
    GUIWinController() : GUIStateScreen(GameState::GameOverWin, "GUIWinController: no button") {}

    // The screen's button; unset, the first Button below this object (inactive ones too).
    Ref<Button> GreatButton;
    // "Level n" for the level just won, "Training" for the tutorial.
    Ref<Text> LevelText;
    // The figures of the play that has just ended; optional.
    Ref<GUIResultStats> ResultStats;

    // Fills LevelText from PlayerProgress.Level and ResultStats from the play that has ended.
    void UI_OnPreShowEvent();

    // Back to the menu (GameManager.GoToMenu).
    void UI_OnGreatClick();

    Ref<Button>& ScreenButton() override { return GreatButton; }

protected:
    void OnScreenButtonClick() override { UI_OnGreatClick(); }
};

}  // namespace tt
