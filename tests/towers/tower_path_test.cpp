// Tower paths, the tower manager and the scrolling send line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "tests/support/gameplay_scene.h"
#include "towers/line_updater.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "units/player_unit.h"
#include "units/player_unit_visual_paths.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

// A walk or scroll is timed by counting frames of this length: 30 frames make half a second, 150
// make 2.5 seconds.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "TowerPathTest.Level";
constexpr const char* kUnit = "TowerPathTest.Unit";

// Each test adds paths and attacks to the towers while the root is still dormant, then calls
// Engine::MakeLive(root), so that towers, paths and manager come to life together. Tests over
// several setups go through Restart, BuildManagers and BuildTowers again for each case, in that
// order.
class TowerPathTest : public GameplayTest {
protected:
    void SetUp() override {
        InstallAssets(kLevel);
        RegisterSoldierTemplate(kUnit);
        BuildManagers();
    }
    // A fresh process with the fixture's assets, before its managers: the start of each case
    // of a table.
    void Restart() {
        // The managers are left to the caller, which gives a case the chance to change gameplay
        // settings before anything reads them.
        Engine::ResetForTesting();
        InstallAssets(kLevel);
    }

    // Hides the base method of the same name and calls it first. unitPool is set anew on each
    // call, so after a Restart it points to the pool of the current run.
    void BuildManagers() {
        GameplayTest::BuildManagers();
        unitPool = BuildUnitPool(kUnit);
    }

    // Towers A, B, C on the x axis, 10 apart, under a tower manager (not yet live).
    void BuildTowers() {
        // The root and the manager must exist before the towers, since MakeTower hangs each tower
        // under the root and the list is filled by hand at the end.
        root = GameObject::Create("TowerManager");
        manager = root->AddComponent<TowerManager>();
        A = MakeTower("A", 0.0f);
        B = MakeTower("B", 10.0f);
        C = MakeTower("C", 20.0f);
        manager->AllTowers = {A, B, C};
    }
    Tower* MakeTower(const std::string& name, float x) { return AddTower(root, name, {x, 0.0f, 0.0f}); }
    // A path that joins the manager's list.
    TowerPath* MakePath(const std::string& name, Tower* from, Tower* to) {
        // The path is appended, so the order of MakePath calls is the order in which the manager
        // holds the paths. The GetPath test depends on this.
        TowerPath* p = AddTowerPath(root, name, from, to);
        manager->AllTowerPaths.emplace_back(p);
        return p;
    }
    // A tower attack on a child of `t`, as the tower templates carry it.
    static void AddAttack(Tower* t) {
        // Must run before the root goes live, so that the tower can pick up its attack as its
        // towerAttack, which the shooting test reads.
        GameObject* go = GameObject::Create("Attack");
        go->transform()->SetParent(t->transform(), false);
        go->AddComponent<SphereCollider>()->set_isTrigger(true);
        go->AddComponent<TowerAttack>();
    }

    // Plain pointers that the fixture does not own. Restart does not clear them, so after it they
    // must not be used until BuildManagers and BuildTowers have set them again.
    ObjectPool* unitPool = nullptr;
    GameObject* root = nullptr;
    TowerManager* manager = nullptr;
    Tower* A = nullptr;
    Tower* B = nullptr;
    Tower* C = nullptr;
};

// The earlier of two paths joining the same towers always wins, whichever tower asks.
TEST_F(TowerPathTest, GetPathFindsTheFirstPathJoiningTheTowersEitherWay) {
    BuildTowers();
    TowerPath* ab = MakePath("AB", A, B);
    TowerPath* ba = MakePath("BA", B, A);
    TowerPath* bc = MakePath("BC", B, C);
    Engine::MakeLive(root);
    struct Case {
        Tower* from;
        Tower* to;
        TowerPath* expected;
        bool normalFromSender;
    };
    // AB joined the list first, so B to A also yields AB, walked against its own direction,
    // although BA starts at B. No path joins A and C directly, and a route through B does not
    // count. The flag is ignored where no path is expected.
    const Case cases[] = {
        {A, B, ab, true},  {B, A, ab, false},      {B, C, bc, true},
        {C, B, bc, false}, {A, C, nullptr, false}, {A, A, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->gameObject()->name + " -> " + c.to->gameObject()->name);
        TowerPath* found = manager->GetPath(c.from, c.to);
        EXPECT_EQ(found, c.expected);
        if (found) {
            EXPECT_EQ(found->IsNormalDirectionFrom(c.from), c.normalFromSender);
        }
    }
    EXPECT_TRUE(ba->CheckPath(A, B)) << "the later path joins them too, it is just never chosen";
    EXPECT_FALSE(ab->CheckPath(A, C));
}

TEST_F(TowerPathTest, BonusPointLiesAtItsShareOfThePath) {
    struct Case {
        float share;
        float expectedX;
    };
    // The path runs straight from x = 0 to x = 10, so a share of 0.25 gives x = 2.5. A share of 1
    // wraps round to distance 0 instead of stopping at B.
    const Case cases[] = {{0.5f, 5.0f}, {0.25f, 2.5f}, {0.0f, 0.0f}, {1.0f, 0.0f} /* loops to the start */};
    BuildTowers();
    TowerPath* ab = MakePath("AB", A, B);
    Engine::MakeLive(root);
    EXPECT_FLOAT_EQ(ab->PerfectSpawnPointPercentageOnPath, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        // Changed while the path is live: the position has to be worked out from the current share
        // at each call, not kept from creation.
        ab->PerfectSpawnPointPercentageOnPath = c.share;
        const glm::vec3 p = ab->GetPerfectPosition();
        EXPECT_NEAR(p.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    }
}

TEST_F(TowerPathTest, PathMissingAtCreationIsLookedUpAgain) {
    // The object is live already, so TowerPath starts up before there is a path component to find.
    // Adding the components in the other order would not exercise the second lookup.
    GameObject* go = GameObject::CreateLive("Path");
    auto* tp = go->AddComponent<TowerPath>();
    EXPECT_FALSE(tp->Path);
    go->AddComponent<BezierPathComponent>()->SetAnchors({{0, 0, 0}, {0, 0, 8}});
    // This call performs the second lookup. The default share of 0.5 on a path 8 long gives z = 4.
    const glm::vec3 p = tp->GetPerfectPosition();
    EXPECT_TRUE(tp->Path);
    EXPECT_NEAR(p.z, 4.0f, 1e-4f);
}

// A unit sent by TowerFrom walks from distance 0; one sent by TowerTo from the path's end. Both
// arrive at their receiver, which counts them.
TEST_F(TowerPathTest, SentUnitWalksThePathInTheSendersDirection) {
    struct Case {
        bool fromA;
        bool normal;
    };
    // Both cases use the single path AB; in the second, B sends and the unit walks it backwards.
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromA ? "A -> B" : "B -> A");
        Restart();
        BuildManagers();
        BuildTowers();
        TowerPath* ab = MakePath("AB", A, B);
        Engine::MakeLive(root);
        Tower* sender = c.fromA ? A : B;
        Tower* receiver = c.fromA ? B : A;
        // One unit inside means exactly one can leave, which the later counts of 1 and 0 rely on.
        sender->AddUnit();
        sender->StartSendingUnits(receiver);
        // No frame has run since the sending started, so the first unit must leave within the
        // StartSendingUnits call itself.
        std::vector<PlayerUnit*> units = Engine::FindObjectsOfType<PlayerUnit>();
        ASSERT_EQ(units.size(), 1u);
        const UnitMovement* walk = units[0]->GetComponent<UnitMovement>();
        EXPECT_EQ(walk->normalDirection, c.normal);
        EXPECT_EQ(walk->path.get(), ab->Path.get());
        // Distance is measured from the path's start whichever way the unit walks, so a reversed
        // walk begins at the full length and counts down.
        EXPECT_FLOAT_EQ(walk->TraveledDistance(), c.normal ? 0.0f : ab->Path->path().Length());
        Engine::Frame(kFrame);
        // One frame at 5 units per second covers about 0.08, well inside the tolerance of 0.5,
        // while the other tower is 10 away.
        EXPECT_LT(glm::distance(units[0]->transform()->position(), sender->transform()->position()), 0.5f)
            << "starts at the sender's end";
        // The walk needs 2 seconds, or 120 frames; 150 frames leave half a second to spare for the
        // arrival.
        for (int i = 0; i < 150; ++i) Engine::Frame(kFrame);  // 10 units at 5 per second
        EXPECT_EQ(receiver->NumberOfUnitsInside, 1);
        EXPECT_EQ(sender->NumberOfUnitsInside, 0);
        EXPECT_EQ(unitPool->CountSpawned(), 0) << "the unit went back to its pool";
        sender->StopSendingUnits();
    }
}

// Entering PostGameplay stops the shooting of every tower, also towers that hold units.
TEST_F(TowerPathTest, PostGameplayStopsEveryTowersShooting) {
    struct Case {
        GameState state;
        bool expectShooting;
    };
    // Broadcasting PreGameStateChange with any of the other three states listed must leave the
    // shooting alone, even GameOverLose.
    const Case cases[] = {
        {GameState::PostGameplay, false},
        {GameState::Gameplay, true},
        {GameState::GameOverLose, true},
        {GameState::PreGameplay, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GameStateName(c.state));
        Restart();
        BuildManagers();
        BuildTowers();
        AddAttack(A);
        AddAttack(B);
        Engine::MakeLive(root);
        Engine::Frame(kFrame);
        for (int i = 0; i < 3; ++i) A->AddUnit();
        B->AddUnit();
        // Checked before the broadcast, so that a tower found idle afterwards was stopped by the
        // message and had not simply failed to start.
        ASSERT_TRUE(A->towerAttack->IsShooting);
        ASSERT_TRUE(B->towerAttack->IsShooting);
        // Sent straight to the listeners without changing the game's state, so the outcome depends
        // on the message alone. Its first argument is the one that decides.
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, c.state, GameState::Gameplay);
        EXPECT_EQ(A->towerAttack->IsShooting, c.expectShooting);
        EXPECT_EQ(B->towerAttack->IsShooting, c.expectShooting);
        EXPECT_EQ(A->NumberOfUnitsInside, 3) << "the units stay";
    }
}

TEST_F(TowerPathTest, ManagerDrawsPathLinesOnlyInTheUnitCrossingGame) {
    struct Case {
        GameType type;
        bool expectVisualPaths;
    };
    const Case cases[] = {{GameType::Classic, false}, {GameType::WithUnitCrossing, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        Restart();
        // Set after Restart, which installs the assets again, and before the managers and the
        // tower manager are built.
        gameplay->GameType = c.type;
        BuildManagers();
        BuildTowers();
        MakePath("AB", A, B);
        Engine::MakeLive(root);
        EXPECT_EQ(root->GetComponent<PlayerUnitVisualPaths>(), nullptr) << "added at the first frame";
        Engine::Frame(kFrame);
        EXPECT_EQ(root->GetComponent<PlayerUnitVisualPaths>() != nullptr, c.expectVisualPaths);
    }
}

// ---- send line -------------------------------------------------------------------------------

class LineUpdaterTest : public ProcessTest {
protected:
    // The fields are filled in before the object goes live, so the updater's first frame already
    // sees its direction, speed and both texture names.
    static LineUpdater* MakeLine(bool isForward, float speed) {
        GameObject* go = GameObject::Create("Line");
        auto* lu = go->AddComponent<LineUpdater>();
        lu->line = go->AddComponent<LineRenderer>();
        lu->isForward = isForward;
        lu->speed = speed;
        lu->forwardMat = "Forward";
        lu->backwardMat = "Backward";
        Engine::MakeLive(go);
        return lu;
    }
};

// A forward line shows the backward arrows scrolling at negative speed; a reverse line the
// forward arrows at positive speed.
TEST_F(LineUpdaterTest, TextureAndScrollFollowTheWalkingDirection) {
    struct Case {
        bool isForward;
        const char* texture;
        float speed;
    };
    // Both cases start from a speed of +3, so the forward line has to flip the sign and the
    // reverse line has to keep it.
    const Case cases[] = {{true, "Backward", -3.0f}, {false, "Forward", 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isForward ? "forward" : "reverse");
        LineUpdater* lu = MakeLine(c.isForward, 3.0f);
        for (int i = 0; i < 30; ++i) Engine::Frame(kFrame);
        ASSERT_NE(lu->lineMat, nullptr);
        EXPECT_EQ(lu->lineMat, lu->line->sharedMaterial()) << "the line's own material instance";
        EXPECT_TRUE(lu->line->hasMaterialInstance());
        EXPECT_EQ(lu->lineMat->mainTexture, c.texture);
        EXPECT_FLOAT_EQ(lu->speed, c.speed) << "the sign flips once, not every frame";
        const glm::vec2 offset = lu->lineMat->GetTextureOffset(Material::kMainTex);
        // Half a second at speed 3 gives an offset of -1.5 for the forward line and +1.5 for the
        // reverse one. A sign that flipped on each frame would cancel out to about 0.
        EXPECT_NEAR(offset.x, c.speed * 30.0f / 60.0f, 1e-4f);
        EXPECT_FLOAT_EQ(offset.y, 0.0f);

        // The renderer goes off while the updater keeps running, so the updater itself must notice
        // and stop adding to the offset.
        lu->line->set_enabled(false);
        Engine::Frame(kFrame);
        EXPECT_EQ(lu->lineMat->GetTextureOffset(Material::kMainTex), offset) << "a disabled line stands still";
        lu->set_enabled(false);
        EXPECT_EQ(lu->TotalOffset(), glm::vec2(0.0f)) << "disabling the updater resets the offset";
        GameObject::DestroyImmediate(lu->gameObject());
    }
}

TEST_F(LineUpdaterTest, UpdateTextureFollowsIsForwardAndLeavesTheSpeed) {
    LineUpdater* lu = MakeLine(true, 2.0f);
    Engine::Frame(kFrame);
    // The first frame has turned the speed from 2 to -2. From here UpdateTexture swaps the texture
    // alone: the speed stays at -2 although the line now runs in reverse.
    lu->isForward = false;
    lu->UpdateTexture();
    EXPECT_EQ(lu->lineMat->mainTexture, "Forward");
    EXPECT_FLOAT_EQ(lu->speed, -2.0f);
    lu->isForward = true;
    lu->UpdateTexture();
    EXPECT_EQ(lu->lineMat->mainTexture, "Backward");
}

}  // namespace
}  // namespace tt
