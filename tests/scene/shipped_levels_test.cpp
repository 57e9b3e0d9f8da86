#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "scene/game_setup.h"
#include "scene/level_file.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/enemy_wave.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// An enemy's body as the range spheres see it: a capsule standing on the ground.
struct EnemyBody {
    float radius = 0.0f;  // of the capsule, scaled with the figure
    float height = 0.0f;  // end caps included, scaled with the figure
};

EnemyBody BodyOf(const std::string& enemyTemplate) {
    GameObject* enemy = Templates::Build(enemyTemplate);
    const CapsuleCollider* capsule = enemy ? enemy->GetComponent<CapsuleCollider>() : nullptr;
    EnemyBody body;
    if (capsule) {
        const float scale = enemy->transform()->localScale().x;
        body = {capsule->radius() * scale, capsule->height() * scale};
    }
    if (enemy) GameObject::DestroyImmediate(enemy);
    return body;
}

// Where an attacker of one wave stands at the castle.
struct AttackSpot {
    std::string wave;  // the wave's enemy template
    std::string road;  // the road it came by
    EnemyBody body;
    glm::vec3 at;  // the foot of its body
};

// An enemy walks its road, shifted across it by its lane, until its body first touches the stop
// zone; from there it goes straight towards -z until the castle wall, at the back of the attack
// zone, holds it. It attacks from that spot until it dies. Sampled for lanes across the road's
// width, for every enemy kind on every road the level's waves send it by.
std::vector<AttackSpot> AttackSpots(const LevelData& data, const LevelManager& level) {
    constexpr float kStep = 0.02f;  // along the road; less than one frame's walk
    constexpr int kLanes = 9;
    const float width = GameplayConfiguration::instance()->EnemyPathWidth;
    const float stopFront = data.stopZone.center.z + data.stopZone.size.z * 0.5f;
    const float stopHalfWidth = data.stopZone.size.x * 0.5f;
    const float wallFront = data.attackZone.center.z - data.attackZone.size.z * 0.5f;
    std::vector<AttackSpot> spots;
    std::set<std::pair<std::string, const BezierPathComponent*>> seen;
    for (const WavePathData& wave : level.EnemySpawner->AllWaves) {
        if (!seen.insert({wave.Wave->EnemyPrefab, wave.Path.get()}).second) continue;
        const EnemyBody body = BodyOf(wave.Wave->EnemyPrefab);
        const BezierPath& road = wave.Path->path();
        for (int i = 0; i < kLanes; ++i) {
            const float lane = -width + 2.0f * width * static_cast<float>(i) / (kLanes - 1);
            for (float d = 0.0f; d <= road.Length(); d += kStep) {
                const glm::quat facing =
                    road.GetRotationAtDistance(d, EndOfPathInstruction::Stop) * FigureTurnOnPath(true);
                const glm::vec3 p =
                    road.GetPointAtDistance(d, EndOfPathInstruction::Stop) + facing * glm::vec3(lane, 0.0f, 0.0f);
                if (p.z - body.radius > stopFront ||
                    std::abs(p.x - data.stopZone.center.x) > stopHalfWidth + body.radius)
                    continue;
                spots.push_back({wave.Wave->EnemyPrefab, wave.Path->gameObject()->name, body,
                                 glm::vec3(p.x, 0.0f, wallFront + body.radius)});
                break;
            }
        }
    }
    return spots;
}

// How far the body at `spot` reaches into the range sphere around `centre` (negative: outside).
float DepthInRange(const AttackSpot& spot, const glm::vec3& centre, float range) {
    const float r = spot.body.radius;
    const float axisY = std::clamp(centre.y, spot.at.y + r, spot.at.y + std::max(r, spot.body.height - r));
    const glm::vec3 nearest(spot.at.x, axisY, spot.at.z);
    return range + r - glm::length(centre - nearest);
}

// The towers that shoot (the castle's own tower does not) and that the castle reaches through
// the paths, directly or across other towers, so that the player can send soldiers into them.
std::vector<const Tower*> ShootingTowersTheCastleReaches(const TowerManager& towers) {
    std::set<const Tower*> reached;
    std::deque<const Tower*> next;
    for (const Ref<Tower>& t : towers.AllTowers)
        if (t->TowerType == TowerType::TowerCastle && reached.insert(t.get()).second) next.push_back(t.get());
    while (!next.empty()) {
        const Tower* from = next.front();
        next.pop_front();
        for (const Ref<TowerPath>& p : towers.AllTowerPaths) {
            const Tower* other = p->TowerFrom.get() == from ? p->TowerTo.get()
                                 : p->TowerTo.get() == from ? p->TowerFrom.get()
                                                            : nullptr;
            if (other && reached.insert(other).second) next.push_back(other);
        }
    }
    std::vector<const Tower*> shooting;
    for (const Tower* t : reached)
        if (t->gameObject()->GetComponentInChildren<TowerAttack>(true)) shooting.push_back(t);
    return shooting;
}

class ShippedLevelsTest : public ProcessTest {
protected:
    void SetUp() override { RegisterGame(); }
    // The tutorial first, then the ordered list.
    static std::vector<std::string> LevelNames() {
        const LevelsConfiguration* config = LevelsConfiguration::instance();
        std::vector<std::string> names{config->TutorialLevel};
        names.insert(names.end(), config->AllLevels.begin(), config->AllLevels.end());
        return names;
    }
    // The tutorial, the ordered list, then the replayed list.
    static std::vector<std::string> LevelNamesWithLoop() {
        std::vector<std::string> names = LevelNames();
        const std::vector<std::string>& loop = LevelsConfiguration::instance()->LoopLevels;
        names.insert(names.end(), loop.begin(), loop.end());
        return names;
    }
    static LevelData Read(const std::string& name) { return LevelFiles::Read(LevelFiles::LevelPath(name)); }
    static nlohmann::json ReadJson(const std::string& name) {
        std::ifstream in(LevelFiles::LevelPath(name));
        return nlohmann::json::parse(in);
    }
    // The Main scene with the saved progress at `level`, after its first frames.
    static void PlayScene(int level) {
        Engine::ResetForTesting();
        PlayerProgress p;
        p.Level = level;
        PlayerProgressHelper::SavePlayerProgress(&p);
        Engine::LoadSceneNow(Scenes::MAIN);
        for (int i = 0; i < 2; ++i) Engine::Frame(kFrame);
    }
};

TEST_F(ShippedLevelsTest, EveryListedLevelPassesTheChecksAndBuildsWhatItsFileLists) {
    for (const std::string& name : LevelNamesWithLoop()) {
        SCOPED_TRACE(name);
        LevelData data;
        ASSERT_NO_THROW(data = Read(name));
        GameObject* root = Templates::Build(name);
        ASSERT_NE(root, nullptr);
        auto* level = root->GetComponent<LevelManager>();
        auto* towers = root->GetComponent<TowerManager>();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(towers, nullptr);
        EXPECT_EQ(towers->AllTowers.size(), data.towers.size() + 1) << "the castle tower comes first";
        EXPECT_EQ(towers->AllTowerPaths.size(), data.towerPaths.size());
        EXPECT_EQ(level->allEnemyPaths.size(), data.enemyPaths.size());
        ASSERT_TRUE(level->EnemySpawner);
        ASSERT_EQ(level->EnemySpawner->AllWaves.size(), data.waves.size());
        for (const WavePathData& w : level->EnemySpawner->AllWaves) {
            ASSERT_TRUE(w.Wave);
            EXPECT_TRUE(Templates::Exists(w.Wave->EnemyPrefab)) << w.Wave->name;
            EXPECT_TRUE(w.Path);
        }
        GameObject::DestroyImmediate(root);
    }
}

// Past the end of the list the game replays the levels from LoopStartIndex on, in order, and
// the loop entry for level L is LoopLevels[(LoopStartIndex + L) mod count]. Each replayed file
// must keep the map of the level it stands for (a map edited in one file only makes the loop
// play a different island) and keep that level's waves in their order, adding harder ones.
TEST_F(ShippedLevelsTest, LoopLevelsReplayTheMapsFromTheLoopStartWithExtraWaves) {
    const LevelsConfiguration* config = LevelsConfiguration::instance();
    const std::size_t start = static_cast<std::size_t>(config->LoopStartIndex);
    ASSERT_LT(start, config->AllLevels.size());
    ASSERT_EQ(config->LoopLevels.size(), config->AllLevels.size() - start);
    for (std::size_t i = 0; i < config->LoopLevels.size(); ++i) {
        const std::string& loopName = config->LoopLevels[i];
        const std::string& playedName = config->AllLevels[start + i];
        SCOPED_TRACE(loopName + " replays " + playedName);
        nlohmann::json loop = ReadJson(loopName);
        nlohmann::json played = ReadJson(playedName);
        const nlohmann::json loopWaves = loop["waves"];
        const nlohmann::json playedWaves = played["waves"];
        loop.erase("waves");
        played.erase("waves");
        EXPECT_EQ(loop, played) << "the map differs";
        // The replayed waves, in order, within the loop's list.
        std::size_t next = 0;
        for (const nlohmann::json& w : loopWaves)
            if (next < playedWaves.size() && w == playedWaves[next]) ++next;
        EXPECT_EQ(next, playedWaves.size()) << "a wave of the replayed level is missing or out of order";
        EXPECT_GT(loopWaves.size(), playedWaves.size()) << "the loop adds no wave";
    }
}

TEST_F(ShippedLevelsTest, TutorialIsTheCastleOneTowerOneRoadAndOneSmallWave) {
    const LevelData tutorial = Read(LevelsConfiguration::instance()->TutorialLevel);
    EXPECT_EQ(tutorial.towers.size(), 1u);
    EXPECT_EQ(tutorial.enemyPaths.size(), 1u);
    ASSERT_EQ(tutorial.waves.size(), 1u);
    EXPECT_LE(EnemyWaveSO::Load(tutorial.waves[0].wave)->NumberOfEnemies, 5);
}

// The list grows in towers, paths and waves from two of each to seven towers and eight waves.
TEST_F(ShippedLevelsTest, LevelsGrowAlongTheList) {
    std::vector<LevelData> levels;
    for (const std::string& name : LevelsConfiguration::instance()->AllLevels) levels.push_back(Read(name));
    ASSERT_EQ(levels.size(), 12u);
    EXPECT_EQ(levels.front().towers.size(), 2u);
    EXPECT_EQ(levels.front().waves.size(), 2u);
    EXPECT_GE(levels.back().towers.size(), 7u);
    EXPECT_GE(levels.back().waves.size(), 8u);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].name);
        EXPECT_GE(levels[i].towers.size(), levels[i - 1].towers.size());
        EXPECT_GE(levels[i].towerPaths.size(), levels[i - 1].towerPaths.size());
        EXPECT_GE(levels[i].waves.size(), levels[i - 1].waves.size());
    }
}

TEST_F(ShippedLevelsTest, EveryLevelHasATowerLayoutAndRoadsOfItsOwn) {
    std::vector<std::pair<std::string, std::set<std::pair<float, float>>>> towerLayouts, roadLayouts;
    for (const std::string& name : LevelNames()) {
        const LevelData data = Read(name);
        std::set<std::pair<float, float>> towers, roads;
        for (const LevelTowerData& t : data.towers) towers.insert({t.position.x, t.position.z});
        for (const LevelEnemyPathData& p : data.enemyPaths)
            for (const glm::vec3& q : p.points) roads.insert({q.x, q.z});
        for (const auto& [other, layout] : towerLayouts) EXPECT_NE(layout, towers) << name << " and " << other;
        for (const auto& [other, layout] : roadLayouts) EXPECT_NE(layout, roads) << name << " and " << other;
        towerLayouts.emplace_back(name, towers);
        roadLayouts.emplace_back(name, roads);
    }
}

// The game manager instantiates each level; the level introduces its castle and spawner and the
// castle fills its own tower.
TEST_F(ShippedLevelsTest, GameManagerLoadsEachLevelWithItsCastleAndSpawnerWired) {
    const std::vector<std::string> names = LevelNames();
    for (int level = -1; level + 1 < static_cast<int>(names.size()); ++level) {
        SCOPED_TRACE(level);
        LogCapture log;
        PlayScene(level);
        GameManager* gm = GameManager::instance();
        GameObject* root = gm->currentLevelObject();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name, names[static_cast<size_t>(level + 1)]);
        LevelManager* manager = gm->currentLevelManager.get();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager, root->GetComponent<LevelManager>());
        EXPECT_FALSE(log.Contains("No Castle found!"));
        EXPECT_FALSE(log.Contains("No EnemySpawner found!"));
        ASSERT_TRUE(manager->Castle);
        ASSERT_TRUE(manager->Castle->CastleTower);
        EXPECT_EQ(manager->Castle->CastleTower->TowerType, TowerType::TowerCastle);
        EXPECT_EQ(manager->Castle->CastleTower->NumberOfUnitsInside, manager->Castle->StartNumberOfUnits);
        EXPECT_TRUE(manager->EnemySpawner);
        for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

// An attacker that no tower reaches can never be killed: once one is at the castle the level
// cannot be won, whatever the player does. So every spot an attacker can stand on lies inside the
// range of a shooting tower the castle reaches by its paths, with the body a little more than
// touching the range (the sphere trigger sees it from the first touch on), so that a tower
// moved by a hair or an enemy shoved at the wall does not drop out.
TEST_F(ShippedLevelsTest, EveryAttackerAtTheCastleIsInRangeOfATowerThePlayerCanMan) {
    constexpr float kMargin = 0.1f;  // world units the body must reach into the range
    const float range = GameplayConfiguration::instance()->TowerAttackRange;
    for (const std::string& name : LevelNamesWithLoop()) {
        SCOPED_TRACE(name);
        const LevelData data = Read(name);
        GameObject* root = Templates::Build(name);
        ASSERT_NE(root, nullptr);
        std::vector<glm::vec3> ranges;
        for (const Tower* t : ShootingTowersTheCastleReaches(*root->GetComponent<TowerManager>()))
            ranges.push_back(t->gameObject()->GetComponentInChildren<TowerAttack>(true)->transform()->position());
        const std::vector<AttackSpot> spots = AttackSpots(data, *root->GetComponent<LevelManager>());
        EXPECT_FALSE(spots.empty()) << "no road meets the stop zone";
        std::string unreached;
        for (const AttackSpot& spot : spots) {
            float deepest = -std::numeric_limits<float>::infinity();
            for (const glm::vec3& centre : ranges) deepest = std::max(deepest, DepthInRange(spot, centre, range));
            if (deepest < kMargin)
                unreached += "\n  " + spot.wave + " of " + spot.road + " at x " + std::to_string(spot.at.x) + ", z " +
                             std::to_string(spot.at.z) + ": reaches " + std::to_string(deepest) + " into a range";
        }
        EXPECT_TRUE(unreached.empty()) << "attackers no tower reaches (range " << range << "):" << unreached;
        GameObject::DestroyImmediate(root);
    }
}

// One enemy on every road of every level: each leaves its road at the stop zone and reaches the
// attack zone, through the real templates, zones and layer matrix.
TEST_F(ShippedLevelsTest, EnemiesOfEveryRoadLeaveItAtTheStopZoneAndReachTheAttackZone) {
    constexpr float kTestSpeed = 8.0f;  // world units per second; keeps the walk short
    constexpr int kMaxFrames = 60 * 20;
    const std::vector<std::string> names = LevelNames();
    for (int level = -1; level + 1 < static_cast<int>(names.size()); ++level) {
        SCOPED_TRACE(names[static_cast<size_t>(level + 1)]);
        PlayScene(level);
        LevelManager* manager = GameManager::instance()->currentLevelManager.get();
        ASSERT_NE(manager, nullptr);
        EnemySpawner* spawner = manager->EnemySpawner.get();
        std::vector<Ref<EnemyUnit>> enemies;
        for (const Ref<BezierPathComponent>& road : manager->allEnemyPaths) {
            spawner->SpawnUnit(spawner->AllWaves.front(), road);
            EnemyUnit* enemy = spawner->AllEnemies().back().get();
            enemy->GetComponent<UnitMovement>()->speed = kTestSpeed;
            enemies.emplace_back(enemy);
        }
        auto allAttacking = [&] {
            for (const Ref<EnemyUnit>& e : enemies)
                if (!e || !e->IsAttacking) return false;
            return true;
        };
        for (int frame = 0; frame < kMaxFrames && !allAttacking(); ++frame) Engine::Frame(kFrame);
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(enemies[i]);
            EXPECT_TRUE(enemies[i]->GetComponent<UnitMovement>()->GoByPhysics());
            EXPECT_TRUE(enemies[i]->IsAttacking);
        }
        EXPECT_EQ(manager->Castle->NumberOfAttackers(), static_cast<int>(enemies.size()));
    }
}

}  // namespace
}  // namespace tt
