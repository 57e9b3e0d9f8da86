// The bonus pickup: where the controller places it, its countdown and its one payment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "economy/perfect.h"
#include "economy/perfect_controller.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/tween/tweens.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/gameplay_scene.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "ui/gui_gameplay_controller.h"

namespace tt {
namespace {

// Tests both halves of the bonus: the controller that places pickups on tower paths at intervals,
// and the pickup that counts down and pays coins. The fixture installs its own assets, a pickup
// template and the managers, while the level with its three towers is added by BuildLevel only
// where a test needs it. Placement tests set unit counts, broadcast the change to Gameplay and
// look at where pickups appear. Pickup tests spawn one straight from the template. Time passes
// only by stepping frames, so each test decides exactly how far a wait or countdown has come.
constexpr const char* kPickup = "PerfectTest.Pickup";
constexpr const char* kLevel = "PerfectTest.Level";
const Color kNormal{1.0f, 1.0f, 0.0f, 1.0f};
const Color kAlarm{1.0f, 0.5f, 0.0f, 1.0f};
const Color kFail{1.0f, 0.0f, 0.0f, 1.0f};

// Adding a half rounds to the nearest whole frame, since the cast cuts off the fraction: 0.05 s
// becomes 3 frames and 12.5 s becomes 750.
void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

// Positions are computed in floats along a curve, so they are compared within 0.001 and not for
// equality.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-3f; }

class PerfectTest : public GameplayTest {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        InstallAssets(kLevel);
        // Equal minimum and maximum make the random wait exactly 1 s, so the number of pickups
        // follows from the time passed.
        gameplay->ShowPerfectMinDelay = 1.0f;
        gameplay->ShowPerfectMaxDelay = 1.0f;
        assets->PerfectPrefab = kPickup;
        levels->LoopLevels = {kLevel};
        levels->LoopStartIndex = 0;
        Templates::Register(kPickup, [] {
            GameObject* go = GameObject::Create("Pickup");
            go->AddComponent<SphereCollider>()->set_isTrigger(true);
            Image* ring = go->AddComponent<Image>();
            ring->color = kNormal;
            // The ring handed over here is the image that the countdown drains and recolours; the
            // tests reach it as ProgressImage.
            Perfect* p = AddPerfectPickup(go, ring);
            p->alarmColor = kAlarm;
            p->failColor = kFail;
            return go;
        });
        // A fixed seed makes the path draws repeat from run to run, which the check that both
        // paths are used relies on.
        Random::InitState(7);
        BuildManagers<PoolManager, GUIGameplayController>();
    }

    // A level root with the controller, and below it a tower manager with towers A (0,0,0),
    // B (10,0,0), C (0,0,10) and the paths AB, AC, BC, whose midpoints all differ.
    void BuildLevel() {
        GameObject* level = GameObject::Create("Level");
        controller = level->AddComponent<PerfectController>();
        GameObject* towers = GameObject::Create("Towers");
        towers->transform()->SetParent(level->transform(), false);
        manager = towers->AddComponent<TowerManager>();
        A = MakeTower(towers, "A", {0, 0, 0});
        B = MakeTower(towers, "B", {10, 0, 0});
        C = MakeTower(towers, "C", {0, 0, 10});
        manager->AllTowers = {A, B, C};
        AB = MakePath(towers, "AB", A, B);
        AC = MakePath(towers, "AC", A, C);
        BC = MakePath(towers, "BC", B, C);
        // The level goes live only once the tower manager's lists are filled, because the
        // controller takes its towers and paths from them. The frame that follows lets start-up
        // code run before a test looks.
        Engine::MakeLive(level);
        Frames(1);
    }
    Tower* MakeTower(GameObject* parent, const char* name, glm::vec3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        go->transform()->set_localPosition(at);
        return go->AddComponent<Tower>();
    }
    // Needs the manager and both towers to exist already: the anchors are the towers' positions,
    // and the new path is added to the manager's list. Local positions will do, since towers and
    // paths share one parent.
    TowerPath* MakePath(GameObject* parent, const char* name, Tower* from, Tower* to) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        go->AddComponent<BezierPathComponent>()->SetAnchors(
            {from->transform()->localPosition(), to->transform()->localPosition()});
        auto* p = go->AddComponent<TowerPath>();
        p->TowerFrom = from;
        p->TowerTo = to;
        manager->AllTowerPaths.emplace_back(p);
        return p;
    }
    void SetCounts(int a, int b, int c) {
        A->NumberOfUnitsInside = a;
        B->NumberOfUnitsInside = b;
        C->NumberOfUnitsInside = c;
    }
    // Sends the state message directly instead of taking the game manager through a real change,
    // so a test can start the placing at a moment it chooses.
    static void EnterGameplay() {
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, GameState::Gameplay,
                                                   GameState::PreGameplay);
    }
    static std::vector<Perfect*> Pickups() { return Engine::FindObjectsOfType<Perfect>(); }
    // A live pickup at `at`, as the controller places it.
    static Perfect* SpawnPickup(glm::vec3 at) {
        GameObject* go = Templates::Instantiate(kPickup, at);
        return go->GetComponent<Perfect>();
    }
    // The collider serves as the argument for a hand-made OnTriggerEnter call; the tag is what
    // tells a soldier from an enemy.
    static GameObject* Walker(const char* tag) {
        GameObject* go = GameObject::CreateLive("Walker");
        go->tag = tag;
        go->AddComponent<SphereCollider>()->set_isTrigger(true);
        return go;
    }
    int Coins() const { return GameManager::instance()->Progress.coins; }

    PerfectController* controller = nullptr;
    TowerManager* manager = nullptr;
    Tower* A = nullptr;
    Tower* B = nullptr;
    Tower* C = nullptr;
    TowerPath* AB = nullptr;
    TowerPath* AC = nullptr;
    TowerPath* BC = nullptr;
};

TEST_F(PerfectTest, ControllerTakesTheTowerManagersLists) {
    BuildLevel();
    ASSERT_EQ(controller->AllTowers.size(), 3u);
    ASSERT_EQ(controller->AllTowerPaths.size(), 3u);
    // Checking single places in the lists, and not just their sizes, shows that the order is kept.
    // Ties between towers are settled by that order.
    EXPECT_EQ(controller->AllTowers[1].get(), B);
    EXPECT_EQ(controller->AllTowerPaths[2].get(), BC);
}

// Each placement lands on a path of the tower holding the fewest units (ties to the earlier
// tower; nobody below 100 keeps the first tower), drawn among that tower's paths.
TEST_F(PerfectTest, PickupGoesOnAPathOfTheWeakestTower) {
    struct Case {
        const char* name;
        int a, b, c;
        int weakest;  // 0 A, 1 B, 2 C
    };
    const Case cases[] = {
        {"tie keeps the earlier tower", 3, 1, 1, 1},  {"last tower weakest", 5, 7, 2, 2},
        {"first tower weakest", 0, 4, 4, 0},          {"none below 100 keeps the first", 100, 150, 120, 0},
        {"99 is below the ceiling", 100, 99, 100, 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case starts from a reset engine and a new SetUp, or pickups and the controller of
        // the case before would be counted too. BuildLevel then points the tower and path members
        // at the new objects.
        Engine::ResetForTesting();
        SetUp();
        BuildLevel();
        SetCounts(tc.a, tc.b, tc.c);
        Tower* towers[] = {A, B, C};
        Tower* weakest = towers[tc.weakest];
        std::vector<glm::vec3> allowed;
        // Each tower is an end of exactly two of the three paths, so the list always gets two
        // positions: for B they are the ones on AB and BC.
        for (TowerPath* p : {AB, AC, BC})
            if (p->TowerFrom.get() == weakest || p->TowerTo.get() == weakest)
                allowed.push_back(p->GetPerfectPosition());
        gameplay->PerfectVisibilityTime = 100.0f;  // keep every pickup so all placements are seen
        EnterGameplay();
        // With a wait of 1 s, pickups appear at about 1, 2 and so on up to 12 s. The extra half
        // second keeps the count of 12 clear of a frame's rounding.
        Seconds(12.5);
        const std::vector<Perfect*> pickups = Pickups();
        EXPECT_EQ(pickups.size(), 12u);
        int onFirst = 0;
        for (Perfect* p : pickups) {
            const glm::vec3 at = p->transform()->position();
            EXPECT_TRUE(Near(at, allowed[0]) || Near(at, allowed[1])) << at.x << "," << at.z;
            // Counts the pickups on the first of the two paths; a result of 0 or 12 would mean
            // that one path was never drawn.
            onFirst += Near(at, allowed[0]) ? 1 : 0;
        }
        // Both of the tower's paths are drawn from, not always the same one.
        EXPECT_GT(onFirst, 0);
        EXPECT_LT(onFirst, static_cast<int>(pickups.size()));
        EXPECT_EQ(controller->MinCountTower(), weakest);
    }
}

TEST_F(PerfectTest, WithEveryTowerFullTheLastChoiceStays) {
    BuildLevel();
    gameplay->PerfectVisibilityTime = 100.0f;
    // C is chosen first, with 1 unit. Once the counts reach 100 or more, no tower is below the
    // ceiling and C must stay, whereas a controller that fell back to the first tower would give
    // A.
    SetCounts(5, 6, 1);
    EnterGameplay();
    Seconds(1.0);
    ASSERT_EQ(Pickups().size(), 1u);
    EXPECT_EQ(controller->MinCountTower(), C);
    SetCounts(100, 200, 100);
    // Three more waits of 1 s add three pickups to the first, which makes four.
    Seconds(3.0);
    ASSERT_EQ(Pickups().size(), 4u);
    EXPECT_EQ(controller->MinCountTower(), C);
    for (Perfect* p : Pickups()) {
        const glm::vec3 at = p->transform()->position();
        EXPECT_TRUE(Near(at, AC->GetPerfectPosition()) || Near(at, BC->GetPerfectPosition()));
    }
}

TEST_F(PerfectTest, StartAndStopLogAndGateThePlacing) {
    BuildLevel();
    gameplay->PerfectVisibilityTime = 100.0f;
    // Capturing starts after the level is built, so lines logged while it started up cannot
    // disturb the check that nothing was logged.
    LogCapture log;
    // Other states do not start it.
    for (GameState s : {GameState::Menu, GameState::PreGameplay, GameState::PostGameplay})
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, s, GameState::Menu);
    // Two seconds is twice the wait, so a controller that had started by mistake would have placed
    // a pickup by now.
    Seconds(2.0);
    EXPECT_TRUE(Pickups().empty());
    EXPECT_FALSE(log.Contains("StartPerfectSystem"));

    EnterGameplay();
    EXPECT_TRUE(log.Contains("StartPerfectSystem"));
    Seconds(1.0);
    ASSERT_EQ(Pickups().size(), 1u);
    // The last wave starts halfway through the next wait: nothing more is placed.
    Seconds(0.5);
    Messenger<>::Broadcast(Message::OnLastWaveStarted);
    EXPECT_TRUE(log.Contains("StopPerfectSystem"));
    // Long enough for several more placements, had the stop failed to cancel the wait already
    // running.
    Seconds(5.0);
    EXPECT_EQ(Pickups().size(), 1u);
}

TEST_F(PerfectTest, PickupShownBeforeTheStopStaysUntilItExpires) {
    BuildLevel();
    EnterGameplay();
    Seconds(1.0);
    ASSERT_EQ(Pickups().size(), 1u);
    Messenger<>::Broadcast(Message::OnLastWaveStarted);
    // The pickup appeared at 1 s and lives 3 s. It is about 1.5 s old at this check and would be
    // 3.5 s old at the next, so the stop neither removes it early nor keeps it alive.
    Seconds(1.5);
    EXPECT_EQ(Pickups().size(), 1u);
    Seconds(2.0);
    EXPECT_TRUE(Pickups().empty());
}

TEST_F(PerfectTest, DisablingTheControllerStopsThePlacing) {
    BuildLevel();
    gameplay->PerfectVisibilityTime = 100.0f;
    EnterGameplay();
    Seconds(0.5);
    // Disabling falls halfway through the first wait, so the placement already pending has to be
    // dropped as well.
    controller->set_enabled(false);
    Seconds(3.0);
    EXPECT_TRUE(Pickups().empty());
    // Disabled, it no longer hears the state change either.
    EnterGameplay();
    Seconds(3.0);
    EXPECT_TRUE(Pickups().empty());
}

// With the default 3 s lifetime: normal colour, alarm from 1.8 s, fail from 2.4 s, gone at 3 s.
TEST_F(PerfectTest, CountdownColoursAndLifetime) {
    // Each time lies 0.05 s to one side of a change, so the pairs 1.75 and 1.85, 2.35 and 2.45,
    // 2.95 and 3.05 close in on the three limits.
    struct Step {
        double at;  // seconds since the pickup appeared
        bool alive;
        Color color;
        float fill;
    };
    const Step steps[] = {
        {0.5, true, kNormal, 1.0f - 0.5f / 3.0f},
        {1.75, true, kNormal, 1.0f - 1.75f / 3.0f},
        {1.85, true, kAlarm, 1.0f - 1.85f / 3.0f},
        {2.35, true, kAlarm, 1.0f - 2.35f / 3.0f},
        {2.45, true, kFail, 1.0f - 2.45f / 3.0f},
        {2.95, true, kFail, 1.0f - 2.95f / 3.0f},
        {3.05, false, kFail, 0.0f},
    };
    // A Ref turns false when its object is destroyed, which is how the test sees the pickup
    // expire; a raw pointer would not show it.
    Ref<Perfect> pickup = SpawnPickup({0, 0, 0});
    Ref<Image> ring = pickup->ProgressImage;
    double now = 0.0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // Steps of 0.025 s add up with small rounding errors. The slack of 1e-9 stops the loop
        // from running one frame too many when the sum falls just short of the target.
        while (now + 1e-9 < s.at) {
            Engine::Frame(0.05 / 2);
            now += 0.05 / 2;
        }
        ASSERT_EQ(static_cast<bool>(pickup), s.alive);
        // The ring sits on the pickup's own object and goes with it, so the loop must leave before
        // reading it.
        if (!s.alive) break;
        // One frame changes the fill by 0.025 / 3, about 0.008, so the tolerance allows for
        // roughly two frames.
        EXPECT_NEAR(ring->fillAmount, s.fill, 0.02f);
        EXPECT_EQ(ring->color.r, s.color.r);
        // Green is what tells the three colours apart: 1 for normal, 0.5 for alarm and 0 for fail,
        // while red is 1 in each.
        EXPECT_EQ(ring->color.g, s.color.g);
    }
}

// Only a player unit collects the pickup, and however many touch it, it pays once: 10 flying
// coins of 10 each, around the pickup, and the pickup goes 0.1 s later.
TEST_F(PerfectTest, CollectionPaysOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> walkers;
        int coins;
    };
    const Case cases[] = {
        {"one soldier", {Tags::PLAYER}, 100},
        {"two soldiers in the same frame", {Tags::PLAYER, Tags::PLAYER}, 100},
        {"an enemy", {Tags::ENEMY}, 0},
        {"an enemy then a soldier", {Tags::ENEMY, Tags::PLAYER}, 100},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::ResetForTesting();
        SetUp();
        // Read after SetUp, because the reset also renews the progress that holds the coins.
        const int before = Coins();
        Ref<Perfect> pickup = SpawnPickup({2, 0, 3});
        Frames(1);
        LogCapture log;
        // The calls are made by hand with no frame between them, so the second soldier touches a
        // pickup that has paid but is still there.
        for (const char* tag : tc.walkers) pickup->OnTriggerEnter(Walker(tag)->GetComponent<Collider>());
        const bool paid = tc.coins > 0;
        EXPECT_EQ(pickup->PickedUp(), paid);
        // Checks at 0.05 s and then 0.15 s lie on either side of the 0.1 s delay before a
        // collected pickup goes.
        Seconds(0.05);
        EXPECT_TRUE(static_cast<bool>(pickup));
        Seconds(0.1);
        EXPECT_EQ(static_cast<bool>(pickup), !paid);
        // Gives the flying coins time to arrive before the balance is read.
        Seconds(0.5);
        EXPECT_EQ(Coins() - before, tc.coins);
        int coinLines = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        for (const std::string& line : log.Texts()) coinLines += line.rfind("AddCoinOnPositionWithDelay", 0) == 0;
        EXPECT_EQ(coinLines, tc.coins / 10);
    }
}

TEST_F(PerfectTest, CoinCountFollowsTheConfiguration) {
    gameplay->PerfectAdditionalCoins = 3;
    const int before = Coins();
    Perfect* pickup = SpawnPickup({0, 0, 0});
    Frames(1);
    // Triggers the payment directly, with no walker involved. Three flying coins of 10 each make
    // the 30 expected below.
    pickup->PerfectPickedUp();
    Seconds(0.5);
    EXPECT_EQ(Coins() - before, 30);
}

// A soldier walking through the pickup's trigger under physics collects it.
TEST_F(PerfectTest, SoldierWalkingThroughCollectsIt) {
    const int before = Coins();
    Ref<Perfect> pickup = SpawnPickup({0, 0, 0});
    GameObject* soldier = GameObject::Create("Soldier");
    soldier->tag = Tags::PLAYER;
    soldier->transform()->set_position({-3, 0, 0});
    soldier->AddComponent<SphereCollider>()->set_isTrigger(true);
    // A kinematic body lets the test move the soldier by hand while physics still notices the
    // contact.
    soldier->AddComponent<Rigidbody>()->isKinematic = true;
    Engine::MakeLive(soldier);
    // Moves 0.1 a frame from x = -3, so 60 steps would take the soldier through the pickup at 0
    // and out to x = 3. The loop stops on collection, and the Ref is tested before PickedUp is
    // called on it.
    for (int i = 0; i < 60 && pickup && !pickup->PickedUp(); ++i) {
        soldier->transform()->set_position(soldier->transform()->position() + glm::vec3(0.1f, 0, 0));
        Engine::Frame(kFrame);
    }
    // The pickup must still exist here, because it stays for 0.1 s after being collected and the
    // loop stops as soon as that happens.
    ASSERT_TRUE(static_cast<bool>(pickup));
    EXPECT_TRUE(pickup->PickedUp());
    Seconds(0.5);
    EXPECT_FALSE(static_cast<bool>(pickup));
    EXPECT_EQ(Coins() - before, 100);
}

}  // namespace
}  // namespace tt
