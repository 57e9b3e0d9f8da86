#pragma once
// TowerManager: the level's towers and tower paths. It tells which path joins two towers, starts
// the send from every tower toward one tower, and stops every tower's shooting when play ends.
// Exactly one exists per level.
#include <vector>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/singleton.h"

namespace tt {

class Tower;
class TowerPath;

class TowerManager : public SingletonBehaviour<TowerManager> {
public:
    // The level's towers (level content).
    std::vector<Ref<Tower>> AllTowers;
    // Every tower path of the level, in a fixed order (level content); the earlier of two paths
    // joining the same towers always wins.
    std::vector<Ref<TowerPath>> AllTowerPaths;

    // The first path in AllTowerPaths joining the two towers, either way round; nullptr if none.
    TowerPath* GetPath(const Tower* from, const Tower* to) const;
    // Every tower of AllTowers, in order, starts a hold send toward the input's tower (the input's
    // own tower and empty towers refuse). `Input` is the get-from-all input with its `tower`.
    template <class Input>
    void StartSendingFromTowers(Input* excludedTower) {
        StartSendingFromTowersTo(excludedTower->tower.get());
    }
    // The same with the receiving tower given directly.
    void StartSendingFromTowersTo(Tower* receiver);

    void OnGameStatePreChange(GameState newGameState, GameState previousGameState);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<TowerManager> kStateListener;
};

}  // namespace tt
