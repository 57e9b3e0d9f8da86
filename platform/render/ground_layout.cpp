#include "platform/render/ground_layout.h"

#include <algorithm>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/path/path_component.h"

namespace tt::render {
namespace {

// Ground strips along the paths: sand with a darker rim, a little above the grass.
constexpr float kFootpathHalfWidth = 0.45f;
constexpr float kRoadHalfWidth = 0.65f;
constexpr float kStripRim = 0.14f;
constexpr float kStripLift = 0.02f;
constexpr glm::vec4 kSand{0.910f, 0.827f, 0.635f, 1.0f};        // #E8D3A2
constexpr glm::vec4 kRoadSand{0.86f, 0.76f, 0.56f, 1.0f};       // roads: a trodden, darker sand
constexpr glm::vec4 kStripRimColor{0.70f, 0.58f, 0.40f, 1.0f};  // the edge that sets a strip off the grass
constexpr glm::vec3 kLeaf{0.33f, 0.62f, 0.30f};                 // what tree canopies lean towards on any ground

// A hash of everything the path strips and the decor depend on; both are rebuilt only when it
// changes, so a steady frame spends nothing on them.
struct LayoutHash {
    uint64_t h = 1469598103934665603ull;
    void Mix(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    void Mix(glm::vec2 v) { Mix(v.x), Mix(v.y); }
    void Mix(glm::vec3 v) { Mix(v.x), Mix(v.y), Mix(v.z); }
};

// The path's points in the ground plane, thinned to about every `step` metres.
std::vector<glm::vec2> GroundPoints(BezierPathComponent& path, float step) {
    std::vector<glm::vec2> out;
    const auto& pts = path.path().WorldVertexPath().Points();
    for (const glm::vec3& p : pts) {
        const glm::vec2 q(p.x, p.z);
        if (out.empty() || glm::distance(out.back(), q) >= step) out.push_back(q);
    }
    if (!pts.empty() && out.size() > 1) out.back() = {pts.back().x, pts.back().z};
    return out;
}

}  // namespace

void GroundLayout::AddStrip(const std::vector<glm::vec2>& pts, float halfWidth, float y, const glm::vec4& c) {
    if (pts.size() < 2) return;
    auto vertex = [&](glm::vec2 p) { return LineVertex{{p.x, y, p.y}, {0, 0}, {c.x, c.y, c.z, c.w}, 0.0f}; };
    // Each point's side is taken across its neighbours, so segments meet without gaps.
    auto side = [&](size_t i) {
        const glm::vec2 d = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        const float len = glm::length(d);
        return len > 1e-6f ? glm::vec2(-d.y, d.x) / len * halfWidth : glm::vec2(0.0f);
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        const glm::vec2 s0 = side(i - 1), s1 = side(i);
        const LineVertex q[4] = {vertex(pts[i - 1] - s0), vertex(pts[i] - s1), vertex(pts[i] + s1),
                                 vertex(pts[i - 1] + s0)};
        for (int k : {0, 1, 2, 0, 2, 3}) strips_.push_back(q[k]);
    }
    // Round-ish ends: a square cap half a width long hides the strip's cut.
    for (size_t end : {size_t{0}, pts.size() - 1}) {
        const glm::vec2 s0 = side(end);
        const glm::vec2 out = glm::vec2(s0.y, -s0.x) * (end == 0 ? 1.0f : -1.0f);
        const glm::vec2 p = pts[end];
        const LineVertex q[4] = {vertex(p - s0), vertex(p - s0 * 0.6f + out), vertex(p + s0 * 0.6f + out),
                                 vertex(p + s0)};
        for (int k : {0, 1, 2, 0, 2, 3}) strips_.push_back(q[k]);
    }
}

void GroundLayout::Update(DrawList& list) {
    LayoutHash key;
    const IslandShape& island = list.island;
    key.Mix(list.islandSeen ? 1.0f : 0.0f);
    for (float v : {island.centre.x, island.centre.y, island.half.x, island.half.y, island.top}) key.Mix(v);
    key.Mix(glm::vec3(list.groundColor));
    for (glm::vec2 t : list.buildingFeet) key.Mix(t);
    for (glm::vec2 c : list.castleFeet) key.Mix(c);
    for (const PathSeen& seen : list.paths) {
        const BezierPath& path = seen.path->path();
        key.Mix(seen.footpath ? 1.0f : 0.0f);
        key.Mix(static_cast<float>(path.NumPoints()));
        if (path.NumPoints() > 0) key.Mix(path.GetPoint(0)), key.Mix(path.GetPoint(path.NumPoints() - 1));
    }
    if (key.h != layoutKey_) {
        layoutKey_ = key.h;
        Build(list);
    }
    if (!list.islandSeen) return;
    // Trees wear a deeper shade of the level's ground, so autumn levels get autumn trees.
    const glm::vec4 canopy(glm::mix(glm::vec3(list.groundColor), kLeaf, 0.45f) * 0.78f, 1.0f);
    for (const DecorItem& d : decor_) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), d.position);
        m = glm::rotate(m, d.turn, {0.0f, 1.0f, 0.0f});
        m = glm::scale(m, glm::vec3(d.scale));
        list.Add(d.kind == DecorKind::Tree ? kTreeMesh : kRockMesh, Shade::Lit, m, canopy);
        list.Add(kDiscMesh, Shade::Blob,
                 Trs(d.position + glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(1.1f * d.scale, 1.0f, 1.1f * d.scale)),
                 kBlobShadow);
    }
}

void GroundLayout::Build(const DrawList& list) {
    const IslandShape& island = list.island;
    const bool islandSeen = list.islandSeen;
    const glm::vec4 groundColor = list.groundColor;
    strips_.clear();
    decor_.clear();
    std::vector<std::vector<glm::vec2>> lists;
    std::vector<float> halves;
    for (const PathSeen& seen : list.paths) {
        std::vector<glm::vec2> pts = GroundPoints(*seen.path, 0.35f);
        const float half = seen.footpath ? kFootpathHalfWidth : kRoadHalfWidth;
        // Roads start out at sea: only the stretches on the grass are drawn.
        std::vector<glm::vec2> run;
        auto flush = [&] {
            if (run.size() >= 2) lists.push_back(run), halves.push_back(half);
            run.clear();
        };
        for (glm::vec2 p : pts) {
            if (!islandSeen || island.Inside(p, half)) run.push_back(p);
            else flush();
        }
        flush();
    }
    const float y = (islandSeen ? island.top : 0.0f) + kStripLift;
    // On sandy ground the paths turn pale and their rim dark, so they still stand out.
    const bool sandyGround = islandSeen && glm::distance(glm::vec3(groundColor), glm::vec3(kSand)) < 0.25f;
    const glm::vec4 rim = sandyGround ? glm::vec4(glm::vec3(groundColor) * 0.62f, 1.0f) : kStripRimColor;
    const glm::vec4 path = sandyGround ? glm::mix(kSand, glm::vec4(1.0f), 0.55f) : kSand;
    const glm::vec4 road = sandyGround ? glm::mix(kRoadSand, glm::vec4(1.0f), 0.4f) : kRoadSand;
    for (size_t i = 0; i < lists.size(); ++i) AddStrip(lists[i], halves[i] + kStripRim, y - 0.005f, rim);
    for (size_t i = 0; i < lists.size(); ++i)
        AddStrip(lists[i], halves[i], y, halves[i] < kRoadHalfWidth ? path : road);
    if (islandSeen) decor_ = PlaceDecor(island, DecorObstacles{list.buildingFeet, list.castleFeet, lists, halves});
}

}  // namespace tt::render
