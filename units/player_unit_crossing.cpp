/*
 * Gives a soldier a trigger sphere and ends its walk early when an enemy enters that sphere. Awake
 * builds the collider and body whatever the game type; the type is tested at contact time instead.
 * A lost soldier goes through PlayerUnit::ReturnToPool, so its tower gains nothing.
 */
#include "units/player_unit_crossing.h"

#include "core/config_assets.h"
#include "core/config_gameplay.h"
#include "core/scene_constants.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "services/haptics_manager.h"
#include "services/level_stats_recorder.h"
#include "units/player_unit.h"

namespace tt {

void PlayerUnitCrossing::Awake() {
    GameObject* go = gameObject();
    SphereCollider* sphere = go->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    sphere->set_radius(kTriggerRadius);
    sphere->set_center(glm::vec3(0.0f, kTriggerCenterY, 0.0f));
    // Kinematic, because UnitMovement writes the transform itself and physics forces must not move
    // the soldier as well.
    go->AddComponent<Rigidbody>()->isKinematic = true;
}

void PlayerUnitCrossing::OnTriggerEnter(Collider* other) {
    if (GameplayConfiguration::instance()->GameType != GameType::WithUnitCrossing) return;
    if (!other || !other->gameObject()->CompareTag(Tags::ENEMY)) return;

    if (HapticsManager::instance) HapticsManager::instance->TriggerWarning();
    // Read before ReturnToPool, so the effect appears at the point of contact wherever the pool
    // puts the object.
    const glm::vec3 where = transform()->position();
    if (PlayerUnit* unit = GetComponent<PlayerUnit>()) unit->ReturnToPool();
    LevelStatsRecorder::SoldierLost();
    const std::string& effect = AssetsConfiguration::instance()->PlayerUnitPariclePrefab;
    if (!effect.empty()) Templates::Instantiate(effect, where);
    Log::Info("Player unit killed by collision");
}

}  // namespace tt
