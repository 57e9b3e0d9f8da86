// The level file reader on arbitrary bytes, against the shipped waves and gameplay asset. Reading
// must end in a checked level or a ContentError whose text is one line; any other exception
// escapes and is a finding. A level that reads must keep the promises of LevelData.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/json_fields.h"
#include "scene/level_file.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using tt::fuzz::Require;

// The file is written under this name plus ".json", and CheckLevel expects the level to carry the
// same name.
constexpr const char* kLevelName = "FuzzLevel";

// The folder is created on first use and kept for the life of the process; successive inputs are
// written under the same file name.
const tt::fuzz::ScratchFolder& Scratch() {
    static const tt::fuzz::ScratchFolder folder;
    return folder;
}

bool Finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Takes the same path that was given to the reader, since the level must report it back unchanged.
void CheckLevel(const tt::LevelData& level, const std::string& file) {
    Require(level.name == kLevelName && level.file == file, "the level is named after another file", level.name);
    Require(level.castleStartUnits >= 0 && level.castleStartUnits <= level.castleMaxUnits,
            "the castle's starting units break their bounds");
    Require(Finite(level.castlePosition), "the castle stands nowhere");

    Require(!level.towers.empty(), "a level without towers");
    for (std::size_t i = 0; i < level.towers.size(); ++i) {
        const tt::LevelTowerData& t = level.towers[i];
        // The castle's name is reserved and its type is refused below, so this list holds only the
        // other towers.
        Require(!t.name.empty() && t.name != tt::LevelFiles::CASTLE_TOWER, "a tower without a name of its own", t.name);
        Require(t.type != tt::TowerType::TowerCastle, "a second castle tower", t.name);
        Require(Finite(t.position), "a tower stands nowhere", t.name);
        // Comparing with earlier towers only is enough to cover each pair once.
        for (std::size_t j = 0; j < i; ++j) Require(level.towers[j].name != t.name, "two towers of one name", t.name);
    }

    Require(!level.enemyPaths.empty(), "a level without roads");
    for (const tt::LevelEnemyPathData& p : level.enemyPaths) {
        Require(p.points.size() >= 2, "a road of fewer than two points", p.name);
        Require(std::all_of(p.points.begin(), p.points.end(), Finite), "a road through nowhere", p.name);
    }
    for (const tt::LevelTowerPathData& p : level.towerPaths) {
        // Both ends are allowed. A NaN fails both comparisons, so it is refused here without a
        // separate finiteness check.
        Require(p.perfectAt >= 0.0f && p.perfectAt <= 1.0f, "a bonus pickup off its path", p.from + " " + p.to);
        Require(p.from != p.to, "a tower path joining a tower to itself", p.from);
    }

    Require(!level.waves.empty(), "a level without waves");
    // Waves refer to roads by name, so each name must match a road of this same level; a wave
    // without one would have nowhere to walk.
    for (const tt::LevelWaveData& w : level.waves) {
        const bool known = std::any_of(level.enemyPaths.begin(), level.enemyPaths.end(),
                                       [&](const tt::LevelEnemyPathData& p) { return p.name == w.path; });
        Require(known, "a wave on a road the level does not have", w.path);
    }
    // Only the ground extent is required to be positive; the height in y is not checked.
    Require(level.stopZone.size.x > 0 && level.stopZone.size.z > 0 && level.attackZone.size.x > 0 &&
                level.attackZone.size.z > 0,
            "a flat zone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Empty input is not skipped: it becomes an empty file and goes through the reader like other
    // input.
    const std::string file =
        Scratch().Write(std::string(kLevelName) + ".json", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        CheckLevel(tt::LevelFiles::Read(file), file);
    } catch (const tt::ContentError& e) {
        const std::string what = e.what();
        Require(what.find('\n') == std::string::npos && what.find('\r') == std::string::npos,
                "a level error spans more than one line", what);
        // Unlike the success path, the error's file is only required to be non-empty, not to equal
        // the path of the level.
        Require(!e.file().empty() && !e.reason().empty(), "a level error that names no file or reason", what);
    }
    return 0;
}
