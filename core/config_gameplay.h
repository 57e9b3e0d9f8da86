#pragma once
// Tuning of play: input scheme, castle, towers, sending, shooting, coins, bonuses, waves.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/config_base.h"
#include "platform/engine/color.h"
#include "platform/engine/curve.h"

namespace tt {

enum class GameType : int32_t {
    Classic = 0,           // soldiers walk through enemies
    WithUnitCrossing = 1,  // a soldier that touches an enemy on its way dies
};
inline constexpr std::array<std::string_view, 2> kGameTypeNames{"Classic", "WithUnitCrossing"};

// Each value selects one gesture scheme for sending units.
enum class InputType : int32_t {
    TapAndHold_CircleRange = 0,
    TapAndHold_GetFromAllTowers = 1,
    DragAndHold_State = 2,
    DragAndRelease = 3,
};
inline constexpr std::array<std::string_view, 4> kInputTypeNames{
    "TapAndHold_CircleRange", "TapAndHold_GetFromAllTowers", "DragAndHold_State", "DragAndRelease"};

std::string_view ToString(GameType type);
std::string_view ToString(InputType type);

class GameplayConfiguration : public ConfigurationAsset<GameplayConfiguration> {
public:
    static constexpr const char* kTypeName = "GameplayConfiguration";

    // Whether player units collide with enemies on their way. The development menu may change it.
    tt::GameType GameType = tt::GameType::Classic;
    // The gesture scheme the towers install. The development menu may change it.
    tt::InputType InputType = tt::InputType::TapAndHold_CircleRange;
    // Drag-and-release snaps the drawn line to the path.
    bool UseSnapping = false;
    // Path lines are drawn while dragging and sending.
    bool enablePaths = false;
    // Units the castle produces per second; > 0 (its inverse is the production delay).
    float PlayerUnitsProductionRate = 1.0f;
    // Castle hit points before upgrades; >= 1, or the castle falls at once.
    int32_t CastleBaseHP = 60;
    // Units that fill one visible tower floor; >= 1 (floors count whole groups of it).
    int32_t TowerUnitsPerFloor = 5;
    // Not read by the game code; >= 0.
    int32_t TowerRoofCapacity = 5;
    // Tower height between the first and second height band; >= 0 and <= SecondSegmentHeight.
    float FirstSegmentHeight = 2.0f;
    // Tower height between the second and third height band; >= 0.
    float SecondSegmentHeight = 5.0f;
    // A tower's touch box grows with at most this many floors; >= 0.
    int32_t TowerMaxFloorInputCollider = 6;
    // Start radius of the animated selection circle; >= 0.
    float TowerInputMinRange = 1.0f;
    // End radius of the animated selection circle; >= 0.
    float TowerInputMaxRange = 20.0f;
    // Easing of the selection circle's growth: time share 0..1 to growth share.
    AnimationCurve TowerInputAnimCurve;
    // Seconds the selection circle takes to grow; >= 0.
    float TowerInputMaxAnimTime = 2.0f;
    // Units sent by one drag gesture; >= 1.
    int32_t TowerDragAndDropUnitCount = 10;
    // Shots per second per unit inside a tower; >= 0.
    float TowerBaseFireRate = 1.0f;
    // Default attack radius of a tower; >= 0.
    float TowerAttackRange = 3.0f;
    // Lowest projectile arc factor; >= 0 and <= TowerMaxArc.
    float TowerMinArc = 0.1f;
    // Highest projectile arc factor; >= 0.
    float TowerMaxArc = 0.3f;
    // Not read by the game code.
    Color TowerAttackRangeColor;
    // Seconds between two units leaving a tower; >= 0.
    float SendUnitDelay = 0.5f;
    // Walking speed of player units before upgrades; > 0 (path time divides by it).
    float BaseUnitSpeed = 5.0f;
    // Base share of enemy kills that drop coins (1 = 100 %); within [0, 1].
    float MoneyPercetage = 0.25f;
    // Flying coins paid for the last enemy of a level, 10 coins each; >= 0.
    int32_t LastEnemyAdditionalCoins = 10;
    // Flying coins paid by a bonus pickup, 10 coins each; >= 0.
    int32_t PerfectAdditionalCoins = 10;
    // Shortest delay in seconds before a bonus pickup shows; >= 0 and <= ShowPerfectMaxDelay.
    float ShowPerfectMinDelay = 5.0f;
    // Longest such delay; >= 0.
    float ShowPerfectMaxDelay = 15.0f;
    // Seconds a bonus pickup stays; >= 0.
    float PerfectVisibilityTime = 3.0f;
    // Enemies walk with a random sideways offset.
    bool RandomizeEnemyPositionOnRoad = true;
    // That offset lies within +-EnemyPathWidth; >= 0.
    float EnemyPathWidth = 0.45f;
    // Spawn delays inside a wave vary randomly.
    bool RandomizeEnemySpawnDelay = true;
    // Lower bound of the random share of a wave after which the next wave starts; within [0, 1]
    // and <= SpawnNextWaveMaxPercentage.
    float SpawnNextWaveMinPercentage = 0.7f;
    // Upper bound of that share; within [0, 1].
    float SpawnNextWaveMaxPercentage = 1.0f;

    void ReadFields(JsonFields& in) override;
    void CheckValues(const FieldChecks& check) const override;

    // Maintenance for developers' tools: deletes the save file and every stored setting.
    void ClearAllGameFiles();
};

}  // namespace tt
