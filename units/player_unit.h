#pragma once
// PlayerUnit is one pooled soldier on its way from one tower to another. The sending tower spawns
// it from PoolManager's player-unit pool, sets its destination tower, then calls SetPathAndGo; the
// walk (UnitMovement) hands it back here when it reaches the end, the destination tower counts one
// more unit and the soldier goes back to its pool. Soldiers are only ever despawned, never
// destroyed, and none is left walking once a level ends.
#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class BezierPathComponent;
class Tower;
class UnitMovement;

class PlayerUnit : public Component {
public:
    // Walk `path` (forward when `normalDirection`) at the base unit speed plus `additionalSpeed`.
    void SetPathAndGo(Ref<BezierPathComponent> path, bool normalDirection, float additionalSpeed);
    // The tower that counts this soldier when its walk ends; set before SetPathAndGo.
    void SetDestinationTower(Ref<Tower> tower);
    // The walk ended: the destination tower gains one unit and the soldier returns to its pool.
    void AddToDestinationTower();
    // Stops the walk and despawns the soldier into PoolManager's player-unit pool at once.
    void ReturnToPool();

    Tower* DestinationTower() const;

    void OnGameStatePreChange(GameState newState, GameState previousState);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<PlayerUnit> kStateListener;
    // The movement on the same object; looked up again if it went missing.
    Ref<UnitMovement> unitMovement;
    // Receives the soldier on arrival; not owned.
    Ref<Tower> destinationTower;
};

}  // namespace tt
