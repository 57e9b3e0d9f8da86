#pragma once
// GameManager owns the run: the game state machine, the player's progress record and the level
// that is in the scene. Every state change is broadcast as "PreGameStateChange" and then
// "PostGameStateChange", both with (new state, previous state).
#include <string>

#include "core/game_state.h"
#include "core/player_progress.h"
#include "platform/engine/singleton.h"

namespace tt {

class LevelManager;

class GameManager : public SingletonBehaviour<GameManager> {
public:
    // Read from the save file at creation and owned for the whole run.
    PlayerProgress Progress;
    // The level template's LevelManager, set by that LevelManager at its creation.
    Ref<LevelManager> currentLevelManager;
    // The win particle effect: hidden at creation and when a level starts, shown on a win.
    Ref<GameObject> WinPartcleGO;

    GameState gameState() const { return _gameState; }
    GameState PreviousGameState() const { return _previousGameState; }

    // Start (or restart) the level the menu has loaded. Only from the menu: a request while a
    // level is in play or over would run the level's start a second time on top of it.
    void StartLevel();
    void RestartLevel();
    // Back to the menu, which loads the level the progress names. One at a time: a request while
    // one is under way is ignored, so that a screen's button and the back key together go once.
    void GoToMenu();
    // Leaves the level in play, counted as neither won nor lost (the pause popup's Restart level
    // and Home): no result is logged, reported to analytics or saved, and Level stays. Play
    // ends through PostGameplay as every level's does (soldiers back to their pool, towers and
    // the castle stop), the menu's pools take back the floors still out, the level is destroyed
    // and loaded afresh as the go-to-menu sequence does, and with `playAgain` it then starts.
    // Only from Gameplay, and one at a time.
    void LeaveLevel(bool playAgain);
    void OnLevelWin();
    void OnLevelLose();
    void UpdateProgress();
    void OnPostGameplay();
    void DestroyCurrentLevel();
    void OnQuitTimeSave();
    // The scene object of the current level, if one is loaded.
    GameObject* currentLevelObject() const { return currentLevel.get(); }

    void Awake() override;
    // The first frame: state Menu (broadcast as (Menu, Menu)) and the level loaded.
    void Start() override;
    // Pause (focus lost): records the quit time and saves. Resuming does nothing.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void SetGameState(GameState value);
    void LoadLevel();
    float CastleHpFraction() const;
    // A request to start the level may run now.
    bool CanStartLevel() const;
    Sequence StartLevelSequence();
    Sequence GoToMenuSequence();
    Sequence LeaveLevelSequence(bool playAgain);
    // The scene "Main" was built again (the development menu reloads it) while this manager
    // lived on: everything of the old scene, the level included, is gone.
    void OnSceneRebuilt();
    Sequence SceneRebuiltSequence();

    GameState _previousGameState = GameState::SplashScreen;
    GameState _gameState = GameState::SplashScreen;  // only SetGameState changes it after the first frame
    Ref<GameObject> currentLevel;
    bool isPrimary = false;    // this is the run's game manager (a second copy removes itself)
    bool goingToMenu = false;  // a go-to-menu sequence is under way; further requests are ignored
    bool started = false;      // the first frame has run (the menu state and the level are set)
};

// Formats a float the way the game's log lines show numbers: the shortest text that reads
// back to the same value ("1", "0.85").
std::string FormatFloat(float value);

}  // namespace tt
