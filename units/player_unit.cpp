/*
 * Carries a pooled soldier from launch to its return. SetPathAndGo loads the launch settings into
 * the UnitMovement beside it, which calls AddToDestinationTower when the walk ends. Arrival, an
 * enemy contact seen by PlayerUnitCrossing and the change to PostGameplay all finish in
 * ReturnToPool, but arrival alone adds a unit to the tower.
 */
#include "units/player_unit.h"

#include "core/config_gameplay.h"
#include "core/message.h"
#include "core/pool_manager.h"
#include "core/state_listener.h"
#include "platform/engine/log.h"
#include "platform/pool/object_pool.h"
#include "services/audio_manager.h"
#include "towers/tower.h"
#include "units/player_unit_crossing.h"
#include "units/unit_movement.h"

namespace tt {

void PlayerUnit::Awake() {
    unitMovement = GetComponent<UnitMovement>();
    gameObject()->AddComponent<PlayerUnitCrossing>();
}

const StateListener<PlayerUnit> PlayerUnit::kStateListener{Message::PreGameStateChange,
                                                           &PlayerUnit::OnGameStatePreChange};

void PlayerUnit::OnEnable() { kStateListener.Add(this); }

void PlayerUnit::OnDisable() { kStateListener.Remove(this); }

void PlayerUnit::OnGameStatePreChange(GameState newState, GameState /*previousState*/) {
    if (newState == GameState::PostGameplay) ReturnToPool();
}

void PlayerUnit::SetPathAndGo(Ref<BezierPathComponent> path, bool normalDirection, float additionalSpeed) {
    if (!unitMovement) unitMovement = GetComponent<UnitMovement>();
    UnitMovement* movement = unitMovement.get();
    if (!movement) return;
    // Rebuilt from the base at each launch, so a reused soldier does not pile up bonuses: base 2
    // plus 0.5 gives 2.5.
    movement->speed = GameplayConfiguration::instance()->BaseUnitSpeed + additionalSpeed;
    movement->path = path;
    movement->normalDirection = normalDirection;
    // Must come last: StartWalking reads the path and direction to choose the starting distance.
    movement->StartWalking();
}

void PlayerUnit::SetDestinationTower(Ref<Tower> tower) { destinationTower = tower; }

Tower* PlayerUnit::DestinationTower() const { return destinationTower.get(); }

void PlayerUnit::AddToDestinationTower() {
    if (Tower* tower = destinationTower.get()) tower->AddUnit();
    if (destinationTower) AudioManager::PlayAt(GameSound::UnitArrive, destinationTower->transform()->position());
    ReturnToPool();
}

void PlayerUnit::ReturnToPool() {
    // The flag stays with the pooled object; left true, it would let the next spawn follow the old
    // path before SetPathAndGo.
    if (UnitMovement* movement = unitMovement.get()) movement->enableMovement = false;
    ObjectPool* pool = PoolManager::instance()->PlayerUnitPool.get();
    if (!pool) {
        // Without its pool the soldier still must not keep walking or counting.
        Log::Warning("PlayerUnit: PoolManager has no PlayerUnitPool; the unit is deactivated instead");
        gameObject()->SetActive(false);
        return;
    }
    pool->Despawn(gameObject());
}

}  // namespace tt
