#pragma once
// The names under which the game's templates are registered. Content (configuration assets,
// wave files, level files) refers to templates by these names; the pools and the level builder
// build them through the Templates table.

namespace tt {

struct TemplateNames {
    // The castle with its castle tower, its figures, its hit-point bar and its door.
    static constexpr const char* CASTLE = "Castle";
    // Plain towers, named like the tower type they carry.
    static constexpr const char* TOWER_ARCHERS = "TowerArchers";
    static constexpr const char* TOWER_CANON = "TowerCanon";
    // Pooled floors of the three height bands (index = Tower::GetCurrentPoolIndex).
    static constexpr const char* TOWER_FLOOR_0 = "TowerFloor0";
    static constexpr const char* TOWER_FLOOR_1 = "TowerFloor1";
    static constexpr const char* TOWER_FLOOR_2 = "TowerFloor2";
    // One-off transition pieces between the height bands.
    static constexpr const char* TOP_SEGMENT_TWO = "TopSegmentTwo";
    static constexpr const char* TOP_SEGMENT_THREE = "TopSegmentThree";
    // The scrolling line a tower draws along the path of a drag-and-drop send.
    static constexpr const char* SEND_LINE = "SendLine";
    // The pooled soldier walking between towers.
    static constexpr const char* PLAYER_UNIT = "PlayerUnit";
    // Enemies: the plain one, the fast one and the slow, heavy, large one.
    static constexpr const char* ENEMY_BASIC = "EnemyBasic";
    static constexpr const char* ENEMY_RUNNER = "EnemyRunner";
    static constexpr const char* ENEMY_BOSS = "EnemyBoss";
    // The towers' shot.
    static constexpr const char* PROJECTILE = "Projectile";
    // The bonus pickup placed on tower paths.
    static constexpr const char* PERFECT = "Perfect";
    // Effect of a soldier killed crossing an enemy; removes itself.
    static constexpr const char* PLAYER_UNIT_PARTICLE = "PlayerUnitParticle";
    // Line drawn along a tower path in the unit-crossing game type.
    static constexpr const char* PLAYER_UNIT_VISUAL_PATH = "PlayerUnitVisualPath";
    // The burst shown on a win (a child of the game manager).
    static constexpr const char* WIN_PARTICLE = "WinParticle";
};

}  // namespace tt
