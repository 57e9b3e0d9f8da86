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

    void StartLevel();
    void RestartLevel();
    void GoToMenu();
    void OnLevelWin();
    void OnLevelLose();
    void UpdateProgress();
    void OnPostGameplay();
    void DestroyCurrentLevel();
    void OnQuitTimeSave();
    // The scene object of the current level, if one is loaded.
    GameObject* currentLevelObject() const { return currentLevel.get(); }

    void Awake() override;
    void Start() override;
    // Pause (focus lost): records the quit time and saves. Resuming does nothing.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void SetGameState(GameState value);
    void LoadLevel();
    float CastleHpFraction() const;
    Sequence StartLevelSequence();
    Sequence GoToMenuSequence();

    GameState _previousGameState = GameState::SplashScreen;
    GameState _gameState = GameState::SplashScreen;  // only SetGameState changes it after the first frame
    Ref<GameObject> currentLevel;
    bool isPrimary = false;  // this is the run's game manager (a second copy removes itself)
};

// Formats a float the way the game's log lines show numbers: the shortest text that reads
// back to the same value ("1", "0.85").
std::string FormatFloat(float value);

}  // namespace tt
