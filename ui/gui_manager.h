#pragma once
// GUIManager: opens the panel of each game state on the state-change bus, and offers the open
// and close operations that buttons call.
#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class GUIManager : public Component {
public:
    static inline Ref<GUIManager> instance;  // the first manager created; later ones remove their object

    void OpenMenuPanel();
    void OpenGameplayPanel();
    void OpenPausePanel();
    // The pause button and the back key in play: Pause, only while the game is in play (the
    // display fades out after play ends and must not pause a result screen). Locks input
    // briefly, as every button press does.
    void PauseFromPlay();
    void OpenSettingsPanel();
    void OpenGameOverWinPanel();
    void OpenGameOverLoosePanel();
    void CloseSettingsPanel();
    void ClosePausePanel();
    void CloseGameOverWinPanel();

    // Opens the panel that belongs to the new state; the previous state is not used.
    void OnGameStatePreChange(GameState newGameState, GameState previousGameState);
    // Locks UI input briefly after a press.
    void ButtonOnClick();
    // Shows or hides the whole UI (GUIConfiguration::GuiVisible) through this object's canvas group.
    void OnGUIChangeVisibility();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    // Focus lost in play: the Pause popup stops game time and takes the pointer until the player
    // resumes from it, so a game left in play comes back paused. The menu and the result screens
    // wait by themselves; coming back does nothing.
    void OnApplicationPause(bool paused) override;

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<GUIManager> kStateListener;
    bool duplicate_ = false;  // a second manager: it removes itself and does nothing else
};

}  // namespace tt
