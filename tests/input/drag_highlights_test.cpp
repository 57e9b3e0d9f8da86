// What a drag shows the player about the board, on the real Main scene and the shipped level
// whose middle tower the castle has no path to (Left and Right joined to the castle, Center only
// to them). Each case is a finger's script in one drag scheme; after every step the halo of each
// tower, the route line and the drawn line's colour are checked:
//   nothing pressed      the towers holding soldiers pulse, the others are bare
//   a drag under way     the towers its first tower reaches are marked, the rest bare
//   over a tower in reach   it is the target; the route runs along the path towards it, bold
//   over one out of reach   it shows out of reach and the drawn line turns red
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/game_materials.h"
#include "core/scene_constants.h"
#include "input/tower_input_drag_and_hold.h"
#include "input/tower_input_drag_and_release.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower.h"
#include "towers/tower_highlight.h"
#include "towers/tower_manager.h"
#include "ui/unit_count_badge.h"

namespace tt {
namespace {

using M = TowerMark;
// The level whose Center tower needs a send on from Left or Right.
constexpr int kChainLevel = 2;
constexpr int kGlideFrames = 8;
// Long enough for soldiers sent to Left to arrive there.
constexpr int kWaitFrames = 150;

enum class Touch { Press, Glide, Release, Wait };
// The castle's tower, the two it reaches, the one it does not, and the ground between them; and
// the numbers over Left and Center, where a finger goes for the tower it reads.
enum class Place { Castle, Left, Center, Ground, LeftNumber, CenterNumber };

struct Step {
    Touch touch;
    Place at;
    M castle, left, center;  // the halos after the step
    bool route;              // the route line shows
    bool redLine;            // the drawn line shows out of reach
};

struct HighlightCase {
    const char* name;
    InputType scheme;
    std::vector<Step> steps;
};

void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }

const char* Name(M m) {
    static constexpr const char* kNames[] = {"None", "CanStart", "Reachable", "Target", "OutOfReach"};
    return kNames[static_cast<int>(m)];
}

class DragHighlightsTest : public MainSceneTest, public ::testing::WithParamInterface<HighlightCase> {
protected:
    // Main again with the case's scheme (each drag input removes itself unless its scheme is
    // configured), then the chain level in play with the castle's tower full.
    void SetUp() override {
        MainSceneTest::SetUp();
        GameplayConfiguration::instance()->InputType = GetParam().scheme;
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        // The game manager lives on through the rebuild with its record; its first frame loads
        // the level the record names.
        GameManager::instance()->Progress.Level = kChainLevel;
        Frames(1);
        GameManager::instance()->StartLevel();
        Frames(kSettleFrames);
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) {
            if (t->TowerType == TowerType::TowerCastle) castle_ = t;
            if (t->gameObject()->name == "Left") left_ = t;
            if (t->gameObject()->name == "Center") center_ = t;
        }
        ASSERT_TRUE(castle_ && left_ && center_);
        ASSERT_GT(castle_->NumberOfUnitsInside, 0);
        ASSERT_EQ(left_->NumberOfUnitsInside, 0);
    }

    Tower* At(Place p) const {
        switch (p) {
            case Place::Castle: return castle_.get();
            case Place::Left: return left_.get();
            case Place::Center: return center_.get();
            case Place::LeftNumber: return left_.get();
            case Place::CenterNumber: return center_.get();
            case Place::Ground: break;
        }
        return nullptr;
    }
    glm::vec2 Where(Place p) const {
        // Half way from the castle to Center: clear of every touch box.
        if (p == Place::Ground) return (ScreenOf(castle_.get()) + ScreenOf(center_.get())) * 0.5f;
        if (p == Place::LeftNumber || p == Place::CenterNumber) return NumberOf(At(p));
        return ScreenOf(At(p));
    }
    // The middle of the count badge over the tower's roof, where it is drawn.
    static glm::vec2 NumberOf(const Tower* t) {
        const UnitCountBadge* badge = t->gameObject()->GetComponentInChildren<UnitCountBadge>(true);
        return glm::vec2(Camera::main()->WorldToScreenPoint(badge->transform()->position()));
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }
    void Play(const Step& s) {
        const glm::vec2 to = Where(s.at);
        switch (s.touch) {
            case Touch::Press: Input::Inject(InputEvent::Down(to)); break;
            case Touch::Release: Input::Inject(InputEvent::Up(to)); break;
            case Touch::Wait: Frames(kWaitFrames); break;
            case Touch::Glide:
                for (int i = 1; i < kGlideFrames; ++i) {
                    Input::Inject(InputEvent::Move(finger_ + (to - finger_) * (static_cast<float>(i) / kGlideFrames)));
                    Frames(1);
                }
                Input::Inject(InputEvent::Move(to));
                break;
        }
        if (s.touch != Touch::Wait) finger_ = to;
        Frames(1);
    }
    static M MarkOf(const Tower* t) { return t->Highlight ? t->Highlight->mark() : M::None; }
    // The scheme's drawn line and route line.
    static std::pair<LineRenderer*, LineRenderer*> Lines(InputType scheme) {
        if (scheme == InputType::DragAndHold_State) {
            auto* in = Engine::FindObjectOfType<TowerInputDragAndHold>();
            return {in->lineRenderer.get(), in->routeLine.get()};
        }
        auto* in = Engine::FindObjectOfType<TowerInputDragAndRelease>();
        return {in->lineRenderer.get(), in->routeLine.get()};
    }
    // The route runs from the target back to the first tower, at every line of it.
    void ExpectRouteTowards(const LineRenderer* route, const Tower* first, const Tower* target) const {
        for (const LineRenderer* line : route->gameObject()->GetComponentsInChildren<LineRenderer>(true)) {
            ASSERT_GE(line->positionCount(), 2);
            auto ground = [](glm::vec3 p) { return glm::vec2(p.x, p.z); };
            const glm::vec2 start = ground(line->positions().front()), end = ground(line->positions().back());
            EXPECT_LT(glm::distance(start, ground(target->transform()->position())), 0.5f) << "it starts at the target";
            EXPECT_LT(glm::distance(end, ground(first->transform()->position())), 0.5f) << "it ends at the first tower";
            EXPECT_GT(line->positions().front().y, 0.05f) << "it lies above the sand path";
        }
    }

    Ref<Tower> castle_, left_, center_;
    glm::vec2 finger_{0.0f};
};

TEST_P(DragHighlightsTest, EachStepShowsWhatTheDragCanDo) {
    const HighlightCase& c = GetParam();
    const auto [dragLine, route] = Lines(c.scheme);
    ASSERT_NE(dragLine, nullptr);
    ASSERT_NE(route, nullptr);
    const Tower* first = nullptr;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        ASSERT_NO_FATAL_FAILURE(Play(s));
        SCOPED_TRACE("step " + std::to_string(i + 1));
        if (s.touch == Touch::Press) first = At(s.at);
        EXPECT_STREQ(Name(MarkOf(castle_.get())), Name(s.castle));
        EXPECT_STREQ(Name(MarkOf(left_.get())), Name(s.left));
        EXPECT_STREQ(Name(MarkOf(center_.get())), Name(s.center));
        EXPECT_EQ(route->enabled(), s.route);
        if (s.route) ExpectRouteTowards(route, first, At(s.at));
        if (dragLine->enabled()) {
            EXPECT_EQ(dragLine->sharedMaterial()->name,
                      s.redLine ? GameMaterials::DRAG_LINE_OUT_OF_REACH : GameMaterials::DRAG_LINE);
        }
    }
}

using T = Touch;
using P = Place;
constexpr InputType kRelease = InputType::DragAndRelease;
constexpr InputType kHold = InputType::DragAndHold_State;

INSTANTIATE_TEST_SUITE_P(
    Scripts, DragHighlightsTest,
    ::testing::Values(
        // Left and Right take the castle's soldiers; Center only a send on from one of them.
        HighlightCase{"release_reach_target_and_out_of_reach",
                      kRelease,
                      {{T::Wait, P::Ground, M::CanStart, M::None, M::None, false, false},
                       {T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::Left, M::None, M::Target, M::None, true, false},
                       {T::Glide, P::Ground, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::Center, M::None, M::Reachable, M::OutOfReach, false, true},
                       {T::Release, P::Center, M::None, M::None, M::None, false, false},
                       {T::Wait, P::Ground, M::CanStart, M::None, M::None, false, false}}},
        // A press on the ground starts no drag: the pulse waits for the finger to lift.
        HighlightCase{"a_press_on_the_ground_holds_the_pulse",
                      kRelease,
                      {{T::Press, P::Ground, M::None, M::None, M::None, false, false},
                       {T::Release, P::Ground, M::CanStart, M::None, M::None, false, false}}},
        // Soldiers sent to Left make it a tower a drag can start from; from it, Center is in reach.
        HighlightCase{"a_filled_tower_pulses_and_reaches_on",
                      kRelease,
                      {{T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::Left, M::None, M::Target, M::None, true, false},
                       {T::Release, P::Left, M::None, M::None, M::None, false, false},
                       {T::Wait, P::Ground, M::CanStart, M::CanStart, M::None, false, false},
                       {T::Press, P::Left, M::Reachable, M::None, M::Reachable, false, false},
                       {T::Glide, P::Center, M::Reachable, M::None, M::Target, true, false},
                       {T::Release, P::Center, M::None, M::None, M::None, false, false}}},
        // The number over a tower is the tower for a finger: it is the target there and takes
        // the send, and a drag starts from it; over the number of one out of reach the line
        // turns red.
        HighlightCase{"release_on_the_numbers",
                      kRelease,
                      {{T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::LeftNumber, M::None, M::Target, M::None, true, false},
                       {T::Glide, P::CenterNumber, M::None, M::Reachable, M::OutOfReach, false, true},
                       {T::Glide, P::LeftNumber, M::None, M::Target, M::None, true, false},
                       {T::Release, P::LeftNumber, M::None, M::None, M::None, false, false},
                       {T::Wait, P::Ground, M::CanStart, M::CanStart, M::None, false, false},
                       {T::Press, P::LeftNumber, M::Reachable, M::None, M::Reachable, false, false},
                       {T::Glide, P::CenterNumber, M::Reachable, M::None, M::Target, true, false},
                       {T::Release, P::CenterNumber, M::None, M::None, M::None, false, false}}},
        HighlightCase{"hold_on_a_number",
                      kHold,
                      {{T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::LeftNumber, M::None, M::Target, M::None, true, false},
                       {T::Release, P::LeftNumber, M::None, M::None, M::None, false, false},
                       {T::Wait, P::Ground, M::CanStart, M::CanStart, M::None, false, false}}},
        // Drag and hold sends on entering the target; leaving it ends the gesture.
        HighlightCase{"hold_reach_target_and_out_of_reach",
                      kHold,
                      {{T::Wait, P::Ground, M::CanStart, M::None, M::None, false, false},
                       {T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::Left, M::None, M::Target, M::None, true, false},
                       {T::Glide, P::Ground, M::None, M::None, M::None, false, false},
                       {T::Release, P::Ground, M::None, M::None, M::None, false, false},
                       {T::Press, P::Castle, M::None, M::Reachable, M::None, false, false},
                       {T::Glide, P::Center, M::None, M::Reachable, M::OutOfReach, false, true},
                       {T::Release, P::Center, M::None, M::None, M::None, false, false},
                       {T::Wait, P::Ground, M::CanStart, M::CanStart, M::None, false, false}}}),
    [](const ::testing::TestParamInfo<HighlightCase>& p) { return std::string(p.param.name); });

// The pulse breathes on real time: the halo of a tower a drag can start from grows and shrinks
// within its bounds, and at the same pace whatever the game's speed.
TEST_P(DragHighlightsTest, ThePulseBreathesOnRealTime) {
    const TowerHighlight* halo = castle_->Highlight.get();
    ASSERT_NE(halo, nullptr);
    ASSERT_EQ(halo->mark(), M::CanStart);
    for (const float speed : {1.0f, 3.0f}) {
        SCOPED_TRACE(speed);
        Time::set_timeScale(speed);
        float smallest = 1e9f, largest = 0.0f;
        const int framesPerBreath = static_cast<int>(TowerHighlight::kPulsePeriod * 60.0f);
        for (int i = 0; i < framesPerBreath; ++i) {
            Frames(1);
            const float d = halo->transform()->localScale().x;
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
        }
        EXPECT_NEAR(smallest, halo->diameter, halo->diameter * 0.02f) << "back to rest once a breath";
        EXPECT_NEAR(largest, halo->diameter * (1.0f + TowerHighlight::kPulseGrowth), halo->diameter * 0.02f)
            << "one full breath in kPulsePeriod real seconds";
    }
}

}  // namespace
}  // namespace tt
