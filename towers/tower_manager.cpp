/*
 * Works through the level's lists in order and skips null entries. Path lookup and sending run on
 * request, while the stop of the shooting hangs on the state listener, which OnEnable adds and
 * OnDisable removes.
 */
#include "towers/tower_manager.h"

#include "core/configuration.h"
#include "core/message.h"
#include "core/state_listener.h"
#include "towers/tower.h"
#include "towers/tower_path.h"
#include "units/player_unit_visual_paths.h"

namespace tt {

const StateListener<TowerManager> TowerManager::kStateListener{Message::PreGameStateChange,
                                                               &TowerManager::OnGameStatePreChange};

void TowerManager::OnEnable() { kStateListener.Add(this); }

void TowerManager::OnDisable() { kStateListener.Remove(this); }

void TowerManager::Start() {
    if (GameplayConfiguration::instance()->GameType == GameType::WithUnitCrossing)
        gameObject()->AddComponent<PlayerUnitVisualPaths>();
}

void TowerManager::OnGameStatePreChange(GameState newGameState, GameState /*previousGameState*/) {
    // The message comes before the change, so the towers stop on the way into PostGameplay.
    if (newGameState != GameState::PostGameplay) return;
    for (const Ref<Tower>& tower : AllTowers)
        if (tower) tower->StopShooting();
}

TowerPath* TowerManager::GetPath(const Tower* from, const Tower* to) const {
    for (const Ref<TowerPath>& path : AllTowerPaths)
        if (path && path->CheckPath(from, to)) return path.get();
    return nullptr;
}

void TowerManager::StartSendingFromTowersTo(Tower* receiver) {
    // The receiver is not filtered out here: if listed, it gets the call with itself as the target
    // and has to refuse it.
    for (const Ref<Tower>& tower : AllTowers)
        if (tower) tower->StartSendingUnits(receiver);
}

}  // namespace tt
