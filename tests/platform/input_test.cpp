/*
 * Checks how input events become per-frame state and how a press reaches objects in the world.
 * Input::Inject only queues an event and Engine::Frame applies it, so the tests inject, run a
 * frame, then read keys, touches or the pointer. The collider tests add a camera, three targets
 * and a fake ray caster, and count the presses each target hears. This state is shared by the
 * whole process, so tests that loop over cases reset the engine for each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The process reset keeps the world ray caster (a tool may set it once), so the test puts back
// the one it found.
class InputTest : public ProcessTest {
protected:
    void SetUp() override { savedRaycaster_ = Input::worldRaycaster(); }
    void TearDown() override { Input::SetWorldRaycaster(savedRaycaster_); }
    static void Frame() { Engine::Frame(kFrame); }

    // TearDown must hand this back before the fixture dies, since ColliderPressTest installs a ray
    // caster that captures the fixture itself.
    Input::WorldRaycaster savedRaycaster_;
};

TEST_F(InputTest, KeyDownOnlyInTheFrameItHappens) {
    for (KeyCode key : {KeyCode::Escape, KeyCode::F1, KeyCode::F11}) {
        SCOPED_TRACE(static_cast<int>(key));
        Engine::ResetForTesting();
        struct Expect {
            bool down, held, up;
        };
        Input::Inject(InputEvent::KeyDown(key));
        EXPECT_FALSE(Input::GetKeyDown(key)) << "nothing changes before the frame applies the queue";
        // One row for each frame: the down flag lasts a single frame, while held stays on until
        // the release.
        const Expect afterDown[] = {{true, true, false}, {false, true, false}};
        for (const Expect& e : afterDown) {
            Frame();
            EXPECT_EQ(Input::GetKeyDown(key), e.down);
            EXPECT_EQ(Input::GetKey(key), e.held);
            EXPECT_EQ(Input::GetKeyUp(key), e.up);
        }
        Input::Inject(InputEvent::KeyDown(key));  // the system's key repeat
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(key)) << "a repeat of a held key is not a new press";
        Input::Inject(InputEvent::KeyUp(key));
        const Expect afterUp[] = {{false, false, true}, {false, false, false}};
        for (const Expect& e : afterUp) {
            Frame();
            EXPECT_EQ(Input::GetKeyDown(key), e.down);
            EXPECT_EQ(Input::GetKey(key), e.held);
            EXPECT_EQ(Input::GetKeyUp(key), e.up);
        }
        const KeyCode other = key == KeyCode::Escape ? KeyCode::F1 : KeyCode::Escape;
        EXPECT_FALSE(Input::GetKey(other));
    }
}

// Bots and fast taps put a whole gesture in the queue before one frame; every press and
// release must still be seen, each in a frame of its own, in order.
TEST_F(InputTest, ChangesQueuedTogetherSpreadOverFrames) {
    struct FrameExpect {
        bool down, held, up;
        float x;  // primary pointer position after the frame
    };
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        std::vector<FrameExpect> frames;
    };
    // A frame takes events until one would change the button a second time. In the drag, the press
    // at 10 and the moves to 20 and 30 fit in frame 0, so x ends at 30, and the release at 40
    // waits for frame 1. A release without a press uses up no frame, so the move after it still
    // lands in frame 0 with x 6.
    const Case cases[] = {
        {"tap",
         {InputEvent::Down({10, 0}), InputEvent::Up({10, 0})},
         {{true, true, false, 10}, {false, false, true, 10}, {false, false, false, 10}}},
        {"press, drag, release",
         {InputEvent::Down({10, 0}), InputEvent::Move({20, 0}), InputEvent::Move({30, 0}), InputEvent::Up({40, 0})},
         {{true, true, false, 30}, {false, false, true, 40}}},
        {"double tap",
         {InputEvent::Down({1, 0}), InputEvent::Up({2, 0}), InputEvent::Down({3, 0}), InputEvent::Up({4, 0})},
         {{true, true, false, 1}, {false, false, true, 2}, {true, true, false, 3}, {false, false, true, 4}}},
        {"stray release", {InputEvent::Up({5, 0}), InputEvent::Move({6, 0})}, {{false, false, false, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        for (const InputEvent& e : c.events) Input::Inject(e);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            Frame();
            const FrameExpect& f = c.frames[i];
            EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
            EXPECT_EQ(Input::GetMouseButton(0), f.held);
            EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
            EXPECT_FLOAT_EQ(Input::mousePosition().x, f.x);
        }
        // The listed frames must be enough to drain the queue.
        EXPECT_EQ(Input::pendingEventCount(), 0u);
    }
}

TEST_F(InputTest, TouchesReportEveryFingerAndOnlyTheFirstDrivesThePointer) {
    // Presses by different fingers are not spread out: both arrive in the one frame below.
    Input::Inject(InputEvent::Down({100, 200}, 0));
    Input::Inject(InputEvent::Down({300, 400}, 1));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::Inject(InputEvent::Move({310, 400}, 1));
    Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 100.0f) << "only the first finger moves the pointer";
    Input::Inject(InputEvent::Up({310, 400}, 1));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2) << "a finger lifted this frame is still reported, as ended";
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "the second finger is not the primary pointer";
    // The ended touch has been reported for its one frame and is dropped in this one, so the count
    // falls from 2 to 1.
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

// ---- collider press and release --------------------------------------------------------------

// Counts the press events it receives.
class PressRecorder : public Component {
public:
    int downs = 0;
    int ups = 0;
    void OnMouseDown() override { ++downs; }
    void OnMouseUp() override { ++ups; }
};

// Stands in for the physics: spheres of radius 1 at their objects' positions.
struct FakeWorld {
    std::vector<Ref<GameObject>> spheres;
    int casts = 0;

    // Returns the nearest sphere along the ray, or null. dir must have length 1, since t, the
    // projection of the centre onto the ray, is used as a distance. With origin (0,0,0), dir
    // (0,0,1) and a centre at (0.6,0,5), t is 5 and the ray passes 0.6 from the centre, a hit.
    // Centres level with or behind the origin are skipped, and on equal t the earlier entry wins.
    GameObject* Cast(glm::vec3 origin, glm::vec3 dir, uint32_t mask) {
        ++casts;
        GameObject* best = nullptr;
        float bestT = 1e30f;
        for (const Ref<GameObject>& ref : spheres) {
            GameObject* go = ref.get();
            // A ref can come back null once its object is destroyed. Layer 8 is tested as mask bit
            // 256; layers must lie in 0 to 31 for the shift to be defined.
            if (!go || !(mask & (1u << go->layer))) continue;
            const glm::vec3 oc = go->transform()->position() - origin;
            const float t = glm::dot(oc, dir);
            if (t <= 0.0f || glm::length(oc - dir * t) > 1.0f || t >= bestT) continue;
            bestT = t;
            best = go;
        }
        return best;
    }
};

class ColliderPressTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        GameObject* camGo = GameObject::CreateLive("Main Camera");
        camGo->tag = Camera::kMainCameraTag;
        // Turning +Z by 45 degrees about X gives (0, -0.71, 0.71); from (0, 10, -10) that line
        // runs through the world origin, with the targets around it.
        camGo->transform()->SetPositionAndRotation({0, 10, -10},
                                                   glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)));
        cam_ = camGo->AddComponent<Camera>();
        // A and B share layer 8 and C is alone on layer 9, so an event mask can tell them apart.
        // The centres are more than 2 apart, so the spheres of radius 1 do not overlap.
        a_ = NewTarget("A", {-3, 0, 0}, 8);
        b_ = NewTarget("B", {3, 0, 0}, 8);
        c_ = NewTarget("C", {0, 0, 5}, 9);
        Input::SetWorldRaycaster([this](glm::vec3 o, glm::vec3 d, uint32_t m) { return world_.Cast(o, d, m); });
    }
    PressRecorder* NewTarget(const char* name, glm::vec3 pos, int layer) {
        GameObject* go = GameObject::CreateLive(name);
        go->layer = layer;
        go->transform()->set_position(pos);
        world_.spheres.emplace_back(go);
        return go->AddComponent<PressRecorder>();
    }
    // Dropping the depth leaves the screen point over the sphere's centre, so a camera ray through
    // it hits the target.
    glm::vec2 ScreenOf(const PressRecorder* r) const {
        return glm::vec2(cam_->WorldToScreenPoint(r->transform()->position()));
    }
    // Two frames are needed because the release is held back until the frame after the press.
    static void Tap(glm::vec2 down, glm::vec2 up) {
        Input::Inject(InputEvent::Down(down));
        Input::Inject(InputEvent::Up(up));
        Frame();
        Frame();
    }

    FakeWorld world_;
    Camera* cam_ = nullptr;
    PressRecorder* a_ = nullptr;
    PressRecorder* b_ = nullptr;
    PressRecorder* c_ = nullptr;
};

TEST_F(ColliderPressTest, PressAndReleaseGoToTheObjectUnderThePress) {
    const glm::vec2 kEmpty{5, 5};
    struct Case {
        const char* name;
        char down, up;  // 'A', 'B', 'C' or '-' for empty ground
        uint32_t mask;
        int aDowns, aUps, bDowns, bUps, cDowns, cUps;
    };
    constexpr uint32_t kTowers = 1u << 8;
    // The release belongs to the object that was pressed, wherever the pointer is by then:
    // pressing A and releasing over B gives A one of each and B none. The last mask is 256 + 512,
    // which lets C on layer 9 through.
    const Case cases[] = {
        {"tap on A", 'A', 'A', Camera::kAllLayers, 1, 1, 0, 0, 0, 0},
        {"press A, release over B", 'A', 'B', Camera::kAllLayers, 1, 1, 0, 0, 0, 0},
        {"press on nothing", '-', 'A', Camera::kAllLayers, 0, 0, 0, 0, 0, 0},
        {"layer outside the event mask", 'C', 'C', kTowers, 0, 0, 0, 0, 0, 0},
        {"layer inside the event mask", 'C', 'C', kTowers | (1u << 9), 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown must come before SetUp: it restores the outside ray caster, so that SetUp saves
        // that one again. Otherwise SetUp would save the fixture's own lambda, and the last
        // TearDown would leave it installed after the fixture is gone.
        TearDown();
        Engine::ResetForTesting();
        world_ = {};
        SetUp();
        cam_->eventMask = c.mask;
        auto at = [&](char which) {
            return which == 'A' ? ScreenOf(a_) : which == 'B' ? ScreenOf(b_) : which == 'C' ? ScreenOf(c_) : kEmpty;
        };
        Tap(at(c.down), at(c.up));
        EXPECT_EQ(a_->downs, c.aDowns);
        EXPECT_EQ(a_->ups, c.aUps);
        EXPECT_EQ(b_->downs, c.bDowns);
        EXPECT_EQ(b_->ups, c.bUps);
        EXPECT_EQ(c_->downs, c.cDowns);
        EXPECT_EQ(c_->ups, c.cUps);
        EXPECT_FALSE(Input::PressTakenByUI());
    }
}

TEST_F(ColliderPressTest, EveryEnabledComponentOfTheHitObjectHearsThePress) {
    auto* second = a_->gameObject()->AddComponent<PressRecorder>();
    auto* off = a_->gameObject()->AddComponent<PressRecorder>();
    off->set_enabled(false);
    Input::Inject(InputEvent::Down(ScreenOf(a_)));
    Frame();
    EXPECT_EQ(a_->downs, 1) << "the press arrives in the frame it happens";
    EXPECT_EQ(a_->ups, 0);
    EXPECT_EQ(second->downs, 1);
    EXPECT_EQ(off->downs, 0);
    Input::Inject(InputEvent::Move({1, 1}));
    Frame();
    EXPECT_EQ(a_->ups, 0) << "moving away is not a release";
    // The pointer is away from a_ by now, yet both enabled recorders must still hear the release,
    // as they heard the press.
    Input::Inject(InputEvent::Up({1, 1}));
    Frame();
    EXPECT_EQ(a_->ups, 1);
    EXPECT_EQ(second->ups, 1);
}

TEST_F(ColliderPressTest, ReleaseAfterThePressedObjectIsGoneIsHarmless) {
    Input::Inject(InputEvent::Down(ScreenOf(a_)));
    Frame();
    GameObject::Destroy(a_->gameObject());
    Frame();
    // a_ belonged to the destroyed object and must not be read any more, so the test releases over
    // b_ and checks that b_ does not inherit the press.
    Input::Inject(InputEvent::Up(ScreenOf(b_)));
    Frame();
    EXPECT_EQ(b_->ups, 0);
    EXPECT_EQ(b_->downs, 0);
}

TEST_F(ColliderPressTest, WithoutACameraNothingIsCast) {
    cam_->set_enabled(false);
    Tap(ScreenOf(a_), ScreenOf(a_));
    // The cast count tells a press that was never looked up from a ray that missed.
    EXPECT_EQ(world_.casts, 0);
    EXPECT_EQ(a_->downs, 0);
}

TEST_F(ColliderPressTest, WithoutAFakeRaycasterThePhysicsFindsTheCollider) {
    struct Case {
        uint32_t mask;
        int downs;
    };
    const Case cases[] = {{Camera::kAllLayers, 1}, {1u << 8, 1}, {1u << 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TearDown();
        Engine::ResetForTesting();
        world_ = {};
        SetUp();
        // With no ray caster set, the lookup goes to the physics, where a_ is the only target
        // given a collider. It sits on layer 8, so the first two masks hit it and 1u << 9 does
        // not.
        Input::SetWorldRaycaster(nullptr);
        cam_->eventMask = c.mask;
        a_->gameObject()->AddComponent<SphereCollider>()->set_radius(1.0f);
        Frame();
        Tap(ScreenOf(a_), {1, 1});
        EXPECT_EQ(a_->downs, c.downs);
        EXPECT_EQ(a_->ups, c.downs);
        EXPECT_EQ(b_->downs, 0) << "objects without colliders are not hit";
    }
}

}  // namespace
}  // namespace tt
