#pragma once
// The game's templates (castle, towers, floors, figures, enemies, projectile, pickup, effects)
// and the physics layer matrix they are made for.
//
// Layers of what the templates build, and the contacts the layer matrix keeps:
//   Unit (7)         soldiers' trigger spheres and the enemies' bodies
//   TowerAttack (9)  the towers' range spheres              <-> Unit (enemies in range)
//   Ignore Raycast   the stop and attack zones of a level   <-> Unit (enemies leave their path)
//   Perfect (11)     the bonus pickup                       <-> Unit (soldiers collect it)
//   Tower (8)        tower bodies, and the growing range zone of the tap-and-hold input
//                                                           <-> Tower
//   Unit <-> Unit    soldiers meeting enemies in the unit-crossing game type
//   TowerInput (6), Ground (10)  touch boxes and the island, reached by ray casts only
// Layer 0 keeps the engine's default (it meets every layer); nothing of the game sits on it.
#include <glm/vec3.hpp>

namespace tt {

class GameObject;

class GameTemplates {
public:
    // Registers the materials and every template of TemplateNames.
    static void RegisterAll();
    // Sets the layer matrix above: every pair among the game's layers off except the listed ones.
    static void ConfigureLayerCollisions();

    // Size of the castle tower's touch box before the drag inputs resize it, and the height the
    // touch objects report until their tower's first floor change.
    static constexpr float kCastleTouchHeight = 2.0f;
    // Where the castle tower stands relative to the castle: at its gate, where soldiers leave.
    static constexpr glm::vec3 kCastleTowerOffset{0.0f, 0.0f, 1.6f};
    // Height of the roof of a tower without floors.
    static constexpr float kTowerRoofHeight = 1.0f;
};

}  // namespace tt
