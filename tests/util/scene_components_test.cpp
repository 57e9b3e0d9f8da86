/*
 * Runs scene components in a live engine and checks the scene between frames. Objects that need a
 * parent or components in place before they start are built with Create and then passed to
 * MakeLive, while CreateLive gives a live object at once. Effects that wait for the engine, such
 * as following and deferred destruction, are observed after Frame; immediate destruction is
 * checked with no frame in between.
 */
#include <gtest/gtest.h>

#include "platform/anim/particles.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "tests/support/process.h"
#include "util/scene_components.h"
#include "util/transform_extensions.h"

namespace tt {
namespace {

class SceneComponentsTest : public ProcessTest {
protected:
    // The step is fixed, so frame counts stand for exact times: 60 calls make one second.
    static void Frame() { Engine::Frame(1.0 / 60.0); }
};

TEST_F(SceneComponentsTest, FollowKeepsItsSceneOffsetAndJumpsWithoutSmoothing) {
    GameObject* target = GameObject::CreateLive("target");
    GameObject* follower = GameObject::CreateLive("follower");
    follower->transform()->set_position({0, 2, -3});
    auto* f = follower->AddComponent<FollowGO>();
    // The target has to be set before the first frame, because that frame measures the offset: (0,
    // 2, -3) - (0, 0, 0).
    f->followGO = target->transform();
    f->SetMoveOffset({9, 9, 9});  // replaced at the first frame by the distance in the scene
    Frame();
    EXPECT_EQ(f->moveOffset, glm::vec3(0, 2, -3));
    target->transform()->set_position({1, 0, 0});
    Frame();
    EXPECT_EQ(follower->transform()->position(), glm::vec3(1, 2, -3));
    // Follow takes no argument and flips the state, so this call switches following off and the
    // follower stays at x = 1 while the target moves to 5.
    f->Follow();
    target->transform()->set_position({5, 0, 0});
    Frame();
    EXPECT_EQ(follower->transform()->position().x, 1.0f) << "following is off";
    f->Follow();
    Frame();
    EXPECT_EQ(follower->transform()->position().x, 5.0f) << "two flips restore following";
}

TEST_F(SceneComponentsTest, SmoothFollowApproachesWithoutOvershoot) {
    // SmoothDamp reads and updates this velocity, so it must live across the steps; resetting it
    // inside the loop would restart the motion from rest each time.
    glm::vec3 velocity(0.0f);
    glm::vec3 p(0.0f);
    float last = 0.0f;
    for (int i = 0; i < 240; ++i) {
        p = SmoothDamp(p, {10, 0, 0}, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(p.x, 10.0f);
        ASSERT_GE(p.x, last);
        last = p.x;
    }
    EXPECT_NEAR(p.x, 10.0f, 1e-3);
}

TEST_F(SceneComponentsTest, FreeRotateHandleHoldsItsWorldRotation) {
    GameObject* parent = GameObject::CreateLive("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    child->AddComponent<FreeRotateHandle>();
    Engine::MakeLive(child);
    parent->transform()->set_rotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    Frame();
    const glm::quat r = child->transform()->rotation();
    // The absolute value accepts both q and -q, which are the same rotation. Had the child turned
    // with its parent by 1 radian, the dot product would be cos(0.5), about 0.88.
    EXPECT_NEAR(glm::abs(glm::dot(r, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5);
}

TEST_F(SceneComponentsTest, DestroyAllChildrenTakesEffectAtTheEndOfTheFrame) {
    GameObject* root = GameObject::CreateLive("root");
    EXPECT_EQ(TransformEx::KW_DestroyAllChildren(root->transform()), root->transform());
    for (const char* n : {"a", "b"}) {
        GameObject* c = GameObject::Create(n);
        c->transform()->SetParent(root->transform(), false);
        Engine::MakeLive(c);
    }
    TransformEx::KW_DestroyAllChildren(root->transform());
    EXPECT_EQ(root->transform()->childCount(), 2) << "still present and counted until the frame ends";
    Frame();
    EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(SceneComponentsTest, FirstLevelChildrenAndImmediateDestruction) {
    GameObject* root = GameObject::CreateLive("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform(), false);
    GameObject* grandchild = GameObject::Create("grandchild");
    grandchild->transform()->SetParent(child->transform(), false);
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    hidden->transform()->SetParent(root->transform(), false);
    Engine::MakeLive(child);
    Engine::MakeLive(hidden);
    // Without the flag the inactive child is left out; with it both children count. The grandchild
    // appears in neither result.
    EXPECT_EQ(TransformExtensions::KW_GetFirstLevelChildren(root->transform(), false),
              (std::vector<Transform*>{child->transform()}));
    EXPECT_EQ(TransformExtensions::KW_GetFirstLevelChildren(root->transform(), true).size(), 2u);
    TransformEx::KW_DestroyImmediateAllChildren(root->transform());
    EXPECT_EQ(root->transform()->childCount(), 0);
    // Only the root remains, so the grandchild went together with its parent.
    EXPECT_EQ(Engine::SceneObjectCount(), 1u);
}

TEST_F(SceneComponentsTest, DestroyGORemovesItsObjectAfterOneOrTwoSteps) {
    struct Case {
        bool particle;
        int framesToGo;  // 60 frames per second, time 1
    };
    // A plain object goes after one second. With Particle set, the first second ends the emission
    // and a second one removes the object, giving 120 frames.
    for (const Case c : {Case{false, 60}, Case{true, 120}}) {
        SCOPED_TRACE(c.particle);
        Engine::ResetForTesting();
        GameObject* go = GameObject::Create("effect");
        auto* p = go->AddComponent<ParticleSystem>();
        auto* d = go->AddComponent<DestroyGO>();
        d->Particle = c.particle;
        Engine::MakeLive(go);
        // This reference turns false once the object is destroyed, whereas the raw pointers must
        // not be used after the last frame.
        Ref<GameObject> ref = go;
        for (int i = 0; i < c.framesToGo - 1; ++i) Frame();
        EXPECT_TRUE(ref);
        if (c.particle) {
            EXPECT_FALSE(p->emitting) << "emission stops after the first step";
        }
        Frame();
        EXPECT_FALSE(ref);
    }
}

TEST_F(SceneComponentsTest, DestroyCollidersStripsTheHierarchyAtOnce) {
    GameObject* root = GameObject::Create("root");
    root->AddComponent<BoxCollider>();
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform(), false);
    child->AddComponent<SphereCollider>();
    auto* stripper = root->AddComponent<ComponentDestroyerScript>();
    stripper->myObject = root->transform();
    Engine::MakeLive(root);
    RaycastHit hit;
    // The ray runs from z = -5 to z = 5 through the origin. It must hit first, or the miss after
    // stripping would prove nothing.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 10.0f));
    stripper->DestroyColliders();
    EXPECT_EQ(root->GetComponentsInChildren<Collider>().size(), 0u);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 10.0f)) << "rays ignore it in the same frame";
}

struct Grass : TileBase {};
struct Rock : TileBase {};

TEST_F(SceneComponentsTest, TilemapCountsAndCollectsTilesRowByRow) {
    GameObject* go = GameObject::CreateLive("map");
    auto* map = go->AddComponent<Tilemap>();
    // A 3 x 2 map with two empty cells.
    map->SetTile({0, 0, 0}, std::make_shared<Grass>());
    map->SetTile({2, 0, 0}, std::make_shared<Rock>());
    map->SetTile({1, 1, 0}, std::make_shared<Grass>());
    map->SetTile({2, 1, 0}, std::make_shared<Grass>());
    EXPECT_EQ(map->cellBounds().size, glm::ivec3(3, 2, 1));
    EXPECT_EQ(TilemapExtensions::GetNumberOfTiles(*map), 4);
    // Rows are walked in order of y, and x within a row: (0, 0), (1, 1), (2, 1). The Rock at (2,
    // 0) is filtered out by its type.
    const auto grass = TilemapExtensions::GetTiles<Grass>(*map);
    ASSERT_EQ(grass.size(), 3u);
    EXPECT_EQ(grass[0], map->GetTile({0, 0, 0}));
    EXPECT_EQ(grass[1], map->GetTile({1, 1, 0}));
}

}  // namespace
}  // namespace tt
