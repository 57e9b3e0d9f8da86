#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/haptics_manager.h"
#include "tests/support/frames.h"
#include "tests/support/gameplay_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "units/enemy_unit.h"

namespace tt {
namespace {

constexpr const char* kLevel = "CastleTest.Level";

// Counts the hit-point haptic so a test can tell hits that happened from hits that did not.
class CountingHaptics : public HapticsManager {
public:
    int lightImpacts = 0;  // one per hit point the castle lost
    void TriggerLightImpact() override { ++lightImpacts; }
};

// A level holding one castle with its tower, hit-point bar, door, circle effect and figures.
struct CastleScene {
    Ref<Castle> castle;
    Ref<Tower> tower;
    Ref<Image> fill;
    Ref<GameObject> bar;
    Ref<Animator> door;
    Ref<GameObject> circle;
    std::vector<Ref<GameObject>> figures;
};

struct CastleSetup {
    int startUnits = 20;
    int maxCreated = 100;
    int figureCount = 0;
};

CastleScene BuildCastle(const CastleSetup& setup) {
    CastleScene s;
    GameObject* level = GameObject::Create("Level");
    GameObject* castleGo = Child(level, "Castle");
    Castle* castle = castleGo->AddComponent<Castle>();
    castle->StartNumberOfUnits = setup.startUnits;
    castle->MaxNumberOfCreatedUntis = setup.maxCreated;
    s.castle = castle;

    Tower* tower = Child(castleGo, "CastleTower")->AddComponent<Tower>();
    tower->TowerType = TowerType::TowerCastle;
    s.tower = tower;

    GameObject* bar = Child(castleGo, "HPBar");
    s.bar = bar;
    Image* fill = Child(bar, "Fill")->AddComponent<Image>();
    castle->HPFillImage = fill;
    s.fill = fill;

    Animator* door = Child(castleGo, "Door")->AddComponent<Animator>();
    door->set_enabled(false);
    castle->DoorAnimator = door;
    s.door = door;

    GameObject* circle = Child(castleGo, "Circle");
    circle->SetActive(false);
    castle->CircleParticleGO = circle;
    s.circle = circle;

    for (int i = 0; i < setup.figureCount; ++i) {
        GameObject* figure = Child(castleGo, "Figure" + std::to_string(i));
        figure->SetActive(false);
        castle->PlayerUnitsHolder.emplace_back(figure);
        s.figures.emplace_back(figure);
    }

    level->AddComponent<LevelManager>()->Castle = castle;
    Engine::MakeLive(level);
    return s;
}

class CastleTest : public GameplayTest {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        InstallAssets(kLevel);
        haptics_ = GameObject::CreateLive("Haptics")->AddComponent<CountingHaptics>();
        BuildManagers();
        Frames(1);  // the game manager enters Menu
    }
    void TearDown() override { Log::SetStderrEnabled(true); }

    // Builds the castle and runs its first frame (starting soldiers in).
    CastleScene MakeCastle(const CastleSetup& setup = {}) {
        CastleScene s = BuildCastle(setup);
        Frames(1);
        return s;
    }
    // Enters Gameplay the way the menu does: PreGameplay, then Gameplay at the end of the frame.
    static void StartPlay() {
        GameManager::instance()->StartLevel();
        Frames(1);
        ASSERT_EQ(GameManager::instance()->gameState(), GameState::Gameplay);
    }
    int LightImpacts() const { return haptics_ ? haptics_->lightImpacts : -1; }

    Ref<CountingHaptics> haptics_;
};

// ---- set-up and production ------------------------------------------------------------------

struct StartCase {
    int hpUpgradeLevel;
    int startUnits;
    int expectedHp;
};

class CastleStartTest : public CastleTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CastleStartTest, FirstFrameSetsHitPointsAndPutsStartingSoldiersIntoItsTower) {
    const StartCase& c = GetParam();
    GameManager::instance()->Progress.CastleHpUpgradeLevel = c.hpUpgradeLevel;
    CastleScene s = MakeCastle({c.startUnits, 100, 0});
    EXPECT_EQ(s.castle->CastleTower.get(), s.tower.get());
    EXPECT_EQ(s.castle->HP, c.expectedHp);
    EXPECT_FLOAT_EQ(s.castle->MaxHP, static_cast<float>(c.expectedHp));
    EXPECT_FLOAT_EQ(s.castle->GetHPPercentage(), 1.0f);
    EXPECT_EQ(s.tower->NumberOfUnitsInside, c.startUnits);
    EXPECT_EQ(s.castle->UnitsCreated(), c.startUnits);
}

INSTANTIATE_TEST_SUITE_P(Upgrades, CastleStartTest,
                         ::testing::Values(StartCase{0, 20, 60}, StartCase{1, 20, 61}, StartCase{5, 0, 65}));

struct ProductionCase {
    float rate;
    int startUnits;
    int maxCreated;
    int frames;  // after entering Gameplay; never on a production boundary
    int expectedInTower;
};

class CastleProductionTest : public CastleTest, public ::testing::WithParamInterface<ProductionCase> {};

TEST_P(CastleProductionTest, ProducesAtItsRateDuringPlayUpToItsMaximum) {
    const ProductionCase& c = GetParam();
    GameplayConfiguration::instance()->PlayerUnitsProductionRate = c.rate;
    CastleScene s = MakeCastle({c.startUnits, c.maxCreated, 0});
    StartPlay();
    Frames(c.frames);
    EXPECT_EQ(s.tower->NumberOfUnitsInside, c.expectedInTower);
    EXPECT_EQ(s.castle->UnitsCreated(), c.expectedInTower);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CastleProductionTest,
    ::testing::Values(ProductionCase{1.0f, 20, 100, 135, 22},  // the first one a whole second after the start
                      ProductionCase{1.0f, 20, 100, 50, 20},   // nothing before the first second is up
                      ProductionCase{2.0f, 20, 100, 135, 24}, ProductionCase{0.5f, 20, 100, 135, 21},
                      ProductionCase{1.0f, 20, 100, 6000, 100},  // 80 produced, then the maximum holds
                      ProductionCase{1.0f, 20, 22, 600, 22},     // the maximum counts the starting soldiers
                      ProductionCase{1.0f, 30, 22, 600, 30},     // more starting soldiers than the maximum
                      ProductionCase{1.0f, 0, 3, 600, 3}));

TEST_F(CastleTest, ProducesNothingOutsideGameplay) {
    CastleScene s = MakeCastle();
    Frames(300);  // Menu
    EXPECT_EQ(s.tower->NumberOfUnitsInside, 20);
    StartPlay();
    Frames(90);
    EXPECT_EQ(s.tower->NumberOfUnitsInside, 21);
    GameManager::instance()->OnPostGameplay();
    Frames(600);
    EXPECT_EQ(s.tower->NumberOfUnitsInside, 21);
}

TEST_F(CastleTest, SoldiersSentAwayDoNotGiveProductionBack) {
    CastleScene s = MakeCastle({20, 25, 0});
    for (int i = 0; i < 15; ++i) s.tower->RemoveUnit();
    StartPlay();
    Frames(1200);
    EXPECT_EQ(s.castle->UnitsCreated(), 25);
    EXPECT_EQ(s.tower->NumberOfUnitsInside, 10);
}

TEST_F(CastleTest, HitPointBarFadesInWithPlayAndOutAtItsEnd) {
    CastleScene s = MakeCastle();
    CanvasGroup* group = s.castle->HpCanvasGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->gameObject(), s.bar.get());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(s.circle->activeSelf());
    StartPlay();
    EXPECT_TRUE(s.circle->activeSelf());
    Frames(6);
    EXPECT_LT(group->alpha, 1.0f);
    Frames(8);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    GameManager::instance()->OnPostGameplay();
    Frames(14);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// ---- damage and loss ------------------------------------------------------------------------

struct DamageCase {
    int attackers;  // all arrive in the same frame
    int frames;     // after their arrival; never on a step boundary
    int expectedHp;
};

class CastleDamageTest : public CastleTest, public ::testing::WithParamInterface<DamageCase> {};

// The first step removes a hit point at once and waits 1 / (the count at that step): attackers
// that arrive right after the first one only speed up the steps after it.
TEST_P(CastleDamageTest, EachAttackerDrainsOneHitPointPerSecond) {
    const DamageCase& c = GetParam();
    CastleScene s = MakeCastle();
    StartPlay();
    for (int i = 0; i < c.attackers; ++i) s.castle->AddAttacker();
    Frames(c.frames);
    EXPECT_EQ(s.castle->HP, c.expectedHp);
    EXPECT_FLOAT_EQ(s.fill->fillAmount, static_cast<float>(c.expectedHp) / 60.0f);
    EXPECT_EQ(LightImpacts(), 60 - c.expectedHp);
    EXPECT_TRUE(s.door->enabled());
}

INSTANTIATE_TEST_SUITE_P(Attackers, CastleDamageTest,
                         ::testing::Values(DamageCase{1, 0, 59}, DamageCase{1, 30, 59}, DamageCase{1, 90, 58},
                                           DamageCase{1, 630, 49}, DamageCase{3, 0, 59}, DamageCase{3, 70, 58},
                                           DamageCase{3, 130, 55}, DamageCase{3, 190, 52}));

TEST_F(CastleTest, DamageEndsAtTheNextStepOnceTheAttackersAreGone) {
    CastleScene s = MakeCastle();
    StartPlay();
    s.castle->AddAttacker();
    EXPECT_EQ(s.castle->HP, 59);
    Frames(30);
    s.castle->RemoveAttacker();
    EXPECT_FALSE(s.door->enabled());
    Frames(300);
    EXPECT_EQ(s.castle->HP, 59);
    s.castle->RemoveAttacker();  // more removals than arrivals
    EXPECT_EQ(s.castle->NumberOfAttackers(), 0);
    s.castle->AddAttacker();  // a new attacker starts a new sequence
    EXPECT_EQ(s.castle->HP, 58);
    EXPECT_EQ(s.castle->NumberOfAttackers(), 1);
    EXPECT_TRUE(s.door->enabled());
}

TEST_F(CastleTest, AnAttackerArrivingDuringTheLastWaitRunsASecondSequence) {
    CastleScene s = MakeCastle();
    StartPlay();
    s.castle->AddAttacker();  // sequence A: 59 now, next step at frame 60
    Frames(30);
    s.castle->RemoveAttacker();
    Frames(10);
    s.castle->AddAttacker();  // sequence B: 58 now, next step at frame 100
    EXPECT_EQ(s.castle->HP, 58);
    Frames(90);  // frame 130: A hit at 60 and 120, B at 100
    EXPECT_EQ(s.castle->HP, 55);
}

struct LossCase {
    int attackers;
    int framesToZero;  // from their arrival
    int framesToLoss;
};

class CastleLossTest : public CastleTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(CastleLossTest, ReachingZeroLosesTheLevelOnceOneStepLater) {
    const LossCase& c = GetParam();
    GameplayConfiguration::instance()->CastleBaseHP = 3;
    CastleScene s = MakeCastle();
    StartPlay();
    LogCapture log;
    for (int i = 0; i < c.attackers; ++i) s.castle->AddAttacker();
    Frames(c.framesToZero + 5);
    EXPECT_EQ(s.castle->HP, 0);
    EXPECT_FLOAT_EQ(s.fill->fillAmount, 0.0f);
    Frames(c.framesToLoss - c.framesToZero - 10);
    EXPECT_EQ(GameManager::instance()->gameState(), GameState::Gameplay);
    Frames(10);
    EXPECT_EQ(GameManager::instance()->gameState(), GameState::GameOverLose);
    s.castle->RemoveAllAttackers();
    s.castle->AddAttacker();  // play has ended: no new damage, no second loss
    Frames(300);
    int losses = 0;
    for (const std::string& line : log.Texts()) losses += line.rfind("OnGameFinished: false", 0) == 0;
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(LightImpacts(), 3);
}

// Hit points 3: one attacker takes them at frames 0, 60, 120 and the level is lost at 180; two
// take them at 0, 60, 90 and lose at 120, half a second after the last hit.
INSTANTIATE_TEST_SUITE_P(Attackers, CastleLossTest, ::testing::Values(LossCase{1, 120, 180}, LossCase{2, 90, 120}));

struct DeathCase {
    const char* name;
    int attackers;  // enemies that reach the castle
    int walkers;    // enemies that never attack
    int attackersDying;
    int walkersDying;
    int expectedCount;
};

class CastleAttackerDeathTest : public CastleTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(CastleAttackerDeathTest, AnAttackerDeathLowersTheCountExactlyOnce) {
    const DeathCase& c = GetParam();
    CastleScene s = MakeCastle();
    StartPlay();
    std::vector<EnemyUnit*> attackers, walkers;
    for (int i = 0; i < c.attackers + c.walkers; ++i) {
        EnemyUnit* e = GameObject::CreateLive("Enemy")->AddComponent<EnemyUnit>();
        (i < c.attackers ? attackers : walkers).push_back(e);
    }
    for (EnemyUnit* e : attackers) e->StartAttacking();
    ASSERT_EQ(s.castle->NumberOfAttackers(), c.attackers);
    std::vector<EnemyUnit*> dead(attackers.begin(), attackers.begin() + c.attackersDying);
    dead.insert(dead.end(), walkers.begin(), walkers.begin() + c.walkersDying);
    for (EnemyUnit* e : dead) e->OnHit(100.0f);
    EXPECT_EQ(s.castle->NumberOfAttackers(), c.expectedCount);
    for (EnemyUnit* e : dead) {  // later hits and deaths of the dead change nothing
        e->OnHit(100.0f);
        e->Die();
    }
    EXPECT_EQ(s.castle->NumberOfAttackers(), c.expectedCount);
    EXPECT_EQ(s.door->enabled(), c.expectedCount > 0);
    const int hpAtDeaths = s.castle->HP;
    Frames(150);
    if (c.expectedCount == 0) {
        EXPECT_EQ(s.castle->HP, hpAtDeaths);
    } else {
        EXPECT_LT(s.castle->HP, hpAtDeaths);
    }
}

INSTANTIATE_TEST_SUITE_P(Enemies, CastleAttackerDeathTest,
                         ::testing::Values(DeathCase{"OneAttackerDies", 1, 0, 1, 0, 0},
                                           DeathCase{"OneOfTwoDies", 2, 0, 1, 0, 1},
                                           DeathCase{"AWalkerDies", 1, 1, 0, 1, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- figures --------------------------------------------------------------------------------

struct FigureCase {
    int figures;
    std::string ops;  // '+' shows a figure, '-' hides one
    int expectedVisible;
};

class CastleFigureTest : public CastleTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(CastleFigureTest, FiguresFollowAdditionsUpToTheirNumberAndEveryRemovalHidesOne) {
    const FigureCase& c = GetParam();
    CastleScene s = MakeCastle({0, 100, c.figures});
    for (char op : c.ops) {
        if (op == '+') s.castle->AddPlayerUnitVisuals();
        else s.castle->RemovePlayerUnitVisuals();
    }
    EXPECT_EQ(s.castle->PlayerUnitsVisibleCount(), c.expectedVisible);
    for (int i = 0; i < c.figures; ++i)
        EXPECT_EQ(s.figures[static_cast<size_t>(i)]->activeSelf(), i < c.expectedVisible) << "figure " << i;
}

INSTANTIATE_TEST_SUITE_P(Sequences, CastleFigureTest,
                         ::testing::Values(FigureCase{3, "++", 2}, FigureCase{3, "+++++", 3},
                                           FigureCase{3, "--", 0},  // nothing shown: the count stays at 0
                                           FigureCase{3, "--+", 1},
                                           FigureCase{3, "+++++-", 2},  // more soldiers than figures
                                           FigureCase{10, std::string(30, '+') + "-", 9},
                                           FigureCase{10, std::string(30, '+') + "-+", 10}, FigureCase{0, "+-+", 0}));

TEST_F(CastleTest, CastleTowerDrivesTheFigures) {
    CastleScene s = MakeCastle({30, 100, 10});
    EXPECT_EQ(s.castle->PlayerUnitsVisibleCount(), 10);
    s.tower->RemoveUnit();
    EXPECT_EQ(s.castle->PlayerUnitsVisibleCount(), 9);
    EXPECT_FALSE(s.figures[9]->activeSelf());
    s.tower->AddUnit();
    EXPECT_EQ(s.castle->PlayerUnitsVisibleCount(), 10);
    EXPECT_TRUE(s.figures[9]->activeSelf());
}

}  // namespace
}  // namespace tt
