/*
 * Moves the asset's JSON values into its fields and vets them in two stages. Numbers and the form
 * of wave names are checked as soon as the file is read, while names that must exist elsewhere
 * wait for CheckReferences, which can only run once the templates are registered. The functions
 * are tied together by the key strings alone, so a renamed field has to be changed in each of
 * them.
 */
#include "core/config_assets.h"

namespace tt {

void AssetsConfiguration::ReadFields(JsonFields& in) {
    in.Read("TowerFloorPrefab", TowerFloorPrefab);
    in.Read("TopSegmentTwo", TopSegmentTwo);
    in.Read("TopSegmentThree", TopSegmentThree);
    in.Read("floorHeight", floorHeight);
    in.Read("PlayerUnit", PlayerUnit);
    in.Read("EnemyUnit", EnemyUnit);
    in.Read("BossWave", BossWave);
    in.Read("RunnerWave", RunnerWave);
    in.Read("ProjectilePrefab", ProjectilePrefab);
    // The spelling of a key is part of the file format: changed here alone, it would turn the key
    // in existing files into an unknown one, which throws ConfigError.
    in.Read("PlayerUnitPariclePrefab", PlayerUnitPariclePrefab);
    in.Read("PlayerUnitVisualPathPrefab", PlayerUnitVisualPathPrefab);
    in.Read("WaveAlertUIPreafab", WaveAlertUIPreafab);
    in.Read("WaveProgressIndicatorUIPrefab", WaveProgressIndicatorUIPrefab);
    in.Read("WaveProgressIndicatorBossUIPrefab", WaveProgressIndicatorBossUIPrefab);
    in.Read("UICoinPrefab", UICoinPrefab);
    in.Read("PerfectPrefab", PerfectPrefab);
    in.Read("UseBlackEnemies", UseBlackEnemies);
    in.Read("BlackMaterial", BlackMaterial);
}

void AssetsConfiguration::CheckValues(const FieldChecks& check) const {
    // Tower heights are multiples of it; a zero or negative floor collapses every tower.
    check.Positive("floorHeight", floorHeight);
    // Accepted heights lie above 0 and reach up to 1000, so 0.5 passes while 0 and 1001 fail.
    check.AtMost("floorHeight", floorHeight, ContentLimits::kMaxDistance);
    // Wave names are files in waves/ (empty: none).
    if (!BossWave.empty()) check.PlainName("BossWave", BossWave);
    // The name becomes part of the path waves/<name>.json, hence the demand for a plain one;
    // whether that file exists is asked later, in CheckReferences.
    if (!RunnerWave.empty()) check.PlainName("RunnerWave", RunnerWave);
}

void AssetsConfiguration::CheckReferences(const ReferenceChecks& check) const {
    check.Template("TowerFloorPrefab", TowerFloorPrefab);
    check.Template("TopSegmentTwo", TopSegmentTwo);
    check.Template("TopSegmentThree", TopSegmentThree);
    check.Template("PlayerUnit", PlayerUnit);
    check.Template("EnemyUnit", EnemyUnit);
    check.WaveFile("BossWave", BossWave);
    check.WaveFile("RunnerWave", RunnerWave);
    check.Template("ProjectilePrefab", ProjectilePrefab);
    check.Template("PlayerUnitPariclePrefab", PlayerUnitPariclePrefab);
    check.Template("PlayerUnitVisualPathPrefab", PlayerUnitVisualPathPrefab);
    check.Template("WaveAlertUIPreafab", WaveAlertUIPreafab);
    check.Template("WaveProgressIndicatorUIPrefab", WaveProgressIndicatorUIPrefab);
    check.Template("WaveProgressIndicatorBossUIPrefab", WaveProgressIndicatorBossUIPrefab);
    check.Template("UICoinPrefab", UICoinPrefab);
    check.Template("PerfectPrefab", PerfectPrefab);
}

}  // namespace tt
