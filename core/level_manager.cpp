#include "core/level_manager.h"

#include "core/game_manager.h"
#include "platform/engine/log.h"

namespace tt {

void LevelManager::Awake() {
    GameManager::instance()->currentLevelManager = this;
    if (!Castle) Log::Error("No Castle found!");
    if (!EnemySpawner) Log::Error("No EnemySpawner found!");
}

}  // namespace tt
