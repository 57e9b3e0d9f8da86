/*
 * Measures and traces a rounded rectangle in the ground plane, and scatters trees and rocks over
 * it. In the 2D vectors here, y holds world z. PlaceDecor walks a grid centred on the island,
 * draws hashed numbers for each cell and passes the jittered point to Clear, which tests the edge
 * first through SignedDistance and then the obstacles. Nothing is stored between calls, so results
 * depend on the arguments alone.
 */
#include "platform/render/island.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace tt::render {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDecorSpacing = 1.7f;  // metres between decor candidates
constexpr float kDecorChance = 0.45f;  // share of clear candidates that get an item
constexpr float kTreeShare = 0.6f;     // of the placed items, this many are trees

// A well-mixed hash of a grid cell and a salt, as a number in [0, 1).
float Hash01(int i, int j, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(i) * 0x8da6b343u ^ static_cast<uint32_t>(j) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Keeping the top 24 bits lets a float hold the value exactly; converting all 32 could round
    // up to 1.0.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Repeated points give a zero-length segment; t = 0 then measures to a instead of dividing by
    // zero.
    const float t = len2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

float PathDistance(glm::vec2 p, const std::vector<glm::vec2>& path) {
    if (path.size() == 1) return glm::distance(p, path[0]);
    float best = 1e9f;
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, SegmentDistance(p, path[i - 1], path[i]));
    return best;
}

// A tower keeps a round clearance, stretched towards the camera so nothing stands in front of it.
bool HidesTower(glm::vec2 p, glm::vec2 tower) {
    const glm::vec2 d = p - tower;
    if (glm::length(d) < kDecorTowerClearance) return true;
    // A point 3 m towards -z and 1 m aside is 3.16 m away, outside the circle, yet is rejected
    // here; its mirror on the +z side passes.
    return d.y < 0.0f && d.y > -kDecorTowerFrontClearance && std::abs(d.x) < kDecorTowerClearance;
}

bool Clear(glm::vec2 p, const IslandShape& island, const DecorObstacles& o) {
    if (!island.Inside(p, kDecorEdgeClearance)) return false;
    for (glm::vec2 t : o.towers)
        if (HidesTower(p, t)) return false;
    for (glm::vec2 c : o.castles)
        if (glm::distance(p, c) < kDecorCastleClearance) return false;
    for (size_t i = 0; i < o.paths.size(); ++i) {
        // A path without a matching width counts as 0.5 m to each side.
        const float half = i < o.pathHalfWidths.size() ? o.pathHalfWidths[i] : 0.5f;
        if (!o.paths[i].empty() && PathDistance(p, o.paths[i]) < half + kDecorPathClearance) return false;
    }
    return true;
}

}  // namespace

float IslandShape::SignedDistance(glm::vec2 xz) const {
    // Folds the plane into one quadrant, measured from the corner arc's centre. With half (8, 13)
    // and radius 3, the middle gives q = (-5, -10) and so -5 - 3 = -8, while (8, 0) gives q = (3,
    // -10) and so 3 - 3 = 0, on the edge.
    const glm::vec2 q = glm::abs(xz - centre) - (half - glm::vec2(cornerRadius));
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - cornerRadius;
}

std::vector<glm::vec2> IslandShape::Ring(int count, float inset) const {
    // The outline as four straight edges and four quarter arcs; each piece gets the same share
    // of the points in every ring, taken from the lengths of the edge itself.
    const float r0 = std::min(cornerRadius, std::min(half.x, half.y));
    const glm::vec2 straight0 = half - glm::vec2(r0);
    // Starts on the +x edge and turns towards +z; the order must match the switch below.
    const std::array<float, 8> lengths = {2 * straight0.y, kPi * r0 / 2, 2 * straight0.x, kPi * r0 / 2,
                                          2 * straight0.y, kPi * r0 / 2, 2 * straight0.x, kPi * r0 / 2};
    float total = 0.0f;
    for (float l : lengths) total += l;

    const glm::vec2 h = glm::max(half - glm::vec2(inset), glm::vec2(0.05f));
    // h is at least 0.05, so the clamp's bounds never cross, however large the inset.
    const float r = std::clamp(r0 - inset, 0.05f, std::min(h.x, h.y));
    const glm::vec2 s = h - glm::vec2(r);  // half the straight parts in this ring
    std::vector<glm::vec2> out;
    out.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // k stays below count, so the first point is not repeated and callers must close the ring
        // themselves.
        float t = total * static_cast<float>(k) / static_cast<float>(count);
        int piece = 0;
        while (piece < 7 && t > lengths[static_cast<size_t>(piece)]) t -= lengths[static_cast<size_t>(piece++)];
        // A fully rounded side has zero length, hence the guard.
        const float f = lengths[static_cast<size_t>(piece)] > 0 ? t / lengths[static_cast<size_t>(piece)] : 0.0f;
        glm::vec2 p;
        // Integer division gives the arcs 1, 3, 5 and 7 their starting quarter turns 0, 1, 2 and
        // 3.
        const float arcAngle = kPi / 2 * (static_cast<float>(piece / 2) + f);
        switch (piece) {
            case 0: p = {h.x, -s.y + 2 * s.y * f}; break;
            case 2: p = {s.x - 2 * s.x * f, h.y}; break;
            case 4: p = {-h.x, s.y - 2 * s.y * f}; break;
            case 6: p = {-s.x + 2 * s.x * f, -h.y}; break;
            default: {
                const glm::vec2 corner(piece == 1 || piece == 7 ? s.x : -s.x, piece == 1 || piece == 3 ? s.y : -s.y);
                p = corner + r * glm::vec2(std::cos(arcAngle), std::sin(arcAngle));
            }
        }
        out.push_back(centre + p);
    }
    return out;
}

std::vector<DecorItem> PlaceDecor(const IslandShape& island, const DecorObstacles& obstacles) {
    std::vector<DecorItem> items;
    // Rounding up covers the whole box: a half extent of 8 m gives 5 cells each way, and Clear
    // drops those past the edge.
    const int nx = static_cast<int>(std::ceil(island.half.x / kDecorSpacing));
    const int nz = static_cast<int>(std::ceil(island.half.y / kDecorSpacing));
    for (int j = -nz; j <= nz; ++j)
        for (int i = -nx; i <= nx; ++i) {
            // Each salt gives a cell a separate draw, so a new obstacle removes the items near it
            // without reshuffling the others.
            if (Hash01(i, j, 1) > kDecorChance) continue;
            const glm::vec2 jitter(Hash01(i, j, 2) - 0.5f, Hash01(i, j, 3) - 0.5f);
            // Jitter moves a point by up to 0.68 m per axis, which keeps neighbours at least 0.34
            // m apart.
            const glm::vec2 p =
                island.centre +
                (glm::vec2(static_cast<float>(i), static_cast<float>(j)) + jitter * 0.8f) * kDecorSpacing;
            if (!Clear(p, island, obstacles)) continue;
            DecorItem item;
            item.kind = Hash01(i, j, 4) < kTreeShare ? DecorKind::Tree : DecorKind::Rock;
            item.position = {p.x, island.top, p.y};
            item.scale = 0.75f + 0.45f * Hash01(i, j, 5);
            item.turn = 2.0f * kPi * Hash01(i, j, 6);
            items.push_back(item);
        }
    return items;
}

}  // namespace tt::render
