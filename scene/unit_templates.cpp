// Templates of the walking figures: the pooled soldier and the three enemies.
#include <string>

#include "core/game_materials.h"
#include "core/scene_constants.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "scene/template_names.h"
#include "scene/template_parts.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"
#include "units/unit_movement.h"

namespace tt::template_parts {
namespace {

// What tells the three enemies apart.
struct EnemyKind {
    const char* name;
    float hp;     // hit points; arrows deal 1 before upgrades
    float speed;  // world units per second, on the path and under physics
    float scale;  // of the whole figure
    FigureStyle style;
};

constexpr EnemyKind kBasic{TemplateNames::ENEMY_BASIC, 4.0f, 2.0f, 1.0f, {FigureBuild::Stocky, Headgear::Helmet}};
constexpr EnemyKind kRunner{TemplateNames::ENEMY_RUNNER, 3.0f, 3.5f, 0.85f, {FigureBuild::Slim, Headgear::Hood}};
constexpr EnemyKind kBoss{TemplateNames::ENEMY_BOSS, 30.0f, 1.2f, 1.8f, {FigureBuild::Stocky, Headgear::HornedHelmet}};

// Enemy body: a solid capsule, so enemies never report contacts with each other, while the
// range spheres, the zones and the soldiers' trigger spheres all see it.
constexpr float kBodyRadius = 0.3f;

// The soldier's trigger sphere and kinematic body are added by PlayerUnitCrossing when the soldier
// is created; the template gives it the layer and tag they are seen by.
GameObject* BuildPlayerUnit() {
    GameObject* root = Figure(TemplateNames::PLAYER_UNIT, GameMaterials::PLAYER_BLUE);
    root->layer = Layers::UNIT_INT;
    root->tag = Tags::PLAYER;
    root->AddComponent<PlayerUnit>();
    return root;
}

GameObject* BuildEnemy(const EnemyKind& kind) {
    SkinnedMeshRenderer* body = nullptr;
    GameObject* root = Figure(kind.name, GameMaterials::ENEMY_RED, kind.style, &body);
    root->layer = Layers::UNIT_INT;
    root->tag = Tags::ENEMY;
    root->transform()->set_localScale(glm::vec3(kind.scale));
    auto* movement = root->GetComponent<UnitMovement>();
    movement->isEnemyUnit = true;
    movement->speed = kind.speed;
    auto* capsule = root->AddComponent<CapsuleCollider>();
    capsule->set_radius(kBodyRadius);
    capsule->set_height(kFigureHeight);
    capsule->set_center({0.0f, kFigureHeight * 0.5f, 0.0f});
    body->gameObject()->AddComponent<EnemyOutline>();
    auto* enemy = root->AddComponent<EnemyUnit>();
    enemy->hp = kind.hp;
    enemy->unitHeight = kFigureHeight * kind.scale;
    enemy->SkinMR = body;
    enemy->HipsTR = root->transform()->Find("Hips");
    return root;
}

}  // namespace

void RegisterUnitTemplates() {
    Templates::Register(TemplateNames::PLAYER_UNIT, BuildPlayerUnit);
    Templates::Register(TemplateNames::ENEMY_BASIC, [] { return BuildEnemy(kBasic); });
    Templates::Register(TemplateNames::ENEMY_RUNNER, [] { return BuildEnemy(kRunner); });
    Templates::Register(TemplateNames::ENEMY_BOSS, [] { return BuildEnemy(kBoss); });
}

}  // namespace tt::template_parts
