#pragma once
// The hand-built gameplay scene the tower and unit tests share: the configuration assets at the
// code's defaults, the game and upgrade managers, a pool of soldiers wired into the pool
// manager, a level holding a castle and a spawner, and towers joined by paths. Each piece is
// built as the game's templates build it, so a test shows its fault on the smallest scene that
// has it; the test adds what it is about.
#include <string>

#include <glm/vec3.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/pool_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/pool/object_pool.h"
#include "tests/support/config_assets.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_path.h"
#include "units/enemy_spawner.h"
#include "units/player_unit.h"
#include "units/unit_movement.h"

namespace tt {

// A new object under `parent` at `localPosition`; live once its root is.
inline GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(localPosition);
    return go;
}

// A level root with a castle that starts empty and a spawner, under a level manager.
struct CastleLevel {
    GameObject* root = nullptr;
    Castle* castle = nullptr;
    EnemySpawner* spawner = nullptr;
    LevelManager* manager = nullptr;
};

class GameplayTest : public ProcessTest {
protected:
    // Installs the gameplay, assets, levels and upgrade assets at the code's defaults (the
    // members below point at them). The tutorial level and the only listed level are
    // `level`, registered here as an empty template, so starting play builds nothing a test did
    // not ask for.
    void InstallAssets(const char* level) {
        gameplay = InstallDefaultAsset<GameplayConfiguration>();
        assets = InstallDefaultAsset<AssetsConfiguration>();
        levels = InstallDefaultAsset<LevelsConfiguration>();
        levels->TutorialLevel = level;
        levels->AllLevels = {level};
        upgradeConfig = InstallDefaultAsset<UpgradeConfiguration>();
        Templates::Register(level, [name = std::string(level)] { return GameObject::Create(name); });
    }

    // A live "Managers" object with the game manager, the upgrade manager and then `Extra...`,
    // all woken together as in the main scene.
    template <class... Extra>
    GameObject* BuildManagers() {
        GameObject* managers = GameObject::Create("Managers");
        managers->AddComponent<GameManager>();
        managers->AddComponent<UpgradeManager>();
        (managers->AddComponent<Extra>(), ...);
        Engine::MakeLive(managers);
        return managers;
    }

    // Registers `name` as a soldier: a movement and a player unit, nothing to draw.
    static void RegisterSoldierTemplate(const char* name) {
        Templates::Register(name, [] {
            GameObject* go = GameObject::Create("Unit");
            go->AddComponent<UnitMovement>();
            go->AddComponent<PlayerUnit>();
            return go;
        });
    }

    // A live pool manager whose player-unit pool spawns `unitTemplate`.
    static ObjectPool* BuildUnitPool(const char* unitTemplate) {
        GameObject* pools = GameObject::Create("Pools");
        auto* manager = pools->AddComponent<PoolManager>();
        ObjectPool* pool = Child(pools, "UnitPool")->AddComponent<ObjectPool>();
        pool->templateName = unitTemplate;
        manager->PlayerUnitPool = pool;
        Engine::MakeLive(pools);
        return pool;
    }

    // A live level: the castle holds no soldiers at the start, so the tests count every one.
    static CastleLevel BuildCastleLevel() {
        CastleLevel level;
        level.root = GameObject::Create("Level");
        level.castle = Child(level.root, "Castle")->AddComponent<Castle>();
        level.castle->StartNumberOfUnits = 0;
        GameObject* spawner = Child(level.root, "Spawner");
        level.manager = level.root->AddComponent<LevelManager>();
        level.manager->Castle = level.castle;
        level.spawner = spawner->AddComponent<EnemySpawner>();
        level.manager->EnemySpawner = level.spawner;
        Engine::MakeLive(level.root);
        return level;
    }

    // A tower object under `parent` at `localPosition`; the caller adds what sits beside it.
    static Tower* AddTower(GameObject* parent, const std::string& name, glm::vec3 localPosition) {
        return Child(parent, name, localPosition)->AddComponent<Tower>();
    }

    // A tower path under `parent` whose curve runs straight from `from` to `to`, `lift` above
    // both (the towers must share `parent`).
    static TowerPath* AddTowerPath(GameObject* parent, const std::string& name, Tower* from, Tower* to,
                                   glm::vec3 lift = glm::vec3(0.0f)) {
        GameObject* go = Child(parent, name);
        go->AddComponent<BezierPathComponent>()->SetAnchors(
            {from->transform()->localPosition() + lift, to->transform()->localPosition() + lift});
        auto* path = go->AddComponent<TowerPath>();
        path->TowerFrom = from;
        path->TowerTo = to;
        return path;
    }

    GameplayConfiguration* gameplay = nullptr;  // the installed assets, for a test to change
    AssetsConfiguration* assets = nullptr;
    LevelsConfiguration* levels = nullptr;
    UpgradeConfiguration* upgradeConfig = nullptr;
};

}  // namespace tt
