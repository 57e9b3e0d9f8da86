/*
 * Plays levels 0 to 11 with two random seeds each, letting a simple commander stand in for the
 * player, and prints how each run ends. A run resets the engine, saves progress at the wanted
 * level, loads the main scene and steps frames until a win, a loss or the time limit. Twice a
 * second the commander scores the towers, picks the neediest as target and passes units one hop
 * toward it. Environment variables switch the scoring, a trace and a mode that halts attackers.
 * Nothing is asserted, so the printed text is the only result.
 */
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
#include "units/unit_movement.h"
#include "towers/tower_attack.h"
namespace tt {
TEST(BalanceProbe, Levels) {
    char dir[] = "/tmp/tt-probe-XXXXXX";
    // mkdtemp writes the folder's final name into dir, which is why dir is a writable array and
    // not a pointer to a literal.
    Paths::SetPersistentDataPath(mkdtemp(dir));
    Paths::SetContentPath(std::string(TT_SOURCE_DIR) + "/content");
    Log::SetStderrEnabled(false);
    for (int level = 0; level < 12; ++level) {
      for (int seed = 1; seed <= 2; ++seed) {
        Engine::ResetForTesting();
        Random::InitState(seed);
        RegisterGame();
        // Progress is saved before the scene loads, so the level is already on record when the
        // game reads it.
        PlayerProgress p; p.Level = level; PlayerProgressHelper::SavePlayerProgress(&p);
        Engine::LoadSceneNow(Scenes::MAIN);
        for (int i = 0; i < 3; ++i) Engine::Frame(1.0 / 60);
        GameManager::instance()->StartLevel();
        LevelManager* lm = GameManager::instance()->currentLevelManager.get();
        TowerManager* tm = lm->gameObject()->GetComponent<TowerManager>();
        int frames = 0;
        if (seed == 1) for (auto& tr : tm->AllTowers) {
            glm::vec3 tp = tr->transform()->position(); float best = 1e9;
            // The distance is taken to the nearest listed point of a road, not to the stretch
            // between points, and ignores height.
            for (auto& road : lm->allEnemyPaths) { const auto& pts = road->path().LocalPoints(); for (auto& q : pts) best = std::min(best, glm::length(glm::vec2(q.x - tp.x, q.z - tp.z))); }
            std::printf("  L%d %s dist %.2f\n", level, tr->gameObject()->name.c_str(), best);
        }
        // The limit is 24000 frames, or 400 seconds of game time; a run still going then is
        // printed as "----".
        while (frames < 60 * 400) {
            GameState s = GameManager::instance()->gameState();
            if (s == GameState::GameOverWin || s == GameState::GameOverLose) break;
            if (frames % 30 == 0 && s == GameState::Gameplay) {
                // threat per tower: enemies within 4.5 (xz)
                std::vector<Tower*> T; for (auto& tr : tm->AllTowers) T.push_back(tr.get());
                auto idx = [&](Tower* t) { for (size_t i = 0; i < T.size(); ++i) if (T[i] == t) return (int)i; return -1; };
                std::vector<std::vector<int>> adj(T.size());
                // Each path is entered both ways, so units may be sent along it in either
                // direction.
                for (auto& pr : tm->AllTowerPaths) { int a2 = idx(pr->TowerFrom.get()), b2 = idx(pr->TowerTo.get()); adj[a2].push_back(b2); adj[b2].push_back(a2); }
                std::vector<float> threat(T.size(), 0.0f);
                for (size_t i = 0; i < T.size(); ++i) {
                    // The lowest score marks the castle as never in need. It is also barred as
                    // target and as next hop, yet it may still send units of its own.
                    if (T[i]->TowerType == TowerType::TowerCastle) { threat[i] = -1e9f; continue; }
                    glm::vec3 tp = T[i]->transform()->position();
                    float w = 0;
                    for (auto& wave : lm->EnemySpawner->AllWaves) {
                        float best = 1e9f; for (auto& q : wave.Path->path().LocalPoints()) best = std::min(best, glm::length(glm::vec2(q.x - tp.x, q.z - tp.z)));
                        if (best < 2.8f) w += wave.Wave->NumberOfEnemies;
                    }
                    // The enemies of waves passing within 2.8 are shared over the units inside: 20
                    // enemies and 4 units give 20 / 5 = 4. The added 1 keeps an empty tower from
                    // dividing by zero.
                    threat[i] = w / (1.0f + T[i]->NumberOfUnitsInside);
                    if (std::getenv("PROBE_REACT")) {
                        float near = 0; for (auto& e : lm->EnemySpawner->AllEnemies()) if (e) { glm::vec3 ep = e->transform()->position(); if (glm::length(glm::vec2(ep.x - tp.x, ep.z - tp.z)) < 5.0f) near += 1; }
                        // Replaces the score above with one based on enemies now within 5: 2 of
                        // them and 8 units inside give 2 * 10 - 8 = 12.
                        threat[i] = near * 10.0f - T[i]->NumberOfUnitsInside;
                    }
                }
                int target = -1; for (size_t i = 0; i < T.size(); ++i) if (T[i]->TowerType != TowerType::TowerCastle && (target < 0 || threat[i] > threat[target])) target = (int)i;
                if (target >= 0) {
                    // BFS from target gives next hop toward it
                    std::vector<int> dist(T.size(), 1 << 20); dist[target] = 0; std::vector<int> q{target};
                    // The queue grows while it is walked, hence the index. Towers that cannot be
                    // reached keep the distance 1 << 20.
                    for (size_t k = 0; k < q.size(); ++k) for (int n : adj[q[k]]) if (dist[n] > dist[q[k]] + 1) { dist[n] = dist[q[k]] + 1; q.push_back(n); }
                    for (size_t i = 0; i < T.size(); ++i) {
                        Tower* t = T[i];
                        if ((int)i == target || t->NumberOfUnitsInside < 10 || t->allSendingRequests.size() >= 3) continue;
                        // With PROBE_REACT, 1 enemy near 12 units scores -2 and the tower keeps
                        // them; with 16 units it scores -6 and may send.
                        if (t->TowerType != TowerType::TowerCastle && threat[i] > (std::getenv("PROBE_REACT") ? -5.0f : 0.0f)) continue;  // keeps its own
                        // Only a strictly nearer neighbour counts, so units never move away from
                        // the target, and a tower cut off from it finds no hop.
                        int hop = -1; for (int n : adj[i]) if (dist[n] < dist[i] && (hop < 0 || dist[n] < dist[hop])) hop = n;
                        if (hop >= 0 && T[hop]->TowerType != TowerType::TowerCastle) { t->StartSendingUnitsDragAndDrop(T[hop]); t->StopSendingUnitsDragAndDrop(); }
                    }
                }
            }
            if (std::getenv("PROBE_LEVEL") && level == std::atoi(std::getenv("PROBE_LEVEL")) && seed == 1 && frames % 120 == 0) {
                std::printf("t=%.0f", frames/60.0);
                for (auto& tr : tm->AllTowers) { Tower* t = tr.get(); std::printf(" %s:%d", t->gameObject()->name.c_str(), t->NumberOfUnitsInside);
                  if (t->towerAttack) std::printf("(inR %zu shoot %d)", t->towerAttack->AllEnemiesInRange().size(), (int)t->towerAttack->IsShooting); }
                std::printf(" enemies %zu castleHP %d attackers %d\n", lm->EnemySpawner->AllEnemies().size(), lm->Castle->HP, lm->Castle->NumberOfAttackers());
            }
            if (std::getenv("PROBE_WALL")) for (auto& e : lm->EnemySpawner->AllEnemies()) if (e && e->IsAttacking) e->GetComponent<UnitMovement>()->speed = 0.0f;
            Engine::Frame(1.0 / 60); ++frames;
        }
        Castle* c = lm->Castle.get();
        // A castle that is already gone is printed as HP -1/0.
        std::printf("level %2d seed %d: %s after %5.1fs, HP %d/%g\n", level, seed,
            GameManager::instance()->gameState() == GameState::GameOverWin ? "WIN " : (GameManager::instance()->gameState() == GameState::GameOverLose ? "LOSE" : "----"),
            frames / 60.0, c ? c->HP : -1, c ? c->MaxHP : 0.0);
      }
    }
}
}
