/*
 * Turns level data into trees of game objects and registers one template per configured level, so
 * that a level's tree is built only when its template is asked for. Registration reads the level
 * files up front, and each template keeps its own data for later builds. A build places the castle
 * and the towers first, because tower paths look their ends up by name in the table those steps
 * fill. Enemy paths likewise come before the waves that point to them. The order of the tower
 * table carries over to the tower manager and decides which towers the tutorial uses.
 */
#include "scene/level_builder.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config_base.h"
#include "core/config_levels.h"
#include "core/level_manager.h"
#include "core/scene_constants.h"
#include "economy/perfect_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "scene/game_templates.h"
#include "scene/template_names.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "ui/tutorial_manager.h"
#include "units/enemy_spawner.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

GameObject* Child(GameObject* parent, std::string name) {
    GameObject* go = GameObject::Create(std::move(name));
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

// A template built under `parent` at a local position (the level root sits at the origin).
GameObject* BuildUnder(GameObject* parent, const char* templateName, std::string name, glm::vec3 position) {
    GameObject* go = Templates::Build(templateName);
    go->name = std::move(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(position);
    return go;
}

// The level's towers by name: the castle's tower under "Castle", the others under their own.
struct TowerTable {
    // Kept in insertion order, which Build copies into AllTowers; the castle's tower is entered
    // first and so has index 0.
    std::vector<std::pair<std::string, Tower*>> entries;
    // Exact match by linear search: the first of two equal names wins, and an unknown name gives
    // null.
    Tower* Find(const std::string& name) const {
        for (const auto& [n, t] : entries)
            if (n == name) return t;
        return nullptr;
    }
};

Castle* BuildCastle(GameObject* root, const LevelData& level, TowerTable& towers) {
    GameObject* go = BuildUnder(root, TemplateNames::CASTLE, TemplateNames::CASTLE, level.castlePosition);
    auto* castle = go->GetComponent<Castle>();
    castle->StartNumberOfUnits = level.castleStartUnits;
    castle->MaxNumberOfCreatedUntis = level.castleMaxUnits;
    // The tower is a part of the castle template, so it is fetched from the children and entered
    // under a fixed name that level paths can use as either end.
    towers.entries.emplace_back(LevelFiles::CASTLE_TOWER, go->GetComponentInChildren<Tower>(true));
    return castle;
}

void BuildTowers(GameObject* root, const LevelData& level, TowerTable& towers) {
    for (const LevelTowerData& t : level.towers) {
        // Every type other than TowerCanon gets the archers template.
        const char* templateName =
            t.type == TowerType::TowerCanon ? TemplateNames::TOWER_CANON : TemplateNames::TOWER_ARCHERS;
        GameObject* go = BuildUnder(root, templateName, t.name, t.position);
        towers.entries.emplace_back(t.name, go->GetComponent<Tower>());
    }
}

// Tower paths lie at the world origin, so their local points (which lines draw) are world points.
std::vector<Ref<TowerPath>> BuildTowerPaths(GameObject* root, const LevelData& level, const TowerTable& towers) {
    GameObject* holder = Child(root, "TowerPaths");
    std::vector<Ref<TowerPath>> paths;
    for (const LevelTowerPathData& p : level.towerPaths) {
        Tower* from = towers.Find(p.from);
        Tower* to = towers.Find(p.to);
        // The curve runs from tower to tower through the via points: two via points make four
        // anchors. Tower positions are read once, here, so the towers must already stand in their
        // places.
        std::vector<glm::vec3> anchors{from->transform()->position()};
        anchors.insert(anchors.end(), p.via.begin(), p.via.end());
        anchors.push_back(to->transform()->position());
        // Flattens the path onto the ground plane: an anchor at (2, 0.5, 3) becomes (2, 0, 3).
        for (glm::vec3& a : anchors) a.y = 0.0f;
        GameObject* go = Child(holder, "Path_" + p.from + "_" + p.to);
        auto* bezier = go->AddComponent<BezierPathComponent>();
        bezier->SetAnchors(anchors);
        auto* towerPath = go->AddComponent<TowerPath>();
        towerPath->TowerFrom = from;
        towerPath->TowerTo = to;
        towerPath->Path = bezier;
        towerPath->PerfectSpawnPointPercentageOnPath = p.perfectAt;
        go->look.ground = GroundKind::Footpath;
        paths.emplace_back(towerPath);
    }
    return paths;
}

// A trigger box on a layer that, among the game's layers, meets only units; the tag tells the stop
// zone from the attack zone.
void BuildZone(GameObject* parent, const char* name, const char* tag, const LevelZoneData& zone) {
    GameObject* go = Child(parent, name);
    go->tag = tag;
    go->layer = Layers::IGNORE_RAYCAST_INT;
    go->transform()->set_localPosition(zone.center);
    auto* box = go->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    box->set_size(zone.size);
}

// The castle's front: a solid wall right behind the attack zone. Enemies that walk on under
// physics press against it and stay inside the attack zone while they attack.
void BuildCastleWall(GameObject* parent, const LevelZoneData& attackZone) {
    constexpr float kDepth = 1.0f;
    GameObject* go = Child(parent, "CastleWall");
    // The layer matrix setup leaves the default layer alone, so the wall keeps the engine's
    // default contacts.
    go->layer = Layers::DEFAULT_INT;
    // The edge of the zone with the lower z. A zone centred at z -4 and 2 deep has its back at -5;
    // the wall's centre is then -5.5 and it fills -6 to -5, touching the zone without overlapping
    // it.
    const float back = attackZone.center.z - attackZone.size.z * 0.5f;
    go->transform()->set_localPosition({attackZone.center.x, attackZone.center.y, back - kDepth * 0.5f});
    go->AddComponent<BoxCollider>()->set_size({attackZone.size.x, attackZone.size.y, kDepth});
}

// Returns one path per entry of level.enemyPaths in the same order, so an index into one list is
// valid for the other. Unlike tower paths, the points keep their heights.
std::vector<Ref<BezierPathComponent>> BuildEnemyPaths(GameObject* parent, const LevelData& level) {
    GameObject* holder = Child(parent, "EnemyPaths");
    std::vector<Ref<BezierPathComponent>> paths;
    for (const LevelEnemyPathData& p : level.enemyPaths) {
        auto* bezier = Child(holder, "EnemyPath_" + p.name)->AddComponent<BezierPathComponent>();
        bezier->SetAnchors(p.points);
        paths.emplace_back(bezier);
    }
    return paths;
}

// Also fills `paths`, which Build passes as the level manager's own list, so the manager and the
// waves refer to the same path objects.
EnemySpawner* BuildSpawner(GameObject* root, const LevelData& level, std::vector<Ref<BezierPathComponent>>& paths) {
    GameObject* go = Child(root, "EnemySpawner");
    auto* spawner = go->AddComponent<EnemySpawner>();
    spawner->EnemySpawnPoint = Child(go, "SpawnPoint")->transform();
    paths = BuildEnemyPaths(go, level);
    BuildZone(go, "StopZone", Tags::STOP, level.stopZone);
    BuildZone(go, "AttackZone", Tags::ATTACK, level.attackZone);
    BuildCastleWall(go, level.attackZone);
    for (const LevelWaveData& w : level.waves) {
        // Finds the wave's path by name: with paths "left" and "right", a wave on "right" stops at
        // index 1 and takes paths[1]. Several waves may share a path.
        std::size_t index = 0;
        while (level.enemyPaths[index].name != w.path) ++index;
        spawner->AllWaves.push_back(WavePathData{EnemyWaveSO::Load(w.wave), paths[index]});
    }
    return spawner;
}

}  // namespace

GameObject* LevelBuilder::Build(const LevelData& level, bool tutorial) {
    GameObject* root = GameObject::Create(level.name);
    auto* levelManager = root->AddComponent<LevelManager>();
    auto* towerManager = root->AddComponent<TowerManager>();
    TowerTable towers;
    levelManager->Castle = BuildCastle(root, level, towers);
    BuildTowers(root, level, towers);
    // Runs once the table is complete, so the castle's tower comes first and the others follow in
    // level order.
    for (const auto& [name, tower] : towers.entries) towerManager->AllTowers.emplace_back(tower);
    towerManager->AllTowerPaths = BuildTowerPaths(root, level, towers);
    levelManager->EnemySpawner = BuildSpawner(root, level, levelManager->allEnemyPaths);
    // The overlay needs two towers, the castle's and the first one of the level; a level with the
    // castle alone gets none.
    if (tutorial && towerManager->AllTowers.size() > 1)
        BuildTutorialOverlay(root->transform(), towerManager->AllTowers[0].get(), towerManager->AllTowers[1].get(),
                             levelManager->EnemySpawner.get());
    root->AddComponent<PerfectController>();
    levelManager->TowerMaterial = level.towerMaterial;
    levelManager->GroundMaterial = level.groundMaterial;
    return root;
}

void LevelBuilder::Register(LevelData level, bool tutorial) {
    // Shared and const: copies of the builder below use the same data, and repeated builds start
    // from the same unchanged level.
    auto data = std::make_shared<const LevelData>(std::move(level));
    // The template goes by the name inside the level data. The lambda captures by value because it
    // outlives this call.
    Templates::Register(data->name, [data, tutorial] { return Build(*data, tutorial); });
}

void LevelBuilder::RegisterLevels() {
    const LevelsConfiguration* config = LevelsConfiguration::instance();
    std::vector<std::string> names{config->TutorialLevel};
    names.insert(names.end(), config->AllLevels.begin(), config->AllLevels.end());
    names.insert(names.end(), config->LoopLevels.begin(), config->LoopLevels.end());
    std::set<std::string> done;
    for (const std::string& name : names) {
        // A level may stand in several lists but is read and registered once: tutorial "A", all
        // "A", "B" and loop "B" give just A and B. An empty tutorial name is skipped here too.
        if (name.empty() || !done.insert(name).second) continue;
        try {
            // The tutorial flag follows the name, not the list it came from.
            Register(LevelFiles::Read(LevelFiles::LevelPath(name)), name == config->TutorialLevel);
        } catch (const ContentError& e) {
            // The first unreadable level ends the registration as a configuration error; levels
            // before it stay registered.
            throw ConfigError(e);
        }
    }
}

}  // namespace tt
