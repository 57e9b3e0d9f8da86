#pragma once
// GUIGameplayController: the gameplay display's operations that the game rules call. It keeps
// one cell per wave of the level and one alert per enemy path, marks the wave in progress and
// times the alerts, for the display to draw. A coin adds its 10 coins to the progress as soon as
// it is asked for (a delayed coin, right after its delay), whether or not play has ended.
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/singleton.h"
#include "units/enemy_spawner.h"

namespace tt {

class BezierPathComponent;

class GUIGameplayController : public SingletonBehaviour<GUIGameplayController> {
public:
    // Coins one flying coin adds when it lands.
    static constexpr int kCoinValue = 10;
    // Shortest time a wave alert stays visible, in seconds.
    static constexpr float kMinAlertTime = 2.0f;

    // One cell per wave of the level, in wave order (a new level replaces them).
    void CreateWavesProgressBar(const std::vector<WavePathData>& allWaves);
    // One alert per enemy path of the level, all off (a new level replaces them).
    void CreateWavePointers(const std::vector<Ref<BezierPathComponent>>& allEnemyPaths);
    // Shows the alert of every listed entry equal to `path` for max(visibleTime, 2) seconds of
    // game time from now; a path that is not listed shows nothing.
    void StartWaveAlert(const Ref<BezierPathComponent>& path, float visibleTime);
    // Marks the next cell as the wave in progress and clears every other; past the last cell
    // every cell is clear.
    void StartNextWave();
    // A coin worth 10 coins from world point `pos`.
    void AddCoinOnPosition(glm::vec3 pos);
    // The same after `delay` seconds of real (unscaled) time, with `pos` taken now.
    void AddCoinOnPositionWithDelay(glm::vec3 pos, float delay);

    // What the display draws.
    int WaveCellCount() const { return static_cast<int>(waveCells.size()); }
    // Whether cell i shows the boss look.
    bool IsBossCell(int i) const { return waveCells.at(static_cast<size_t>(i)).boss; }
    // Whether cell i is marked as the wave in progress.
    bool IsCellMarked(int i) const { return waveCells.at(static_cast<size_t>(i)).frameActive; }
    // The index of the cell the next wave start marks.
    int CurrentWaveCell() const { return currentWave; }
    // Width and height of the wave bar's frame: 60 per cell less 10, by 50.
    float WaveBarWidth() const { return waveBarWidth; }
    float WaveBarHeight() const { return waveBarHeight; }
    const std::vector<Ref<BezierPathComponent>>& AllCurrentPaths() const { return allCurrentPaths; }
    // Whether the alert of path entry i is showing at the current game time.
    bool IsAlertVisible(int i) const;

private:
    struct WaveCell {
        bool boss = false;         // drawn from the boss cell template
        bool frameActive = false;  // the highlight of the wave in progress
    };
    struct WaveAlert {
        bool on = false;  // switched on by StartWaveAlert; showing only until offTime
        float offTime = std::numeric_limits<float>::max();  // game time at which it turns off
    };

    // The wave bar's cells, in wave order.
    std::vector<WaveCell> waveCells;
    // The index of the cell that the next wave start marks.
    int currentWave = 0;
    // Size of the wave bar's frame.
    float waveBarWidth = 0.0f;
    float waveBarHeight = 0.0f;
    // The level's enemy paths, in the level's order (the level never reorders them afterwards).
    std::vector<Ref<BezierPathComponent>> allCurrentPaths;
    // One alert per entry of allCurrentPaths, same order.
    std::vector<WaveAlert> waveAlerts;
};

}  // namespace tt
