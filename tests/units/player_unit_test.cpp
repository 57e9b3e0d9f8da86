/*
 * Follows player soldiers from the pool, along a path, to one of their three ends: arrival at a
 * tower, recall when play ends, or death on meeting an enemy. Each end must put the soldier back
 * into the pool exactly once, and only arrival may raise the destination tower's count. Send
 * starts a walk in the order the units need, and the tests then step frames or broadcast a state
 * change. The last test stands apart and checks the lines drawn along tower paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/configuration.h"
#include "core/game_state.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "services/haptics_manager.h"
#include "tests/support/gameplay_scene.h"
#include "towers/tower.h"
#include "towers/tower_path.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"
#include "units/player_unit_crossing.h"
#include "units/player_unit_visual_paths.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kSoldier = "PlayerUnitTestSoldier";
// Serves as template key and as object name; DeathEffects finds the effects by that name.
constexpr const char* kDeathFx = "PlayerUnitTestDeathFx";
constexpr const char* kPathLine = "PlayerUnitTestPathLine";
// Searched for in the captured log, so it has to match the text the unit writes.
constexpr const char* kKilledLine = "Player unit killed by collision";

// Soldiers come from a real pool wired into PoolManager; towers count what arrives.
class PlayerUnitTest : public GameplayTest {
protected:
    // The assets name the effect and line templates, and all templates are registered before the
    // pool is built from the soldier's name. Towers and path come last, as they depend on none of
    // this.
    void SetUp() override {
        haptics_ = &Haptics::Install<RecordingHapticsBackend>();
        gameplay = InstallDefaultAsset<GameplayConfiguration>();
        assets = InstallDefaultAsset<AssetsConfiguration>();
        assets->PlayerUnitPariclePrefab = kDeathFx;
        assets->PlayerUnitVisualPathPrefab = kPathLine;
        RegisterTemplates();

        GameObject* services = GameObject::Create("Services");
        services->AddComponent<HapticsManager>();
        Engine::MakeLive(services);

        pool_ = BuildUnitPool(kSoldier);

        // Neither tower is placed at the path's end, so arrival has to come from the distance
        // walked and not from touching a tower.
        from_ = MakeTower("TowerFrom");
        to_ = MakeTower("TowerTo");
        // A straight line of ten units along x; walking times and meeting points in the tests are
        // worked out from it.
        path_ = MakePath({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    }

    void TearDown() override { Haptics::SetBackend(nullptr); }

    static void RegisterTemplates() {
        // A factory that runs for each new soldier and returns it before it is live. It adds no
        // collider or rigid body: the soldier gets those by itself, which the crossing body test
        // checks.
        Templates::Register(kSoldier, [] {
            GameObject* go = GameObject::Create("Soldier");
            go->tag = Tags::PLAYER;
            GameObject* model = GameObject::Create("Model");
            model->transform()->SetParent(go->transform(), false);
            model->AddComponent<Animator>();
            go->AddComponent<UnitMovement>();
            go->AddComponent<PlayerUnit>();
            return go;
        });
        Templates::Register(kDeathFx, [] { return GameObject::Create(kDeathFx); });
        Templates::Register(kPathLine, [] {
            GameObject* go = GameObject::Create("PathLine");
            GameObject* line = GameObject::Create("Line");
            // The renderer sits on a child, so whoever draws with this template has to search
            // below its root.
            line->transform()->SetParent(go->transform(), false);
            line->AddComponent<LineRenderer>();
            return go;
        });
    }

    static Tower* MakeTower(const char* name) { return GameObject::CreateLive(name)->AddComponent<Tower>(); }
    static BezierPathComponent* MakePath(const std::vector<glm::vec3>& anchors, Transform* parent = nullptr) {
        GameObject* go = GameObject::CreateLive("Path");
        // Passing false keeps the local placement, so a path under a parent is shifted by the
        // parent's position.
        if (parent) go->transform()->SetParent(parent, false);
        auto* p = go->AddComponent<BezierPathComponent>();
        p->SetAnchors(anchors);
        return p;
    }

    // The sending tower's calling order: spawn, destination, then the walk.
    PlayerUnit* Send(bool normalDirection, float additionalSpeed, float startDistance = 0.0f) {
        // Spawned far from the path, so a soldier later found on it was put there by its walk and
        // not by the spawn.
        GameObject* go = pool_->Spawn(glm::vec3(40, 0, 40), glm::quat(1, 0, 0, 0));
        PlayerUnit* unit = go->GetComponent<PlayerUnit>();
        // Must be set before SetPathAndGo, which turns it into the distance already travelled.
        unit->GetComponent<UnitMovement>()->startDistance = startDistance;
        unit->SetDestinationTower(to_);
        unit->SetPathAndGo(path_, normalDirection, additionalSpeed);
        return unit;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    // The payload gives the coming state first and the current one second; swapping them would
    // announce a return to Gameplay.
    static void PreStateChange(GameState next) {
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, next, GameState::Gameplay);
    }
    int Warnings() const {
        int n = 0;
        // A true comparison adds 1, so this counts the warnings since the last Clear.
        for (HapticType t : haptics_->PlayedTypes()) n += t == HapticType::Warning;
        return n;
    }
    static int DeathEffects() {
        int n = 0;
        // Effects are looked for among the root objects. One already marked for destruction is
        // skipped, as it still stands in the list until it is removed.
        for (GameObject* root : Engine::Roots()) n += root->name == kDeathFx && !root->isDestroyPending();
        return n;
    }

    RecordingHapticsBackend* haptics_ = nullptr;
    ObjectPool* pool_ = nullptr;
    Tower* from_ = nullptr;
    Tower* to_ = nullptr;
    BezierPathComponent* path_ = nullptr;
};

struct OrderCase {
    const char* name;
    float baseSpeed;
    float additionalSpeed;
    bool normalDirection;
    float startDistance;
};

// The third row starts 2 units along the path. The last row gives 2 as well, but a reverse walk
// ignores it and begins at the full length.
const OrderCase kOrders[] = {
    {"no bonus walks at the base speed", 5.0f, 0.0f, true, 0.0f},
    {"the bonus adds to the base speed", 5.0f, 1.5f, true, 0.0f},
    {"another base speed", 3.0f, 0.25f, true, 2.0f},
    {"a reverse walk starts at the path's length", 5.0f, 0.0f, false, 2.0f},
};

TEST_F(PlayerUnitTest, WalkOrder) {
    const float length = path_->path().Length();
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        // Changed before Send, because the speed is worked out when the walk is ordered.
        gameplay->BaseUnitSpeed = c.baseSpeed;
        PlayerUnit* unit = Send(c.normalDirection, c.additionalSpeed, c.startDistance);
        const UnitMovement* m = unit->GetComponent<UnitMovement>();
        // Exact comparison is fine here: sums such as 5 + 1.5 and 3 + 0.25 have no rounding in
        // float.
        EXPECT_EQ(m->speed, c.baseSpeed + c.additionalSpeed);
        EXPECT_EQ(m->path.get(), path_);
        EXPECT_EQ(m->normalDirection, c.normalDirection);
        EXPECT_TRUE(m->enableMovement);
        EXPECT_EQ(m->TraveledDistance(), c.normalDirection ? c.startDistance : length);
        EXPECT_EQ(unit->DestinationTower(), to_);
        // No frame has run, so the soldier has not arrived. It is returned by hand to leave none
        // walking into the next case.
        unit->ReturnToPool();
    }
}

struct ArrivalCase {
    const char* name;
    bool normalDirection;
    float additionalSpeed;
};

// The bonus of 995 alone moves a soldier 995 / 60, about 16.6 units, in one frame, more than the
// whole 10-unit path. These rows check that overshooting still counts as an arrival.
const ArrivalCase kArrivals[] = {
    {"forward, past the end within one frame", true, 995.0f},
    {"reverse, past the start within one frame", false, 995.0f},
    {"forward over many frames", true, 0.0f},
    {"reverse over many frames", false, 0.0f},
};

TEST_F(PlayerUnitTest, ArrivalLandsOnTheEndAndCountsInThatFrame) {
    const BezierPath& bezier = path_->path();
    const float length = bezier.Length();
    for (const ArrivalCase& c : kArrivals) {
        SCOPED_TRACE(c.name);
        to_->NumberOfUnitsInside = 0;
        PlayerUnit* unit = Send(c.normalDirection, c.additionalSpeed);
        const UnitMovement* m = unit->GetComponent<UnitMovement>();
        const float perFrame = m->speed * static_cast<float>(kFrame);
        // Rounded up because the frame that passes the end is the one that arrives. At 5 units per
        // second a frame covers 1/12 of a unit, so 10 units take 120 frames.
        const int expectedFrame = static_cast<int>(std::ceil(length / perFrame));
        int arrivedAt = 0;
        for (int frame = 1; frame <= expectedFrame + 2 && arrivedAt == 0; ++frame) {
            Frames(1);
            if (to_->NumberOfUnitsInside > 0) arrivedAt = frame;
        }
        // One frame of tolerance, since many small float steps may reach the end slightly early or
        // late.
        EXPECT_NEAR(arrivedAt, expectedFrame, 1);
        EXPECT_FALSE(unit->gameObject()->activeSelf());
        EXPECT_TRUE(pool_->IsInReserve(unit->gameObject()));
        // Still readable after the return: the pool switches the soldier off and does not destroy
        // it.
        EXPECT_FALSE(m->enableMovement);
        // Stop holds the distance within the path, so this is the exact end point for either
        // direction. Without the same limit in the walk, a fast soldier would come to rest some 6
        // units beyond it.
        const glm::vec3 end = bezier.GetPointAtDistance(c.normalDirection ? length : 0.0f, EndOfPathInstruction::Stop);
        EXPECT_LT(glm::distance(unit->transform()->position(), end), 1e-4f) << "its last frame stands on the end";
        // Further frames show that a soldier in reserve does not count a second time.
        Frames(10);
        EXPECT_EQ(to_->NumberOfUnitsInside, 1);
        EXPECT_EQ(from_->NumberOfUnitsInside, 0);
    }
}

// The message goes out before every state change, but only the step to PostGameplay may end a
// walk. One soldier walks each way so that both directions are covered.
TEST_F(PlayerUnitTest, OnlyTheEndOfPlayCallsSoldiersBack) {
    struct Case {
        GameState next;
        bool returned;
    };
    const Case cases[] = {
        {GameState::PostGameplay, true}, {GameState::Gameplay, false},     {GameState::PreGameplay, false},
        {GameState::GameOverWin, false}, {GameState::GameOverLose, false}, {GameState::Menu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.next));
        PlayerUnit* a = Send(true, 0.0f);
        PlayerUnit* b = Send(false, 0.0f);
        Frames(2);
        PreStateChange(c.next);
        for (PlayerUnit* unit : {a, b}) {
            EXPECT_EQ(pool_->IsInReserve(unit->gameObject()), c.returned);
            EXPECT_EQ(unit->GetComponent<UnitMovement>()->enableMovement, !c.returned);
        }
        Frames(2);
        // Takes back the soldiers that were not recalled, so that each case begins with an empty
        // field.
        pool_->DespawnAll();
    }
    // In four frames a soldier covers about a third of a unit, so none could have arrived and a
    // recall must not count as an arrival.
    EXPECT_EQ(to_->NumberOfUnitsInside, 0);
}

// Two events compete for one soldier. If arrival comes first, it is counted and the broadcast
// finds the soldier already in reserve. If the broadcast comes first, the soldier is gone before
// its first step and nothing is counted.
TEST_F(PlayerUnitTest, ArrivalAndEndOfPlayInOneFrameReturnOnce) {
    for (bool arrivalFirst : {true, false}) {
        SCOPED_TRACE(arrivalFirst ? "arrival first" : "end of play first");
        to_->NumberOfUnitsInside = 0;
        pool_->DespawnAll();
        LogCapture log;
        Send(true, 995.0f);
        if (arrivalFirst) {
            Frames(1);
            PreStateChange(GameState::PostGameplay);
        } else {
            PreStateChange(GameState::PostGameplay);
            Frames(1);
        }
        Frames(2);
        EXPECT_EQ(to_->NumberOfUnitsInside, arrivalFirst ? 1 : 0);
        EXPECT_EQ(pool_->CountSpawned(), 0);
        // The same soldier serves both rounds, so the reserve holds exactly one.
        EXPECT_EQ(pool_->CountInactive(), 1);
        EXPECT_TRUE(log.Lines().empty()) << "no second take-back is attempted";
    }
}

TEST_F(PlayerUnitTest, CrossingBodyIsAddedOncePerSoldier) {
    PlayerUnit* first = Send(true, 0.0f);
    GameObject* go = first->gameObject();
    first->ReturnToPool();
    // The counts below mean something only if this is the same object: a body added at each spawn
    // would then show up twice.
    ASSERT_EQ(Send(true, 0.0f)->gameObject(), go) << "the pool hands the same soldier out again";
    const auto spheres = go->GetComponents<SphereCollider>();
    const auto bodies = go->GetComponents<Rigidbody>();
    ASSERT_EQ(spheres.size(), 1u);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(go->GetComponents<PlayerUnitCrossing>().size(), 1u);
    // As a kinematic trigger the body reports overlaps without being pushed, so the path alone
    // moves the soldier. With its centre at 0.2 and a radius of 0.2, the sphere spans heights 0 to
    // 0.4 and rests on the ground.
    EXPECT_TRUE(spheres[0]->isTrigger());
    EXPECT_EQ(spheres[0]->radius(), 0.2f);
    EXPECT_EQ(spheres[0]->center(), glm::vec3(0, 0.2f, 0));
    EXPECT_TRUE(bodies[0]->isKinematic);
}

struct CrossingCase {
    const char* name;
    GameType gameType;
    const char* tag;
    bool enemyDead;
    bool killed;
};

// The third row keeps the EnemyUnit and its collider and changes only the tag, so the tag decides
// what kills. The second shows that IsDead is not asked, and the last that the game type can
// switch crossing off.
const CrossingCase kCrossings[] = {
    {"an enemy kills the soldier", GameType::WithUnitCrossing, Tags::ENEMY, false, true},
    {"so does a dead enemy", GameType::WithUnitCrossing, Tags::ENEMY, true, true},
    {"other objects do not", GameType::WithUnitCrossing, Tags::UNTAGGED, false, false},
    {"classic soldiers walk through enemies", GameType::Classic, Tags::ENEMY, false, false},
};

TEST_F(PlayerUnitTest, CrossingAnEnemy) {
    for (const CrossingCase& c : kCrossings) {
        SCOPED_TRACE(c.name);
        gameplay->GameType = c.gameType;
        to_->NumberOfUnitsInside = 0;
        haptics_->Clear();
        GameObject* enemyGo = GameObject::Create("Enemy");
        enemyGo->tag = c.tag;
        // Halfway along the path, so a soldier that is not killed has to walk right through.
        enemyGo->transform()->set_position({5, 0, 0});
        enemyGo->AddComponent<SphereCollider>()->set_radius(0.3f);
        EnemyUnit* enemy = enemyGo->AddComponent<EnemyUnit>();
        // Set by hand instead of through Die, so the enemy merely counts as dead and none of the
        // effects of a death run.
        enemy->IsDead = c.enemyDead;
        Engine::MakeLive(enemyGo);

        LogCapture log;
        PlayerUnit* unit = Send(true, 0.0f);
        Frames(180);  // 3 s: well past the 2 s walk
        EXPECT_EQ(to_->NumberOfUnitsInside, c.killed ? 0 : 1);
        EXPECT_TRUE(pool_->IsInReserve(unit->gameObject()));
        EXPECT_EQ(Warnings(), c.killed ? 1 : 0);
        EXPECT_EQ(log.Contains(kKilledLine), c.killed);
        EXPECT_EQ(DeathEffects(), c.killed ? 1 : 0);
        if (c.killed) {
            const glm::vec3 where = unit->transform()->position();
            // If the enemy's sphere is centred on its object, radii of 0.3 and 0.2 with a height
            // difference of 0.2 touch at a distance of about 0.46. A bound of 0.6 leaves room for
            // a frame or so of further travel.
            EXPECT_LT(std::abs(where.x - 5.0f), 0.6f) << "lost where it met the enemy";
            for (GameObject* root : Engine::Roots())
                if (root->name == kDeathFx) {
                    EXPECT_LT(glm::distance(root->transform()->position(), where), 1e-4f);
                    GameObject::DestroyImmediate(root);
                    // The list of roots has just changed under the loop, so it must not continue.
                    // Removing the effect lets the next case count from zero.
                    break;
                }
        }
        // 10 is the hp an EnemyUnit starts with, as the test never sets it.
        EXPECT_EQ(enemy->hp, 10.0f) << "the enemy is not affected";
        EXPECT_EQ(enemy->IsDead, c.enemyDead);
        GameObject::DestroyImmediate(enemyGo);
    }
}

// ---- drawn paths ---------------------------------------------------------------------------

struct VisualCase {
    const char* name;
    std::vector<bool> active;  // the paths under the manager, in hierarchy order
    int activePaths;           // the active tower paths among them
    std::vector<bool> enemy;   // per path: an enemy road (no TowerPath); empty: none is
};

const VisualCase kVisuals[] = {
    {"no paths draw nothing", {}, 0},
    {"only inactive paths draw nothing", {false}, 0},
    {"two paths", {true, true}, 2},
    {"inactive paths are left out", {true, false, true}, 2},
    // The level root holds the enemy roads beside the tower paths: they stay where they lie.
    {"enemy roads are left out", {true, true, true}, 2, {false, true, false}},
};

TEST_F(PlayerUnitTest, VisualPathsDrawEveryActiveTowerPath) {
    for (const VisualCase& c : kVisuals) {
        SCOPED_TRACE(c.name);
        GameObject* manager = GameObject::CreateLive("TowerManager");
        // Moved off the origin so that a holder with zero world position can be told from one with
        // zero local position, which would stand at (1, 0, 2).
        manager->transform()->set_position({1, 0, 2});
        std::vector<BezierPathComponent*> drawn;
        std::vector<BezierPathComponent*> roads;
        for (size_t i = 0; i < c.active.size(); ++i) {
            const float z = static_cast<float>(i);
            // The heights differ from point to point, so bringing them all to one line height is
            // visible.
            BezierPathComponent* p = MakePath({{0, 1.0f, z}, {3, 0.5f, z + 1}, {6, 2.0f, z}}, manager->transform());
            const bool road = i < c.enemy.size() && c.enemy[i];
            if (road) roads.push_back(p);
            else p->gameObject()->AddComponent<TowerPath>();
            p->gameObject()->SetActive(c.active[i]);
            // Filled in hierarchy order, which is also the order in which the holder's children
            // are compared further down.
            if (c.active[i] && !road) drawn.push_back(p);
        }
        // Checks the table against itself: activePaths must agree with the two flag lists before
        // it is used as the expected count.
        ASSERT_EQ(static_cast<int>(drawn.size()), c.activePaths);
        std::vector<std::vector<glm::vec3>> roadPoints;
        // Copies, taken before the component is added, because tower paths have their own points
        // changed in place.
        for (const BezierPathComponent* road : roads) roadPoints.push_back(road->path().LocalPoints());
        const int childrenBefore = manager->transform()->childCount();
        // The lines are drawn while the component is being added, with no frame needed, so all
        // paths must already hang under the manager.
        auto* visuals = manager->AddComponent<PlayerUnitVisualPaths>();
        ASSERT_EQ(static_cast<int>(visuals->AllPaths().size()), c.activePaths);

        GameObject* holder = visuals->VisualPathHolder();
        if (c.activePaths == 0) {
            EXPECT_EQ(holder, nullptr);
            EXPECT_EQ(manager->transform()->childCount(), childrenBefore);
        } else {
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->name, "LineRenderers_" + std::to_string(c.activePaths));
            EXPECT_EQ(holder->transform()->parent(), manager->transform());
            EXPECT_EQ(holder->transform()->position(), glm::vec3(0.0f)) << "keeps the world placement it was made with";
            ASSERT_EQ(holder->transform()->childCount(), c.activePaths);
            for (int i = 0; i < c.activePaths; ++i) {
                SCOPED_TRACE(i);
                // Read after drawing: the tower path itself has been brought to the line height,
                // and the line must carry exactly those points.
                const std::vector<glm::vec3>& points = drawn[static_cast<size_t>(i)]->path().LocalPoints();
                for (const glm::vec3& p : points) EXPECT_EQ(p.y, PlayerUnitVisualPaths::kLineHeight);
                const LineRenderer* line =
                    holder->transform()->GetChild(i)->gameObject()->GetComponentInChildren<LineRenderer>();
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->positions(), points);
            }
            for (size_t i = 0; i < roads.size(); ++i)
                EXPECT_EQ(roads[i]->path().LocalPoints(), roadPoints[i]) << "an enemy road was lifted";
            // Draws again without removing the first set. The old holder stays valid, and both
            // carry the same name because the number of active paths is unchanged.
            visuals->DEV_CreateVisualPaths();
            EXPECT_NE(visuals->VisualPathHolder(), holder);
            int holders = 0;
            for (Transform* child : manager->transform()->children())
                holders += child->gameObject()->name == holder->name;
            EXPECT_EQ(holders, 2) << "the development command draws a second set";
        }
        // Takes the paths and both sets of lines with it, as they are all children of the manager.
        GameObject::DestroyImmediate(manager);
    }
}

}  // namespace
}  // namespace tt
