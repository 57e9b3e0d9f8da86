#pragma once
// The shared materials of the game's look, registered by name with Materials. Levels choose
// their ground and tower material from the two level lists below; a level file naming any other
// material is rejected when it is read.
#include <span>
#include <string_view>

namespace tt {

struct GameMaterials {
    static constexpr const char* STONE = "Stone";               // castle and towers before a level sets its own
    static constexpr const char* ROOF = "Roof";                 // tower roofs
    static constexpr const char* PLAYER_BLUE = "PlayerBlue";    // soldiers
    static constexpr const char* ENEMY_RED = "EnemyRed";        // enemies
    static constexpr const char* BLACK = "Black";               // enemies when UseBlackEnemies is set
    static constexpr const char* SAND = "Sand";                 // path lines on the ground
    static constexpr const char* GRASS = "Grass";               // the island before a level sets its ground
    static constexpr const char* WATER = "Water";               // the sea round the island
    static constexpr const char* COIN = "Coin";                 // coins and the bonus pickup
    static constexpr const char* HIGHLIGHT = "Highlight";       // selected tower, range rings
    static constexpr const char* HP_FILL = "HpFill";            // the castle's hit-point bar
    static constexpr const char* EFFECT_WHITE = "EffectWhite";  // sparks and trails
    // The drag gestures' lines: the line to the finger, the same over a tower out of reach, and
    // the route to a target in reach (a light band under the player's blue chevrons).
    static constexpr const char* DRAG_LINE = "DragLine";
    static constexpr const char* DRAG_LINE_OUT_OF_REACH = "DragLineOutOfReach";
    static constexpr const char* ROUTE_LINE = "RouteLine";
    static constexpr const char* ROUTE_ARROWS = "RouteArrows";

    // Registers (or refreshes) every material above and every level material.
    static void RegisterAll();

    // The ground and tower materials a level file may name.
    static std::span<const std::string_view> LevelGroundMaterials();
    static std::span<const std::string_view> LevelTowerMaterials();
    static bool IsLevelGroundMaterial(std::string_view name);
    static bool IsLevelTowerMaterial(std::string_view name);
};

}  // namespace tt
