// The two drag gestures as state machines, on the shipped first level: each case is a finger's
// script (press, glide, release, or the level won in the middle) over the castle's tower A,
// another tower B and the ground beside them, and after every step the gesture's state, the
// highlights, the sends started so far, the stop broadcasts and the drawn line are checked.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "input/tower_input_drag_and_hold.h"
#include "input/tower_input_drag_and_release.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"

namespace tt {
namespace {

using GestureState = DragSelection::State;

// Win: the level is won where the finger is. NextLevel: back to the menu, which loads the next
// level, and that level in play (A and B are then its towers).
enum class Touch { Press, Glide, Release, Win, NextLevel };
enum class Place { A, B, Ground };

struct Step {
    Touch touch;
    Place at;  // where the finger presses, glides to or lifts (unused for Win)
    GestureState state;
    bool aLit, bLit;                // the towers' highlights
    int sends;                      // sends started from A so far
    int stops;                      // "OnStopSendingUnitsDragAndDrop" broadcasts so far
    std::optional<bool> lineShown;  // the line drawn from the first tower; unset: not checked
};

struct GestureCase {
    const char* name;
    InputType scheme;
    std::vector<Step> steps;
};

constexpr InputType kRelease = InputType::DragAndRelease;
constexpr InputType kHold = InputType::DragAndHold_State;
constexpr int kGlideFrames = 8;

class DragGestureStatesTest : public MainSceneTest, public ::testing::WithParamInterface<GestureCase> {
protected:
    // Main again with the case's scheme configured before it is built (each drag input removes
    // itself at creation unless its scheme is the configured one), then the first level in play.
    void SetUp() override {
        MainSceneTest::SetUp();
        GameplayConfiguration::instance()->InputType = GetParam().scheme;
        PlayerProgress p;
        p.Level = 0;
        ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&p));
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        Frames(1);
        GameManager::instance()->StartLevel();
        Frames(120);  // the castle fills its tower
        ASSERT_NO_FATAL_FAILURE(FindTowers());
        Messenger<>::AddListener(Message::OnStopSendingUnitsDragAndDrop, this, &DragGestureStatesTest::OnStop);
    }
    void TearDown() override {
        Messenger<>::RemoveListener(Message::OnStopSendingUnitsDragAndDrop, this, &DragGestureStatesTest::OnStop);
        MainSceneTest::TearDown();
    }
    void OnStop() { ++stops_; }
    // A: the castle's tower; B: the first other tower.
    void FindTowers() {
        a_.reset();
        b_.reset();
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) a_ = t;
            else if (!b_) b_ = t;
        }
        ASSERT_TRUE(a_ && b_);
        ASSERT_GT(a_->NumberOfUnitsInside, 0);
    }

    glm::vec2 Where(Place p) const {
        if (p == Place::Ground) return (ScreenOf(a_.get()) + ScreenOf(b_.get())) * 0.5f + glm::vec2(150.0f, 0.0f);
        return ScreenOf(p == Place::A ? a_.get() : b_.get());
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }
    void Play(const Step& s) {
        const glm::vec2 to = s.touch == Touch::NextLevel ? finger_ : Where(s.at);
        switch (s.touch) {
            case Touch::Press: Input::Inject(InputEvent::Down(to)); break;
            case Touch::Release: Input::Inject(InputEvent::Up(to)); break;
            case Touch::Win: GameManager::instance()->OnLevelWin(); break;
            case Touch::NextLevel:
                Frames(kSettleFrames);
                GameManager::instance()->GoToMenu();
                Frames(1);
                GameManager::instance()->StartLevel();
                Frames(120);
                FindTowers();
                break;
            case Touch::Glide:
                for (int i = 1; i < kGlideFrames; ++i) {
                    Input::Inject(InputEvent::Move(finger_ + (to - finger_) * (static_cast<float>(i) / kGlideFrames)));
                    Frames(1);
                }
                Input::Inject(InputEvent::Move(to));
                break;
        }
        if (s.touch != Touch::Win && s.touch != Touch::NextLevel) finger_ = to;
        Frames(1);
    }
    static bool Lit(const Tower* t) { return t->TowerSelectedGO && t->TowerSelectedGO->activeSelf(); }
    // The scheme's input: its state, its first and target towers, and its drawn line.
    struct Seen {
        GestureState state;
        Tower* first;
        Tower* target;
        bool lineShown;
    };
    static Seen Look(InputType scheme) {
        if (scheme == kHold) {
            const auto* in = Engine::FindObjectOfType<TowerInputDragAndHold>();
            return {in->State(), in->FirstSelectedTower(), in->SecondSelectedTower(),
                    in->lineRenderer && in->lineRenderer->enabled()};
        }
        const auto* in = Engine::FindObjectOfType<TowerInputDragAndRelease>();
        return {in->State(), in->FirstSelectedTower(), in->SecondSelectedTower(),
                in->lineRenderer && in->lineRenderer->enabled()};
    }

    Ref<Tower> a_, b_;
    glm::vec2 finger_{0.0f};
    int stops_ = 0;
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

const char* Name(GestureState s) {
    static constexpr const char* kNames[] = {"Idle", "Dragging", "OverTarget"};
    return kNames[static_cast<int>(s)];
}

TEST_P(DragGestureStatesTest, EachStepLeavesTheGestureWhereItShould) {
    const GestureCase& c = GetParam();
    // Only the configured scheme's input is in the scene.
    ASSERT_EQ(Engine::FindObjectOfType<TowerInputDragAndHold>() != nullptr, c.scheme == kHold);
    ASSERT_EQ(Engine::FindObjectOfType<TowerInputDragAndRelease>() != nullptr, c.scheme == kRelease);
    LogCapture log;
    const std::string sendLine = "SendUnitsToTower FROM: " + a_->gameObject()->name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        ASSERT_NO_FATAL_FAILURE(Play(s));
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const Seen seen = Look(c.scheme);
        EXPECT_STREQ(Name(seen.state), Name(s.state));
        // The towers the state names: the first from Dragging on, the target only over it.
        EXPECT_EQ(seen.first, s.state == GestureState::Idle ? nullptr : a_.get());
        EXPECT_EQ(seen.target, s.state == GestureState::OverTarget ? b_.get() : nullptr);
        EXPECT_EQ(Lit(a_.get()), s.aLit);
        EXPECT_EQ(Lit(b_.get()), s.bLit);
        int sends = 0;
        for (const std::string& line : log.Texts())
            if (line.rfind(sendLine, 0) == 0) ++sends;
        EXPECT_EQ(sends, s.sends);
        EXPECT_EQ(stops_, s.stops);
        if (s.lineShown) {
            EXPECT_EQ(seen.lineShown, *s.lineShown);
        }
    }
}

using T = Touch;
using P = Place;
constexpr GestureState kIdle = GestureState::Idle;
constexpr GestureState kDragging = GestureState::Dragging;
constexpr GestureState kOver = GestureState::OverTarget;

INSTANTIATE_TEST_SUITE_P(Scripts, DragGestureStatesTest,
                         ::testing::Values(
                             // ---- drag and release: the send comes at the release over the target ----
                             GestureCase{"release_on_the_target_sends_one_batch",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Release, P::B, kIdle, false, false, 1, 1, false}}},
                             GestureCase{"leaving_the_target_drops_it_and_the_release_sends_nothing",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Glide, P::Ground, kDragging, true, false, 0, 0, true},
                                          {T::Release, P::Ground, kIdle, false, false, 0, 1, false}}},
                             GestureCase{"coming_back_onto_the_target_sends_again",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Glide, P::Ground, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Release, P::B, kIdle, false, false, 1, 1, false}}},
                             GestureCase{"back_on_the_start_tower_is_no_target",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::Ground, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Release, P::A, kIdle, false, false, 0, 1, false}}},
                             // A release with nothing selected resets only when a tower is under the finger.
                             GestureCase{"press_on_the_ground_selects_nothing",
                                         kRelease,
                                         {{T::Press, P::Ground, kIdle, false, false, 0, 0, false},
                                          {T::Release, P::Ground, kIdle, false, false, 0, 0, false}}},
                             GestureCase{"release_over_a_tower_with_nothing_selected_still_stops",
                                         kRelease,
                                         {{T::Press, P::Ground, kIdle, false, false, 0, 0, false},
                                          {T::Glide, P::B, kIdle, false, false, 0, 0, false},
                                          {T::Release, P::B, kIdle, false, false, 0, 1, false}}},
                             // The end of play ends a drag under way as a release over nothing would: nothing is
                             // sent, the highlights and the line go, the stop is broadcast; the finger lifted on the
                             // result screen then changes nothing.
                             GestureCase{"a_win_mid_drag_ends_the_gesture_and_sends_nothing",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Win, P::B, kIdle, false, false, 0, 1, false},
                                          {T::Release, P::B, kIdle, false, false, 0, 1, false}}},

                             // A gesture cut short by the level's end is over in the next level too, and a press
                             // there starts a new one.
                             GestureCase{"a_drag_cut_by_the_levels_end_is_over_in_the_next_level",
                                         kRelease,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 0, true},
                                          {T::Win, P::B, kIdle, false, false, 0, 1, false},
                                          {T::Release, P::B, kIdle, false, false, 0, 1, false},
                                          {T::NextLevel, P::B, kIdle, false, false, 0, 1, false},
                                          {T::Press, P::A, kDragging, true, false, 0, 1, true},
                                          {T::Glide, P::B, kOver, true, true, 0, 1, true},
                                          {T::Release, P::B, kIdle, false, false, 1, 2, false}}},
                             // ---- drag and hold: the send comes on entering the target ----
                             GestureCase{"entering_the_target_sends_at_once",
                                         kHold,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 1, 0, true},
                                          {T::Release, P::B, kIdle, false, false, 1, 1, false}}},
                             GestureCase{"leaving_the_target_ends_the_gesture_until_a_new_press",
                                         kHold,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 1, 0, true},
                                          {T::Glide, P::Ground, kIdle, false, false, 1, 1, false},
                                          {T::Glide, P::B, kIdle, false, false, 1, 1, false},
                                          {T::Release, P::B, kIdle, false, false, 1, 2, false}}},
                             GestureCase{"back_on_the_start_tower_sends_nothing",
                                         kHold,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::Ground, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Release, P::A, kIdle, false, false, 0, 1, false}}},
                             // Every release stops, whether or not anything was selected.
                             GestureCase{"release_over_nothing_still_stops",
                                         kHold,
                                         {{T::Press, P::Ground, kIdle, false, false, 0, 0, false},
                                          {T::Release, P::Ground, kIdle, false, false, 0, 1, false}}},
                             // The end of play stops a send still held: the highlights and the line go and the
                             // stop is broadcast at once, not at the next release.
                             GestureCase{"a_win_mid_send_stops_it_line_and_all",
                                         kHold,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 1, 0, true},
                                          {T::Win, P::B, kIdle, false, false, 1, 1, false},
                                          {T::Release, P::B, kIdle, false, false, 1, 1, false}}},
                             // Nothing of the cut send, its line included, reaches the next level.
                             GestureCase{"a_send_cut_by_the_levels_end_is_over_in_the_next_level",
                                         kHold,
                                         {{T::Press, P::A, kDragging, true, false, 0, 0, true},
                                          {T::Glide, P::B, kOver, true, true, 1, 0, true},
                                          {T::Win, P::B, kIdle, false, false, 1, 1, false},
                                          {T::Release, P::B, kIdle, false, false, 1, 1, false},
                                          {T::NextLevel, P::B, kIdle, false, false, 1, 1, false},
                                          {T::Press, P::A, kDragging, true, false, 1, 1, true},
                                          {T::Glide, P::B, kOver, true, true, 2, 1, true},
                                          {T::Release, P::B, kIdle, false, false, 2, 2, false}}}),
                         [](const ::testing::TestParamInfo<GestureCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
