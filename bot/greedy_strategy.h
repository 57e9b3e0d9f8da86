#pragma once
// The greedy bot's choices, as plain functions over what it sees (a BotBoard): which drag to
// make in play, and which upgrade to buy in the menu. They read nothing but the board, so the
// same board always gives the same choice.
#include <cstddef>
#include <optional>
#include <vector>

#include "bot/bot_board.h"

namespace tt::GreedyStrategy {

// Soldiers one drag moves, as a player learns by watching.
inline constexpr int kBatchGuess = 10;
// Below this share of hit points the castle keeps kReserveUnits at home.
inline constexpr float kLowHpShare = 0.5f;
inline constexpr int kReserveUnits = 10;
// A drag is made only when the sending tower can spare at least this many soldiers.
inline constexpr int kMinimumSend = 5;

// One drag between two towers of the board: `from` sends its soldiers to `to`.
struct BoardMove {
    size_t from = 0;
    size_t to = 0;
    bool operator==(const BoardMove&) const = default;
};

// The lists a move decision works in; kept from one decision to the next so that deciding
// allocates nothing once they have grown to the level's size.
struct MoveScratch {
    std::vector<int> hops;     // relays from the sender to each tower; -1 not reached yet
    std::vector<size_t> open;  // towers still to visit, in the order they were reached
};

// How much tower `i` wants soldiers with `units` soldiers counted for it: much when it stands
// near the enemy roads and the enemies in view, less for every batch already there.
float TowerScore(const BotBoard& board, size_t i, int units);

// The drag worth making now; nullopt when none is. The castle sends a batch along the drawn
// paths towards the tower that wants it most (a tower with no path from the castle gets it
// through the towers on the way, which pass it on), keeping a reserve at home while its hit
// points are low; without such a send, a well-filled tower passes a batch on to a tower that
// wants it much more. Soldiers are never sent to the castle.
std::optional<BoardMove> ChooseMove(const BotBoard& board, MoveScratch& scratch);

// The index in board.upgrades of the cheapest enabled button (ties: the lower level shown, then
// the order of UpgradeType); nullopt when no button is enabled.
std::optional<size_t> ChooseUpgrade(const BotBoard& board);

}  // namespace tt::GreedyStrategy
