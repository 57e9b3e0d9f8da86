// In the unit-crossing game type the real Main scene draws the paths soldiers walk, one line per
// tower path, and leaves the enemies' roads where the level put them, although the tower manager
// sits on the level root beside those roads.
#include <gtest/gtest.h>

#include <vector>

#include <glm/vec3.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/anim/renderers.h"
#include "platform/path/path_component.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower_manager.h"
#include "units/player_unit_visual_paths.h"

namespace tt {
namespace {

// Level index 7: seven tower paths and three enemy roads.
constexpr int kLevel = 7;

class VisualPathsSceneTest : public MainSceneTest {
protected:
    // The level in the menu, its first frame run, in the game type given.
    void LoadLevel(GameType type) {
        Engine::ResetForTesting();
        RegisterGame();
        GameplayConfiguration::instance()->GameType = type;
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        GameManager::instance()->Progress.Level = kLevel;
        Frames(2);
        ASSERT_NE(GameManager::instance()->currentLevelManager.get(), nullptr);
    }
    static std::vector<std::vector<glm::vec3>> EnemyRoads() {
        std::vector<std::vector<glm::vec3>> out;
        for (const Ref<BezierPathComponent>& p : GameManager::instance()->currentLevelManager->allEnemyPaths)
            out.push_back(p->path().LocalPoints());
        return out;
    }
};

TEST_F(VisualPathsSceneTest, CrossingDrawsTheTowerPathsAndLeavesTheEnemyRoadsAlone) {
    ASSERT_NO_FATAL_FAILURE(LoadLevel(GameType::Classic));
    const std::vector<std::vector<glm::vec3>> roads = EnemyRoads();
    ASSERT_EQ(roads.size(), 3u);
    ASSERT_EQ(Engine::FindObjectOfType<PlayerUnitVisualPaths>(), nullptr) << "classic draws no paths";

    ASSERT_NO_FATAL_FAILURE(LoadLevel(GameType::WithUnitCrossing));
    const TowerManager* manager = TowerManager::instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->AllTowerPaths.size(), 7u);
    const auto* visuals = manager->GetComponent<PlayerUnitVisualPaths>();
    ASSERT_NE(visuals, nullptr);
    EXPECT_EQ(visuals->AllPaths().size(), manager->AllTowerPaths.size()) << "one line per tower path";
    const GameObject* holder = visuals->VisualPathHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->transform()->childCount(), 7);
    EXPECT_EQ(holder->GetComponentsInChildren<LineRenderer>().size(), 7u);
    EXPECT_EQ(EnemyRoads(), roads) << "an enemy road was lifted to the line's height";
}

}  // namespace
}  // namespace tt
