#include <gtest/gtest.h>
#include <cstdio>
#include <algorithm>
#include <glm/geometric.hpp>
#include "platform/path/path_component.h"
#include <cstdlib>
#include <filesystem>
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/game_setup.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "towers/tower_attack.h"
namespace tt {
TEST(BalanceProbe, Levels) {
    char dir[] = "/tmp/tt-probe-XXXXXX";
    Paths::SetPersistentDataPath(mkdtemp(dir));
    Paths::SetContentPath(std::string(TT_SOURCE_DIR) + "/content");
    Log::SetStderrEnabled(false);
    for (int level = 0; level < 12; ++level) {
      for (int seed = 1; seed <= 2; ++seed) {
        Engine::ResetForTesting();
        Random::InitState(seed);
        RegisterGame();
        PlayerProgress p; p.Level = level; PlayerProgressHelper::SavePlayerProgress(&p);
        Engine::LoadSceneNow(Scenes::MAIN);
        for (int i = 0; i < 3; ++i) Engine::Frame(1.0 / 60);
        GameManager::instance()->StartLevel();
        LevelManager* lm = GameManager::instance()->currentLevelManager.get();
        TowerManager* tm = lm->gameObject()->GetComponent<TowerManager>();
        int frames = 0;
        if (seed == 1) for (auto& tr : tm->AllTowers) {
            glm::vec3 tp = tr->transform()->position(); float best = 1e9;
            for (auto& road : lm->allEnemyPaths) { const auto& pts = road->path().LocalPoints(); for (auto& q : pts) best = std::min(best, glm::length(glm::vec2(q.x - tp.x, q.z - tp.z))); }
            std::printf("  L%d %s dist %.2f\n", level, tr->gameObject()->name.c_str(), best);
        }
        while (frames < 60 * 400) {
            GameState s = GameManager::instance()->gameState();
            if (s == GameState::GameOverWin || s == GameState::GameOverLose) break;
            if (frames % 30 == 0 && s == GameState::Gameplay) {
                for (auto& tr : tm->AllTowers) {
                    Tower* t = tr.get();
                    if (t->NumberOfUnitsInside < 10 || !t->allSendingRequests.empty()) continue;
                    if (t->TowerType != TowerType::TowerCastle && t->towerAttack && !t->towerAttack->AllEnemiesInRange().empty()) continue;
                    Tower* best = nullptr; int bestScore = -1000;
                    for (auto& pr : tm->AllTowerPaths) {
                        Tower* other = pr->TowerFrom.get() == t ? pr->TowerTo.get() : (pr->TowerTo.get() == t ? pr->TowerFrom.get() : nullptr);
                        if (!other || other->TowerType == TowerType::TowerCastle) continue;
                        int score = other->towerAttack ? 3 * (int)other->towerAttack->AllEnemiesInRange().size() : 0;
                        score -= other->NumberOfUnitsInside / 10;
                        if (t->TowerType != TowerType::TowerCastle && score <= 0) continue;
                        if (score > bestScore) { bestScore = score; best = other; }
                    }
                    if (best) { t->StartSendingUnitsDragAndDrop(best); t->StopSendingUnitsDragAndDrop(); }
                }
            }
            if (std::getenv("PROBE_LEVEL") && level == std::atoi(std::getenv("PROBE_LEVEL")) && seed == 1 && frames % 120 == 0) {
                std::printf("t=%.0f", frames/60.0);
                for (auto& tr : tm->AllTowers) { Tower* t = tr.get(); std::printf(" %s:%d", t->gameObject()->name.c_str(), t->NumberOfUnitsInside);
                  if (t->towerAttack) std::printf("(inR %zu shoot %d)", t->towerAttack->AllEnemiesInRange().size(), (int)t->towerAttack->IsShooting); }
                std::printf(" enemies %zu castleHP %d attackers %d\n", lm->EnemySpawner->AllEnemies().size(), lm->Castle->HP, lm->Castle->NumberOfAttackers());
            }
            Engine::Frame(1.0 / 60); ++frames;
        }
        Castle* c = lm->Castle.get();
        std::printf("level %2d seed %d: %s after %5.1fs, HP %d/%g\n", level, seed,
            GameManager::instance()->gameState() == GameState::GameOverWin ? "WIN " : (GameManager::instance()->gameState() == GameState::GameOverLose ? "LOSE" : "----"),
            frames / 60.0, c ? c->HP : -1, c ? c->MaxHP : 0.0);
      }
    }
}
}
