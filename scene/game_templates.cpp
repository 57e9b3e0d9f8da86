#include "scene/game_templates.h"

#include <array>
#include <utility>

#include "core/game_materials.h"
#include "core/scene_constants.h"
#include "platform/physics/collider.h"
#include "platform/physics/types.h"
#include "scene/template_parts.h"

namespace tt {
namespace {

// Every layer the game's objects use (layer 0 stays at the engine's default).
constexpr std::array<int, 10> kGameLayers = {
    Layers::TRANSPARENT_FX_INT, Layers::IGNORE_RAYCAST_INT, Layers::WATER_INT, Layers::UI_INT,
    Layers::TOWER_INPUT_INT,    Layers::UNIT_INT,           Layers::TOWER_INT, Layers::TOWER_ATTACK_INT,
    Layers::GROUND_INT,         Layers::PERFECT_INT,
};

// The contacts the rules rely on; every other pair among the game's layers stays silent.
constexpr std::array<std::pair<int, int>, 5> kContacts = {{
    {Layers::TOWER_ATTACK_INT, Layers::UNIT_INT},    // range spheres see enemies
    {Layers::IGNORE_RAYCAST_INT, Layers::UNIT_INT},  // enemies meet the stop and attack zones
    {Layers::PERFECT_INT, Layers::UNIT_INT},         // soldiers collect bonus pickups
    {Layers::UNIT_INT, Layers::UNIT_INT},            // soldiers cross enemies
    {Layers::TOWER_INT, Layers::TOWER_INT},          // towers meet the growing range zone
}};

}  // namespace

void GameTemplates::RegisterAll() {
    GameMaterials::RegisterAll();
    template_parts::RegisterTowerTemplates();
    template_parts::RegisterUnitTemplates();
    template_parts::RegisterEffectTemplates();
}

void GameTemplates::ConfigureLayerCollisions() {
    for (int a : kGameLayers)
        for (int b : kGameLayers) Physics::SetLayerCollision(a, b, false);
    for (const auto& [a, b] : kContacts) Physics::SetLayerCollision(a, b, true);
}

}  // namespace tt
