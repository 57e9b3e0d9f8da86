#pragma once
// GameManager owns the run: the game state machine, the player's progress record and the level
// that is in the scene. Every state change is broadcast as "PreGameStateChange" and then
// "PostGameStateChange", both with (new state, previous state).
#include <optional>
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

    // The level being played: during a replay the earlier level chosen on the level map, else
    // Progress.Level (which a win then advances). -1 is the tutorial. What asks which level is
    // in play (the display, the loop waves, the result log and reports, the bot) reads this, so
    // a replay plays and reports as the level it is.
    int PlayedLevel() const { return replayedLevel.value_or(Progress.Level); }
    // The level the next load loads, which the menu's tap to start plays: the level chosen on
    // the level map, else Progress.Level.
    int LevelToPlay() const { return chosenLevel.value_or(Progress.Level); }
    // A replay: the level in the scene was chosen on the level map, below the player's own.
    bool IsReplay() const { return replayedLevel.has_value(); }
    // The level map's choice, from the menu: a reached level (from the tutorial, -1, up to
    // Progress.Level) replaces the level in the scene and is what tap to start plays; choosing
    // Progress.Level goes back to the player's own level. A replay never changes Progress.Level:
    // winning it leaves it where it was (and the menu comes back with the player's own level),
    // losing it brings the replayed level back. False, and nothing changes, outside the menu,
    // while the menu is being left or loaded, or for a level not reached.
    bool SelectLevel(int level);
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
    // The template of level `level` (-1 the tutorial, then the list, then the loop levels).
    std::string TemplateFor(int level);
    Sequence SwitchLevelSequence();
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
    // The level in the scene when it is a replay (set by each load); none: the player's own.
    std::optional<int> replayedLevel;
    // The level map's choice of an earlier level, memory only (the save keeps the player's own
    // level); none: the next load loads Progress.Level. A won replay clears it.
    std::optional<int> chosenLevel;
    bool switchingLevel = false;  // a chosen level is replacing the one in the scene
};

// Formats a float the way the game's log lines show numbers: the shortest text that reads
// back to the same value ("1", "0.85").
std::string FormatFloat(float value);

}  // namespace tt
