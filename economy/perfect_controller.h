#pragma once
// PerfectController: one per level, on the level root. While the level is played it places a
// bonus pickup from time to time on a path of the tower that holds the fewest units, until the
// last enemy wave starts.
#include <vector>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

namespace tt {

class Tower;
class TowerPath;

class PerfectController : public Component {
public:
    // The level tower manager's tower paths, taken at creation; the level never changes them.
    std::vector<Ref<TowerPath>> AllTowerPaths;
    // The level tower manager's towers, taken at creation; the level never changes them.
    std::vector<Ref<Tower>> AllTowers;

    // Logs "StartPerfectSystem" and starts a new placing sequence.
    void StartPerfectSystem();
    // Logs "StopPerfectSystem" and stops every sequence of the controller; a pickup already
    // placed stays until it times out or is collected.
    void StopPerfectSystem();
    // Entering Gameplay starts the placing.
    void OnGameStatePreChange(GameState newGameState, GameState previousGameState);
    // The last wave has started: no more pickups.
    void OnLastWaveStarted();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The tower chosen by the latest placement (the first tower before any).
    Tower* MinCountTower() const { return minCountTower.get(); }

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<PerfectController> kStateListener;
    Sequence PlacePerfects();
    // The first tower, in AllTowers order, holding fewer units than every earlier one and than
    // 100; minCountTower unchanged when none holds fewer than 100.
    void ChooseWeakestTower();
    // Every path of AllTowerPaths, in order, with minCountTower at one of its ends.
    std::vector<TowerPath*> CandidatePaths() const;

    // The tower chosen last; survives from one placement to the next.
    Ref<Tower> minCountTower;
};

}  // namespace tt
