/*
 * Places bonus pickups at random intervals while a level is played. The change to Gameplay starts
 * the PlacePerfects sequence, which waits, looks for the tower with the fewest units and puts a
 * pickup on a random path touching it; the start of the last wave or disabling the component stops
 * it. minCountTower carries the choice from ChooseWeakestTower to CandidatePaths, so they must run
 * in that order.
 */
#include "economy/perfect_controller.h"

#include "core/configuration.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/state_listener.h"
#include "platform/engine/component_extensions.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"

namespace tt {
namespace {
// The running minimum of the weakest-tower search starts here: a tower must hold fewer units.
constexpr int kUnitCountCeiling = 100;
}  // namespace

void PerfectController::Awake() {
    TowerManager* manager = GetComponentInChildren<TowerManager>();
    if (!manager) {
        Log::Warning("No TowerManager under " + gameObject()->name);
        return;
    }
    AllTowerPaths = manager->AllTowerPaths;
    AllTowers = manager->AllTowers;
}

const StateListener<PerfectController> PerfectController::kStateListener{Message::PreGameStateChange,
                                                                         &PerfectController::OnGameStatePreChange};

void PerfectController::OnEnable() {
    kStateListener.Add(this);
    Messenger<>::AddListener(Message::OnLastWaveStarted, this, &PerfectController::OnLastWaveStarted);
}

void PerfectController::OnDisable() {
    kStateListener.Remove(this);
    Messenger<>::RemoveListener(Message::OnLastWaveStarted, this, &PerfectController::OnLastWaveStarted);
    // Enabling the component again does not restart the sequence; the next change to Gameplay
    // does.
    StopAllSequences();
}

void PerfectController::OnGameStatePreChange(GameState newGameState, GameState /*previousGameState*/) {
    if (newGameState == GameState::Gameplay) StartPerfectSystem();
}

void PerfectController::OnLastWaveStarted() { StopPerfectSystem(); }

void PerfectController::StartPerfectSystem() {
    Log::Info("StartPerfectSystem");
    StartSequence(PlacePerfects());
}

void PerfectController::StopPerfectSystem() {
    Log::Info("StopPerfectSystem");
    StopAllSequences();
}

// Strictly fewer wins, so on a tie the earlier tower stays: counts of 12, 7, 7 pick the second
// tower. When no tower holds fewer than 100 units, minCountTower keeps its earlier value.
void PerfectController::ChooseWeakestTower() {
    int minimum = kUnitCountCeiling;
    for (const Ref<Tower>& tower : AllTowers) {
        Tower* t = tower.get();
        if (t && t->NumberOfUnitsInside < minimum) {
            minimum = t->NumberOfUnitsInside;
            minCountTower = t;
        }
    }
}

std::vector<TowerPath*> PerfectController::CandidatePaths() const {
    std::vector<TowerPath*> candidates;
    const Tower* weakest = minCountTower.get();
    for (const Ref<TowerPath>& path : AllTowerPaths) {
        TowerPath* p = path.get();
        // Either end counts, so a path leading to the weakest tower is as good as one leaving it.
        if (p && weakest && (p->TowerFrom.get() == weakest || p->TowerTo.get() == weakest)) candidates.push_back(p);
    }
    return candidates;
}

Sequence PerfectController::PlacePerfects() {
    // The first tower stands in until a search finds one below the ceiling; with no towers the Ref
    // is empty and CandidatePaths returns nothing.
    minCountTower = AllTowers.empty() ? Ref<Tower>() : AllTowers.front();
    const GameplayConfiguration* config = GameplayConfiguration::instance();
    while (true) {
        // The wait comes first in each round, so the continue below leads back to it and the loop
        // cannot spin; the search follows the wait, so it sees current unit counts.
        co_await Wait::Seconds(Random::Range(config->ShowPerfectMinDelay, config->ShowPerfectMaxDelay));
        ChooseWeakestTower();
        std::vector<TowerPath*> candidates = CandidatePaths();
        if (candidates.empty()) {
            // A level whose weakest tower has no path is not laid out to carry pickups.
            Log::Warning("No tower path for the bonus pickup in " + gameObject()->name);
            continue;
        }
        TowerPath* path = CollectionsExtensions::RandomElement(candidates);
        Templates::Instantiate(AssetsConfiguration::instance()->PerfectPrefab, path->GetPerfectPosition());
    }
}

}  // namespace tt
