#pragma once
// BotBoard: the game as the bot sees it at one decision, read off what the screen shows: the
// towers in view with the soldiers on their roofs and on the way to them, the paths drawn
// between them, how near each stands to the enemies' roads, the enemies in view, the castle's
// hit-point bar, and the menu's upgrade buttons with their prices and levels.
//
// A plain value: the strategy decides over it alone, so a test can lay one out by hand. The
// bot refills one board for every decision; the board keeps its lists (the towers' link lists
// included), so that reading the scene into it allocates nothing once they have reached the
// level's size.
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "economy/upgrade_manager.h"
#include "platform/engine/game_object.h"

namespace tt {

class Tower;

struct BotBoard {
    // A tower the bot cannot see an enemy road for counts as standing this far (metres) from one.
    static constexpr float kNoPathDistance = 10.0f;

    struct TowerView {
        Ref<Tower> tower;             // the scene's tower; unset on a hand-made board
        glm::vec3 position{0.0f};     // where the tower stands
        glm::vec2 screenPoint{0.0f};  // where a finger presses it (over its touch box)
        int unitsInside = 0;          // soldiers on its roof
        // Soldiers seen walking its paths towards it; not looked for at the castle's tower,
        // which is never sent any.
        int unitsComing = 0;
        // Ground distance to the nearest enemy road, at most kNoPathDistance.
        float enemyPathDistance = kNoPathDistance;
        std::vector<size_t> links;  // board indices of the towers a path joins to this one
    };

    // One upgrade button as the menu shows it.
    struct UpgradeView {
        UpgradeType type = UpgradeType::CastleHP;    // which upgrade it buys
        int price = 0;                               // the number its price text shows
        int level = 0;                               // the number its level text shows
        bool enabled = false;                        // the button takes taps (the coins cover the price)
        std::optional<glm::vec2> at = std::nullopt;  // its screen rectangle's centre; unset when it has none
    };

    // The towers of this board are the first `towerCount` of `towers`; the entries beyond are
    // kept for their storage only.
    std::vector<TowerView> towers;
    size_t towerCount = 0;
    // towers[0] is the castle's tower; the castle never receives soldiers.
    bool castleOnBoard = false;
    // The castle's hit points and their maximum, as its bar shows them; 0 without a castle.
    int castleHp = 0;
    float castleMaxHp = 0.0f;
    // Where the living enemies in view are.
    std::vector<glm::vec3> enemies;
    // The upgrade buttons on screen whose texts show a price and a level, in the menu's order.
    std::vector<UpgradeView> upgrades;

    // Empties the towers, the castle and the enemies, keeping their storage.
    void ClearPlay();
    // Appends a tower with no links; a reference to it, valid until the next AddTower.
    TowerView& AddTower();
    // Joins two towers of the board both ways (a path between them).
    void Link(size_t a, size_t b);
    // The index of the first tower of the board that is `tower`.
    std::optional<size_t> IndexOf(const Tower* tower) const;
};

// Ground distance (x and z, the height left out) between two points.
inline float GroundDistance(glm::vec3 a, glm::vec3 b) {
    const glm::vec2 d(a.x - b.x, a.z - b.z);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Reading the scene: what a player sees of it, nothing the screen does not show.
namespace BoardReader {

// Fills the play part of `board` (towers, links, castle, enemies) from the level being played;
// false, with the play part emptied, when no level or tower manager is there to read.
bool ReadPlay(BotBoard& board);
// Fills board.upgrades from the menu's upgrade buttons; emptied when there is no menu.
void ReadUpgrades(BotBoard& board);
// The screen point of a world point in front of the main camera and inside the screen.
std::optional<glm::vec2> OnScreen(glm::vec3 world);

}  // namespace BoardReader
}  // namespace tt
