// The soldier count over every tower and the castle, on the real Main scene and the first level:
// after every frame each badge shows its tower's count, through the castle's production, a send
// from the castle's tower and the arrivals at the receiving tower; it hangs above the roof and
// rises with the floors; it shows only in play, and the pause hides it with the display.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/game_manager.h"
#include "platform/camera/camera.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_top.h"
#include "ui/gui_manager.h"
#include "ui/unit_count_badge.h"

namespace tt {
namespace {

class UnitCountBadgeTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        GameManager::instance()->Progress.Level = 0;
        Frames(kSettleFrames);
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) castle_ = t;
            else if (!west_) west_ = t;
        }
        ASSERT_TRUE(castle_ && west_);
    }
    static UnitCountBadge* BadgeOf(const Tower* t) {
        return t->gameObject()->GetComponentInChildren<UnitCountBadge>(true);
    }
    static float Alpha(const Tower* t) { return BadgeOf(t)->group->alpha; }
    // Every tower's badge shows its tower's count; the text says the same number.
    static void ExpectEveryBadgeTrue() {
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            const UnitCountBadge* badge = BadgeOf(t.get());
            ASSERT_NE(badge, nullptr) << t->gameObject()->name;
            ASSERT_EQ(badge->ShownCount(), t->NumberOfUnitsInside) << t->gameObject()->name;
            ASSERT_EQ(badge->CountText->text, std::to_string(t->NumberOfUnitsInside));
        }
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }

    Ref<Tower> castle_, west_;
};

TEST_F(UnitCountBadgeTest, EachBadgeFollowsItsTowerThroughProductionSendsAndArrivals) {
    EXPECT_EQ(Alpha(castle_.get()), 0.0f) << "no numbers over the menu";
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(kSettleFrames);
    EXPECT_EQ(Alpha(castle_.get()), 1.0f) << "the numbers show in play";

    // A drag from the castle's tower to West, then frames until the sent soldiers have arrived,
    // every badge checked after every frame. What each count went through:
    std::map<const Tower*, std::pair<bool, bool>> rose_fell;  // rose, fell
    std::map<const Tower*, int> last{{castle_.get(), castle_->NumberOfUnitsInside}, {west_.get(), 0}};
    auto frame = [&] {
        Frames(1);
        ASSERT_NO_FATAL_FAILURE(ExpectEveryBadgeTrue());
        for (auto& [tower, count] : last) {
            if (tower->NumberOfUnitsInside > count) rose_fell[tower].first = true;
            if (tower->NumberOfUnitsInside < count) rose_fell[tower].second = true;
            count = tower->NumberOfUnitsInside;
        }
    };
    const glm::vec2 from = ScreenOf(castle_.get()), to = ScreenOf(west_.get());
    Input::Inject(InputEvent::Down(from));
    ASSERT_NO_FATAL_FAILURE(frame());
    for (int i = 1; i <= 8; ++i) {
        Input::Inject(InputEvent::Move(from + (to - from) * (static_cast<float>(i) / 8.0f)));
        ASSERT_NO_FATAL_FAILURE(frame());
    }
    Input::Inject(InputEvent::Up(to));
    for (int i = 0; i < 8 * 60; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_TRUE(rose_fell[castle_.get()].first) << "the castle's production shows";
    EXPECT_TRUE(rose_fell[castle_.get()].second) << "the send shows";
    EXPECT_TRUE(rose_fell[west_.get()].first) << "the arrivals show";
    EXPECT_GT(west_->NumberOfUnitsInside, 5) << "a floor under West's roof";
}

TEST_F(UnitCountBadgeTest, HangsAboveTheRoofAndRisesWithTheFloors) {
    Tap(kScreenCentre);
    Frames(kSettleFrames);
    const UnitCountBadge* badge = BadgeOf(west_.get());
    const Transform* roof = west_->TowerTop->transform();
    const float roofAtStart = roof->position().y;
    const float badgeAtStart = badge->transform()->position().y;
    EXPECT_GT(badgeAtStart, roofAtStart + 1.0f) << "clear of the roof's figures";
    while (west_->NumberOfUnitsInside < 11) west_->AddUnit();
    ASSERT_GE(west_->NormalFloors.size(), 2u);
    const float rise = roof->position().y - roofAtStart;
    EXPECT_GT(rise, 0.0f);
    EXPECT_NEAR(badge->transform()->position().y - badgeAtStart, rise, 1e-4f) << "the badge rises with the roof";
    Frames(1);
    EXPECT_EQ(badge->CountText->text, "11");
}

TEST_F(UnitCountBadgeTest, ShowsOnlyInPlayAndHidesInThePause) {
    Tap(kScreenCentre);
    Frames(kSettleFrames);
    ASSERT_EQ(Alpha(castle_.get()), 1.0f);
    GUIManager::instance->PauseFromPlay();
    Frames(kSettleFrames);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(Alpha(castle_.get()), 0.0f) << "the pause hides the numbers with the display";
    GUIManager::instance->ClosePausePanel();
    Frames(kSettleFrames);
    EXPECT_EQ(Alpha(castle_.get()), 1.0f);
    GameManager::instance()->OnLevelWin();
    Frames(kSettleFrames);
    EXPECT_EQ(Alpha(castle_.get()), 0.0f) << "no numbers over the result screen";
}

}  // namespace
}  // namespace tt
