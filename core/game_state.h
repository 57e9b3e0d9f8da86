#pragma once

namespace tt {

// The game's states. The numbers are fixed; only GameManager changes the state.
enum class GameState {
    SplashScreen = 0,  // stored before the first frame; never broadcast
    Settings = 1,      // never entered by the game manager
    PreGameplay = 2,
    Gameplay = 3,
    PostGameplay = 4,
    Pause = 5,  // never entered by the game manager
    Menu = 6,
    GameOverWin = 7,
    GameOverLose = 8,
};

const char* GameStateName(GameState s);

}  // namespace tt
