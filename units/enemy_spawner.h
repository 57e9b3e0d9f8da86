#pragma once
// EnemySpawner releases a level's enemy waves and decides the end of the level. A wave is a
// number of enemies of one template walking one path with a short randomised gap; the next wave
// starts once a random share of the current one has been released, so waves overlap. In loop
// play (past the end of the level list) runner waves and a final boss wave are added and the
// waves are spread over the level's enemy paths. When every wave has been released and the last
// enemy has died, a burst of bonus coins flies and, two seconds later, the win is reported.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"
#include "units/enemy_wave.h"

namespace tt {

class BezierPathComponent;
class EnemyUnit;

// One wave of a level: which kind of wave, on which path.
struct WavePathData {
    // The wave asset (shared with other levels, or a copy made for this level).
    std::shared_ptr<EnemyWaveSO> Wave;
    // The path its enemies walk.
    Ref<BezierPathComponent> Path;
};

class EnemySpawner : public Component {
public:
    // The level's waves in release order; set by the level before it goes live.
    std::vector<WavePathData> AllWaves;

private:
    // Index of the most recently started wave; -1 right before the first one starts.
    int currentWave = 0;

public:
    // Parent of every enemy object; moved to (0, 0, 100) at creation.
    Ref<Transform> EnemySpawnPoint;

private:
    // Enemies counted as alive for the end of the level; a dead enemy leaves at once.
    std::vector<Ref<EnemyUnit>> allEnemies;
    // Every wave has been started and the last one has reached its next-wave point.
    bool allWavesReleased = false;
    // Waves that have started and not yet released all their enemies.
    int spawningInProgressCount = 0;

public:
    // How many times the player has gone through the whole level list; set by AddBossWave.
    int LoopCount = 0;

private:
    // Rotating offset into randomPaths (loop play only).
    int randomPathOffset = 0;
    // The level's enemy paths in shuffled order (loop play only); the same order as the level
    // manager's list, which is shuffled in place so that the HUD's alerts keep matching it.
    std::vector<Ref<BezierPathComponent>> randomPaths;

public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Loop play: sets LoopCount from the progress level and adds the runner and boss waves.
    // Called once by the level at its first frame, before the wave bar is built.
    void AddBossWave();
    // The tutorial level does not start by itself; the tutorial starts its waves with this.
    void StartTutorialWave();
    // Starts the wave after the current one, or marks every wave released.
    void StartNextWave();
    // The timed sequence of the wave at currentWave (taken when it starts).
    Sequence SpawnWave();
    // One enemy of the wave's template under EnemySpawnPoint, started on `path`.
    void SpawnUnit(const WavePathData& wavePathData, const Ref<BezierPathComponent>& path);
    // Enemies counted as alive now (those destroyed with the level dropped first).
    int LiveEnemies();
    // Every dying enemy reports here; the last one of the level ends it.
    void RemoveAndDestroyEnemyUnit(EnemyUnit* enemyUnit);
    // Reports the win when every wave is released and no enemy is left.
    void CheckLevelEnd();

    // Read-only views of the spawner's state (the HUD, the tutorial, tests).
    int CurrentWave() const { return currentWave; }
    bool AllWavesReleased() const { return allWavesReleased; }
    int SpawningInProgressCount() const { return spawningInProgressCount; }
    const std::vector<Ref<EnemyUnit>>& AllEnemies() const { return allEnemies; }
    int RandomPathOffset() const { return randomPathOffset; }
    const std::vector<Ref<BezierPathComponent>>& RandomPaths() const { return randomPaths; }

    // Seconds between the last enemy's death and the win report (unscaled time).
    static constexpr float kLevelEndDelay = 2.0f;
    // Seconds between two coins of the last enemy's bonus burst.
    static constexpr float kBonusCoinInterval = 0.03f;
    // Seconds a dead enemy's body stays before it is destroyed.
    static constexpr float kBodyLifetime = 1.0f;
    // Enemies alive at once, at most; a wave waits at the cap until some die. The overload run
    // (ten times the enemies of level index 11, released ten times as fast) peaks at 239 alive,
    // where a whole simulation frame takes 0.49 ms on average and 1.8 ms at worst against its
    // 10 ms goal, and the physics step is measured with 750 enemies: 250 stays inside both.
    static constexpr int kMaxLiveEnemies = 250;

private:
    // Hears "PostGameStateChange" while enabled.
    static const StateListener<EnemySpawner> kStateListener;
    void OnGameStateChanged(GameState newState, GameState previousState);
    // The path a wave walks: its own, or in loop play one of randomPaths.
    Ref<BezierPathComponent> PathForWave(const WavePathData& wave, int waveIndex);
    // A copy of the named wave with the given enemy count, for this level only.
    static std::shared_ptr<EnemyWaveSO> LoopWave(const std::string& assetName, int numberOfEnemies);
    void PayLastEnemyBonus(glm::vec3 position);
    void DestroyBodyLater(EnemyUnit* enemyUnit);
};

}  // namespace tt
