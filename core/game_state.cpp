/*
 * Maps each game state to its name as a string literal, so callers never free the result.
 */
#include "core/game_state.h"

namespace tt {

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::SplashScreen: return "SplashScreen";
        case GameState::Settings: return "Settings";
        case GameState::PreGameplay: return "PreGameplay";
        case GameState::Gameplay: return "Gameplay";
        case GameState::PostGameplay: return "PostGameplay";
        case GameState::Pause: return "Pause";
        case GameState::Menu: return "Menu";
        case GameState::GameOverWin: return "GameOverWin";
        case GameState::GameOverLose: return "GameOverLose";
    }
    // Reached only by a value outside the enumerators, such as 9 cast to GameState.
    return "?";
}

}  // namespace tt
