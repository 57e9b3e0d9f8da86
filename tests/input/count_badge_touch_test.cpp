// The soldier count hangs high over each tower's roof, above the tower's own touch box; a player
// aims for the number. On the real Main scene and every shipped level, a ray through the middle
// of a tower's number finds that tower, and a ray through a tower's foot (where the bot and a
// finger on the body point) still finds that tower and no neighbour's number. In a scheme that
// is not a drag the numbers take no presses.
#include <gtest/gtest.h>

#include <string>

#include <glm/vec2.hpp>

#include "core/config_levels.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "input/pointer_rays.h"
#include "platform/camera/camera.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower.h"
#include "towers/tower_badge_touch.h"
#include "towers/tower_manager.h"
#include "ui/unit_count_badge.h"

namespace tt {
namespace {

class CountBadgeTouchTest : public MainSceneTest {
protected:
    static glm::vec2 Screen(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }
    static std::string Touched(glm::vec2 at) {
        const Tower* t =
            PointerRays::TouchedTower(PointerRays::Cast(Camera::main(), at, 1u << Layers::TOWER_INPUT_INT));
        return t ? t->gameObject()->name : "nothing";
    }
    static const UnitCountBadge* BadgeOf(const Tower* t) {
        return t->gameObject()->GetComponentInChildren<UnitCountBadge>(true);
    }
};

TEST_F(CountBadgeTouchTest, EveryTowersNumberIsItsTowerOnEveryLevel) {
    const int levels = static_cast<int>(LevelsConfiguration::instance()->AllLevels.size());
    ASSERT_GT(levels, 0);
    for (int level = -1; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Engine::ResetForTesting();
        MainSceneTest::SetUp();
        GameManager::instance()->Progress.Level = level;
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
        const auto& towers = TowerManager::instance()->AllTowers;
        ASSERT_FALSE(towers.empty());
        for (const Ref<Tower>& t : towers) {
            const std::string name = t->gameObject()->name;
            SCOPED_TRACE(name);
            const UnitCountBadge* badge = BadgeOf(t.get());
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(Touched(Screen(badge->transform()->position())), name) << "its number";
            EXPECT_EQ(Touched(Screen(t->transform()->position() + glm::vec3(0.0f, 0.5f, 0.0f))), name) << "its foot";
        }
    }
}

TEST_F(CountBadgeTouchTest, OnlyTheDragSchemesTakeTheNumbers) {
    const struct {
        InputType scheme;
        bool taken;
    } cases[] = {{InputType::DragAndRelease, true},
                 {InputType::DragAndHold_State, true},
                 {InputType::TapAndHold_GetFromAllTowers, false},
                 {InputType::TapAndHold_CircleRange, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kInputTypeNames[static_cast<size_t>(c.scheme)]));
        GameplayConfiguration::instance()->InputType = c.scheme;
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        GameManager::instance()->Progress.Level = 2;
        Frames(kSettleFrames);
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) continue;
            const TowerBadgeTouch* touch = t->gameObject()->GetComponentInChildren<TowerBadgeTouch>(true);
            ASSERT_NE(touch, nullptr) << t->gameObject()->name;
            EXPECT_EQ(touch->gameObject()->activeInHierarchy(), c.taken) << t->gameObject()->name;
            EXPECT_EQ(touch->tower.get(), t.get());
        }
    }
}

}  // namespace
}  // namespace tt
