#pragma once
// GUIGameplayController: the gameplay display. It shows the level's name and the coin counter,
// keeps one wave bar cell per wave of the level (marking the wave in progress) and one alert per
// enemy path (shown at least 2 seconds at each wave start), and flies coins from a world point to
// the counter, adding their coins only when they land.
//
// The cell and alert records below are kept even when no display objects are wired, so the
// game rules behave the same in a scene without a canvas; there, a coin has nowhere to fly and
// adds its coins at once.
#include <limits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/game_state.h"
#include "platform/engine/singleton.h"
#include "units/enemy_spawner.h"

namespace tt {

class BezierPathComponent;
class Camera;
class RectTransform;
class Text;
class WaveProgressIndicator;
class WorldToUIPanel;

class GUIGameplayController : public SingletonBehaviour<GUIGameplayController> {
public:
    // Coins one flying coin adds when it lands.
    static constexpr int kCoinValue = 10;
    // Shortest time a wave alert stays visible, in seconds.
    static constexpr float kMinAlertTime = 2.0f;
    // How far a new coin hops up before it flies, in canvas units, and how long the hop takes.
    static constexpr float kCoinHopHeight = 50.0f;
    static constexpr float kCoinHopTime = 0.3f;
    // Distance of CoinEndPos from the top right corner of the reference canvas, in canvas units.
    static constexpr float kCoinEndInset = 150.0f;

    Ref<Text> LevelNumberText;                // the level's name
    Ref<RectTransform> WaveIndicatorsScaler;  // the wave bar's frame: 60 per cell less 10 wide, 50 high
    Ref<RectTransform> waveIndicatorHolder;   // parent of the wave cells
    Ref<Transform> WorldUIPanel;              // parent of the wave alerts
    Ref<Text> CoinsText;                      // the coin counter: PlayerProgress.coins in decimal
    Ref<RectTransform> CoinsHolderPanel;      // parent of the flying coins, at its canvas's centre, unscaled
    // Where coins fly to, in canvas units from the canvas centre (a point of CoinsHolderPanel);
    // set at creation to 150 units in from the reference canvas's top right corner, whatever it
    // held before, where the display's coin counter is.
    glm::vec2 CoinEndPos{0.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // One cell per wave of the level, in wave order (a new level replaces them).
    void CreateWavesProgressBar(const std::vector<WavePathData>& allWaves);
    // One alert per enemy path of the level, all off (a new level replaces them).
    void CreateWavePointers(const std::vector<Ref<BezierPathComponent>>& allEnemyPaths);
    // Shows the alert of every listed entry equal to `path` for max(visibleTime, 2) seconds of
    // game time from now; a path that is not listed shows nothing.
    void StartWaveAlert(const Ref<BezierPathComponent>& path, float visibleTime);
    // Marks the next cell as the wave in progress and clears every other, logging
    // "Wave bar marks wave k of n"; past the last cell every cell is clear.
    void StartNextWave();
    // A coin worth 10 coins flying from world point `pos` to the counter. It counts as earned in
    // the play at once (LevelStatsRecorder::CoinOnItsWay) and reaches the player's coins as it
    // lands.
    void AddCoinOnPosition(glm::vec3 pos);
    // The same after `delay` seconds of real (unscaled) time, with `pos` taken now.
    void AddCoinOnPositionWithDelay(glm::vec3 pos, float delay);

    // "Training" below level 0, otherwise "Level " and the level shown to the player.
    void UpdateLevelText();
    void UpdateCoinsCounter();
    // On entering Gameplay: level text and coin counter, and the log line "Gameplay shows "
    // with the level text; other states change nothing.
    void OnGameStateChanged(GameState newState, GameState oldState);

    // The level text for progress level `level`.
    static std::string LevelText(int level);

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
    const std::vector<Ref<WaveProgressIndicator>>& AllWPI() const { return allWPI; }
    const std::vector<Ref<WorldToUIPanel>>& AllUIPanels() const { return allUIPanels; }
    // Whether the alert of path entry i is showing at the current game time.
    bool IsAlertVisible(int i) const;

private:
    // The coin's flight alone, already counted as earned.
    void FlyCoin(glm::vec3 pos);

    struct WaveCell {
        bool boss = false;         // drawn from the boss cell template
        bool frameActive = false;  // the highlight of the wave in progress
    };
    struct WaveAlert {
        bool on = false;                                    // switched on by StartWaveAlert; showing only until offTime
        float offTime = std::numeric_limits<float>::max();  // game time at which it turns off
    };

    void BuildWaveCells(const std::vector<WavePathData>& allWaves);
    void BuildWaveAlerts();
    void CoinLanded();
    Camera* MainCamera();

    // The wave bar's cells, in wave order.
    std::vector<WaveCell> waveCells;
    // The cells' display objects, in wave order (empty when no holder is wired).
    std::vector<Ref<WaveProgressIndicator>> allWPI;
    // The index of the cell that the next wave start marks.
    int currentWave = 0;
    // Size of the wave bar's frame.
    float waveBarWidth = 0.0f;
    float waveBarHeight = 0.0f;
    // The level's enemy paths, in the level's order (the level never reorders them afterwards,
    // so alert i stays the alert of path i).
    std::vector<Ref<BezierPathComponent>> allCurrentPaths;
    // One alert per entry of allCurrentPaths, same order.
    std::vector<WaveAlert> waveAlerts;
    // The alerts' display objects, same order (empty when no alert parent is wired).
    std::vector<Ref<WorldToUIPanel>> allUIPanels;
    // The main camera, taken at creation (or at first use when there was none then).
    Ref<Camera> camera;
};

}  // namespace tt
