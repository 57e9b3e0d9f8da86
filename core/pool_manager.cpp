/*
 * Starts and stops listening for state changes with the component, takes back projectiles and
 * floors on PreGameplay, and looks up floor pools by band.
 */
#include "core/pool_manager.h"

#include "core/message.h"
#include "core/state_listener.h"
#include "platform/pool/object_pool.h"

namespace tt {

const StateListener<PoolManager> PoolManager::kStateListener{Message::PreGameStateChange,
                                                             &PoolManager::OnGameStatePreChange};

void PoolManager::OnEnable() { kStateListener.Add(this); }

void PoolManager::OnDisable() { kStateListener.Remove(this); }

void PoolManager::OnGameStatePreChange(GameState newGameState, GameState /*previousGameState*/) {
    if (newGameState == GameState::PreGameplay) OnLevelEnd();
}

void PoolManager::OnLevelEnd() {
    if (ProjectilePool) ProjectilePool->DespawnAll();
    // An entry may be null when its band is not wired; such a band is skipped.
    for (const Ref<ObjectPool>& pool : TowerFloorPool)
        if (pool) pool->DespawnAll();
}

ObjectPool* PoolManager::FloorPool(int index) const {
    // Checked before the cast, because -1 as size_t would become a huge index.
    if (index < 0 || index >= static_cast<int>(TowerFloorPool.size())) return nullptr;
    return TowerFloorPool[static_cast<size_t>(index)].get();
}

}  // namespace tt
