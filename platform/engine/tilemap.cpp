/*
 * Stores only occupied cells, beside a bounding box that widens as tiles are placed; erasing
 * leaves the box alone until CompressBounds rebuilds it.
 */
#include "platform/engine/tilemap.h"

#include <algorithm>

namespace tt {
namespace {

Tilemap::Bounds Cover(Tilemap::Bounds b, glm::ivec3 cell) {
    // An empty box is replaced, so its origin never counts. Otherwise origin x 0, size 1 plus cell
    // x 2 gives size 3.
    if (b.size.x == 0 || b.size.y == 0 || b.size.z == 0) return {cell, glm::ivec3(1)};
    const glm::ivec3 lo = glm::min(b.origin, cell);
    const glm::ivec3 hi = glm::max(b.origin + b.size, cell + glm::ivec3(1));
    return {lo, hi - lo};
}

}  // namespace

void Tilemap::SetTile(glm::ivec3 cell, std::shared_ptr<TileBase> tile) {
    if (tile) {
        tiles_[cell] = std::move(tile);
        bounds_ = Cover(bounds_, cell);
    } else {
        tiles_.erase(cell);
    }
}

TileBase* Tilemap::GetTile(glm::ivec3 cell) const {
    auto it = tiles_.find(cell);
    return it == tiles_.end() ? nullptr : it->second.get();
}

void Tilemap::CompressBounds() {
    Bounds b;
    for (const auto& [cell, tile] : tiles_) b = Cover(b, cell);
    bounds_ = b;
}

}  // namespace tt
