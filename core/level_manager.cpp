/*
 * Connects a new level to the long-lived managers: Awake publishes it through GameManager, then
 * Start passes its materials, waves and paths to the castle, island and gameplay display.
 */
#include "core/level_manager.h"

#include "core/enviro_manager.h"
#include "core/game_manager.h"
#include "platform/engine/log.h"
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_spawner.h"

namespace tt {

void LevelManager::Awake() {
    GameManager::instance()->currentLevelManager = this;
    if (!Castle) Log::Error("No Castle found!");
    if (!EnemySpawner) Log::Error("No EnemySpawner found!");
}

void LevelManager::Start() {
    // The member Castle hides the class name here, hence tt::.
    if (tt::Castle* castle = Castle.get()) castle->SetCastleMaterial(TowerMaterial);
    EnviroManager::instance()->ChangeIslandMaterial(GroundMaterial);
    if (tt::EnemySpawner* spawner = EnemySpawner.get()) {
        // Runs before AllWaves is read, so the progress bar includes its changes.
        spawner->AddBossWave();
        GUIGameplayController::instance()->CreateWavesProgressBar(spawner->AllWaves);
    }
    GUIGameplayController::instance()->CreateWavePointers(allEnemyPaths);
}

}  // namespace tt
