/*
 * Writes small level files into a temporary content folder and tests what reading, checking,
 * building and registering them does. The checking tests start from one valid level or raw text,
 * bring in a fault, and compare the file, JSON path and reason carried by the thrown error; one
 * test does the reverse and expects unusual roads to pass. The remaining tests read the level
 * data, build the scene hierarchy from it and follow its references, or register a list of levels.
 * The fixture must point the content path at the folder and register the game templates before a
 * test body runs, because levels refer to waves and templates by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "core/configuration.h"
#include "core/level_manager.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/paths.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "scene/game_templates.h"
#include "scene/level_builder.h"
#include "scene/level_file.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "units/enemy_spawner.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A small valid level: the castle, two towers joined to it, one road, two waves.
json BaseLevel() {
    // The numbers here are relied on by the cases below. The stop zone is centred at z -3.8 with
    // depth 0.8, so it spans -4.2 to -3.4, and the road's last point at z -4 ends inside it. The
    // attack zone spans z -6.3 to -5.3, beyond the stop zone in walking direction. Changing a
    // coordinate here can make a bad-level case fail for another reason than the one it expects.
    return json::parse(R"({
      "castle": {"position": [0, -8], "startUnits": 12, "maxUnits": 50},
      "towers": [
        {"name": "A", "type": "TowerArchers", "position": [-3, 0]},
        {"name": "B", "type": "TowerCanon", "position": [3, 2]}
      ],
      "towerPaths": [
        {"from": "Castle", "to": "A", "via": [[-2, -4.5]], "perfectAt": 0.25},
        {"from": "A", "to": "B"}
      ],
      "enemyPaths": [{"name": "Road", "points": [[0, 18], [1, 8], [0, -4]]}],
      "stopZone": {"center": [0, -3.8], "size": [14, 0.8]},
      "attackZone": {"center": [0, -5.8], "size": [14, 1]},
      "waves": [{"wave": "Wave_Basic_Small", "path": "Road"}, {"wave": "Wave_Fast", "path": "Road"}],
      "groundMaterial": "Ground_Meadow",
      "towerMaterial": "Tower_Slate"
    })");
}

// Each test gets its own content folder holding two shipped waves and one broken wave.
class LevelFilesTest : public ProcessTest {
protected:
    // googletest builds a new fixture object for each test, so the folder, the two configurations
    // and the template registration are set up afresh and files written by one test are not there
    // for the next.
    void SetUp() override {
        fs::create_directories(root_ / "levels");
        fs::create_directories(root_ / "waves");
        fs::create_directories(root_ / "_Configuration");
        const fs::path shipped = fs::path(ShippedContent()) / "waves";
        // The base level names these two waves, so both must exist under the temporary content
        // folder, or even the unchanged level would be refused.
        for (const char* wave : {"Wave_Basic_Small", "Wave_Fast"})
            fs::copy_file(shipped / (std::string(wave) + ".json"), root_ / "waves" / (std::string(wave) + ".json"));
        // This wave can be found by name but holds a value out of range. It lets a test tell a
        // fault inside a wave file from a wave that does not exist.
        Write(root_ / "waves" / "Broken.json", R"({"EnemyPrefab": "EnemyBasic", "NumberOfEnemies": 0})");
        Paths::SetContentPath(root_.path());
        GameplayConfiguration::set_instance(std::make_unique<GameplayConfiguration>());
        AssetsConfiguration::set_instance(std::make_unique<AssetsConfiguration>());
        GameTemplates::RegisterAll();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on to read it. An existing file is replaced; the parent folder
    // must already exist, since a stream creates none.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // Returns the path to hand to the level reader. The name matters because the file stem becomes
    // the level's name; callers that leave it out share Test.json and overwrite it. Content that a
    // json value cannot hold or print, such as a repeated key or bytes that are not UTF-8, has to
    // go through Write as raw text instead.
    std::string WriteLevel(const json& level, const std::string& name = "Test") {
        const fs::path path = root_ / "levels" / (name + ".json");
        Write(path, level.dump(2));
        return path.string();
    }

    // Constructed with the fixture, so it is ready when SetUp fills it.
    const TempFolder root_;  // the content folder
};

// One way to spoil the base level. The path must match the error's path in full, while the reason
// needs only to occur somewhere in the error's reason.
struct BadLevel {
    const char* what;
    std::function<void(json&)> change;
    const char* path;    // JSON path the error names
    const char* reason;  // part of the reason
};

// Table test: each row edits its own copy of the valid level, and the check must refuse the file
// with an error that points at the edited spot, or at the entry that no longer fits because of it.
TEST_F(LevelFilesTest, BadLevelFilesNameTheFileThePathAndTheReason) {
    // Only one error is thrown per file, so a row also fixes which check comes first when its
    // change causes several faults. Emptying "towers", for example, leaves the paths pointing at
    // missing towers too, yet the expected complaint is the empty list. Reordering the checks can
    // therefore break rows whose own rule still works.
    const BadLevel cases[] = {
        {"unknown key at the top", [](json& j) { j["colour"] = "red"; }, "colour", "unknown key"},
        {"unknown key in a tower", [](json& j) { j["towers"][0]["height"] = 3; }, "towers[0].height", "unknown key"},
        {"missing list", [](json& j) { j.erase("waves"); }, "waves", "must be given"},
        {"list of the wrong type", [](json& j) { j["towers"] = "A"; }, "towers", "must be a list"},
        {"point of the wrong type", [](json& j) { j["towers"][0]["position"] = "x"; }, "towers[0].position",
         "must be [x, z]"},
        {"text of the wrong type", [](json& j) { j["towerPaths"][0]["to"] = 3; }, "towerPaths[0].to", "must be text"},
        {"object of the wrong type", [](json& j) { j["castle"] = 5; }, "castle", "must be a JSON object"},
        {"list entry of the wrong type", [](json& j) { j["waves"][0] = "Wave_Fast"; }, "waves[0]",
         "must be a JSON object"},
        {"point of three numbers",
         [](json& j) {
             // The first two numbers would be a valid point, so this row shows that an extra third
             // entry is refused and not dropped.
             j["towers"][0]["position"] = {-3, 0, 1};
         },
         "towers[0].position", "must be [x, z]"},
        {"coordinate of the wrong type",
         [](json& j) {
             // The json library turns a braced list into an object only if every entry is itself a
             // pair starting with text. Here the entries are a text and a number, so the result is
             // the list ["-3", 0]: the right length, with the fault in entry 0.
             j["towers"][0]["position"] = {"-3", 0};
         },
         "towers[0].position[0]", "must be a number"},
        {"coordinate beyond any island", [](json& j) { j["enemyPaths"][0]["points"][1][0] = 1e300; },
         "enemyPaths[0].points[1][0]", "must be a finite number"},
        {"via of the wrong type", [](json& j) { j["towerPaths"][0]["via"] = "around"; }, "towerPaths[0].via",
         "must be a list of [x, z] points"},
        {"share of the wrong type", [](json& j) { j["towerPaths"][0]["perfectAt"] = "half"; },
         "towerPaths[0].perfectAt", "must be a number"},
        {"fraction of a soldier", [](json& j) { j["castle"]["startUnits"] = 2.5; }, "castle.startUnits",
         "must be a whole number"},
        {"count beyond 32 bits", [](json& j) { j["castle"]["maxUnits"] = 9223372036854775807LL; }, "castle.maxUnits",
         "must fit in a 32-bit integer"},
        {"no towers", [](json& j) { j["towers"] = json::array(); }, "towers", "must not be empty"},
        {"tower without a name", [](json& j) { j["towers"][0]["name"] = ""; }, "towers[0].name", "must not be empty"},
        {"road without a name", [](json& j) { j["enemyPaths"][0]["name"] = ""; }, "enemyPaths[0].name",
         "must not be empty"},
        {"zone of the wrong shape", [](json& j) { j["attackZone"]["size"] = {14}; }, "attackZone.size",
         "must be [width, depth]"},
        {"tower off the island", [](json& j) { j["towers"][0]["position"][0] = 9; }, "towers[0].position[0]",
         "x must be within [-7, 7], got 9"},
        {"road far beyond the sea", [](json& j) { j["enemyPaths"][0]["points"][0][1] = 40; },
         "enemyPaths[0].points[0][1]", "z must be within [-11, 30], got 40"},
        {"share outside 0..1", [](json& j) { j["towerPaths"][0]["perfectAt"] = 1.5; }, "towerPaths[0].perfectAt",
         "must be within [0, 1], got 1.5"},
        {"negative starting units", [](json& j) { j["castle"]["startUnits"] = -1; }, "castle.startUnits",
         "must be at least 0, got -1"},
        {"more starting units than the castle makes", [](json& j) { j["castle"]["startUnits"] = 60; },
         "castle.startUnits", "must not exceed maxUnits (50), got 60"},
        {"unknown tower type", [](json& j) { j["towers"][1]["type"] = "TowerMage"; }, "towers[1].type",
         "unknown value"},
        {"a second castle tower", [](json& j) { j["towers"][1]["type"] = "TowerCastle"; }, "towers[1].type",
         "must be TowerArchers or TowerCanon"},
        {"two towers of one name", [](json& j) { j["towers"][1]["name"] = "A"; }, "towers[1].name",
         "\"A\" is already the name of towers[0]"},
        {"a tower named like the castle's", [](json& j) { j["towers"][1]["name"] = "Castle"; }, "towers[1].name",
         "names the castle's tower"},
        {"touch boxes overlap",
         [](json& j) {
             // Tower A stands at (-3, 0), so B is now only 1 away on both axes. The later tower of
             // the two is the one reported.
             j["towers"][1]["position"] = {-2, 1};
         },
         "towers[1].position", "overlaps the touch box of towers[0]"},
        {"touch box over the castle's",
         [](json& j) {
             // The castle is at (0, -8), so the tower is 3 away in x and 2.5 in z, close enough
             // for the two boxes to meet.
             j["towers"][0]["position"] = {-3, -5.5};
         },
         "towers[0].position", "overlaps the castle's"},
        {"path to a tower that is not there", [](json& j) { j["towerPaths"][1]["to"] = "Nowhere"; }, "towerPaths[1].to",
         "no tower named \"Nowhere\""},
        {"line break in a name the level lacks", [](json& j) { j["towerPaths"][1]["to"] = "No\nwhere"; },
         "towerPaths[1].to", "no tower named \"No\nwhere\""},
        {"path from a tower to itself", [](json& j) { j["towerPaths"][1]["to"] = "A"; }, "towerPaths[1].to",
         "must join two different towers"},
        {"second path for one pair",
         [](json& j) {
             // The base level already joins A to B. This adds B to A, so the row shows that
             // direction does not make a pair different. The new entry has index 2 and the one it
             // repeats has index 1.
             j["towerPaths"].push_back({{"from", "B"}, {"to", "A"}});
         },
         "towerPaths[2].to", "joins the same towers as towerPaths[1]"},
        {"tower the castle cannot reach", [](json& j) { j["towerPaths"].erase(1); }, "towers[1]",
         "the castle does not reach \"B\""},
        {"via point on its tower",
         [](json& j) {
             // The path runs from the castle to A at (-3, 0), and the via point is put exactly
             // there. It is far from the castle, so the pair that is too close is the via point
             // and the tower's own end, at distance 0.
             j["towerPaths"][0]["via"] = {{-3, 0}};
         },
         "towerPaths[0].via", "lies within 0.1 of the anchor before it"},
        {"road that misses the stop zone",
         [](json& j) {
             // The road still heads towards the castle but ends at z 0, while the stop zone begins
             // at z -3.4, so only the missing contact is wrong.
             j["enemyPaths"][0]["points"] = {{0, 18}, {1, 8}, {0, 0}};
         },
         "enemyPaths[0].points", "never meets the stop zone"},
        {"road that walks away from the castle",
         [](json& j) {
             // The base road reversed. It starts at z -4, inside the stop zone, so contact alone
             // is not enough: the direction is checked as well.
             j["enemyPaths"][0]["points"] = {{0, -4}, {1, 8}, {0, 18}};
         },
         "enemyPaths[0].points", "enemies walk towards the castle"},
        {"road meeting the stop zone beside the attack zone",
         [](json& j) {
             // The attack zone shrinks to x -2 to 2 while the stop zone keeps x -7 to 7. A road
             // running straight down x 5 meets the stop zone, but going on from there it passes
             // beside the attack zone.
             j["attackZone"]["size"] = {4, 1};
             j["enemyPaths"][0]["points"] = {{5, 18}, {5, 8}, {5, -4}};
         },
         "enemyPaths[0].points", "would miss the attack zone"},
        {"road of one point",
         [](json& j) {
             // The single point lies inside the stop zone, so the number of points is what gets
             // refused, not the place.
             j["enemyPaths"][0]["points"] = {{0, -4}};
         },
         "enemyPaths[0].points", "must hold at least 2 points, got 1"},
        {"two roads of one name", [](json& j) { j["enemyPaths"].push_back(j["enemyPaths"][0]); }, "enemyPaths[1].name",
         "is already the name of enemyPaths[0]"},
        {"attack zone behind the stop zone",
         [](json& j) {
             // The stop zone's centre is at z -3.8, so an attack zone centred at z -2 would be
             // reached first by enemies walking towards negative z.
             j["attackZone"]["center"] = {0, -2};
         },
         "attackZone.center", "must lie towards negative z from the stop zone"},
        {"flat zone",
         [](json& j) {
             // The width stays valid and the depth is 0, so the error names entry 1 of the size.
             // Zero itself is refused, not just negative sizes.
             j["stopZone"]["size"] = {14, 0};
         },
         "stopZone.size[1]", "must be greater than 0, got 0"},
        {"no waves", [](json& j) { j["waves"] = json::array(); }, "waves", "must not be empty"},
        {"no roads", [](json& j) { j["enemyPaths"] = json::array(); }, "enemyPaths", "must not be empty"},
        {"wave asset that does not exist", [](json& j) { j["waves"][1]["wave"] = "Wave_Dragons"; }, "waves[1].wave",
         "no wave asset named \"Wave_Dragons\""},
        {"wave on a road that is not there", [](json& j) { j["waves"][0]["path"] = "Sky"; }, "waves[0].path",
         "no enemy path named \"Sky\""},
        {"unknown ground material", [](json& j) { j["groundMaterial"] = "Lava"; }, "groundMaterial",
         "unknown ground material \"Lava\""},
        {"unknown tower material", [](json& j) { j["towerMaterial"] = "Ground_Meadow"; }, "towerMaterial",
         "unknown tower material"},
    };
    for (const BadLevel& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per row, so one row's edit cannot carry over into the next.
        json level = BaseLevel();
        c.change(level);
        const std::string file = WriteLevel(level);
        // Caught by hand because the error's fields are examined, not just its type.
        try {
            LevelFiles::Check(file);
            // Reached only if the check let the file through. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
            // Matters for the row whose tower name holds a line break: the reason keeps the break
            // as it is, but the full message must stay on one line.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "the message spans lines";
        }
    }
}

// Covers faults that editing the base level cannot produce: text that does not parse, repeated
// keys, paths that are no readable file, and a fault in a wave file the level refers to. Where the
// whole file is at fault the JSON path is empty.
TEST_F(LevelFilesTest, FaultsOutsideTheLevelsJsonNameTheirFile) {
    const std::string notJson = (root_ / "levels" / "Garbled.json").string();
    Write(notJson, "{ \"castle\": ");
    const std::string overflow = (root_ / "levels" / "Overflow.json").string();
    // The text is well-formed, but -8e400 is beyond the range of a double (about 1.8e308), so the
    // parser itself refuses it before any coordinate range is looked at.
    Write(overflow, R"({"castle": {"position": [0, -8e400]}})");
    const std::string empty = (root_ / "levels" / "Empty.json").string();
    Write(empty, "");
    const std::string notUtf8 = (root_ / "levels" / "Latin1.json").string();
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows;
    // the "a" and "d" of "adow" would otherwise become part of it.
    Write(notUtf8,
          "{\"groundMaterial\": \"Ground_M\xE9"
          "adow\"}");  // Latin-1, not UTF-8
    const std::string list = (root_ / "levels" / "List.json").string();
    // The level inside is valid, so only the list around it is wrong.
    Write(list, "[" + BaseLevel().dump() + "]");
    const std::string twice = (root_ / "levels" / "Twice.json").string();
    // Two complete objects in a row: the reader must insist on the end of the text after the first
    // one instead of ignoring the rest.
    Write(twice, BaseLevel().dump() + BaseLevel().dump());
    const std::string deep = (root_ / "levels" / "Deep.json").string();
    // Balanced brackets, so this is valid JSON and only its depth is at fault. It is far beyond
    // the limit, which also shows that the depth is refused with an ordinary error.
    Write(deep, std::string(100000, '[') + std::string(100000, ']'));
    std::string deepPath;
    // The outermost list is level 1 and each "[0]" goes one deeper, so 64 of them name the list at
    // level 65, the first one past the limit.
    for (int i = 0; i < 64; ++i) deepPath += "[0]";
    // The last of two equal keys would win silently: "Lava" would pass the material check.
    const std::string repeated = (root_ / "levels" / "Repeated.json").string();
    Write(repeated, R"({"castle": {"position": [0, -8]}, "towerMaterial": "Lava", "towerMaterial": "Tower_Stone"})");
    const std::string repeatedInside = (root_ / "levels" / "RepeatedInside.json").string();
    // The key is repeated in the second tower, and the expected path "towers[1]" names the object
    // that holds the repeated key, not the key. Both tower entries also lack other fields, so
    // repeated keys have to be found before missing ones.
    Write(repeatedInside, R"({"towers": [{"name": "A"}, {"name": "B", "name": "C"}]})");
    // A folder with a level file's name exists on disk, so it has to be told apart from a missing
    // file and gets its own reason.
    const std::string folder = (root_ / "levels" / "Folder.json").string();
    fs::create_directories(folder);
    json broken = BaseLevel();
    // The level's own JSON stays valid; the fault is in the wave it names.
    broken["waves"][0]["wave"] = "Broken";
    const std::string brokenWave = WriteLevel(broken);
    // The file to check and the file the error must name are separate columns because they differ
    // in the last row, where the level is checked but the wave's file is blamed.
    const struct {
        std::string level, file, path, reason;
    } cases[] = {
        {notJson, notJson, "", "not valid JSON"},
        {overflow, overflow, "", "not valid JSON: number overflow"},
        {empty, empty, "", "not valid JSON"},
        {notUtf8, notUtf8, "", "not valid JSON"},
        {list, list, "", "must be a JSON object"},
        {twice, twice, "", "not valid JSON"},
        {deep, deep, deepPath, "nested deeper than 64 levels"},
        {repeated, repeated, "", "the key \"towerMaterial\" appears twice"},
        {repeatedInside, repeatedInside, "towers[1]", "the key \"name\" appears twice"},
        {folder, folder, "", "cannot read: it is a folder, not a regular file"},
        {(root_ / "levels" / "Absent.json").string(), (root_ / "levels" / "Absent.json").string(), "",
         "the file does not exist"},
        {brokenWave, EnemyWaveSO::AssetPath("Broken"), "NumberOfEnemies", "must be at least 1, got 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        try {
            LevelFiles::Check(c.level);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(LevelFilesTest, RoadsMayEndInsideOrCrossTheStopZoneAndStartOffTheIsland) {
    // Limits of what is accepted, against a stop zone from z -4.2 to -3.4. The second road goes
    // from z -3 to -5, right through the zone, and stops 0.3 short of the attack zone at -5.3. The
    // third starts at x -11, outside the -7 to 7 allowed for towers, and the fourth at z 29, just
    // under the limit of 30.
    const struct {
        const char* what;
        json points;
    } cases[] = {
        {"ends inside", json::parse("[[0, 18], [1, 8], [0, -4]]")},
        {"crosses it and goes on", json::parse("[[0, 18], [1, 8], [0, -3], [0.5, -5]]")},
        {"comes in from the sea at the side", json::parse("[[-11, 10], [-6, 6], [-2, 0], [-1, -4]]")},
        {"starts far out", json::parse("[[2, 29], [1, 8], [0, -4]]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json level = BaseLevel();
        level["enemyPaths"][0]["points"] = c.points;
        EXPECT_NO_THROW(LevelFiles::Check(WriteLevel(level)));
    }
}

TEST_F(LevelFilesTest, TheTemplateNameIsTheFileStemAndOptionalKeysKeepTheirDefaults) {
    json level = BaseLevel();
    // The base level sets 12 and 50, so both keys have to go before the defaults of 20 and 100 can
    // show.
    level["castle"].erase("startUnits");
    level["castle"].erase("maxUnits");
    const LevelData data = LevelFiles::Read(WriteLevel(level, "Level77"));
    EXPECT_EQ(data.name, "Level77");
    EXPECT_EQ(data.castleStartUnits, 20);
    EXPECT_EQ(data.castleMaxUnits, 100);
    // The second path of the base level gives neither "perfectAt" nor "via", so nothing needs
    // erasing to see their defaults.
    EXPECT_FLOAT_EQ(data.towerPaths[1].perfectAt, 0.5f);
    EXPECT_TRUE(data.towerPaths[1].via.empty());
}

// ---- the built hierarchy ---------------------------------------------------------------------

TEST_F(LevelFilesTest, BuiltLevelWiresItsManagersPathsZonesAndWaves) {
    // Follows one level from file to scene objects, comparing references by address, so a manager
    // pointing at a second copy of a tower or road would fail.
    const LevelData data = LevelFiles::Read(WriteLevel(BaseLevel(), "Built"));
    GameObject* root = LevelBuilder::Build(data);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Built");

    auto* level = root->GetComponent<LevelManager>();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->Castle);
    ASSERT_TRUE(level->EnemySpawner);
    EXPECT_EQ(level->TowerMaterial, "Tower_Slate");
    EXPECT_EQ(level->GroundMaterial, "Ground_Meadow");
    EXPECT_EQ(level->Castle->StartNumberOfUnits, 12);
    EXPECT_EQ(level->Castle->MaxNumberOfCreatedUntis, 50);
    // A level file gives points as [x, z]; the builder places them on the ground at y 0, so [0,
    // -8] becomes (0, 0, -8).
    EXPECT_EQ(level->Castle->transform()->position(), glm::vec3(0.0f, 0.0f, -8.0f));

    auto* towers = root->GetComponent<TowerManager>();
    ASSERT_NE(towers, nullptr);
    // The castle's own tower counts as well and comes first, so the towers of the file follow one
    // place later: towers[0] is AllTowers[1].
    ASSERT_EQ(towers->AllTowers.size(), 3u);
    EXPECT_EQ(towers->AllTowers[0]->TowerType, TowerType::TowerCastle);
    EXPECT_EQ(towers->AllTowers[0]->GetComponentInParent<Castle>(), level->Castle.get());
    EXPECT_EQ(towers->AllTowers[1]->gameObject()->name, "A");
    EXPECT_EQ(towers->AllTowers[1]->TowerType, TowerType::TowerArchers);
    EXPECT_EQ(towers->AllTowers[2]->TowerType, TowerType::TowerCanon);
    EXPECT_EQ(towers->AllTowers[2]->transform()->position(), glm::vec3(3.0f, 0.0f, 2.0f));

    // Each path runs from its TowerFrom (distance 0) to its TowerTo (its length).
    ASSERT_EQ(towers->AllTowerPaths.size(), 2u);
    // Indexes into AllTowers: 0 is the castle's tower, 1 is A and 2 is B, which gives castle to A
    // and A to B as in the file.
    const std::pair<int, int> ends[] = {{0, 1}, {1, 2}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TowerPath* path = towers->AllTowerPaths[i].get();
        EXPECT_EQ(path->TowerFrom.get(), towers->AllTowers[static_cast<size_t>(ends[i].first)].get());
        EXPECT_EQ(path->TowerTo.get(), towers->AllTowers[static_cast<size_t>(ends[i].second)].get());
        ASSERT_TRUE(path->Path);
        const BezierPath& curve = path->Path->path();
        const glm::vec3 from = path->TowerFrom->transform()->position();
        const glm::vec3 to = path->TowerTo->transform()->position();
        EXPECT_LT(glm::length(curve.GetPointAtDistance(0.0f, EndOfPathInstruction::Stop) - from), 0.01f);
        // Reading at the full length has to give the far end, so the read stops at the end of the
        // path instead of wrapping round to its start. The tolerance of 0.01 allows for rounding
        // along the curve.
        EXPECT_LT(glm::length(curve.GetPointAtDistance(curve.Length(), EndOfPathInstruction::Stop) - to), 0.01f);
        EXPECT_EQ(path->Path->transform()->position(), glm::vec3(0.0f)) << "local points are world points";
    }
    EXPECT_FLOAT_EQ(towers->AllTowerPaths[0]->PerfectSpawnPointPercentageOnPath, 0.25f);

    ASSERT_EQ(level->allEnemyPaths.size(), 1u);
    EnemySpawner* spawner = level->EnemySpawner.get();
    ASSERT_TRUE(spawner->EnemySpawnPoint);
    ASSERT_EQ(spawner->AllWaves.size(), 2u);
    EXPECT_EQ(spawner->AllWaves[0].Wave->name, "Wave_Basic_Small");
    EXPECT_EQ(spawner->AllWaves[1].Wave->name, "Wave_Fast");
    // Both waves name the same road, so both must share the one path object instead of getting a
    // copy each.
    for (const WavePathData& w : spawner->AllWaves) EXPECT_EQ(w.Path.get(), level->allEnemyPaths[0].get());

    const struct {
        const char* name;
        const char* tag;
        // The file gives zones in x and z only. The builder adds a centre at y 1 and a height of
        // 2, so each box spans y 0 to 2, from the ground up.
        glm::vec3 center, size;
    } zones[] = {{"StopZone", Tags::STOP, {0.0f, 1.0f, -3.8f}, {14.0f, 2.0f, 0.8f}},
                 {"AttackZone", Tags::ATTACK, {0.0f, 1.0f, -5.8f}, {14.0f, 2.0f, 1.0f}}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.name);
        // The zones are looked up by name directly under the spawner, so renaming or moving them
        // in the builder breaks this lookup.
        Transform* t = spawner->transform()->Find(z.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->gameObject()->tag, z.tag);
        EXPECT_EQ(t->gameObject()->layer, Layers::IGNORE_RAYCAST_INT);
        auto* box = t->gameObject()->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        // The world position gets a small tolerance because it may come out of transform
        // arithmetic, while the size must match exactly.
        EXPECT_LT(glm::length(t->position() - z.center), 1e-4f);
        EXPECT_EQ(box->size(), z.size);
    }
    // Comes last because the spawner, towers and paths used above belong to this hierarchy.
    GameObject::DestroyImmediate(root);
}

// Registration goes through the list in order and ends with an error at the first file it cannot
// use; levels already registered stay registered.
TEST_F(LevelFilesTest, RegisteringTheListedLevelsStopsAtAMissingFile) {
    Write(root_ / "_Configuration" / "LevelsConfiguration.json",
          R"({"TutorialLevel": "Intro", "AllLevels": ["Intro", "Missing"], "LoopStartIndex": 0})");
    // Only "Intro" is written, so the second name in the list has no file behind it.
    WriteLevel(BaseLevel(), "Intro");
    try {
        LevelBuilder::RegisterLevels();
        ADD_FAILURE() << "accepted";
    } catch (const ConfigError& e) {
        // The error must name the missing level's file, not the configuration that lists it.
        EXPECT_EQ(e.file(), (root_ / "levels" / "Missing.json").string());
        EXPECT_EQ(e.reason(), "the file does not exist");
    }
    EXPECT_TRUE(Templates::Exists("Intro")) << "levels before the faulty one are registered";
}

}  // namespace
}  // namespace tt
