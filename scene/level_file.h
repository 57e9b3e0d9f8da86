#pragma once
// Level files: content/levels/<Name>.json, one per level template, read and checked here and
// turned into a hierarchy by the level builder. Every fault throws a ContentError naming the
// file, the JSON path of the faulty value and the reason; nothing is mended in silence.
//
// Points are [x, z] pairs on the ground (y = 0). The island spans x in [-7, 7] and z in
// [-11, 13]; the castle stands near its low-z edge, enemies come from high z.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "towers/tower.h"

namespace tt {

// One plain tower of the level.
struct LevelTowerData {
    std::string name;                                  // unique in the level; "Castle" names the castle's tower
    tt::TowerType type = tt::TowerType::TowerArchers;  // TowerArchers or TowerCanon
    glm::vec3 position{0.0f};                          // on the island
};

// A path joining two towers; its anchors are the from-tower, the via points, the to-tower.
struct LevelTowerPathData {
    std::string from;            // tower name, or "Castle"
    std::string to;              // another tower name, or "Castle"
    std::vector<glm::vec3> via;  // anchors between the two ends, in walking order
    float perfectAt = 0.5f;      // share 0..1 of the way where the bonus pickup appears
};

// A path enemies walk, from high z towards the castle, ending in or across the stop zone.
struct LevelEnemyPathData {
    std::string name;               // unique in the level; waves name it
    std::vector<glm::vec3> points;  // at least two anchors
};

// An axis-aligned trigger box on the ground.
struct LevelZoneData {
    glm::vec3 center{0.0f};  // y is half the box height
    glm::vec3 size{1.0f};    // x and z from the file, y fixed
};

// One wave: which wave asset, on which enemy path.
struct LevelWaveData {
    std::string wave;  // content/waves/<wave>.json
    std::string path;  // name of an enemy path of this level
};

struct LevelData {
    std::string name;  // the file stem: the template name
    std::string file;  // where it was read from, for messages
    glm::vec3 castlePosition{0.0f, 0.0f, -8.0f};
    int32_t castleStartUnits = 20;               // soldiers in the castle tower at the start; >= 0
    int32_t castleMaxUnits = 100;                // soldiers the castle creates at most; >= castleStartUnits
    std::vector<LevelTowerData> towers;          // at least one
    std::vector<LevelTowerPathData> towerPaths;  // the castle reaches every tower through them
    std::vector<LevelEnemyPathData> enemyPaths;  // at least one
    LevelZoneData stopZone;                      // enemies leave their path here
    LevelZoneData attackZone;                    // towards -z from the stop zone; enemies attack here
    std::vector<LevelWaveData> waves;            // at least one
    std::string groundMaterial;                  // one of GameMaterials::LevelGroundMaterials
    std::string towerMaterial;                   // one of GameMaterials::LevelTowerMaterials
};

class LevelFiles {
public:
    // The name a tower path uses for the castle's own tower.
    static constexpr const char* CASTLE_TOWER = "Castle";
    // Height of the stop and attack boxes; they stand on the ground.
    static constexpr float kZoneHeight = 2.0f;

    // <content>/levels/<name>.json
    static std::string LevelPath(const std::string& name);
    // Reads and checks one level file; the template name is the file stem.
    static LevelData Read(const std::string& path);
    // The checks alone (build/towertide --check-level FILE): throws ContentError at the first fault.
    static void Check(const std::string& path);
};

}  // namespace tt
