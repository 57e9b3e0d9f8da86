#pragma once
// The level builder: turns a checked level file into a level hierarchy, and registers every level
// that LevelsConfiguration names as a template of that name.
//
// A built level: the root "<Name>" carries LevelManager (Castle, EnemySpawner, allEnemyPaths and
// the two materials wired), TowerManager (AllTowers: the castle tower first, then the towers in
// file order; AllTowerPaths in file order). Below it:
// the castle, the towers, "TowerPaths" with one TowerPath + bezier path per entry, and
// "EnemySpawner" with the spawner (AllWaves in file order), its spawn point, "EnemyPaths", the
// "StopZone" and "AttackZone" triggers tagged "Stop" and "Attack" and the solid "CastleWall" right
// behind the attack zone.
#include <string>

#include "scene/level_file.h"

namespace tt {

class GameObject;

class LevelBuilder {
public:
    // A new hierarchy for `level`, not yet live. Waves are loaded (and cached) by name.
    // The tutorial level also gets the tutorial's hand and text, wired to its first two towers.
    static GameObject* Build(const LevelData& level, bool tutorial = false);
    // Registers `level` as the template `level.name`; the builder keeps the checked data.
    static void Register(LevelData level, bool tutorial = false);
    // Reads, checks and registers the tutorial and every listed level of LevelsConfiguration.
    // Throws ConfigError at the first faulty file (the start-up stops with its message).
    static void RegisterLevels();
};

}  // namespace tt
