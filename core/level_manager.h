#pragma once
// LevelManager sits on the root of every level template and introduces the level's castle,
// enemy spawner and enemy paths to the rest of the game.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

class Castle;
class EnemySpawner;
class BezierPathComponent;

class LevelManager : public Component {
public:
    // Paths the enemies of this level walk.
    std::vector<Ref<BezierPathComponent>> allEnemyPaths;
    // The level's castle and enemy spawner; a level without them logs an error and stays.
    Ref<tt::Castle> Castle;
    Ref<tt::EnemySpawner> EnemySpawner;
    // Materials of the castle and towers, and of the island ground, in this level.
    std::string TowerMaterial;
    std::string GroundMaterial;

    void Awake() override;
    void Start() override;
};

}  // namespace tt
