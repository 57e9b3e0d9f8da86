#pragma once
// PoolManager holds the game's object pools and, every time a level starts (the state becomes
// PreGameplay), takes back the floors and projectiles still handed out, whichever level they were
// spawned for. Player units are not emptied here: they return themselves at PostGameplay.
#include <vector>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/singleton.h"

namespace tt {

class ObjectPool;

class PoolManager : public SingletonBehaviour<PoolManager> {
public:
    // Player units walking between towers; spawned by Tower::SendUnit.
    Ref<ObjectPool> PlayerUnitPool;
    // Projectiles; only ever emptied here.
    Ref<ObjectPool> ProjectilePool;
    // Tower floors by height band: 0, 1, 2 as Tower::GetCurrentPoolIndex gives them.
    std::vector<Ref<ObjectPool>> TowerFloorPool;

    void OnGameStatePreChange(GameState newGameState, GameState previousGameState);
    // Despawns all projectiles, then all floors of each band in index order.
    void OnLevelEnd();
    // The floor pool of a band, or nullptr when it is not wired.
    ObjectPool* FloorPool(int index) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<PoolManager> kStateListener;
};

}  // namespace tt
