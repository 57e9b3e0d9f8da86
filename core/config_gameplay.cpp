/*
 * Loads the tuning of play and refuses numbers the rest of the game could not work with.
 * ReadFields fills the members first and CheckValues then judges the result, so a default kept for
 * a key the file leaves out is checked like a loaded value. Limits come in two kinds: fixed bounds
 * for a single value, and comparisons between the two ends of a range. The enum name tables serve
 * both directions, reading from JSON and printing through ToString. ClearAllGameFiles stands
 * apart: it works on stored data and leaves this object as it is.
 */
#include "core/config_gameplay.h"

#include "core/player_progress.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"

namespace tt {

// The enum's number is the index into the name table, so names must stand in the order of the
// values. A number outside the table makes at() throw std::out_of_range.
std::string_view ToString(GameType type) { return kGameTypeNames.at(static_cast<std::size_t>(type)); }
std::string_view ToString(InputType type) { return kInputTypeNames.at(static_cast<std::size_t>(type)); }

void GameplayConfiguration::ReadFields(JsonFields& in) {
    // Inside the class GameType and InputType name the members, which hide the enums; the enum
    // types have to be written tt::GameType and tt::InputType there.
    in.ReadEnum("GameType", GameType, kGameTypeNames);
    in.ReadEnum("InputType", InputType, kInputTypeNames);
    in.Read("UseSnapping", UseSnapping);
    in.Read("enablePaths", enablePaths);
    in.Read("PlayerUnitsProductionRate", PlayerUnitsProductionRate);
    in.Read("CastleBaseHP", CastleBaseHP);
    in.Read("TowerUnitsPerFloor", TowerUnitsPerFloor);
    in.Read("TowerRoofCapacity", TowerRoofCapacity);
    in.Read("FirstSegmentHeight", FirstSegmentHeight);
    in.Read("SecondSegmentHeight", SecondSegmentHeight);
    in.Read("TowerMaxFloorInputCollider", TowerMaxFloorInputCollider);
    in.Read("TowerInputMinRange", TowerInputMinRange);
    in.Read("TowerInputMaxRange", TowerInputMaxRange);
    in.Read("TowerInputAnimCurve", TowerInputAnimCurve);
    in.Read("TowerInputMaxAnimTime", TowerInputMaxAnimTime);
    in.Read("TowerDragAndDropUnitCount", TowerDragAndDropUnitCount);
    in.Read("TowerBaseFireRate", TowerBaseFireRate);
    in.Read("TowerAttackRange", TowerAttackRange);
    in.Read("TowerMinArc", TowerMinArc);
    in.Read("TowerMaxArc", TowerMaxArc);
    in.Read("TowerAttackRangeColor", TowerAttackRangeColor);
    in.Read("SendUnitDelay", SendUnitDelay);
    in.Read("BaseUnitSpeed", BaseUnitSpeed);
    in.Read("MoneyPercetage", MoneyPercetage);
    in.Read("LastEnemyAdditionalCoins", LastEnemyAdditionalCoins);
    in.Read("PerfectAdditionalCoins", PerfectAdditionalCoins);
    in.Read("ShowPerfectMinDelay", ShowPerfectMinDelay);
    in.Read("ShowPerfectMaxDelay", ShowPerfectMaxDelay);
    in.Read("PerfectVisibilityTime", PerfectVisibilityTime);
    in.Read("RandomizeEnemyPositionOnRoad", RandomizeEnemyPositionOnRoad);
    in.Read("EnemyPathWidth", EnemyPathWidth);
    in.Read("RandomizeEnemySpawnDelay", RandomizeEnemySpawnDelay);
    in.Read("SpawnNextWaveMinPercentage", SpawnNextWaveMinPercentage);
    in.Read("SpawnNextWaveMaxPercentage", SpawnNextWaveMaxPercentage);
}

void GameplayConfiguration::CheckValues(const FieldChecks& check) const {
    using L = ContentLimits;
    // The production delay is the inverse of this rate, so 0 has no usable delay; the cap of 100
    // per second keeps the delay at 0.01 seconds or more.
    check.Positive("PlayerUnitsProductionRate", PlayerUnitsProductionRate);
    check.AtMost("PlayerUnitsProductionRate", PlayerUnitsProductionRate, L::kMaxRate);
    check.AtLeast("CastleBaseHP", CastleBaseHP, 1);
    // At the cap, 1000000 base points plus 1000 for each of a million upgrade levels make
    // 1001000000, which still fits an int32_t.
    check.AtMost("CastleBaseHP", CastleBaseHP, L::kMaxBaseValue);
    check.AtLeast("TowerUnitsPerFloor", TowerUnitsPerFloor, 1);
    check.AtMost("TowerUnitsPerFloor", TowerUnitsPerFloor, L::kMaxCount);
    check.AtLeast("TowerRoofCapacity", TowerRoofCapacity, 0);
    check.AtMost("TowerRoofCapacity", TowerRoofCapacity, L::kMaxCount);
    check.NotNegative("FirstSegmentHeight", FirstSegmentHeight);
    check.NotNegative("SecondSegmentHeight", SecondSegmentHeight);
    check.AtMost("SecondSegmentHeight", SecondSegmentHeight, L::kMaxDistance);
    // This comparison also gives FirstSegmentHeight its upper bound: it may not exceed
    // SecondSegmentHeight, which itself stops at 1000. Equal heights pass.
    check.NotAbove("FirstSegmentHeight", FirstSegmentHeight, "SecondSegmentHeight", SecondSegmentHeight);
    check.AtLeast("TowerMaxFloorInputCollider", TowerMaxFloorInputCollider, 0);
    check.AtMost("TowerMaxFloorInputCollider", TowerMaxFloorInputCollider, L::kMaxCount);
    check.NotNegative("TowerInputMinRange", TowerInputMinRange);
    check.AtMost("TowerInputMinRange", TowerInputMinRange, L::kMaxDistance);
    // The two radii are bounded separately and not compared, so a circle that shrinks from 20 to 1
    // is accepted as well as one that grows.
    check.NotNegative("TowerInputMaxRange", TowerInputMaxRange);
    check.AtMost("TowerInputMaxRange", TowerInputMaxRange, L::kMaxDistance);
    check.NotNegative("TowerInputMaxAnimTime", TowerInputMaxAnimTime);
    check.AtMost("TowerInputMaxAnimTime", TowerInputMaxAnimTime, L::kMaxSeconds);
    check.AtLeast("TowerDragAndDropUnitCount", TowerDragAndDropUnitCount, 1);
    check.AtMost("TowerDragAndDropUnitCount", TowerDragAndDropUnitCount, L::kMaxCount);
    // Unlike the production rate, 0 is accepted here, so code that turns this rate into a delay
    // must not divide by it unchecked.
    check.NotNegative("TowerBaseFireRate", TowerBaseFireRate);
    check.AtMost("TowerBaseFireRate", TowerBaseFireRate, L::kMaxRate);
    check.NotNegative("TowerAttackRange", TowerAttackRange);
    check.AtMost("TowerAttackRange", TowerAttackRange, L::kMaxDistance);
    check.NotNegative("TowerMinArc", TowerMinArc);
    check.NotNegative("TowerMaxArc", TowerMaxArc);
    check.AtMost("TowerMaxArc", TowerMaxArc, L::kMaxDistance);
    // TowerMinArc has no fixed cap of its own; it is held below 1000 through TowerMaxArc.
    check.NotAbove("TowerMinArc", TowerMinArc, "TowerMaxArc", TowerMaxArc);
    check.NotNegative("SendUnitDelay", SendUnitDelay);
    check.AtMost("SendUnitDelay", SendUnitDelay, L::kMaxSeconds);
    // Path time divides by the speed, so standing still is refused and not merely slow.
    check.Positive("BaseUnitSpeed", BaseUnitSpeed);
    check.AtMost("BaseUnitSpeed", BaseUnitSpeed, L::kMaxDistance);
    // Despite its key this is a share: 0.25 means a quarter of the kills, and 25 would be refused.
    check.Within("MoneyPercetage", MoneyPercetage, 0.0f, 1.0f);
    check.AtLeast("LastEnemyAdditionalCoins", LastEnemyAdditionalCoins, 0);
    check.AtMost("LastEnemyAdditionalCoins", LastEnemyAdditionalCoins, L::kMaxCount);
    check.AtLeast("PerfectAdditionalCoins", PerfectAdditionalCoins, 0);
    check.AtMost("PerfectAdditionalCoins", PerfectAdditionalCoins, L::kMaxCount);
    check.NotNegative("ShowPerfectMinDelay", ShowPerfectMinDelay);
    check.NotNegative("ShowPerfectMaxDelay", ShowPerfectMaxDelay);
    check.AtMost("ShowPerfectMaxDelay", ShowPerfectMaxDelay, L::kMaxSeconds);
    check.NotAbove("ShowPerfectMinDelay", ShowPerfectMinDelay, "ShowPerfectMaxDelay", ShowPerfectMaxDelay);
    check.NotNegative("PerfectVisibilityTime", PerfectVisibilityTime);
    check.AtMost("PerfectVisibilityTime", PerfectVisibilityTime, L::kMaxSeconds);
    check.NotNegative("EnemyPathWidth", EnemyPathWidth);
    check.AtMost("EnemyPathWidth", EnemyPathWidth, L::kMaxDistance);
    check.Within("SpawnNextWaveMinPercentage", SpawnNextWaveMinPercentage, 0.0f, 1.0f);
    check.Within("SpawnNextWaveMaxPercentage", SpawnNextWaveMaxPercentage, 0.0f, 1.0f);
    // Both ends can lie within [0, 1] and still be the wrong way round: 0.9 with 0.8 passes the
    // two checks above and fails here.
    check.NotAbove("SpawnNextWaveMinPercentage", SpawnNextWaveMinPercentage, "SpawnNextWaveMaxPercentage",
                   SpawnNextWaveMaxPercentage);
}

// Deletes the save file and then the stored settings, two separate stores. The loaded
// configuration and its JSON file are not touched, so tuning values stay in force afterwards.
void GameplayConfiguration::ClearAllGameFiles() {
    PlayerProgressHelper::DeleteSaveFile();
    SettingsStore::DeleteAll();
    Log::Info("All data cleared!");
}

}  // namespace tt
