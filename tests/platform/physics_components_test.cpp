// Colliders as components: contacts delivered to the objects' components after the step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// One frame is shorter than the 0.02 s physics step, so a single frame may pass without a step.
// Two frames span 0.033 s, enough for at least one.
constexpr double kFrame = 1.0 / 60.0;

// Keeps names rather than pointers, so the list can still be read after the other object is
// destroyed.
struct ContactLog : Component {
    std::vector<std::string> seen;
    std::function<void(Collider*)> onEnter;
    void OnTriggerEnter(Collider* other) override {
        // Logged before the hook runs, because the hook may destroy the other object and its name
        // with it.
        seen.push_back("enter " + other->gameObject()->name);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider* other) override { seen.push_back("exit " + other->gameObject()->name); }
};

// A walker moved by its transform each frame, as figures on paths are.
struct Walker : Component {
    // Units per frame, not per second: 0.1 over 60 frames gives 6.
    glm::vec3 step{0.0f};
    void Update() override { transform()->set_position(transform()->position() + step); }
};

class PhysicsComponentsTest : public ProcessTest {
protected:
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    // Position, radius and trigger flag are set before MakeLive, so the object joins the scene
    // complete. The tests add logs and bodies afterwards, to an object that is already live.
    static GameObject* Sphere(const char* name, glm::vec3 at, float radius, bool trigger) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        auto* c = go->AddComponent<SphereCollider>();
        c->set_radius(radius);
        c->set_isTrigger(trigger);
        Engine::MakeLive(go);
        return go;
    }
};

// Contact lasts while the centres are within 1 + 0.25. From x = -3 the walker is inside 1.25 at
// about frame 18 (x = -1.2) and past it at about frame 43 (x = 1.3), so 60 frames cover one enter
// and one exit.
TEST_F(PhysicsComponentsTest, WalkersMovedByTheirTransformEnterAndLeaveZones) {
    GameObject* zone = Sphere("zone", {0, 0, 0}, 1.0f, true);
    GameObject* walker = Sphere("walker", {-3, 0, 0}, 0.25f, false);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    auto* walkerLog = walker->AddComponent<ContactLog>();
    walker->AddComponent<Walker>()->step = {0.1f, 0, 0};
    Frames(60);  // 6 m: through the zone and out
    EXPECT_EQ(zoneLog->seen, (std::vector<std::string>{"enter walker", "exit walker"}));
    EXPECT_EQ(walkerLog->seen, (std::vector<std::string>{"enter zone", "exit zone"}));
}

TEST_F(PhysicsComponentsTest, RigidBodyVelocityMovesTheObjectAtEachStep) {
    GameObject* go = Sphere("body", {0, 0, 0}, 0.5f, false);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->velocity = {0, 0, -2};
    Frames(60);  // 50 steps of 0.02 s
    EXPECT_NEAR(go->transform()->position().z, -2.0f, 1e-4);
    EXPECT_NEAR(go->transform()->position().y, 0.0f, 1e-6) << "no gravity unless asked for";
}

TEST_F(PhysicsComponentsTest, CallbackMayDestroyTheOtherObjectSafely) {
    GameObject* zone = Sphere("zone", {0, 0, 0}, 1.0f, true);
    Sphere("a", {0.2f, 0, 0}, 0.2f, false);
    Sphere("b", {-0.2f, 0, 0}, 0.2f, false);
    auto* log = zone->AddComponent<ContactLog>();
    // DestroyImmediate removes the object in the middle of event delivery, while the other
    // sphere's event may still be waiting.
    log->onEnter = [](Collider* other) { GameObject::DestroyImmediate(other->gameObject()); };
    Frames(3);
    EXPECT_EQ(log->seen.size(), 2u);
    EXPECT_EQ(Engine::SceneObjectCount(), 1u);
    Frames(3);
    EXPECT_EQ(log->seen.size(), 2u) << "no exit for destroyed colliders";
}

// The contact is dropped without an exit, so a component that counts enters against exits would
// drift: here two enters arrive and no exit.
TEST_F(PhysicsComponentsTest, DeactivatedColliderReportsNoExitAndReentersWhenBack) {
    GameObject* zone = Sphere("zone", {0, 0, 0}, 1.0f, true);
    GameObject* other = Sphere("other", {0, 0, 0}, 0.2f, false);
    auto* log = zone->AddComponent<ContactLog>();
    Frames(2);
    other->SetActive(false);
    Frames(2);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"enter other"}));
    other->SetActive(true);
    Frames(2);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"enter other", "enter other"}));
}

TEST_F(PhysicsComponentsTest, LayerMatrixAndRayMasks) {
    GameObject* zone = Sphere("zone", {0, 0, 0}, 1.0f, true);
    // Set after Sphere has made the object live, so the expectations below hold only if a later
    // change of layer reaches the collider.
    zone->layer = 9;
    GameObject* other = Sphere("other", {0, 0, 0}, 0.2f, false);
    other->layer = 4;
    auto* log = zone->AddComponent<ContactLog>();
    Physics::SetLayerCollision(9, 4, false);
    Frames(2);
    EXPECT_TRUE(log->seen.empty());
    Physics::SetLayerCollision(9, 4, true);
    Frames(2);
    EXPECT_EQ(log->seen.size(), 1u);

    GameObject* box = GameObject::Create("box");
    box->layer = 6;
    box->transform()->set_position({0, 0, 10});
    box->AddComponent<BoxCollider>()->set_size({2, 2, 2});
    Engine::MakeLive(box);
    RaycastHit hit;
    // The box's near face is at z = 10 - 1 = 9, 4 away from the ray's start at z = 5. No frame
    // runs between MakeLive and this cast.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 100.0f, 1u << 6));
    EXPECT_EQ(hit.collider->gameObject(), box);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4);
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 100.0f, 1u << 7)) << "masked-out layer";
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 3.0f, 1u << 6)) << "beyond the distance";
}

TEST_F(PhysicsComponentsTest, AFreshRunStartsWithEveryLayerPairMeeting) {
    Physics::SetLayerCollision(9, 4, false);
    Physics::SetLayerCollision(3, 3, false);
    Engine::ResetForTesting();
    EXPECT_TRUE(Physics::GetLayerCollision(9, 4)) << "the last run's matrix leaked into the next";
    // The pair was switched off as (9, 4) and must read the same in either order.
    EXPECT_TRUE(Physics::GetLayerCollision(4, 9));
    EXPECT_TRUE(Physics::GetLayerCollision(3, 3));
}

TEST_F(PhysicsComponentsTest, ShapeChangesReachTheWorld) {
    GameObject* zone = Sphere("zone", {0, 0, 0}, 0.1f, true);
    Sphere("other", {2, 0, 0}, 0.2f, false);
    auto* log = zone->AddComponent<ContactLog>();
    Frames(2);
    EXPECT_TRUE(log->seen.empty());
    // The reach grows from 0.1 + 0.2 to 3.0 + 0.2 against a distance of 2, so the enter comes from
    // the radius alone.
    zone->GetComponent<SphereCollider>()->set_radius(3.0f);
    Frames(2);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"enter other"}));
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(PhysicsComponentsTest, MovingBodiesStopAtWallsAndKeepSliding) {
    GameObject* wall = GameObject::Create("wall");
    wall->transform()->set_position({0, 0, -5});
    wall->AddComponent<BoxCollider>()->set_size({10, 2, 1});
    Engine::MakeLive(wall);
    GameObject* walker = Sphere("walker", {0, 0, 0}, 0.5f, false);
    auto* rb = walker->AddComponent<Rigidbody>();
    struct Push : Component {
        Ref<Rigidbody> rb;
        void FixedUpdate() override { rb->velocity = {0.5f, 0, -3}; }  // keeps pressing, as enemies do
    };
    walker->AddComponent<Push>()->rb = rb;
    // 180 frames are 3 s, or 150 steps. Without the wall the walker would go 0.06 per step and end
    // at z = -9. At x = 1.5 it is still in front of the wall, which spans x from -5 to 5.
    Frames(180);
    const glm::vec3 p = walker->transform()->position();
    EXPECT_NEAR(p.z, -4.0f, 0.05f) << "rests against the wall's face (z -4.5) at its radius";
    EXPECT_NEAR(p.x, 1.5f, 0.05f) << "the part of the velocity along the wall is kept (150 steps of 0.01)";
}

}  // namespace
}  // namespace tt
