// Ray casts: oversize colliders are tested one by one, the rest by walking the grid cells under
// the ray in order of distance, stopping once the best hit lies before the next cell. Only the
// layer groups of the mask are read in each cell.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/physics/world.h"

namespace tt::physics {

struct World::RayState {
    Ray ray;
    glm::vec3 inverse{0.0f};  // 1 / ray.direction per axis (infinite where it is 0)
    uint32_t layerMask = 0;
    bool includeTriggers = true;
    float best = 0.0f;  // distance of the best hit so far, or the ray's length
    bool found = false;
    uint32_t slot = 0;  // collider of the best hit
    glm::vec3 normal{0.0f};
};

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Part of [0, length] where the ray's x and z lie within [lo, hi] of the ground plane.
bool ClipToColumns(const Ray& ray, glm::vec2 lo, glm::vec2 hi, float length, float& tStart, float& tEnd) {
    tStart = 0.0f;
    tEnd = length;
    const int axes[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        const float o = ray.origin[axes[k]];
        const float d = ray.direction[axes[k]];
        // A ray parallel to these two planes lies between them for its whole length or not at all.
        // Dividing would give 0/0, a NaN, for an origin exactly on a plane.
        if (d == 0.0f) {
            if (o < lo[k] || o > hi[k]) return false;
            continue;
        }
        float t1 = (lo[k] - o) / d;
        float t2 = (hi[k] - o) / d;
        // Going down the axis the ray meets hi first: origin 10, direction -1 and bounds 4 to 8
        // give 6 and 2, swapped to enter at 2 and leave at 6.
        if (t1 > t2) std::swap(t1, t2);
        tStart = std::max(tStart, t1);
        tEnd = std::min(tEnd, t2);
        if (tStart > tEnd) return false;
    }
    return true;
}

// One axis of the cell walk: the next boundary crossed and the distance between boundaries.
struct AxisWalk {
    int32_t step = 0;
    float next = kInfinity;
    float delta = kInfinity;
};

// Distances count from the ray's origin, not from where it enters the grid, so they compare
// directly with tEnd and the best hit. With cells of size 4, origin 9 and direction 0.5 in cell 2,
// the next boundary is 12, reached at distance 6, and later ones follow every 8. Direction 0
// leaves both distances infinite, so that axis is never stepped.
AxisWalk StartAxis(float origin, float direction, int32_t cell, float cellSize) {
    AxisWalk walk;
    if (direction > 0.0f) {
        walk.step = 1;
        walk.next = (float(cell + 1) * cellSize - origin) / direction;
        walk.delta = cellSize / direction;
    } else if (direction < 0.0f) {
        walk.step = -1;
        walk.next = (float(cell) * cellSize - origin) / direction;
        walk.delta = -cellSize / direction;
    }
    return walk;
}

}  // namespace

std::optional<RaycastHit> World::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                                         QueryTriggers triggers) {
    const float length = glm::length(direction);
    // The negated comparisons reject NaN as well; an infinite maxDistance passes.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return std::nullopt;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        return std::nullopt;
    }
    // This can change both oversize_ and the grid, so it must come before either is read.
    SyncPending();
    // A new stamp makes every collider count as untested without touching the table. When the
    // counter wraps to 0, stamps of old casts could match new ones, so the table is cleared and
    // counting restarts at 1.
    if (++rayStamp_ == 0) {
        std::fill(rayStamps_.begin(), rayStamps_.end(), 0u);
        rayStamp_ = 1;
    }
    RayState state;
    state.ray = {origin, direction / length};
    state.inverse = 1.0f / state.ray.direction;
    state.layerMask = layerMask;
    state.includeTriggers = triggers == QueryTriggers::Include;
    state.best = maxDistance;
    for (uint32_t slot : oversize_) RayTest(state, slot);
    RayWalkGrid(state);
    if (!state.found) return std::nullopt;
    RaycastHit hit;
    hit.collider = IdOf(state.slot);
    hit.distance = state.best;
    hit.point = state.ray.origin + state.ray.direction * state.best;
    hit.normal = state.normal;
    hit.user = cold_[state.slot].user;
    return hit;
}

void World::RayTest(RayState& state, uint32_t slot) const {
    const Hot& hot = hot_[slot];
    if (!((state.layerMask >> hot.layer) & 1u)) return;
    if (!state.includeTriggers && (hot.flags & kTrigger)) return;
    if (!RayAabb(state.ray, state.inverse, hot.box, state.best)) return;
    RayExact(state, slot);
}

void World::RayExact(RayState& state, uint32_t slot) const {
    RayShapeHit hit;
    if (!RayShape(state.ray, hot_[slot].shape, state.best, hit)) return;
    // The first hit is taken even at exactly the full length. After that a hit must be strictly
    // nearer, so on a tie the collider tested first stays.
    if (state.found && hit.distance >= state.best) return;
    state.found = true;
    state.best = hit.distance;
    state.slot = slot;
    state.normal = hit.normal;
}

void World::RayWalkGrid(RayState& state) {
    const CellRange occupied = grid_.Occupied();
    if (occupied.Count() <= 0) return;
    const float size = grid_.CellSize();
    const glm::vec2 lo(float(occupied.x0) * size, float(occupied.z0) * size);
    // x1 and z1 are inclusive, hence the + 1: cells 0 to 3 of size 4 span 0 to 16.
    const glm::vec2 hi(float(occupied.x1 + 1) * size, float(occupied.z1 + 1) * size);
    float tStart = 0.0f;
    float tEnd = 0.0f;
    if (!ClipToColumns(state.ray, lo, hi, state.best, tStart, tEnd)) return;
    const glm::vec3 entry = state.ray.origin + state.ray.direction * tStart;
    // Rounding can put an entry point on the border just outside the occupied range.
    int32_t cx = std::clamp(grid_.CellCoord(entry.x), occupied.x0, occupied.x1);
    int32_t cz = std::clamp(grid_.CellCoord(entry.z), occupied.z0, occupied.z1);
    AxisWalk wx = StartAxis(state.ray.origin.x, state.ray.direction.x, cx, size);
    AxisWalk wz = StartAxis(state.ray.origin.z, state.ray.direction.z, cz, size);
    for (;;) {
        const uint32_t cell = grid_.Find(cx, cz);
        if (cell != Grid::kNoCell) {
            for (uint32_t groupIndex : grid_.GetCell(cell).groups) {
                const CellGroup& group = grid_.Group(groupIndex);
                if (!((state.layerMask >> group.layer) & 1u)) continue;
                for (uint32_t slot : group.slots) {
                    // A collider is listed in each cell its bounds cover; the stamp limits it to
                    // one test per cast, hit or miss.
                    if (rayStamps_[slot] == rayStamp_) continue;
                    rayStamps_[slot] = rayStamp_;
                    RayTest(state, slot);
                }
            }
        }
        // Distance at which the ray leaves this cell. Colliders not tested yet lie in later cells,
        // so a hit at or before this point cannot be beaten, while a farther one, on a collider
        // reaching into later cells, still can. A vertical ray has no border ahead and is done
        // after one cell.
        const float leave = std::min(wx.next, wz.next);
        if (leave == kInfinity || leave > tEnd || (state.found && state.best <= leave)) return;
        if (wx.next < wz.next) {
            cx += wx.step;
            wx.next += wx.delta;
            if (cx < occupied.x0 || cx > occupied.x1) return;
        } else {
            cz += wz.step;
            wz.next += wz.delta;
            if (cz < occupied.z0 || cz > occupied.z1) return;
        }
    }
}

}  // namespace tt::physics
