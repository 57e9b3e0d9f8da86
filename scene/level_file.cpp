/*
 * Turns one level's JSON file into a LevelData, or throws an error that names the file and the
 * JSON path of the fault. LevelFiles::Read gives a one-shot LevelParser the path and the name
 * taken from it, and Parse fills the shared level_ section by section through an ObjectReader per
 * JSON object. The sections are read in a fixed order, because tower paths look up the castle and
 * towers read before them and waves look up the enemy paths. Checks that need several sections,
 * such as reachability and where enemies meet the zones, run after everything is read.
 */
#include "scene/level_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <queue>
#include <span>
#include <string_view>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "core/config_base.h"
#include "core/config_gameplay.h"
#include "core/game_materials.h"
#include "platform/engine/file_io.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/paths.h"
#include "platform/path/bezier_path.h"
#include "scene/game_templates.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

using nlohmann::json;

// A rectangle on the ground.
struct Area {
    float minX, maxX, minZ, maxZ;
    // The point's y holds the world's z, since areas lie flat on the ground. All four edges count
    // as inside.
    bool Contains(glm::vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minZ && p.y <= maxZ; }
};

// Where the castle, the towers and the zones may stand: the island.
constexpr Area kIsland{-7.0f, 7.0f, -11.0f, 13.0f};
// Enemy paths may start off the island (enemies walk in from the sea and the far side).
constexpr Area kEnemyArea{-12.0f, 12.0f, -11.0f, 30.0f};
// Plain towers' touch boxes are this wide and deep; the castle tower's is kCastleTouchWidth wide.
constexpr float kTouchSize = 2.0f;
constexpr float kCastleTouchWidth = 15.0f;
// Neighbouring anchors of a path closer than this give no usable curve.
constexpr float kMinAnchorGap = 0.1f;
// Enemies keep to their own lane, up to this far either side of their path.
float LaneWidth() { return GameplayConfiguration::instance()->EnemyPathWidth; }

// The castle's type is listed although a level file may not use it: ReadTowers refuses it later
// with a message that says why.
constexpr std::array<std::string_view, 3> kTowerTypeNames = {"TowerCastle", "TowerArchers", "TowerCanon"};

// Cuts the dumped value so that a large list or object does not flood the error message: 50
// characters become the first 40 and three dots.
std::string Shown(const json& value) {
    constexpr std::size_t kMaxShown = 40;
    std::string text = value.dump();
    if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
    return text;
}

// Built by appending: g++ 12 warns falsely about "literal" + std::string chains here.
std::string Quoted(std::string_view s) {
    std::string out(1, '"');
    out.append(s).push_back('"');
    return out;
}

// The square brackets mean that both ends are allowed, which matches the strict comparisons in
// Point.
std::string Range(float lo, float hi) {
    std::string out(1, '[');
    out.append(NumberText(lo)).append(", ").append(NumberText(hi)).push_back(']');
    return out;
}

// The separator goes in front of each name except the first, so one name stands alone and no names
// give an empty text.
std::string Joined(std::span<const std::string_view> names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Reads one JSON object: plain values through JsonFields, lists and nested objects by hand.
// Every key must be read (or listed as structured) or the object is rejected.
class ObjectReader {
public:
    // The reader keeps references to the object and the file name, so both must outlive it.
    // Structured keys are erased from a copy, because JsonFields handles plain values only and
    // would otherwise count them as unknown in Done. Erasing a key that the object lacks does
    // nothing.
    ObjectReader(const json& object, const std::string& file, std::string path,
                 std::initializer_list<std::string_view> structured)
        : file_(file), path_(std::move(path)), object_(object) {
        // This test comes before the copy, since erasing by key makes nlohmann::json throw its own
        // error, without our file and path, on a value that is not an object.
        if (!object.is_object()) Fail(path_, "must be a JSON object, got " + Shown(object));
        plain_ = object;
        for (std::string_view key : structured) plain_.erase(std::string(key));
        // JsonFields is built only now, once plain_ has lost its structured keys; the optional is
        // what allows the delay.
        fields_.emplace(plain_, file_, path_);
    }

    JsonFields& fields() { return *fields_; }
    void Require(std::string_view key) const {
        // Only absence fails here. A key given as null is present, and is left to the type check
        // of whoever reads it.
        if (object_.find(key) == object_.end()) Fail(PathOf(key), "must be given");
    }
    // The value of a structured key; nullptr when the object leaves it out.
    const json* Structured(std::string_view key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    // The reference points into the parsed document and not into the reader, so it stays valid as
    // long as that document does. An empty list passes; callers that need entries test for that
    // themselves.
    const json& RequiredList(std::string_view key) const {
        Require(key);
        const json& v = *Structured(key);
        if (!v.is_array()) Fail(PathOf(key), "must be a list, got " + Shown(v));
        return v;
    }
    // Call this after the last read of a plain key, because a key still unread at this point is
    // rejected. Structured keys are not covered, so the caller has to fetch those itself.
    void Done() const { fields_->RejectUnknownKeys(); }
    std::string PathOf(std::string_view key) const { return JsonKeyPath(path_, key); }
    // Takes a full path, not a bare key: callers pass PathOf(key), or a path extended with an
    // index.
    [[noreturn]] void Fail(const std::string& path, std::string reason) const {
        throw ContentError(file_, path, std::move(reason));
    }

private:
    const std::string& file_;
    std::string path_;
    const json& object_;
    json plain_;  // the object without its structured keys, for JsonFields
    std::optional<JsonFields> fields_;
};

// Turns the text of one level file into LevelData and checks it.
class LevelParser {
public:
    LevelParser(std::string file, std::string name) {
        level_.file = std::move(file);
        level_.name = std::move(name);
    }

    // Works once per parser, since the result is moved out of level_ at the end. Keep the order of
    // the reads: PathEnd needs the castle position and the towers, and ReadWaves needs the enemy
    // paths. The checks after Done rely on complete lists.
    LevelData Parse() {
        const json root = ReadJsonFile(level_.file);
        ObjectReader r(root, level_.file, {},
                       {"castle", "towers", "towerPaths", "enemyPaths", "stopZone", "attackZone", "waves"});
        // Requiring every key up front reports a missing section before any fault inside another
        // one. It also guarantees that the Structured calls below, whose results are dereferenced
        // at once, do not return nullptr.
        for (std::string_view key : {"castle", "towers", "towerPaths", "enemyPaths", "stopZone", "attackZone", "waves",
                                     "groundMaterial", "towerMaterial"})
            r.Require(key);
        ReadCastle(*r.Structured("castle"));
        ReadTowers(r.RequiredList("towers"));
        ReadTowerPaths(r.RequiredList("towerPaths"));
        ReadEnemyPaths(r.RequiredList("enemyPaths"));
        level_.stopZone = ReadZone(*r.Structured("stopZone"), "stopZone");
        level_.attackZone = ReadZone(*r.Structured("attackZone"), "attackZone");
        ReadWaves(r.RequiredList("waves"));
        r.fields().Read("groundMaterial", level_.groundMaterial);
        r.fields().Read("towerMaterial", level_.towerMaterial);
        r.Done();
        CheckMaterials();
        CheckTowerSpacing();
        CheckCastleReachesEveryTower();
        CheckZones();
        CheckEnemyPaths();
        // The explicit move is needed because a returned member, unlike a local variable, would be
        // copied.
        return std::move(level_);
    }

private:
    [[noreturn]] void Fail(const std::string& path, std::string reason) const {
        throw ContentError(level_.file, path, std::move(reason));
    }

    // The value is tested as a double and narrowed afterwards, so the limit applies to what the
    // file says and not to a rounded float. Sizes above one million are refused along with values
    // that are not finite.
    float Number(const json& v, const std::string& path) const {
        if (!v.is_number()) Fail(path, "must be a number, got " + Shown(v));
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(path, "must be a finite number, got " + Shown(v));
        return static_cast<float>(d);
    }

    // [x, z] on the ground, inside `area`.
    glm::vec3 Point(const json& v, const std::string& path, const Area& area) const {
        // The length is checked before the two elements are indexed. For example [3, -4] becomes
        // (3, 0, -4): the second number is z, and the height is 0.
        if (!v.is_array() || v.size() != 2) Fail(path, "must be [x, z], got " + Shown(v));
        const float x = Number(v[0], JsonIndexPath(path, 0));
        const float z = Number(v[1], JsonIndexPath(path, 1));
        if (x < area.minX || x > area.maxX)
            Fail(JsonIndexPath(path, 0), "x must be within " + Range(area.minX, area.maxX) + ", got " + NumberText(x));
        if (z < area.minZ || z > area.maxZ)
            Fail(JsonIndexPath(path, 1), "z must be within " + Range(area.minZ, area.maxZ) + ", got " + NumberText(z));
        return {x, 0.0f, z};
    }

    // An empty list gives an empty result, which suits "via"; ReadEnemyPaths asks for its minimum
    // of two points itself. The index in the path lets the error point at the single bad point.
    std::vector<glm::vec3> Points(const json& v, const std::string& path, const Area& area) const {
        if (!v.is_array()) Fail(path, "must be a list of [x, z] points, got " + Shown(v));
        std::vector<glm::vec3> points;
        for (std::size_t i = 0; i < v.size(); ++i) points.push_back(Point(v[i], JsonIndexPath(path, i), area));
        return points;
    }

    // Anchors that coincide leave the curve without a direction there. Returns the index of the
    // first anchor too close to the one before it, or none.
    static std::optional<std::size_t> AnchorTooClose(const std::vector<glm::vec3>& anchors) {
        // Each anchor is compared only with its predecessor, so a path may come back near an
        // earlier point. Fewer than two anchors give none. With z values 0, 0.05 and 2 on one line
        // the result is 1, as 0.05 is below the gap of 0.1.
        for (std::size_t i = 1; i < anchors.size(); ++i)
            if (glm::length(anchors[i] - anchors[i - 1]) < kMinAnchorGap) return i;
        return std::nullopt;
    }

    // Must run before ReadTowerPaths, because the castle tower's place is derived from this
    // position. The limits are tested on the values in level_ after reading, so they hold for
    // whatever the level will actually use.
    void ReadCastle(const json& v) {
        ObjectReader r(v, level_.file, "castle", {"position"});
        r.Require("position");
        level_.castlePosition = Point(*r.Structured("position"), r.PathOf("position"), kIsland);
        r.fields().Read("startUnits", level_.castleStartUnits);
        r.fields().Read("maxUnits", level_.castleMaxUnits);
        r.Done();
        const FieldChecks check(level_.file, "castle");
        check.AtLeast("startUnits", level_.castleStartUnits, 0);
        check.AtLeast("maxUnits", level_.castleMaxUnits, 1);
        // The castle makes its soldiers one by one: a bounded count keeps the first frame short.
        check.AtMost("maxUnits", level_.castleMaxUnits, ContentLimits::kMaxCount);
        // Equal counts pass: 5 of 5 is a full castle at the start, while 6 of 5 is refused.
        if (level_.castleStartUnits > level_.castleMaxUnits)
            check.Fail("startUnits", "must not exceed maxUnits (" + std::to_string(level_.castleMaxUnits) + "), got " +
                                         std::to_string(level_.castleStartUnits));
    }

    // Each tower joins level_.towers only after its own checks, so the name check sees just the
    // earlier entries and a tower cannot clash with itself. File order is kept, which makes an
    // index in the vector the same as the index in the file.
    void ReadTowers(const json& list) {
        if (list.empty()) Fail("towers", "must not be empty");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = JsonIndexPath("towers", i);
            ObjectReader r(list[i], level_.file, path, {"position"});
            r.Require("name");
            r.Require("type");
            r.Require("position");
            LevelTowerData tower;
            r.fields().Read("name", tower.name);
            r.fields().ReadEnum("type", tower.type, kTowerTypeNames);
            tower.position = Point(*r.Structured("position"), r.PathOf("position"), kIsland);
            r.Done();
            CheckTowerName(tower.name, r.PathOf("name"));
            // A second castle tower would compete with the one that the castle position already
            // implies.
            if (tower.type == TowerType::TowerCastle)
                Fail(r.PathOf("type"), "the castle brings its own tower; a tower must be TowerArchers or TowerCanon");
            level_.towers.push_back(std::move(tower));
        }
    }

    // A name is set and unique in its list; the error names the entry that has it already.
    template <class Entry>
    void CheckNewName(const std::string& name, const std::string& path, const std::vector<Entry>& earlier,
                      std::string_view listKey) const {
        if (name.empty()) Fail(path, "must not be empty");
        // The index j can be reported as it stands, because entries are appended in file order and
        // none is skipped.
        for (std::size_t j = 0; j < earlier.size(); ++j)
            if (earlier[j].name == name)
                Fail(path, Quoted(name) + " is already the name of " + JsonIndexPath(listKey, j));
    }

    // The castle's name is reserved since TowerPosition tests it first: a plain tower of that name
    // could not be found by any path.
    void CheckTowerName(const std::string& name, const std::string& path) const {
        if (name == LevelFiles::CASTLE_TOWER) Fail(path, "\"Castle\" names the castle's tower");
        CheckNewName(name, path, level_.towers, "towers");
    }

    // The tower of that name (the castle tower included), or none.
    std::optional<glm::vec3> TowerPosition(const std::string& name) const {
        // The castle's tower is not in level_.towers and stands off the castle's own position by a
        // fixed offset. CheckTowerSpacing adds the same offset, so both see the tower in one
        // place.
        if (name == LevelFiles::CASTLE_TOWER) return level_.castlePosition + GameTemplates::kCastleTowerOffset;
        for (const LevelTowerData& t : level_.towers)
            if (t.name == name) return t.position;
        return std::nullopt;
    }

    // Turns a failed lookup into an error at the "from" or "to" key, so callers always get a
    // position back.
    glm::vec3 PathEnd(const ObjectReader& r, std::string_view key, const std::string& name) const {
        const std::optional<glm::vec3> at = TowerPosition(name);
        if (!at)
            Fail(r.PathOf(key), "no tower named " + Quoted(name) + " in this level (the castle's tower is \"Castle\")");
        return *at;
    }

    // An empty list passes here but not the whole parse: there is at least one tower, and
    // CheckCastleReachesEveryTower will find it cut off.
    void ReadTowerPaths(const json& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = JsonIndexPath("towerPaths", i);
            ObjectReader r(list[i], level_.file, path, {"via"});
            r.Require("from");
            r.Require("to");
            LevelTowerPathData p;
            r.fields().Read("from", p.from);
            r.fields().Read("to", p.to);
            r.fields().Read("perfectAt", p.perfectAt);
            if (const json* via = r.Structured("via")) p.via = Points(*via, r.PathOf("via"), kIsland);
            r.Done();
            FieldChecks(level_.file, path).Within("perfectAt", p.perfectAt, 0.0f, 1.0f);
            // The tower positions are put around the via points, so the gap check also covers the
            // stretches next to the towers. With one via point the indices are 0 for "from", 1 for
            // the via point and 2 for "to".
            std::vector<glm::vec3> anchors{PathEnd(r, "from", p.from)};
            anchors.insert(anchors.end(), p.via.begin(), p.via.end());
            anchors.push_back(PathEnd(r, "to", p.to));
            // Tested before the gaps: a path from a tower to itself without via points has a gap
            // of 0 and would otherwise get the less helpful message about anchors.
            if (p.from == p.to)
                Fail(r.PathOf("to"), "a path must join two different towers, got " + Quoted(p.to) + " twice");
            if (const auto k = AnchorTooClose(anchors))
                Fail(r.PathOf(p.via.empty() ? "to" : "via"),
                     "anchor " + std::to_string(*k) + " of the path (from, via..., to) lies within " +
                         NumberText(kMinAnchorGap) + " of the anchor before it");
            CheckNewPair(p, r.PathOf("to"));
            level_.towerPaths.push_back(std::move(p));
        }
    }

    // Units always take the first path joining two towers: a second one would never be walked.
    void CheckNewPair(const LevelTowerPathData& p, const std::string& path) const {
        for (std::size_t j = 0; j < level_.towerPaths.size(); ++j) {
            const LevelTowerPathData& q = level_.towerPaths[j];
            // Direction does not matter: after "A" to "B", an entry from "B" to "A" is a duplicate
            // too. Only entries already stored are compared, so the later one gets the blame.
            if ((q.from == p.from && q.to == p.to) || (q.from == p.to && q.to == p.from))
                Fail(path, "joins the same towers as " + JsonIndexPath("towerPaths", j));
        }
    }

    void ReadEnemyPaths(const json& list) {
        if (list.empty()) Fail("enemyPaths", "must not be empty");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = JsonIndexPath("enemyPaths", i);
            ObjectReader r(list[i], level_.file, path, {"points"});
            r.Require("name");
            r.Require("points");
            LevelEnemyPathData p;
            r.fields().Read("name", p.name);
            p.points = Points(*r.Structured("points"), r.PathOf("points"), kEnemyArea);
            r.Done();
            CheckNewName(p.name, r.PathOf("name"), level_.enemyPaths, "enemyPaths");
            if (p.points.size() < 2)
                Fail(r.PathOf("points"), "must hold at least 2 points, got " + std::to_string(p.points.size()));
            if (const auto k = AnchorTooClose(p.points))
                Fail(JsonIndexPath(r.PathOf("points"), *k),
                     "lies within " + NumberText(kMinAnchorGap) + " of the point before it");
            // Only the two ends are compared, so a path may turn back for a while in between. Ends
            // at the same z are refused as well.
            if (p.points.front().z <= p.points.back().z)
                Fail(r.PathOf("points"),
                     "enemies walk towards the castle: the first point (z = " + NumberText(p.points.front().z) +
                         ") must lie beyond the last (z = " + NumberText(p.points.back().z) + ")");
            level_.enemyPaths.push_back(std::move(p));
        }
    }

    // Only the centre has to lie on the island; the edges may reach beyond it. The sizes are full
    // widths, not half widths.
    LevelZoneData ReadZone(const json& v, const std::string& path) const {
        ObjectReader r(v, level_.file, path, {"center", "size"});
        r.Require("center");
        r.Require("size");
        LevelZoneData zone;
        const glm::vec3 c = Point(*r.Structured("center"), r.PathOf("center"), kIsland);
        const json& size = *r.Structured("size");
        const std::string sizePath = r.PathOf("size");
        if (!size.is_array() || size.size() != 2) Fail(sizePath, "must be [width, depth], got " + Shown(size));
        const float w = Number(size[0], JsonIndexPath(sizePath, 0));
        const float d = Number(size[1], JsonIndexPath(sizePath, 1));
        if (!(w > 0.0f)) Fail(JsonIndexPath(sizePath, 0), "must be greater than 0, got " + NumberText(w));
        if (!(d > 0.0f)) Fail(JsonIndexPath(sizePath, 1), "must be greater than 0, got " + NumberText(d));
        r.Done();
        // Raising the centre by half the height puts the bottom of the box on the ground at y = 0.
        zone.center = {c.x, LevelFiles::kZoneHeight * 0.5f, c.z};
        zone.size = {w, LevelFiles::kZoneHeight, d};
        return zone;
    }

    // Runs after ReadEnemyPaths, as each wave must name one of those paths. Neither waves nor
    // paths have to be unique here, so the same wave may come again and several may share a path.
    void ReadWaves(const json& list) {
        if (list.empty()) Fail("waves", "must not be empty");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = JsonIndexPath("waves", i);
            ObjectReader r(list[i], level_.file, path, {});
            r.Require("wave");
            r.Require("path");
            LevelWaveData w;
            r.fields().Read("wave", w.wave);
            r.fields().Read("path", w.path);
            r.Done();
            CheckWaveAsset(w.wave, r.PathOf("wave"));
            const bool known = std::any_of(level_.enemyPaths.begin(), level_.enemyPaths.end(),
                                           [&](const LevelEnemyPathData& p) { return p.name == w.path; });
            if (!known) Fail(r.PathOf("path"), "no enemy path named " + Quoted(w.path) + " in this level");
            level_.waves.push_back(std::move(w));
        }
    }

    // The asset must exist; a faulty asset file is reported against that file.
    void CheckWaveAsset(const std::string& name, const std::string& path) const {
        if (name.empty()) Fail(path, "must not be empty");
        // The name is checked before AssetPath makes it part of a file name.
        FieldChecks(level_.file).PlainName(path, name);
        const std::string file = EnemyWaveSO::AssetPath(name);
        if (!FileIo::PathExists(file)) Fail(path, "no wave asset named " + Quoted(name) + " (" + file + ")");
        // The result is dropped; loading now brings a fault in the asset to light while the level
        // is checked, not when it is built.
        EnemyWaveSO::Load(name);
    }

    void CheckMaterials() const {
        if (!GameMaterials::IsLevelGroundMaterial(level_.groundMaterial))
            Fail("groundMaterial", "unknown ground material " + Quoted(level_.groundMaterial) + ", expected one of " +
                                       Joined(GameMaterials::LevelGroundMaterials()));
        if (!GameMaterials::IsLevelTowerMaterial(level_.towerMaterial))
            Fail("towerMaterial", "unknown tower material " + Quoted(level_.towerMaterial) + ", expected one of " +
                                      Joined(GameMaterials::LevelTowerMaterials()));
    }

    // A finger must be able to hit each tower: no two touch boxes may overlap.
    void CheckTowerSpacing() const {
        // Touch boxes are centred on their towers, so two overlap when their distance is below
        // half the sum of their sizes on both axes. Boxes that just touch pass.
        const glm::vec3 castleTower = level_.castlePosition + GameTemplates::kCastleTowerOffset;
        for (std::size_t i = 0; i < level_.towers.size(); ++i) {
            const glm::vec3 p = level_.towers[i].position;
            const std::string path = JsonKeyPath(JsonIndexPath("towers", i), "position");
            // In x the limit is (2 + 15) / 2 = 8.5 from the castle tower, in z it is 2. Being
            // clear on one axis is enough.
            if (std::fabs(p.z - castleTower.z) < kTouchSize &&
                std::fabs(p.x - castleTower.x) < (kTouchSize + kCastleTouchWidth) * 0.5f)
                Fail(path, "its touch box overlaps the castle's; keep it at least " + NumberText(kTouchSize) +
                               " from z = " + NumberText(castleTower.z));
            // Running j only up to i tests each pair once and reports the later tower. Towers 1.5
            // apart in both x and z overlap; towers 2 apart in x pass whatever their z.
            for (std::size_t j = 0; j < i; ++j) {
                const glm::vec3 q = level_.towers[j].position;
                if (std::fabs(p.x - q.x) < kTouchSize && std::fabs(p.z - q.z) < kTouchSize)
                    Fail(path, "its touch box overlaps the touch box of " + JsonIndexPath("towers", j) +
                                   "; keep towers at least " + NumberText(kTouchSize) + " apart in x or z");
            }
        }
    }

    // The paths are the pairs the player can select; units start at the castle, so each tower
    // must be reachable from it along them.
    void CheckCastleReachesEveryTower() const {
        // A breadth-first search from the castle. The reached list also marks what has been
        // queued, so loops in the paths end. With paths Castle to A and B to A, the castle reaches
        // A and then B.
        std::vector<std::string> reached{LevelFiles::CASTLE_TOWER};
        std::queue<std::string> open;
        open.push(LevelFiles::CASTLE_TOWER);
        while (!open.empty()) {
            // A copy, because pop destroys the front element while the name is still needed below.
            const std::string at = open.front();
            open.pop();
            for (const LevelTowerPathData& p : level_.towerPaths) {
                // Paths can be walked both ways, so the far end is whichever one is not the
                // current tower; a path that touches neither gives nullptr.
                const std::string* next = p.from == at ? &p.to : (p.to == at ? &p.from : nullptr);
                if (!next || std::find(reached.begin(), reached.end(), *next) != reached.end()) continue;
                reached.push_back(*next);
                open.push(*next);
            }
        }
        for (std::size_t i = 0; i < level_.towers.size(); ++i) {
            if (std::find(reached.begin(), reached.end(), level_.towers[i].name) == reached.end())
                Fail(JsonIndexPath("towers", i),
                     "the castle does not reach " + Quoted(level_.towers[i].name) + " through towerPaths");
        }
    }

    // Height is dropped, as the path checks work on the ground. A centre x of 1 with a width of 4
    // covers x from -1 to 3.
    static Area ZoneArea(const LevelZoneData& z) {
        return {z.center.x - z.size.x * 0.5f, z.center.x + z.size.x * 0.5f, z.center.z - z.size.z * 0.5f,
                z.center.z + z.size.z * 0.5f};
    }

    // Enemies leave their path at the stop zone and walk towards -z into the attack zone.
    void CheckZones() const {
        // Compares the centres only, so the two zones may overlap in depth.
        if (level_.attackZone.center.z >= level_.stopZone.center.z)
            Fail("attackZone.center",
                 "must lie towards negative z from the stop zone (z = " + NumberText(level_.stopZone.center.z) +
                     "), got z = " + NumberText(level_.attackZone.center.z));
    }

    // Where the polyline first enters `box`, or none.
    static std::optional<glm::vec2> FirstEntry(const std::vector<glm::vec3>& points, const Area& box) {
        if (points.empty()) return std::nullopt;
        const glm::vec2 first{points.front().x, points.front().z};
        // A path that starts inside has no edge to cross, so its first point is the entry.
        if (box.Contains(first)) return first;
        // Clips each segment a + d * t, with t from 0 to 1, against the four edges. t0 becomes the
        // last edge crossed inwards and t1 the first crossed outwards. Segments are taken in
        // walking order, so the first hit is where enemies arrive.
        for (std::size_t i = 1; i < points.size(); ++i) {
            const glm::vec2 a{points[i - 1].x, points[i - 1].z};
            const glm::vec2 d = glm::vec2{points[i].x, points[i].z} - a;
            float t0 = 0.0f, t1 = 1.0f;
            // Each pair states one edge as p * t <= q. Take a box with z from 0 to 4 and a segment
            // from z = 10 to z = 2 at an x inside it: the far edge gives -6 / -8 = 0.75 for t0,
            // the near edge gives 10 / 8, so t1 stays 1, and the entry is at z = 10 - 8 * 0.75 =
            // 4.
            const std::array<std::pair<float, float>, 4> edges = {
                {{-d.x, a.x - box.minX}, {d.x, box.maxX - a.x}, {-d.y, a.y - box.minZ}, {d.y, box.maxZ - a.y}}};
            bool hit = true;
            for (const auto& [p, q] : edges) {
                // The segment runs parallel to this edge, so dividing would be by zero. It is
                // either outside for its whole length, when q is negative, or not limited by this
                // edge at all.
                if (p == 0.0f) {
                    if (q < 0.0f) hit = false;
                    continue;
                }
                const float t = q / p;
                if (p < 0.0f) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
            }
            // Equality counts as a hit, so a segment that only touches a corner still meets the
            // box.
            if (hit && t0 <= t1) return a + d * t0;
        }
        return std::nullopt;
    }

    void CheckEnemyPaths() const {
        const Area stop = ZoneArea(level_.stopZone);
        const Area attack = ZoneArea(level_.attackZone);
        for (std::size_t i = 0; i < level_.enemyPaths.size(); ++i) {
            const std::string path = JsonKeyPath(JsonIndexPath("enemyPaths", i), "points");
            // The curve's own points are tested and not the anchors from the file, because the
            // curve can bend away from the straight lines between them.
            const BezierPath curve(level_.enemyPaths[i].points, false);
            const std::optional<glm::vec2> entry = FirstEntry(curve.LocalPoints(), stop);
            if (!entry) Fail(path, "never meets the stop zone: its enemies would stand at its end for ever");
            const float lane = LaneWidth();
            // Enemies keep their x while they walk on towards -z, so the whole lane must fit the
            // attack zone where the path meets the stop zone. With a lane of 1 and an attack zone
            // from -3 to 3, an entry at x = 2 passes and one at 2.5 fails.
            if (entry->x - lane < attack.minX || entry->x + lane > attack.maxX)
                Fail(path, "meets the stop zone at x = " + NumberText(entry->x) + ", but enemies on lanes up to " +
                               NumberText(lane) + " either side would miss the attack zone (x from " +
                               NumberText(attack.minX) + " to " + NumberText(attack.maxX) + ")");
        }
    }

    // Grows while Parse runs, and the later readers look things up in it. It is empty of use once
    // Parse has returned.
    LevelData level_;
};

// Only the last extension goes: "levels/One.json" gives "One" and "a.b.json" gives "a.b". A name
// that merely starts with its only dot is kept whole, so that the result does not become empty.
std::string FileStem(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

// FileStem undoes this for a plain name, so a level read from this path carries the same name
// again.
std::string LevelFiles::LevelPath(const std::string& name) {
    return Paths::ContentPath() + "/levels/" + name + ".json";
}

// The level's name comes from the file name, not from the JSON, so renaming the file renames the
// level. Each call parses the file anew.
LevelData LevelFiles::Read(const std::string& path) { return LevelParser(path, FileStem(path)).Parse(); }

// Runs the full read for its exceptions alone, which includes loading the wave assets that the
// level names.
void LevelFiles::Check(const std::string& path) { (void)Read(path); }

}  // namespace tt
