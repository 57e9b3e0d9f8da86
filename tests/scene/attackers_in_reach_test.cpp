// The real scene on the last level of the list, where every road of both sides ends at the
// castle wall: enemies left alone until all of them attack the castle all die once the player
// mans the towers. An attacker that no tower reaches would stand there for good and the level
// could never be won.
#include <gtest/gtest.h>

#include <string>

#include "core/config_gameplay.h"
#include "core/config_levels.h"
#include "core/game_manager.h"
#include "core/game_state.h"
#include "core/level_manager.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"

namespace tt {
namespace {

constexpr int kMaxFrames = 60 * 150;   // far longer than every wave of the level takes
constexpr int kSoldiersPerTower = 25;  // fires fast enough to kill the crowd in a short time
constexpr int kCastleHP = 100000;      // the castle outlasts the whole crowd at its wall

TEST_F(MainSceneTest, AttackersOfTheLastLevelAllDieOnceTheTowersAreManned) {
    const int level = static_cast<int>(LevelsConfiguration::instance()->AllLevels.size()) - 1;
    GameManager::instance()->Progress.Level = level;
    GameplayConfiguration::instance()->CastleBaseHP = kCastleHP;
    Frames(kSettleFrames);
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    LevelManager* manager = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(manager, nullptr);
    EnemySpawner* spawner = manager->EnemySpawner.get();
    Castle* castle = manager->Castle.get();
    auto allAttack = [&] {
        return spawner->AllWavesReleased() && castle->NumberOfAttackers() > 0 &&
               castle->NumberOfAttackers() == static_cast<int>(spawner->AllEnemies().size());
    };
    for (int f = 0; f < kMaxFrames && State() == GameState::Gameplay && !allAttack(); ++f) Frames(1);
    ASSERT_TRUE(allAttack()) << "the waves never all stood at the castle";

    for (const Ref<Tower>& t : TowerManager::instance()->AllTowers)
        if (t->TowerType != TowerType::TowerCastle)
            for (int i = 0; i < kSoldiersPerTower; ++i) t->AddUnit();
    for (int f = 0; f < kMaxFrames && State() == GameState::Gameplay; ++f) Frames(1);

    EXPECT_STREQ(GameStateName(State()), GameStateName(GameState::GameOverWin));
    std::string alive;
    for (const Ref<EnemyUnit>& e : spawner->AllEnemies())
        if (e && !e->IsDead)
            alive += " (" + std::to_string(e->transform()->position().x) + ", " +
                     std::to_string(e->transform()->position().z) + ")";
    EXPECT_TRUE(alive.empty()) << "attackers no manned tower kills, at x, z:" << alive;
}

}  // namespace
}  // namespace tt
