/*
 * Puts enemies into a small live scene and checks what a hit, an attack or a death changes around
 * them: castle attacker count, coins, haptics, tower range lists and the body itself. The fixture
 * builds the scene once per test; tests create enemies with MakeEnemy and act by direct calls,
 * stepping frames only where movement or the delayed removal matters. Castle, coins and haptics
 * are shared by all cases of a looping test, so a case resets them or measures a difference, and
 * its enemy is gone before the next case begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "services/haptics_manager.h"
#include "tests/support/gameplay_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

// Fixed step that turns frame counts into time: 60 frames are one second, so Frames(30) is half a
// second.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kEmptyLevel = "EnemyUnitTestLevel";
constexpr const char* kBlackMaterial = "EnemyUnitTestBlack";
constexpr const char* kSkinMaterial = "EnemyUnitTestSkin";

// A game manager, the coin and upgrade managers, haptics on a recording back end, and a level
// whose castle counts attackers and whose spawner takes the dead.
class EnemyUnitTest : public GameplayTest {
protected:
    // What others read is set up first: the haptics back end, the assets and the materials, then
    // the managers and the castle level. One frame runs before any test starts, and the last Clear
    // drops whatever haptics that produced, so a test counts only its own.
    void SetUp() override {
        haptics_ = &Haptics::Install<RecordingHapticsBackend>();
        InstallAssets(kEmptyLevel);
        gameplay->RandomizeEnemyPositionOnRoad = false;
        assets->BlackMaterial = kBlackMaterial;
        // The two materials are registered under different names so that the outline test can tell
        // which one an enemy wears.
        for (const char* name : {kBlackMaterial, kSkinMaterial}) {
            Material m;
            m.name = name;
            Materials::Register(m);
        }
        upgrades_ = BuildManagers<GUIGameplayController, HapticsManager>()->GetComponent<UpgradeManager>();
        castle_ = BuildCastleLevel().castle;
        Engine::Frame(kFrame);
        haptics_->Clear();
    }
    // The back end is static state that outlives the fixture, so it is taken out here and the next
    // test does not play into this recorder.
    void TearDown() override { Haptics::SetBackend(nullptr); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }

    // An enemy as its template builds it: animator, movement, collider, body mesh with outline.
    static EnemyUnit* MakeEnemy(float hp = 10.0f) {
        GameObject* go = GameObject::Create("Enemy");
        go->tag = Tags::ENEMY;
        go->AddComponent<Animator>();
        go->AddComponent<UnitMovement>()->isEnemyUnit = true;
        go->AddComponent<SphereCollider>()->set_radius(0.3f);
        GameObject* body = GameObject::Create("Body");
        body->transform()->SetParent(go->transform(), false);
        auto* skin = body->AddComponent<SkinnedMeshRenderer>();
        skin->set_sharedMaterial(Materials::Find(kSkinMaterial));
        body->AddComponent<EnemyOutline>();
        auto* enemy = go->AddComponent<EnemyUnit>();
        enemy->hp = hp;
        enemy->SkinMR = skin;
        // Goes live last, after hp and SkinMR are set. The outline test reads the swapped material
        // straight after this call, with no frame in between, so the skin has to be in place by
        // now.
        Engine::MakeLive(go);
        return enemy;
    }

    // Range entry is not simulated: tests call OnTriggerEnter or AddTowerAttck themselves and run
    // no frames, so physics adds no entries and the sphere's size and place do not matter.
    static TowerAttack* MakeTowerAttack(const char* name) {
        GameObject* go = GameObject::CreateLive(name);
        go->AddComponent<SphereCollider>()->set_isTrigger(true);
        return go->AddComponent<TowerAttack>();
    }

    // Ten units in a straight line from z = 10 down to the origin, so an enemy on it walks towards
    // negative z.
    static BezierPathComponent* StraightPath() {
        auto* p = GameObject::CreateLive("Path")->AddComponent<BezierPathComponent>();
        p->SetAnchors({{0, 0, 10}, {0, 0, 5}, {0, 0, 0}});
        return p;
    }

    // Counts everything since the recorder's last Clear, so a looping test must clear it for each
    // case.
    int MediumImpacts() const {
        const auto played = haptics_->PlayedTypes();
        return static_cast<int>(std::count(played.begin(), played.end(), HapticType::MediumImpact));
    }
    // A running total that the tests never reset; compare it with a value taken earlier.
    static int Coins() { return GameManager::instance()->Progress.coins; }

    // Borrowed pointers, null until SetUp has filled them in.
    RecordingHapticsBackend* haptics_ = nullptr;
    UpgradeManager* upgrades_ = nullptr;
    Castle* castle_ = nullptr;
};

// The hits land one after another with no frame between them. hpLeft may be negative because hp is
// not held at zero: 10 hp after hits of 12, 3 and 1 ends at -6.
struct HitCase {
    const char* name;
    float hp;
    std::vector<float> hits;
    bool dead;
    float hpLeft;
};

// The first two rows stand on both sides of the border: death comes when hp reaches exactly zero
// (10 - 10), while 0.01 left keeps the enemy alive.
const HitCase kHits[] = {
    {"a hit of 10 kills 10 hp", 10.0f, {10.0f}, true, 0.0f},
    {"a hit of 9.99 leaves 0.01", 10.0f, {9.99f}, false, 0.01f},
    {"two hits add up", 10.0f, {4.0f, 6.0f}, true, 0.0f},
    {"hits after death only lower hp", 10.0f, {12.0f, 3.0f, 1.0f}, true, -6.0f},
};

TEST_F(EnemyUnitTest, HitsAndDeath) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.name);
        haptics_->Clear();
        BezierPathComponent* path = StraightPath();
        EnemyUnit* enemy = MakeEnemy(c.hp);
        UnitMovement* movement = enemy->GetComponent<UnitMovement>();
        enemy->SetPathAndGo(path);
        EXPECT_EQ(movement->path.get(), path);
        EXPECT_TRUE(movement->enableMovement);
        Frames(2);
        // Taken before the hits because the body may be destroyed later. The Ref then turns false,
        // whereas the raw enemy and movement pointers must no longer be used.
        const Ref<GameObject> body = enemy->gameObject();

        for (float hit : c.hits) enemy->OnHit(hit);
        // These checks run in the same frame as the hits, so death has to stop the walk, play its
        // haptic and set the trigger at once, not in a later update.
        EXPECT_EQ(enemy->IsDead, c.dead);
        // Compared with a tolerance because 10 - 9.99 in float is not exactly 0.01.
        EXPECT_NEAR(enemy->hp, c.hpLeft, 1e-4f);
        EXPECT_EQ(movement->enableMovement, !c.dead);
        EXPECT_EQ(MediumImpacts(), c.dead ? 1 : 0) << "one death, however many hits";
        EXPECT_EQ(movement->animator->GetTrigger("Die"), c.dead);

        Frames(54);  // 0.9 s: the body still lies there
        EXPECT_TRUE(body);
        // Together 66 frames, or 1.1 s. Both checks keep a tenth of a second away from the 1 s
        // mark, so rounding in the summed frame times cannot flip them.
        Frames(12);  // past 1 s the spawner has removed a dead body
        EXPECT_EQ(!body, c.dead);
        // Only a survivor is still there to be destroyed. It goes before the path that it is
        // walking on.
        if (body) GameObject::DestroyImmediate(body.get());
        GameObject::DestroyImmediate(path->gameObject());
    }
}

// The other attackers are bare counts added to the castle, without enemy objects. In every row
// attackersAfter equals otherAttackers: death takes away this enemy's share and nothing else.
struct AttackerCase {
    const char* name;
    int otherAttackers;
    bool attacking;
    int deaths;  // calls of Die
    int attackersAfter;
};

// In the last row the count goes from 1 to 2 when the enemy attacks, back to 1 on the first Die,
// and must stay 1 on the second instead of falling to 0.
const AttackerCase kAttackers[] = {
    {"dies before attacking", 0, false, 1, 0},         {"dies before attacking, others keep attacking", 2, false, 1, 2},
    {"dies while attacking", 0, true, 1, 0},           {"dies while attacking beside another attacker", 1, true, 1, 1},
    {"a second death changes nothing", 1, true, 2, 1},
};

TEST_F(EnemyUnitTest, AttackerDeathLowersTheCastleCountOnce) {
    for (const AttackerCase& c : kAttackers) {
        SCOPED_TRACE(c.name);
        // The castle serves all cases, so attackers left by the previous one are removed first.
        castle_->RemoveAllAttackers();
        for (int i = 0; i < c.otherAttackers; ++i) castle_->AddAttacker();
        EnemyUnit* enemy = MakeEnemy();
        if (c.attacking) enemy->StartAttacking();
        EXPECT_EQ(enemy->IsAttacking, c.attacking);
        EXPECT_EQ(castle_->NumberOfAttackers(), c.otherAttackers + (c.attacking ? 1 : 0));
        for (int i = 0; i < c.deaths; ++i) enemy->Die();
        EXPECT_EQ(castle_->NumberOfAttackers(), c.attackersAfter);
        // Because the flag stays true after death, it cannot be what keeps a second Die from
        // lowering the count again.
        EXPECT_EQ(enemy->IsAttacking, c.attacking) << "the flag stays as it was";
        GameObject::DestroyImmediate(enemy->gameObject());
    }
}

// Entering a range makes tower and enemy list each other. Death must clear the towers' side, or a
// tower would go on holding a dead enemy, while the enemy's side is left alone.
TEST_F(EnemyUnitTest, DeathLeavesEveryTowerRange) {
    TowerAttack* a = MakeTowerAttack("TowerA");
    TowerAttack* b = MakeTowerAttack("TowerB");
    EnemyUnit* dying = MakeEnemy();
    EnemyUnit* other = MakeEnemy();
    Collider* dyingCollider = dying->GetComponent<Collider>();
    a->OnTriggerEnter(dyingCollider);
    b->OnTriggerEnter(dyingCollider);
    b->OnTriggerEnter(dyingCollider);  // the same range entered twice lists it twice
    a->OnTriggerEnter(other->GetComponent<Collider>());
    // One entry for tower a and two for tower b.
    ASSERT_EQ(dying->TowerAttacks().size(), 3u);

    dying->Die();
    // Comparing addresses works because no frame has run since Die, so the dead enemy still
    // exists.
    const auto holds = [](const TowerAttack* t, const EnemyUnit* e) {
        for (const Ref<EnemyUnit>& r : t->AllEnemiesInRange())
            if (r.get() == e) return true;
        return false;
    };
    EXPECT_FALSE(holds(a, dying));
    // A second entry left behind in b would still be found here, so one removal per tower is not
    // enough if the tower lists it twice.
    EXPECT_FALSE(holds(b, dying));
    EXPECT_TRUE(holds(a, other));
    EXPECT_EQ(dying->TowerAttacks().size(), 3u) << "the enemy's own list is left as it was";
}

// Each case is a little script run on a fresh enemy; the resulting list is then written as tower
// numbers, so order and duplicates both count.
TEST_F(EnemyUnitTest, TowerListKeepsEntriesInOrder) {
    enum Op { Add, Remove, Reenable };
    struct Step {
        Op op;
        int tower;  // 0 or 1
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> expected;
    };
    // In the second row the list is 0, 1, 0 and removing 0 gives 1, 0. Removing the last match
    // would give 0, 1, and removing all matches would give just 1.
    const Case cases[] = {
        {"the same tower twice", {{Add, 0}, {Add, 0}}, {0, 0}},
        {"removing drops the first entry only", {{Add, 0}, {Add, 1}, {Add, 0}, {Remove, 0}}, {1, 0}},
        {"removing a tower not listed", {{Add, 0}, {Remove, 1}}, {0}},
        {"enabling again starts an empty list", {{Add, 0}, {Add, 1}, {Reenable, 0}}, {}},
    };
    TowerAttack* towers[] = {MakeTowerAttack("Tower0"), MakeTowerAttack("Tower1")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyUnit* enemy = MakeEnemy();
        for (const Step& s : c.steps) {
            if (s.op == Add) enemy->AddTowerAttck(towers[s.tower]);
            if (s.op == Remove) enemy->RemoveeTowerAttck(towers[s.tower]);
            // The tower number is ignored here. Turning the enemy off and on within one frame is
            // enough to empty the list.
            if (s.op == Reenable) {
                enemy->set_enabled(false);
                enemy->set_enabled(true);
            }
        }
        std::vector<int> listed;
        for (const Ref<TowerAttack>& t : enemy->TowerAttacks()) listed.push_back(t.get() == towers[0] ? 0 : 1);
        EXPECT_EQ(listed, c.expected);
        GameObject::DestroyImmediate(enemy->gameObject());
    }
}

// Kill number k pays when entry k modulo the cycle's length is true. With the first cycle, kills
// 0, 3 and 4 pay out of the six, the last of them after wrapping round.
TEST_F(EnemyUnitTest, CoinDropFollowsTheUpgradeCycle) {
    struct Case {
        const char* name;
        std::vector<bool> cycle;
        int kills;
    };
    const Case cases[] = {
        {"every fourth of four, wrapping round", {true, false, false, true}, 6},
        {"every second kill", {false, true}, 5},
        {"an empty cycle pays nothing", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrades_->MoneySpawnList = c.cycle;
        // Reset together with the list, since the previous case may have stopped in the middle of
        // its cycle.
        upgrades_->MoneyIndex = 0;
        for (int k = 0; k < c.kills; ++k) {
            SCOPED_TRACE(k);
            // The empty check must come first: a modulo by a size of zero is undefined.
            const bool pays = !c.cycle.empty() && c.cycle[static_cast<size_t>(k) % c.cycle.size()];
            const int before = Coins();
            EnemyUnit* enemy = MakeEnemy();
            enemy->OnHit(enemy->hp);
            EXPECT_EQ(Coins() - before, pays ? GUIGameplayController::kCoinValue : 0);
            enemy->OnHit(5.0f);  // a hit on the body pays nothing more
            EXPECT_EQ(Coins() - before, pays ? GUIGameplayController::kCoinValue : 0);
            GameObject::DestroyImmediate(enemy->gameObject());
        }
    }
}

TEST_F(EnemyUnitTest, BlackEnemiesLoseTheirOutline) {
    for (bool black : {false, true}) {
        SCOPED_TRACE(black ? "black enemies" : "normal enemies");
        // Set before MakeEnemy, because the enemy picks its material and outline while going live.
        assets->UseBlackEnemies = black;
        EnemyUnit* enemy = MakeEnemy();
        SkinnedMeshRenderer* skin = enemy->SkinMR.get();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->sharedMaterial(), Materials::Find(black ? kBlackMaterial : kSkinMaterial));
        EXPECT_EQ(skin->GetComponent<EnemyOutline>()->enabled(), !black);
        GameObject::DestroyImmediate(enemy->gameObject());
    }
}

// Death stops an enemy that follows a path, but one already handed to physics keeps its velocity.
// It still leaves the castle's count.
TEST_F(EnemyUnitTest, DeadEnemyUnderPhysicsKeepsBeingPushed) {
    EnemyUnit* enemy = MakeEnemy();
    UnitMovement* movement = enemy->GetComponent<UnitMovement>();
    movement->speed = 3.0f;
    movement->SwitchToPhysicsMovement();
    enemy->StartAttacking();
    enemy->Die();
    EXPECT_EQ(castle_->NumberOfAttackers(), 0);
    const float z = enemy->transform()->position().z;
    // Half a second stays short of the 1 s after which a dead body is removed, so the pointers
    // remain valid.
    Frames(30);
    EXPECT_TRUE(movement->GoByPhysics());
    EXPECT_EQ(movement->Rb()->velocity, glm::vec3(0, 0, -3.0f));
    // 3 units per second for 0.5 s is 1.5 units towards negative z. The tolerance of 0.1 allows
    // two frames of travel, at 0.05 each.
    EXPECT_NEAR(enemy->transform()->position().z, z - 1.5f, 0.1f);
}

}  // namespace
}  // namespace tt
