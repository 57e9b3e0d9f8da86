// The hold gestures on a real level: drag-and-hold sends while the finger rests on the target;
// the tap-and-hold inputs pull soldiers to the pressed tower until the finger lifts.
#include <gtest/gtest.h>

#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "input/tower_input_drag_and_hold.h"
#include "input/tower_input_get_from_all.h"
#include "input/tower_input_with_animated_range.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/curve.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "scene/game_setup.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_manager.h"

namespace tt {
namespace {

// Counts the broadcasts of one message during the object's own lifetime: the constructor
// subscribes and the destructor unsubscribes, so a counter declared after the setup starts from
// zero there. The listener is registered under this object's address, so the counter has to stay
// where it was built.
template <const char* const* Event>
struct EventCount {
    int count = 0;
    void On() { ++count; }
    EventCount() { Messenger<>::AddListener(*Event, this, &EventCount::On); }
    ~EventCount() { Messenger<>::RemoveListener(*Event, this, &EventCount::On); }
};
// The template takes the address of a pointer, not the text itself, so each message name is held
// in a namespace-scope constant whose address is valid as a template argument.
constexpr const char* kDragStop = Message::OnStopSendingUnitsDragAndDrop;
constexpr const char* kTapStop = Message::OnStopSendingUnits;
using DragStops = EventCount<&kDragStop>;
using TapStops = EventCount<&kTapStop>;

// Gives every tower its tap inputs when its template has none, and points press events at the
// touch boxes only (the attack ranges would otherwise take the presses).
void PrepareTapInputs() {
    // Walks the towers of the loaded level, so the scene must be up before this is called. A tower
    // without a touch box is passed over.
    for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
        TowerInputColliderSize* touch = t->towerInputColliderSize.get();
        if (!touch) continue;
        GameObject* go = touch->gameObject();
        // Either input is enough to leave the tower alone: a template that had both may already
        // have dropped the one its scheme does not use, and adding again would double the
        // survivor.
        if (go->GetComponent<TowerInputGetFromAll>() || go->GetComponent<TowerInputWithAnimatedRange>()) continue;
        AddTowerTapInputs(go);
        // Comes after the inputs are added, so that the tower's own setup runs with them in place.
        t->SetupTowerInput();
    }
    // Replaces the whole mask with the single bit of the touch layer; objects on other layers no
    // longer take pointer events from this camera.
    Camera::main()->eventMask = 1u << Layers::TOWER_INPUT_INT;
}

class GestureGameTest : public ProcessTest {
protected:
    // Brings up the first level with the given scheme and picks the two towers the gestures run
    // between. The scheme and the saved progress are set before the scene loads, because the
    // scene's objects read them as they start.
    void StartGame(InputType input) {
        GameplayConfiguration::instance()->InputType = input;
        RegisterGame();
        PlayerProgress p;
        p.Level = 0;
        PlayerProgressHelper::SavePlayerProgress(&p);
        Engine::LoadSceneNow(Scenes::MAIN);
        // Only fills a gap: when the loaded scene already holds the drag-and-hold input, a second
        // one would react to the same finger and disturb the stop counts.
        if (input == InputType::DragAndHold_State && !Engine::FindObjectOfType<TowerInputDragAndHold>())
            BuildDragAndHoldInput();
        Frames(1);
        GameManager::instance()->StartLevel();
        Frames(120);  // the castle fills its tower
        // The first tower that is not the castle becomes the other one and later ones are ignored,
        // so the choice follows the order of the manager's list.
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) castle_ = t;
            else if (!other_) other_ = t;
        }
        ASSERT_TRUE(castle_ && other_);
        ASSERT_GT(castle_->NumberOfUnitsInside, 0);
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }
    // Glides the finger in equal steps, one frame each, so the input sees every point on the way.
    // The start is not sent and the last step lands exactly on the end: 4 steps from x = 0 to x =
    // 100 give 25, 50, 75 and 100. It neither presses nor lifts.
    static void MoveTo(glm::vec2 from, glm::vec2 to, int steps = 8) {
        for (int i = 1; i <= steps; ++i) {
            Input::Inject(InputEvent::Move(from + (to - from) * (static_cast<float>(i) / steps)));
            Frames(1);
        }
    }
    static bool Highlighted(const Tower* t) { return t->TowerSelectedGO && t->TowerSelectedGO->activeSelf(); }
    // Looks at the flag of each request and not at whether the list is empty: a request may still
    // be listed after its send was told to stop.
    static bool SendRunsOn(const Tower* t) {
        for (const auto& r : t->allSendingRequests)
            if (r->continueSending) return true;
        return false;
    }
    // A point over no tower: the middle between the two, moved 150 to the side on the screen. With
    // towers at (400, 300) and (400, 700) it is (550, 500).
    glm::vec2 Beside() const { return (ScreenOf(castle_.get()) + ScreenOf(other_.get())) * 0.5f + glm::vec2(150, 0); }

    Ref<Tower> castle_, other_;
};

// ---- drag and hold -------------------------------------------------------------------------------

TEST_F(GestureGameTest, DragAndHoldSendsOnEnteringAndKeepsSendingWhileHeld) {
    StartGame(InputType::DragAndHold_State);
    auto* input = Engine::FindObjectOfType<TowerInputDragAndHold>();
    ASSERT_NE(input, nullptr);
    DragStops stops;
    Input::Inject(InputEvent::Down(ScreenOf(castle_.get())));
    Frames(1);
    EXPECT_EQ(input->FirstSelectedTower(), castle_.get());
    EXPECT_TRUE(castle_->allSendingRequests.empty()) << "nothing is sent at the press";
    MoveTo(ScreenOf(castle_.get()), ScreenOf(other_.get()));
    EXPECT_EQ(input->SecondSelectedTower(), other_.get());
    EXPECT_TRUE(SendRunsOn(castle_.get())) << "the send started with the finger still down";
    // No event is injected in these frames, so the send has to last on the resting finger alone.
    Frames(120);
    EXPECT_TRUE(SendRunsOn(castle_.get())) << "holding on the target keeps the send going";
    EXPECT_EQ(stops.count, 0);

    Input::Inject(InputEvent::Up(ScreenOf(other_.get())));
    Frames(1);
    EXPECT_EQ(stops.count, 1);
    EXPECT_FALSE(SendRunsOn(castle_.get()));
    EXPECT_EQ(input->FirstSelectedTower(), nullptr);
    EXPECT_FALSE(Highlighted(castle_.get()) || Highlighted(other_.get()));
}

// Leaving the target counts as the end of the gesture though the finger is still down: one stop is
// broadcast and the selection, the halos and the line are cleared. Gliding back onto the tower
// must then start nothing.
TEST_F(GestureGameTest, DragAndHoldLeavingTheTargetEndsTheGestureUntilANewPress) {
    StartGame(InputType::DragAndHold_State);
    auto* input = Engine::FindObjectOfType<TowerInputDragAndHold>();
    ASSERT_NE(input, nullptr);
    DragStops stops;
    Input::Inject(InputEvent::Down(ScreenOf(castle_.get())));
    Frames(1);
    MoveTo(ScreenOf(castle_.get()), ScreenOf(other_.get()));
    ASSERT_EQ(input->SecondSelectedTower(), other_.get());
    MoveTo(ScreenOf(other_.get()), Beside(), 4);
    EXPECT_EQ(stops.count, 1);
    EXPECT_EQ(input->FirstSelectedTower(), nullptr);
    EXPECT_FALSE(Highlighted(castle_.get()) || Highlighted(other_.get()));
    EXPECT_FALSE(input->lineRenderer && input->lineRenderer->enabled());
    // Taken after the stop, as the base for the check below. That check allows fewer requests,
    // since stopped ones may leave the list during the glide, but not more.
    const size_t sends = castle_->allSendingRequests.size();
    MoveTo(Beside(), ScreenOf(other_.get()), 4);
    EXPECT_EQ(input->SecondSelectedTower(), nullptr) << "back on the target without a new press";
    EXPECT_LE(castle_->allSendingRequests.size(), sends) << "no new send";
    Input::Inject(InputEvent::Up(ScreenOf(other_.get())));
    Frames(1);
}

// The press lands on no tower, so no drag begins, yet the release is still announced once.
// Listeners must therefore accept a stop that had no send before it.
TEST_F(GestureGameTest, DragAndHoldReleaseOverNothingStillBroadcastsTheStop) {
    StartGame(InputType::DragAndHold_State);
    DragStops stops;
    Input::Inject(InputEvent::Down(Beside()));
    Frames(1);
    Input::Inject(InputEvent::Up(Beside()));
    Frames(1);
    EXPECT_EQ(stops.count, 1);
}

// ---- tap and hold --------------------------------------------------------------------------------

struct TapCase {
    const char* name;
    InputType input;
    int holdFrames;  // long enough for the range to reach the castle where it grows
};

class TapAndHoldTest : public GestureGameTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapAndHoldTest, HoldPullsSoldiersAndTheReleaseStopsEveryTower) {
    const TapCase& c = GetParam();
    StartGame(c.input);
    // Has to follow StartGame, as it changes the live towers and the main camera of the loaded
    // level.
    PrepareTapInputs();
    Frames(1);
    TapStops stops;
    LogCapture log;
    // The press is on the tower that receives, the reverse of a drag: the soldiers come from the
    // castle.
    Input::Inject(InputEvent::Down(ScreenOf(other_.get())));
    Frames(c.holdFrames);
    EXPECT_TRUE(castle_->sendingUnitsEnabled) << "the castle sends to the pressed tower";
    EXPECT_FALSE(other_->sendingUnitsEnabled) << "the pressed tower does not send to itself";
    Input::Inject(InputEvent::Up(Beside()));  // lifted away from the tower: the release still counts
    Frames(1);
    EXPECT_EQ(stops.count, 1);
    EXPECT_TRUE(log.Contains("OnStopSendingUnits"));
    for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) EXPECT_FALSE(t->sendingUnitsEnabled);
}

// Getting from all towers has no range to grow, so 2 frames are enough. The circle must first
// spread as far as the castle, which is given 150 frames, 2.5 seconds at 60 frames a second.
INSTANTIATE_TEST_SUITE_P(Schemes, TapAndHoldTest,
                         ::testing::Values(TapCase{"get_from_all", InputType::TapAndHold_GetFromAllTowers, 2},
                                           TapCase{"circle_range", InputType::TapAndHold_CircleRange, 150}),
                         [](const ::testing::TestParamInfo<TapCase>& p) { return std::string(p.param.name); });

// ---- the growing range ----------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    AnimationCurve curve;
    int heldFrames;  // frames after the press frame
    float scale;     // the zone's size then
};

// Runs the range input alone on a bare object, with no level, tower or camera. The zone goes from
// size 1 to 20 in 2 seconds along the case's curve, and the configuration is in place before the
// input is built.
class RangeZoneTest : public ProcessTest, public ::testing::WithParamInterface<RangeCase> {
protected:
    void SetUp() override {
        auto config = std::make_unique<GameplayConfiguration>();
        config->TowerInputMinRange = 1.0f;
        config->TowerInputMaxRange = 20.0f;
        config->TowerInputMaxAnimTime = 2.0f;
        config->TowerInputAnimCurve = GetParam().curve;
        GameplayConfiguration::set_instance(std::move(config));
        touch = GameObject::Create("Touch");
        AddTowerTapInputs(touch);
        Engine::MakeLive(touch);
        Frames(1);
        range = touch->GetComponent<TowerInputWithAnimatedRange>();
    }
    GameObject* Zone() const { return range->towerInputTrigger->gameObject(); }
    float Size() const { return range->towerInputTrigger->localScale().x; }

    GameObject* touch = nullptr;
    TowerInputWithAnimatedRange* range = nullptr;
};

// Calls the mouse handlers directly, so the result depends only on the input and the frames. The
// size returns to the minimum of 1 at the release itself, and the five extra frames would reveal a
// growth that was still running.
TEST_P(RangeZoneTest, GrowsWhileHeldAndHidesAtRelease) {
    const RangeCase& c = GetParam();
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(Zone()->activeSelf()) << "no zone before a press";
    EXPECT_TRUE(Zone()->CompareTag(Tags::TOWER_GET_UNITS_TRIGGER));
    EXPECT_EQ(Zone()->layer, Layers::TOWER_INT);
    range->OnMouseDown();
    EXPECT_TRUE(Zone()->activeSelf());
    Frames(c.heldFrames);
    EXPECT_NEAR(Size(), c.scale, 0.05f);
    range->OnMouseUp();
    EXPECT_FALSE(Zone()->activeSelf());
    EXPECT_FLOAT_EQ(Size(), 1.0f);
    Frames(5);
    EXPECT_FLOAT_EQ(Size(), 1.0f) << "the growth stopped at the release";
}

// The size is 1 + 19 times the curve's value, held between 0 and 1. Halfway: the press frame and
// 59 more make 1 of 2 seconds, so 1 + 19 * 0.5 = 10.5; one frame more or less shifts it by about
// 0.16, beyond the tolerance of 0.05. A curve at 2 would give 39 and one at -1 would give -18
// without the limits.
INSTANTIATE_TEST_SUITE_P(
    Curves, RangeZoneTest,
    ::testing::Values(RangeCase{"halfway", AnimationCurve::Linear(0, 0, 1, 1), 59, 10.5f},
                      RangeCase{"held_past_the_end_stays_full", AnimationCurve::Linear(0, 0, 1, 1), 300, 20.0f},
                      RangeCase{"curve_above_one_is_full", AnimationCurve::Linear(0, 2, 1, 2), 10, 20.0f},
                      RangeCase{"curve_below_zero_is_minimum", AnimationCurve::Linear(0, -1, 1, -1), 10, 1.0f}),
    [](const ::testing::TestParamInfo<RangeCase>& p) { return std::string(p.param.name); });

TEST(RangeZoneSecondPress, ASecondTowerGrowsItsOwnZone) {
    // A plain test has no fixture, so this stands in for it. Being declared first, it is destroyed
    // last, after everything else in the test.
    ProcessScope process;
    GameplayConfiguration::set_instance(std::make_unique<GameplayConfiguration>());
    GameplayConfiguration::instance()->TowerInputAnimCurve = AnimationCurve::Linear(0, 0, 1, 1);
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    AddTowerTapInputs(a);
    AddTowerTapInputs(b);
    Engine::MakeLive(a);
    Engine::MakeLive(b);
    Frames(1);
    auto* ra = a->GetComponent<TowerInputWithAnimatedRange>();
    auto* rb = b->GetComponent<TowerInputWithAnimatedRange>();
    ra->OnMouseDown();
    Frames(30);
    // The first release and the second press fall between the same two frames, so ending one
    // zone's growth must not end or hide the other's.
    ra->OnMouseUp();
    rb->OnMouseDown();
    Frames(30);
    EXPECT_FALSE(ra->towerInputTrigger->gameObject()->activeSelf());
    EXPECT_TRUE(rb->towerInputTrigger->gameObject()->activeSelf());
    EXPECT_GT(rb->towerInputTrigger->localScale().x, 1.0f);
    rb->OnMouseUp();
}

// ---- the tower keeps the tap input of its scheme ----------------------------------------------

struct KeepCase {
    const char* name;
    InputType input;
    bool keepRange;
    bool keepGetFromAll;
};

class TapInputTemplateTest : public ProcessTest, public ::testing::WithParamInterface<KeepCase> {};

// Built the way a tower template is (not live yet), then placed in the scene.
TEST_P(TapInputTemplateTest, TowerBuiltWithBothKeepsTheOneItsSchemeUses) {
    // The scheme is configured before the tower goes live, as that is when the inputs decide
    // whether to stay. The touch object is parented first, so making the root live covers it too.
    const KeepCase& c = GetParam();
    GameplayConfiguration::set_instance(std::make_unique<GameplayConfiguration>());
    GameplayConfiguration::instance()->InputType = c.input;
    GameObject* root = GameObject::Create("Tower");
    root->AddComponent<Tower>();
    GameObject* touch = GameObject::Create("Touch");
    touch->transform()->SetParent(root->transform(), false);
    touch->AddComponent<TowerInputColliderSize>();
    AddTowerTapInputs(touch);
    Engine::MakeLive(root);
    Frames(1);
    // Looked up only after the frame has run, so that an input which removed itself is already
    // gone and no pointer to it is kept.
    auto* range = touch->GetComponent<TowerInputWithAnimatedRange>();
    auto* all = touch->GetComponent<TowerInputGetFromAll>();
    EXPECT_EQ(range != nullptr, c.keepRange);
    EXPECT_EQ(all != nullptr, c.keepGetFromAll);
    Tower* tower = root->GetComponent<Tower>();
    if (range) {
        EXPECT_EQ(range->OwnTower(), tower);
        ASSERT_TRUE(range->towerInputTrigger);
        EXPECT_FALSE(range->towerInputTrigger->gameObject()->activeSelf());
        // The zone is hidden at this point, and the search upwards must still end at this tower.
        EXPECT_EQ(range->towerInputTrigger->gameObject()->GetComponentInParent<Tower>(), tower)
            << "towers reached by the zone find the tower that owns it";
    }
    if (all) {
        EXPECT_EQ(all->tower.get(), tower);
    }
}

// Each tap scheme keeps its own input and drops the other; the drag schemes keep neither, so for
// them both blocks above are skipped and the two null checks are the whole test.
INSTANTIATE_TEST_SUITE_P(Schemes, TapInputTemplateTest,
                         ::testing::Values(KeepCase{"circle", InputType::TapAndHold_CircleRange, true, false},
                                           KeepCase{"all", InputType::TapAndHold_GetFromAllTowers, false, true},
                                           KeepCase{"drag_hold", InputType::DragAndHold_State, false, false},
                                           KeepCase{"drag_release", InputType::DragAndRelease, false, false}),
                         [](const ::testing::TestParamInfo<KeepCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
