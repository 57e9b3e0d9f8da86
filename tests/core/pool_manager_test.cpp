// The pool manager takes back floors and projectiles when a level starts and leaves player
// units alone.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/pool/object_pool.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// Builds a live pool manager with one unit pool, one projectile pool and three floor pools, spawns
// a known number of clones from each, and broadcasts state changes to see which pools are emptied.
// The cases fill the pools through one helper and read the spawned and inactive counts afterwards.
// Floor clones hang under a separate level object, so they can die with it while the pools
// themselves live on under the manager's root.
constexpr const char* kClone = "PoolManagerTest.Clone";

class PoolManagerTest : public ProcessTest {
protected:
    void SetUp() override {
        Templates::Register(kClone, [] { return GameObject::Create("Clone"); });
        GameObject* root = GameObject::Create("PoolManager");
        pm = root->AddComponent<PoolManager>();
        // The pools are wired up before MakeLive, so the manager holds its full set by the time it
        // goes live.
        pm->PlayerUnitPool = units = MakePool(root, "Units");
        pm->ProjectilePool = projectiles = MakePool(root, "Projectiles");
        for (int band = 0; band < 3; ++band) {
            floors[band] = MakePool(root, "Floors" + std::to_string(band));
            pm->TowerFloorPool.emplace_back(floors[band]);
        }
        Engine::MakeLive(root);
        level = GameObject::CreateLive("Level");
    }
    static ObjectPool* MakePool(GameObject* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* pool = go->AddComponent<ObjectPool>();
        pool->templateName = kClone;
        return pool;
    }
    static void SpawnFrom(ObjectPool* pool, int n, Transform* parent) {
        for (int i = 0; i < n; ++i) pool->Spawn(glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    }
    void SpawnEverything() {
        SpawnFrom(units, 2, nullptr);
        SpawnFrom(projectiles, 3, nullptr);
        // Bands 0, 1 and 2 get 1, 2 and 3 clones, so a band that is skipped or mixed up with
        // another shows in the counts.
        for (int band = 0; band < 3; ++band) SpawnFrom(floors[band], band + 1, level->transform());
    }
    static void Broadcast(GameState next) {
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, next, GameState::Menu);
    }

    PoolManager* pm = nullptr;
    ObjectPool* units = nullptr;
    ObjectPool* projectiles = nullptr;
    ObjectPool* floors[3] = {};
    GameObject* level = nullptr;
};

TEST_F(PoolManagerTest, OnlyPreGameplayTakesBackFloorsAndProjectiles) {
    const GameState states[] = {
        GameState::SplashScreen, GameState::Settings,     GameState::PreGameplay,
        GameState::Gameplay,     GameState::PostGameplay, GameState::Pause,
        GameState::Menu,         GameState::GameOverWin,  GameState::GameOverLose,
    };
    for (GameState state : states) {
        SCOPED_TRACE(GameStateName(state));
        SpawnEverything();
        Broadcast(state);
        const bool emptied = state == GameState::PreGameplay;
        EXPECT_EQ(projectiles->CountSpawned(), emptied ? 0 : 3);
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ(floors[band]->CountSpawned(), emptied ? 0 : band + 1) << "band " << band;
        EXPECT_EQ(units->CountSpawned(), 2) << "player units return themselves";
        // Pools are emptied by hand after each state, because most states leave their clones out
        // and the next round expects exactly the starting counts again.
        for (ObjectPool* p : {units, projectiles, floors[0], floors[1], floors[2]}) p->DespawnAll();
    }
}

TEST_F(PoolManagerTest, FloorsOfADestroyedLevelAreSkipped) {
    SpawnEverything();
    GameObject::Destroy(level);
    // The frame lets the destruction finish before the broadcast, so the manager meets floor pools
    // whose clones are already gone.
    Engine::Frame(1.0 / 60.0);
    Broadcast(GameState::PreGameplay);
    for (int band = 0; band < 3; ++band) {
        EXPECT_EQ(floors[band]->CountSpawned(), 0);
        EXPECT_EQ(floors[band]->CountInactive(), 0) << "clones gone with their level are dropped";
    }
    // Projectiles were spawned without a parent, so they outlive the level and all 3 return to
    // their pool.
    EXPECT_EQ(projectiles->CountInactive(), 3);
}

TEST_F(PoolManagerTest, DisabledManagerDoesNotListen) {
    SpawnEverything();
    pm->set_enabled(false);
    Broadcast(GameState::PreGameplay);
    EXPECT_EQ(projectiles->CountSpawned(), 3);
    // Enabling must bring the listening back: the same broadcast now takes in the 3 projectiles
    // that the first one left out.
    pm->set_enabled(true);
    Broadcast(GameState::PreGameplay);
    EXPECT_EQ(projectiles->CountSpawned(), 0);
}

}  // namespace
}  // namespace tt
