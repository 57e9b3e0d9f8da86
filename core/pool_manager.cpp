#include "core/pool_manager.h"

#include "core/message.h"
#include "core/messenger.h"
#include "platform/pool/object_pool.h"

namespace tt {

void PoolManager::OnEnable() {
    Messenger<GameState, GameState>::AddListener(Message::PreGameStateChange, this, &PoolManager::OnGameStatePreChange);
}

void PoolManager::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PreGameStateChange, this,
                                                    &PoolManager::OnGameStatePreChange);
}

void PoolManager::OnGameStatePreChange(GameState newGameState, GameState /*previousGameState*/) {
    if (newGameState == GameState::PreGameplay) OnLevelEnd();
}

void PoolManager::OnLevelEnd() {
    if (ProjectilePool) ProjectilePool->DespawnAll();
    for (const Ref<ObjectPool>& pool : TowerFloorPool)
        if (pool) pool->DespawnAll();
}

ObjectPool* PoolManager::FloorPool(int index) const {
    if (index < 0 || index >= static_cast<int>(TowerFloorPool.size())) return nullptr;
    return TowerFloorPool[static_cast<size_t>(index)].get();
}

}  // namespace tt
