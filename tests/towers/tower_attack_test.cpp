/*
 * Checks an archer tower's attack from finding an enemy to the hit. BuildTower and AddEnemy put
 * complete objects into the scene, Frames moves time on, and the checks then read the attack's
 * enemy list, the roof and the projectiles found in the scene. In the tower tests shots have speed
 * 0 and stay where they started, so counting projectiles counts shots. The flight tests set
 * gProjectileSpeed before they make a projectile, because the template builder reads it, and call
 * Shoot themselves. SetUp puts it back to 0 and registers the template before the managers are
 * built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "tests/support/gameplay_scene.h"
#include "towers/projectile.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_top.h"
#include "units/enemy_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kProjectileTemplate = "TowerAttackTestProjectile";
constexpr const char* kLevel = "TowerAttackTest.Level";

void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) Engine::Frame(dt);
}

// Flight speed the test projectile template is built with; 0 keeps every shot where it left.
float gProjectileSpeed = 0.0f;

// Hit effect, segment effects and trail start switched off, so a test that finds one on knows that
// the projectile was told to show it. The order of segmentVFX matters: index 1 of
// UpdateProjectileParticle switches on its first entry.
GameObject* BuildProjectile() {
    GameObject* root = GameObject::Create("Projectile");
    Projectile* p = root->AddComponent<Projectile>();
    p->Speed = gProjectileSpeed;
    GameObject* hit = Child(root, "Hit");
    hit->SetActive(false);
    p->HitParticle = hit;
    for (int i = 0; i < 2; ++i) {
        GameObject* vfx = Child(root, "SegmentVfx" + std::to_string(i + 1));
        vfx->SetActive(false);
        p->segmentVFX.emplace_back(vfx);
    }
    TrailRenderer* trail = root->AddComponent<TrailRenderer>();
    trail->emitting = false;
    p->TrailRenderer = trail;
    return root;
}

// An archer tower at the origin: a roof with two figures, a touch object 3 high, and the attack
// with its range on a child.
struct TowerScene {
    Ref<Tower> tower;
    Ref<TowerTop> top;
    Ref<TowerAttack> attack;
    Ref<SphereCollider> range;
};

// BuildTower({a, b}) fills these in order, so customRange and customRangeRadius have to stay
// first. The radius counts only when customRange is true; otherwise the tower uses the configured
// 3.0.
struct TowerSetup {
    bool customRange = false;
    float customRangeRadius = 5.0f;
    float towerHeight = 3.0f;
};

// The tree is built in full and goes live in the last step, so the tower starts with its roof,
// touch object and range in place. The range collider gets no radius here: the attack sets it, and
// the range test reads it back.
TowerScene BuildTower(const TowerSetup& setup = {}) {
    TowerScene s;
    GameObject* root = GameObject::Create("ArcherTower");
    Tower* tower = root->AddComponent<Tower>();
    tower->TowerType = TowerType::TowerArchers;
    s.tower = tower;

    GameObject* topGo = Child(root, "Top", glm::vec3(0.0f, 2.0f, 0.0f));
    TowerTop* top = topGo->AddComponent<TowerTop>();
    for (int i = 0; i < 2; ++i) {
        GameObject* figure = Child(topGo, "Figure" + std::to_string(i));
        figure->AddComponent<Animator>();
        figure->AddComponent<UnitMovement>();
        top->UnitHolder.emplace_back(figure);
    }
    tower->TowerTop = top;
    s.top = top;

    GameObject* touch = Child(root, "Touch");
    touch->AddComponent<BoxCollider>()->set_isTrigger(true);
    touch->AddComponent<TowerInputColliderSize>()->towerHeight = setup.towerHeight;

    GameObject* rangeGo = Child(root, "Range");
    SphereCollider* range = rangeGo->AddComponent<SphereCollider>();
    range->set_isTrigger(true);
    TowerAttack* attack = rangeGo->AddComponent<TowerAttack>();
    attack->CustomRange = setup.customRange;
    attack->CustomRangeRadius = setup.customRangeRadius;
    s.attack = attack;
    s.range = range;

    Engine::MakeLive(root);
    return s;
}

// The flight tests pass a unitHeight of 0, so that the point a shot flies to is the enemy's own
// position and distances can be worked out from it. HipsTR is where an arrived shot is attached.
// Tag, position and collider are set before the enemy goes live.
EnemyUnit* AddEnemy(glm::vec3 position, float unitHeight = 1.6f) {
    GameObject* go = GameObject::Create("Enemy");
    go->tag = "Enemy";
    go->transform()->set_position(position);
    go->AddComponent<SphereCollider>()->set_radius(0.3f);
    EnemyUnit* enemy = go->AddComponent<EnemyUnit>();
    enemy->unitHeight = unitHeight;
    enemy->HipsTR = Child(go, "Hips", glm::vec3(0.0f, 1.0f, 0.0f))->transform();
    Engine::MakeLive(go);
    return enemy;
}

std::vector<Projectile*> Projectiles() { return Engine::FindObjectsOfType<Projectile>(true); }

void DestroyProjectiles() {
    for (Projectile* p : Projectiles()) GameObject::DestroyImmediate(p->gameObject());
}

void AddUnits(Tower* tower, int n) {
    for (int i = 0; i < n; ++i) tower->AddUnit();
}

class TowerAttackTest : public GameplayTest {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        InstallAssets(kLevel);
        assets->ProjectilePrefab = kProjectileTemplate;
        gProjectileSpeed = 0.0f;
        Templates::Register(kProjectileTemplate, BuildProjectile);
        BuildManagers();
        Frames(1);
    }
    // Logging to stderr is a process-wide switch, so it is turned back on for the tests that
    // follow.
    void TearDown() override { Log::SetStderrEnabled(true); }
};

// ---- range ----------------------------------------------------------------------------------

struct RangeCase {
    bool customRange;
    float customRadius;
    float enemyDistance;
    bool expectInRange;
};

class TowerAttackRangeTest : public TowerAttackTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(TowerAttackRangeTest, RangeIsTheConfiguredOrTheCustomRadius) {
    const RangeCase& c = GetParam();
    TowerScene s = BuildTower({c.customRange, c.customRadius});
    EnemyUnit* enemy = AddEnemy(glm::vec3(c.enemyDistance, 0.0f, 0.0f));
    Frames(3);
    EXPECT_FLOAT_EQ(s.range->radius(), c.customRange ? c.customRadius : 3.0f);
    ASSERT_EQ(s.attack->AllEnemiesInRange().size(), c.expectInRange ? 1u : 0u);
    EXPECT_EQ(enemy->TowerAttacks().size(), c.expectInRange ? 1u : 0u);
}

// The second and third rows put the enemy at 4 m with the same customRadius of 5 and differ in the
// flag: the configured 3 misses it, the custom 5 reaches it. The last row shows that a custom
// radius may also shrink the range, as 2.5 m lies outside 1.
INSTANTIATE_TEST_SUITE_P(Radii, TowerAttackRangeTest,
                         ::testing::Values(RangeCase{false, 5.0f, 2.5f, true}, RangeCase{false, 5.0f, 4.0f, false},
                                           RangeCase{true, 5.0f, 4.0f, true}, RangeCase{true, 1.0f, 2.5f, false}));

TEST_F(TowerAttackTest, LeavingTheRangeRemovesTheEnemyFromBothLists) {
    TowerScene s = BuildTower();
    EnemyUnit* enemy = AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(3);
    ASSERT_EQ(s.attack->AllEnemiesInRange().size(), 1u);
    // The enemy stays alive and just moves away, so the removal has to come from leaving the
    // range.
    enemy->transform()->set_position(glm::vec3(50.0f, 0.0f, 0.0f));
    Frames(3);
    EXPECT_TRUE(s.attack->AllEnemiesInRange().empty());
    EXPECT_TRUE(enemy->TowerAttacks().empty());
}

// ---- fire rate ------------------------------------------------------------------------------

struct FireRateCase {
    int units;
    double frameSeconds;
    int frames;  // never ending on a shot boundary
    size_t expectedShots;
};

class TowerAttackFireRateTest : public TowerAttackTest, public ::testing::WithParamInterface<FireRateCase> {};

TEST_P(TowerAttackFireRateTest, FiresOneShotPerSecondPerUnitInside) {
    const FireRateCase& c = GetParam();
    TowerScene s = BuildTower();
    AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    // The enemy is registered before the units arrive, so the ticks of the timer find a target and
    // the number of shots depends on time alone.
    Frames(3);
    AddUnits(s.tower.get(), c.units);
    EXPECT_EQ(s.attack->IsShooting, c.units > 0);
    Frames(c.frames, c.frameSeconds);
    EXPECT_EQ(Projectiles().size(), c.expectedShots);
}

INSTANTIATE_TEST_SUITE_P(
    Units, TowerAttackFireRateTest,
    ::testing::Values(FireRateCase{0, kFrame, 120, 0},
                      FireRateCase{1, kFrame, 50, 0},  // the first shot comes one delay after the start
                      FireRateCase{1, kFrame, 90, 1}, FireRateCase{2, kFrame, 100, 3}, FireRateCase{3, kFrame, 70, 3},
                      FireRateCase{30, 0.15, 7, 31}));  // several shots per frame at a low frame rate

TEST_F(TowerAttackTest, TicksWithoutATargetAreLost) {
    TowerScene s = BuildTower();
    AddUnits(s.tower.get(), 1);
    Frames(150);  // two ticks with nobody in range
    EXPECT_TRUE(Projectiles().empty());
    AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(20);  // the timer kept running: the third tick comes at 3 s, half a second after the enemy
    // 2.83 s have passed. Had the two earlier ticks been saved up, they would have fired as soon
    // as the enemy came in.
    EXPECT_TRUE(Projectiles().empty());
    Frames(20);
    EXPECT_EQ(Projectiles().size(), 1u);
}

TEST_F(TowerAttackTest, StartingResetsTheTimerAndAShootingTowerKeepsIt) {
    TowerScene s = BuildTower();
    AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(3);
    AddUnits(s.tower.get(), 1);
    Frames(70);
    ASSERT_EQ(Projectiles().size(), 1u);
    Frames(10);  // timer about 1/3 s
    const float timer = s.attack->ShootingTimer();
    s.tower->AddUnit();  // 1 -> 2: the delay halves, the timer stays
    EXPECT_FLOAT_EQ(s.attack->ShootingTimer(), timer);
    EXPECT_FLOAT_EQ(s.attack->CurrentFireDelay(), 0.5f);
    // From 0.33 s, 6 frames bring the timer to 0.43 s, short of the new 0.5 s delay, and 6 more to
    // 0.53 s. A timer reset by the second unit would have needed 30 frames.
    Frames(6);
    EXPECT_EQ(Projectiles().size(), 1u);
    Frames(6);
    EXPECT_EQ(Projectiles().size(), 2u);

    s.tower->RemoveUnit();
    s.tower->RemoveUnit();  // the last unit leaves: shooting stops at once
    EXPECT_FALSE(s.attack->IsShooting);
    EXPECT_TRUE(s.top->shooting);  // the roof keeps its last animation
    Frames(120);
    EXPECT_EQ(Projectiles().size(), 2u);

    // The attack has stopped already, so this repeats a stop; the next unit must still start it
    // again.
    s.tower->StopShooting();
    s.tower->AddUnit();  // back on, with a fresh timer
    EXPECT_TRUE(s.attack->IsShooting);
    EXPECT_FLOAT_EQ(s.attack->ShootingTimer(), 0.0f);
}

TEST_F(TowerAttackTest, UnitsArrivingBeforeTheFirstFrameAlreadyCount) {
    // Set before the tower is built. The rate is 2 per unit, so 3 units give 6 shots a second. No
    // frame runs between MakeLive and the check, so the count must not depend on one.
    GameplayConfiguration::instance()->TowerBaseFireRate = 2.0f;
    TowerScene s = BuildTower();
    AddUnits(s.tower.get(), 3);  // before the attack's first frame, like a castle's starting units
    EXPECT_TRUE(s.attack->IsShooting);
    EXPECT_FLOAT_EQ(s.attack->CurrentFireRate(), 6.0f);
}

// ---- targets --------------------------------------------------------------------------------

enum class Exit { Dies, Leaves, Destroyed };

class TowerAttackTargetTest : public TowerAttackTest, public ::testing::WithParamInterface<Exit> {};

TEST_P(TowerAttackTargetTest, EveryShotGoesToTheFirstEnteredUntilItIsGone) {
    TowerScene s = BuildTower();
    // The two enemies stand equally far from the tower and enter 3 frames apart, so the order of
    // entry decides and distance cannot.
    EnemyUnit* first = AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(3);
    EnemyUnit* second = AddEnemy(glm::vec3(-2.0f, 0.0f, 0.0f));
    Frames(3);
    ASSERT_EQ(s.attack->AllEnemiesInRange().size(), 2u);
    AddUnits(s.tower.get(), 3);
    Frames(70);
    ASSERT_EQ(Projectiles().size(), 3u);
    for (Projectile* p : Projectiles()) EXPECT_EQ(p->Target.get(), first);
    DestroyProjectiles();

    switch (GetParam()) {
        case Exit::Dies: first->OnHit(100.0f); break;
        case Exit::Leaves: first->transform()->set_position(glm::vec3(50.0f, 0.0f, 0.0f)); break;
        case Exit::Destroyed: GameObject::Destroy(first->gameObject()); break;
    }
    // 130 frames since the units came are 2.17 s, and with a delay of 1/3 s the ticks at 1.33,
    // 1.67 and 2.0 s fall into this stretch. Exactly three shots therefore means that the change
    // of target cost none.
    Frames(60);
    ASSERT_EQ(Projectiles().size(), 3u);
    for (Projectile* p : Projectiles()) EXPECT_EQ(p->Target.get(), second);
    EXPECT_EQ(s.attack->AllEnemiesInRange().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Exits, TowerAttackTargetTest, ::testing::Values(Exit::Dies, Exit::Leaves, Exit::Destroyed));

TEST_F(TowerAttackTest, RoofFiguresAttackWhileShotsLeaveAndIdleWhenNoTargetIsFound) {
    TowerScene s = BuildTower();
    EnemyUnit* enemy = AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(3);
    AddUnits(s.tower.get(), 3);
    // Three units tick every 1/3 s and 25 frames are 0.42 s, so each stretch of 25 frames in this
    // test holds one tick: at 0.33, 0.67 and 1.0 s. Whether that tick finds a target decides what
    // the roof shows.
    Frames(25);
    EXPECT_TRUE(s.attack->ShootAnimIsPlaying());
    EXPECT_TRUE(s.top->shooting);
    GameObject::Destroy(enemy->gameObject());
    Frames(25);
    EXPECT_FALSE(s.attack->ShootAnimIsPlaying());
    EXPECT_FALSE(s.top->shooting);
    EXPECT_EQ(s.attack->AllEnemiesInRange().size(), 1u);  // the only entry stays until it leaves
    AddEnemy(glm::vec3(0.0f, 0.0f, 2.0f));
    Frames(25);
    EXPECT_TRUE(s.top->shooting);
}

TEST_F(TowerAttackTest, ShotsStartOnTheTowerAndFlyHigherTheLowerTheyStart) {
    GameManager::instance()->Progress.ArrowDamageUpgradeLevel = 2;
    TowerScene s = BuildTower();
    EnemyUnit* enemy = AddEnemy(glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(3);
    AddUnits(s.tower.get(), 30);
    Frames(60);
    const std::vector<Projectile*> shots = Projectiles();
    ASSERT_GE(shots.size(), 20u);
    float lowest = 10.0f, highest = 0.0f;
    for (Projectile* p : shots) {
        const glm::vec3 start = p->transform()->position();
        const float r = start.y;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        EXPECT_GE(r, 0.1f);
        EXPECT_LE(r, 3.0f);
        // The factor falls evenly with the start height, from about 0.29 at 0.1 to 0.1 at 3.0; a
        // start at 1.5 gives 0.3 - 0.2 * 1.5 / 3 = 0.2.
        EXPECT_NEAR(p->ArcFactor, 0.3f - 0.2f * r / 3.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(p->transform()->forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
        // Base damage of 1 plus the upgrade level of 2.
        EXPECT_FLOAT_EQ(p->Damage, 3.0f);
        EXPECT_EQ(p->Target.get(), enemy);
        EXPECT_TRUE(p->TrailRenderer->emitting);
    }
    EXPECT_LT(lowest, 1.0f);  // the draws cover the tower's height
    EXPECT_GT(highest, 2.0f);
}

// ---- projectiles ----------------------------------------------------------------------------

struct SegmentCase {
    int index;
    bool first;
    bool second;
};

class ProjectileSegmentTest : public TowerAttackTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(ProjectileSegmentTest, SegmentIndexSwitchesOnItsEffect) {
    const SegmentCase& c = GetParam();
    Projectile* p = Templates::Instantiate(kProjectileTemplate)->GetComponent<Projectile>();
    p->UpdateProjectileParticle(c.index);
    EXPECT_EQ(p->segmentVFX[0]->activeSelf(), c.first);
    EXPECT_EQ(p->segmentVFX[1]->activeSelf(), c.second);
}

// The index counts from 1. Anything outside 1 and 2, here -1, 0 and 3, leaves both effects off and
// must not reach past the list.
INSTANTIATE_TEST_SUITE_P(Indexes, ProjectileSegmentTest,
                         ::testing::Values(SegmentCase{-1, false, false}, SegmentCase{0, false, false},
                                           SegmentCase{1, true, false}, SegmentCase{2, false, true},
                                           SegmentCase{3, false, false}));

enum class InFlight { Nothing, Dies, Destroyed, Disabled };

struct ArrivalCase {
    const char* name;
    InFlight event;  // what happens to the target while the projectile flies
    bool damaged;
    bool stuckToHips;
    bool hitEffect;
};

class ProjectileArrivalTest : public TowerAttackTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ProjectileArrivalTest, ArrivalDamagesOnlyALiveTargetAndEndsAfterTheLifetime) {
    const ArrivalCase& c = GetParam();
    gProjectileSpeed = 10.0f;
    EnemyUnit* enemy = AddEnemy(glm::vec3(4.0f, 0.0f, 0.0f), 0.0f);
    const Ref<Transform> hips = enemy->HipsTR;
    const glm::vec3 start(0.0f, 1.0f, 0.0f);
    GameObject* go = Templates::Instantiate(kProjectileTemplate, start,
                                            Projectile::LookRotation(enemy->transform()->position() - start));
    const Ref<Projectile> p = go->GetComponent<Projectile>();
    p->Shoot(enemy, 0.2f);
    // The way is about 4.1 m at 10 m/s, or some 25 frames, so after 5 frames the shot is still in
    // the air when the event happens.
    Frames(5);
    // Where the shot last saw a live target. Every case must end within StopDistance of this
    // point, even when the body moves away or the enemy object is gone.
    const glm::vec3 seenAt = enemy->transform()->position();
    switch (c.event) {
        case InFlight::Nothing: break;
        case InFlight::Dies:
            enemy->Die();
            enemy->transform()->set_position(glm::vec3(4.0f, 0.0f, 6.0f));  // the body moves; the shot does not follow
            break;
        case InFlight::Destroyed: GameObject::Destroy(enemy->gameObject()); break;
        case InFlight::Disabled: enemy->set_enabled(false); break;
    }
    int frames = 0;
    while (p->enabled() && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(p->enabled()) << "never arrived";
    EXPECT_LE(glm::distance(p->transform()->position(), seenAt), p->StopDistance);
    if (c.event != InFlight::Destroyed) {
        EXPECT_FLOAT_EQ(enemy->hp, c.damaged ? 9.0f : 10.0f);
    }
    EXPECT_EQ(p->HitParticle->activeSelf(), c.hitEffect);
    EXPECT_EQ(p->transform()->parent(), c.stuckToHips ? hips.get() : nullptr);

    // The projectile must exist 1.9 s after arrival and be gone 12 frames later, at 2.1 s. Health
    // is compared again to catch a stuck shot that goes on doing damage.
    Frames(114);  // 1.9 s after arrival
    ASSERT_TRUE(p);
    if (c.event != InFlight::Destroyed) {
        EXPECT_FLOAT_EQ(enemy->hp, c.damaged ? 9.0f : 10.0f);  // one hit only
    }
    Frames(12);
    EXPECT_FALSE(p);
}

// A dead or disabled target still holds the shot but takes no damage and shows no effect; a
// destroyed one leaves nothing to attach to, so the shot stays without a parent.
INSTANTIATE_TEST_SUITE_P(Targets, ProjectileArrivalTest,
                         ::testing::Values(ArrivalCase{"Alive", InFlight::Nothing, true, true, true},
                                           ArrivalCase{"Dead", InFlight::Dies, false, true, false},
                                           ArrivalCase{"Destroyed", InFlight::Destroyed, false, false, false},
                                           ArrivalCase{"Disabled", InFlight::Disabled, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ArcCase {
    float distance;
    float arc;
};

class ProjectileArcTest : public TowerAttackTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ProjectileArcTest, TheHumpPeaksAtArcTimesDistanceHalfWay) {
    const ArcCase& c = GetParam();
    gProjectileSpeed = 6.0f;
    EnemyUnit* enemy = AddEnemy(glm::vec3(c.distance, 0.0f, 0.0f), 0.0f);
    // Start, direction and target all lie at height 0, so the transform's y is the hump alone and
    // can be compared with HeightOffset in every frame.
    const Ref<Projectile> p = Templates::Instantiate(kProjectileTemplate, glm::vec3(0.0f),
                                                     Projectile::LookRotation(glm::vec3(1.0f, 0.0f, 0.0f)))
                                  ->GetComponent<Projectile>();
    p->Shoot(enemy, c.arc);
    float apex = 0.0f, apexAt = 0.0f;
    int frames = 0;
    while (p->enabled() && frames < 600) {
        Frames(1);
        ++frames;
        if (p->HeightOffset() > apex) {
            apex = p->HeightOffset();
            apexAt = p->DistanceTravelled();
        }
        EXPECT_NEAR(p->transform()->position().y, p->HeightOffset(), 1e-4f);
    }
    EXPECT_FALSE(p->enabled());
    // For 6 m and an arc of 0.5 the peak is 3 m high, 3 m along the way, and the flight takes 1 s.
    // A frame covers 0.1 m, which sets the tolerance for where the peak lies.
    EXPECT_NEAR(apex, c.arc * c.distance, 0.01f * c.distance);
    EXPECT_NEAR(apexAt, c.distance / 2.0f, 0.1f);
    EXPECT_NEAR(frames * kFrame, c.distance / 6.0f, 0.1);
    EXPECT_FLOAT_EQ(enemy->hp, 9.0f);
}

INSTANTIATE_TEST_SUITE_P(Flights, ProjectileArcTest,
                         ::testing::Values(ArcCase{6.0f, 0.5f}, ArcCase{4.0f, 0.1f}, ArcCase{10.0f, 0.3f}));

// The hit does not depend on the frame rate: at the shipped speed a frame of 1/30 or 1/20 s carries
// a shot twice or three times its arrival distance, and it must still arrive as it does at 1/60
// (a slow window, a game sped up to x2 or x3), not swing round the point it chases.
TEST_F(TowerAttackTest, AShotArrivesAsSoonAtEveryFrameLength) {
    constexpr float kShippedSpeed = 12.0f;
    constexpr float kDistance = 5.0f;
    for (const double frame : {1.0 / 60.0, 1.0 / 30.0, 1.0 / 20.0, 1.0 / 10.0}) {
        SCOPED_TRACE(frame);
        gProjectileSpeed = kShippedSpeed;
        EnemyUnit* enemy = AddEnemy(glm::vec3(kDistance, 0.0f, 0.0f), 0.0f);
        const Ref<Projectile> p = Templates::Instantiate(kProjectileTemplate, glm::vec3(0.0f),
                                                         Projectile::LookRotation(glm::vec3(1.0f, 0.0f, 0.0f)))
                                      ->GetComponent<Projectile>();
        p->Shoot(enemy, 0.3f);
        double flown = 0.0;
        while (p->enabled() && flown < 5.0) {
            Engine::Frame(frame);
            flown += frame;
        }
        ASSERT_FALSE(p->enabled()) << "never arrived";
        // The flight takes 5 / 12 = 0.42 s. Time advances in whole frames, so the limit grows with
        // the frame: 0.03 s at 1/60 but 0.2 s at 1/10.
        EXPECT_NEAR(flown, kDistance / kShippedSpeed, 2.0 * frame + 1e-6) << "as soon as the flight allows";
        EXPECT_FLOAT_EQ(enemy->hp, 9.0f) << "the shot hit";
        // This loop does not restart the engine, so both objects are removed by hand. The shot
        // hangs on the enemy's hips by now; because Destroy waits for the frame below, p is still
        // there on the next line.
        GameObject::Destroy(enemy->gameObject());
        GameObject::Destroy(p->gameObject());
        Engine::Frame(frame);
    }
}

}  // namespace
}  // namespace tt
