#pragma once
// Content references: templates for floors, segments, units, projectiles and UI pieces, the two
// extra waves, and the enemies' optional material. An empty name means "none"; any other name
// must exist once the game has registered its templates.
#include <string>

#include "core/config_base.h"

namespace tt {

class AssetsConfiguration : public ConfigurationAsset<AssetsConfiguration> {
public:
    static constexpr const char* kTypeName = "AssetsConfiguration";

    std::string TowerFloorPrefab;                   // template; not read by the game code (floors come from pools)
    std::string TopSegmentTwo;                      // template: tower top segment of the second height band
    std::string TopSegmentThree;                    // template: tower top segment of the third height band
    float floorHeight = 0.5f;                       // height of one tower floor in world units; > 0
    std::string PlayerUnit;                         // template; not read by the game code (units come from a pool)
    std::string EnemyUnit;                          // template; not read by the game code
    std::string BossWave;                           // wave file content/waves/<name>.json added as the boss wave
    std::string RunnerWave;                         // wave file content/waves/<name>.json added as the runner wave
    std::string ProjectilePrefab;                   // template of the towers' projectile
    std::string PlayerUnitPariclePrefab;            // template: effect of a unit crossing an enemy
    std::string PlayerUnitVisualPathPrefab;         // template: line shown for a unit's path
    std::string WaveAlertUIPreafab;                 // template: wave alert pointer on screen
    std::string WaveProgressIndicatorUIPrefab;      // template: wave bar cell of a normal wave
    std::string WaveProgressIndicatorBossUIPrefab;  // template: wave bar cell of a boss wave
    std::string UICoinPrefab;                       // template: flying coin on screen
    std::string PerfectPrefab;                      // template: the bonus pickup
    bool UseBlackEnemies = false;                   // enemies use BlackMaterial
    std::string BlackMaterial;                      // material name for black enemies

    void ReadFields(JsonFields& in) override;
    void CheckValues(const FieldChecks& check) const override;
    void CheckReferences(const ReferenceChecks& check) const override;
};

}  // namespace tt
