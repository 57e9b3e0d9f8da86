#pragma once
// Prints one JSON line on standard output for every level that ends, and counts them so a bot
// run can stop after a given number of levels.
#include <optional>

#include "core/game_state.h"

namespace tt {

class LevelReporter {
public:
    // Starts listening to the state changes; `quitAfter` ends the run once that many levels ended.
    static void Install(std::optional<int> quitAfter);
    static int levelsEnded();

private:
    void OnStateChanged(GameState next, GameState previous);
    std::optional<int> quitAfter_;
    int ended_ = 0;
};

}  // namespace tt
