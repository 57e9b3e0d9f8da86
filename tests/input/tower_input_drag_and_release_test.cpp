// The drag-and-release gesture on a real level: press on the castle's tower, drag, release.
#include <gtest/gtest.h>

#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "input/tower_input_drag_and_release.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "scene/game_setup.h"
#include "tests/support/process.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts the stop message for as long as the object is in scope. The destructor passes the same
// object and method pair as the constructor, so no listener to a dead object stays registered when
// a test ends.
struct StopEvents {
    int count = 0;
    void On() { ++count; }
    StopEvents() { Messenger<>::AddListener(Message::OnStopSendingUnitsDragAndDrop, this, &StopEvents::On); }
    ~StopEvents() { Messenger<>::RemoveListener(Message::OnStopSendingUnitsDragAndDrop, this, &StopEvents::On); }
};

class DragAndReleaseTest : public ProcessTest {
protected:
    // Progress is saved with level 0 before the scene loads, and one frame runs before StartLevel.
    // The 120 frames after it are two seconds of game time.
    void SetUp() override {
        RegisterGame();
        PlayerProgress p;
        p.Level = 0;
        PlayerProgressHelper::SavePlayerProgress(&p);
        Engine::LoadSceneNow(Scenes::MAIN);
        Frames(1);
        GameManager::instance()->StartLevel();
        Frames(120);  // the castle fills its tower
        TowerManager* manager = TowerManager::instance();
        // The first tower that is not the castle becomes the target of the drags; later ones are
        // passed over.
        for (const Ref<Tower>& t : manager->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) castleTower_ = t;
            else if (!other_) other_ = t;
        }
        ASSERT_TRUE(castleTower_ && other_);
        input_ = Engine::FindObjectOfType<TowerInputDragAndRelease>();
        ASSERT_NE(input_, nullptr);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        // Aims half a unit above the tower's position; the vec2 conversion drops the depth.
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }
    // Presses and moves but never releases, so a test can look at the selection in mid-gesture and
    // inject its own Up. With 10 steps the moves land at 0.1, 0.2 and so on to exactly 1.0 of the
    // way. The float cast matters: integer division would give 0 for each step but the last.
    static void Drag(glm::vec2 from, glm::vec2 to, int steps = 10) {
        Input::Inject(InputEvent::Down(from));
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::Inject(InputEvent::Move(from + (to - from) * (static_cast<float>(i) / steps)));
            Frames(1);
        }
    }
    Ref<Tower> castleTower_, other_;
    TowerInputDragAndRelease* input_ = nullptr;
};

TEST_F(DragAndReleaseTest, ReleaseOnAnotherTowerSendsOneBatch) {
    StopEvents stops;
    ASSERT_GT(castleTower_->NumberOfUnitsInside, 0);
    const int before = other_->NumberOfUnitsInside;
    Drag(ScreenOf(castleTower_.get()), ScreenOf(other_.get()));
    EXPECT_EQ(input_->FirstSelectedTower(), castleTower_.get());
    EXPECT_EQ(input_->SecondSelectedTower(), other_.get());
    Input::Inject(InputEvent::Up(ScreenOf(other_.get())));
    Frames(1);
    EXPECT_EQ(stops.count, 1);
    EXPECT_EQ(input_->FirstSelectedTower(), nullptr);
    Frames(600);
    EXPECT_GT(other_->NumberOfUnitsInside, before) << "soldiers walked from the castle to the tower";
}

TEST_F(DragAndReleaseTest, LeavingTheTargetBeforeReleaseSendsNothing) {
    StopEvents stops;
    // The midpoint between the towers, pushed 150 pixels sideways.
    const glm::vec2 ground = (ScreenOf(castleTower_.get()) + ScreenOf(other_.get())) * 0.5f + glm::vec2(150, 0);
    Drag(ScreenOf(castleTower_.get()), ScreenOf(other_.get()));
    Drag(ScreenOf(other_.get()), ground, 5);
    EXPECT_EQ(input_->SecondSelectedTower(), nullptr) << "leaving the second tower clears it";
    const int inside = other_->NumberOfUnitsInside;
    Input::Inject(InputEvent::Up(ground));
    Frames(120);
    // The stop message marks the end of the gesture, so it arrives once even though no units are
    // sent.
    EXPECT_EQ(stops.count, 1);
    EXPECT_EQ(other_->NumberOfUnitsInside, inside);
    EXPECT_FALSE(castleTower_->TowerSelectedGO && castleTower_->TowerSelectedGO->activeSelf());
}

TEST_F(DragAndReleaseTest, ReleaseOverTheStartTowerSendsNothing) {
    const glm::vec2 start = ScreenOf(castleTower_.get());
    Drag(start, start + glm::vec2(4, 0), 2);
    const int inside = castleTower_->NumberOfUnitsInside;
    Input::Inject(InputEvent::Up(start));
    Frames(2);
    // Not an equality, because the tower may gain units during the two frames.
    EXPECT_GE(castleTower_->NumberOfUnitsInside, inside) << "nothing left";
}

}  // namespace
}  // namespace tt
