#pragma once
// A whole game run inside this process, set up as `towertide --headless --bot` sets it up (a
// content tree, an empty data folder, a seed, a bot), for the long-run and overload checks and
// for the frame-cost benchmarks; and a census of what the scene holds at a given frame.
//
// What must stay true:
// - StartRun leaves nothing of an earlier run behind: every singleton the game caches (the
//   configuration assets, the wave assets, the layer matrix, input, recording) is reset first,
//   so two runs with the same options play the same frames.
// - The census only reads; taking one never changes what the next frame does.
// - WriteOverloadContent never touches the tree it copies from.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "economy/perfect.h"
#include "platform/engine/engine.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/pool/object_pool.h"
#include "scene/game_setup.h"
#include "towers/projectile.h"
#include "towers/tower.h"
#include "ui/hud_builder.h"
#include "units/enemy_spawner.h"
#include "units/enemy_wave.h"
#include "units/player_unit.h"

namespace tt::gamerun {

// The headless runner's fixed frame.
constexpr double kFrameSeconds = 1.0 / 60.0;

struct RunOptions {
    std::string contentDir;    // the content tree the run reads (`--content`)
    std::string dataDir;       // where the save file goes; an empty folder
    uint64_t seed = 1;         // `--seed`
    std::optional<int> level;  // `--level`: a fresh record at this level
    BotStrategy strategy = BotStrategy::Greedy;
    bool withBot = true;   // false: nothing taps, the run stays on the menu
    int levelsToPlay = 0;  // `--levels`: the bot asks to quit after that many; 0 never
};

// Everything the game keeps in process-wide singletons, back to a fresh start: the engine's
// reset takes every service with it.
inline void ResetProcess() { Engine::ResetForTesting(); }

// Starts a run and loads the main scene; the bot (nullptr without one) plays from the next frame
// on. Content that cannot start the game throws ContentError, as the program stops on it.
inline BotPlayer* StartRun(const RunOptions& o) {
    ResetProcess();
    Paths::SetPersistentDataPath(o.dataDir);
    Paths::SetContentPath(o.contentDir);
    Random::InitState(o.seed);
    RegisterGame();
    Configuration::ValidateAll();
    EnemyWaveSO::ValidateAll();
    if (o.level) {
        PlayerProgress fresh;
        fresh.Level = *o.level;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
    }
    BotPlayer* bot = o.withBot ? BotPlayer::Install(o.strategy, o.levelsToPlay) : nullptr;
    if (!Engine::LoadSceneNow(Scenes::MAIN)) throw std::runtime_error("the main scene did not load");
    return bot;
}

// Ends the run as the program does at exit and forgets its singletons.
inline void EndRun() {
    Engine::SendApplicationQuit();
    Engine::Shutdown();
    ResetProcess();
}

inline void Frame() { Engine::Frame(kFrameSeconds); }

inline GameState State() {
    GameManager* gm = Engine::FindObjectOfType<GameManager>();
    return gm ? gm->gameState() : GameState::SplashScreen;
}

// ---- census --------------------------------------------------------------------------------

struct PoolSize {
    std::string name;     // the pool's scene object
    int initialSize = 0;  // clones it was built with
    int spawned = 0;      // handed out and alive
    int reserve = 0;      // inactive clones kept for later
    int total() const { return spawned + reserve; }
};

struct Census {
    size_t sceneObjects = 0;        // every live scene object
    size_t levelObjects = 0;        // the current level's hierarchy
    size_t hudObjects = 0;          // the gameplay display, whose wave bar follows the level's waves
    size_t reserveObjects = 0;      // the pools' reserve clones, with their children
    size_t timedObjects = 0;        // bonus pickups and loose projectiles: they remove themselves
    size_t engineObjects = 0;       // every object of the engine's table (components, transforms too)
    size_t timedEngineObjects = 0;  // the part of engineObjects that timedObjects hold
    size_t levelWaves = 0;          // waves of the current level, loop waves included
    int enemiesAlive = 0;           // enemies the spawner counts as alive
    int soldiersWalking = 0;        // player units out of the pool
    int soldiersInTowers = 0;       // units inside the level's towers, the castle's included
    int projectilesFlying = 0;      // projectiles still on their way
    int projectiles = 0;            // flying ones and those stuck or waiting to be destroyed
    std::vector<PoolSize> pools;

    // The scene without the level, the display, the pools' reserves and what removes itself on a
    // timer: what must come back to the same count after every level.
    size_t settledObjects() const { return sceneObjects - levelObjects - hudObjects - reserveObjects - timedObjects; }
    // The engine's table without what removes itself on a timer.
    size_t settledEngineObjects() const { return engineObjects - timedEngineObjects; }
    int soldiers() const { return soldiersWalking + soldiersInTowers; }
    int largestPool() const {
        int n = 0;
        for (const PoolSize& p : pools) n = std::max(n, p.total());
        return n;
    }
};

inline size_t CountTree(const GameObject* go) {
    size_t n = 1;
    for (const Transform* child : go->transform()->children()) n += CountTree(child->gameObject());
    return n;
}

// Engine objects of a hierarchy: each scene object, its transform and its components.
inline size_t CountEngineObjects(const GameObject* go) {
    size_t n = 2 + go->components().size();
    for (const Transform* child : go->transform()->children()) n += CountEngineObjects(child->gameObject());
    return n;
}

inline size_t CountReserveTrees(const ObjectPool* pool) {
    size_t n = 0;
    for (const Transform* child : pool->transform()->children())
        if (pool->IsInReserve(child->gameObject())) n += CountTree(child->gameObject());
    return n;
}

inline bool RemovesItself(const GameObject* root) {
    return root->GetComponent<Perfect>() || root->GetComponent<Projectile>();
}

inline void CountRoots(Census& c) {
    for (GameObject* root : Engine::Roots()) {
        if (GameplayHudView(root)) c.hudObjects += CountTree(root);
        if (RemovesItself(root)) {
            c.timedObjects += CountTree(root);
            c.timedEngineObjects += CountEngineObjects(root);
        }
    }
}

inline void CountPools(Census& c) {
    for (ObjectPool* pool : Engine::FindObjectsOfType<ObjectPool>(true)) {
        c.pools.push_back({pool->gameObject()->name, pool->initialSize, pool->CountSpawned(), pool->CountInactive()});
        c.reserveObjects += CountReserveTrees(pool);
    }
}

inline void CountPlay(Census& c, LevelManager* level) {
    c.soldiersWalking = static_cast<int>(Engine::FindObjectsOfType<PlayerUnit>().size());
    for (Projectile* p : Engine::FindObjectsOfType<Projectile>()) {
        ++c.projectiles;
        if (p->enabled()) ++c.projectilesFlying;
    }
    if (!level) return;
    for (Tower* t : level->GetComponentsInChildren<Tower>()) c.soldiersInTowers += t->NumberOfUnitsInside;
    if (EnemySpawner* spawner = level->EnemySpawner.get()) {
        c.enemiesAlive = static_cast<int>(spawner->AllEnemies().size());
        c.levelWaves = spawner->AllWaves.size();
    }
}

inline Census TakeCensus() {
    Census c;
    c.sceneObjects = Engine::SceneObjectCount();
    c.engineObjects = detail::LiveObjectCount();
    GameManager* gm = Engine::FindObjectOfType<GameManager>();
    if (gm && gm->currentLevelObject()) c.levelObjects = CountTree(gm->currentLevelObject());
    CountRoots(c);
    CountPools(c);
    CountPlay(c, gm ? gm->currentLevelManager.get() : nullptr);
    return c;
}

// ---- process memory ------------------------------------------------------------------------

// Resident set size of this process in bytes (/proc/self/statm); 0 where it cannot be read.
inline uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// ---- the overload content tree -------------------------------------------------------------

// How much heavier the overload level is than the level it is made from.
struct OverloadFactors {
    int enemies = 10;   // enemies per wave; their gaps shrink as much, so waves last as long
    int soldiers = 10;  // the castle's starting and most units, and its production rate
    // Shots per second per unit inside a tower. A tower's rate is per soldier, so ten times the
    // soldiers already make the towers fire about ten times the shots of the shipped level as the
    // bot plays it; a factor above 1 multiplies on top of that.
    float fireRate = 1.0f;
};

inline nlohmann::ordered_json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return nlohmann::ordered_json::parse(in);
}

inline void WriteJson(const std::filesystem::path& p, const nlohmann::ordered_json& j) {
    std::ofstream out(p, std::ios::trunc);
    out << j.dump(2) << '\n';
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// The wave asset with `factor` times the enemies, released `factor` times as fast.
inline nlohmann::ordered_json HeavierWave(nlohmann::ordered_json wave, int factor) {
    wave["NumberOfEnemies"] = wave.value("NumberOfEnemies", 10) * factor;
    wave["EnemyDelay"] = wave.value("EnemyDelay", 0.3) / factor;
    wave["EnemyDelayVariation"] = wave.value("EnemyDelayVariation", 0.2) / factor;
    return wave;
}

// Copies the content tree `from` to `to` (which must not exist yet) and makes the level at
// `levelIndex` of the level list heavier by `f`: its waves get their own heavier wave files, its
// castle starts with and makes more units, and the gameplay configuration produces units and
// fires faster (those two knobs apply to every level of the copy). Returns the level's name.
inline std::string WriteOverloadContent(const std::filesystem::path& from, const std::filesystem::path& to,
                                        int levelIndex, const OverloadFactors& f) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive);
    const auto levels = ReadJson(to / "_Configuration" / "LevelsConfiguration.json");
    const std::string name = levels.at("AllLevels").at(static_cast<size_t>(levelIndex)).get<std::string>();

    const fs::path levelFile = to / "levels" / (name + ".json");
    auto level = ReadJson(levelFile);
    auto& castle = level["castle"];
    castle["startUnits"] = castle.value("startUnits", 20) * f.soldiers;
    castle["maxUnits"] = castle.value("maxUnits", 100) * f.soldiers;
    for (auto& w : level.at("waves")) {
        const std::string wave = w.at("wave").get<std::string>();
        const std::string heavy = wave + "_Overload";
        const fs::path heavyFile = to / "waves" / (heavy + ".json");
        if (!fs::exists(heavyFile))
            WriteJson(heavyFile, HeavierWave(ReadJson(to / "waves" / (wave + ".json")), f.enemies));
        w["wave"] = heavy;
    }
    WriteJson(levelFile, level);

    const fs::path gameplayFile = to / "_Configuration" / "GameplayConfiguration.json";
    auto gameplay = ReadJson(gameplayFile);
    gameplay["PlayerUnitsProductionRate"] = gameplay.value("PlayerUnitsProductionRate", 1.0) * f.soldiers;
    gameplay["TowerBaseFireRate"] = gameplay.value("TowerBaseFireRate", 1.0) * f.fireRate;
    WriteJson(gameplayFile, gameplay);
    return name;
}

// The shipped content tree of this checkout, beside the folder of this file.
inline std::string ShippedContent() {
#ifdef TT_SOURCE_DIR
    return std::string(TT_SOURCE_DIR) + "/content";
#else
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "content").string();
#endif
}

// A new empty folder under the system's temporary folder; removed by the caller.
inline std::string NewTempDir(const char* prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    return tmpl;
}

}  // namespace tt::gamerun
