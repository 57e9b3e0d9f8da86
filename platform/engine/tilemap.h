#pragma once
// A 2D tile map: cells addressed by integer coordinates, each empty or holding a tile. The cell
// bounds grow to cover every cell ever set (as an editor-made map's bounds do).
#include <map>
#include <memory>
#include <tuple>

#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

// Base of every kind of tile; derive to carry data.
class TileBase {
public:
    virtual ~TileBase() = default;
};

class Tilemap : public Component {
public:
    struct Bounds {
        glm::ivec3 origin{0};
        glm::ivec3 size{0};
    };

    void SetTile(glm::ivec3 cell, std::shared_ptr<TileBase> tile);
    TileBase* GetTile(glm::ivec3 cell) const;
    // Shrinks the bounds to the cells that hold tiles.
    void CompressBounds();
    Bounds cellBounds() const { return bounds_; }

private:
    struct Less {
        bool operator()(const glm::ivec3& a, const glm::ivec3& b) const {
            return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
        }
    };
    std::map<glm::ivec3, std::shared_ptr<TileBase>, Less> tiles_;
    Bounds bounds_;
};

}  // namespace tt
