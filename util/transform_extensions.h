#pragma once
// Extension functions on transforms and tile maps.
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/tilemap.h"

namespace tt {

struct TransformEx {
    // Destroys every direct child's object at the end of the frame; until then they are still
    // present and counted. Returns `transform`.
    static Transform* KW_DestroyAllChildren(Transform* transform);
    // Destroys every direct child's object now, inactive ones included. Returns `transform`.
    static Transform* KW_DestroyImmediateAllChildren(Transform* transform);
};

struct TransformExtensions {
    // The direct children of `parent`, in hierarchy order; inactive ones only when asked for.
    static std::vector<Transform*> KW_GetFirstLevelChildren(Transform* parent, bool includeInactive);
};

struct TilemapExtensions {
    // The tiles of type T in the map's cell bounds, rows from origin.y upwards and, in each row,
    // x from origin.x, at z = 0; empty cells and other kinds are skipped.
    template <class T>
    static std::vector<T*> GetTiles(const Tilemap& tilemap) {
        std::vector<T*> out;
        ForEachCell(tilemap, [&](TileBase* tile) {
            if (auto* t = dynamic_cast<T*>(tile)) out.push_back(t);
        });
        return out;
    }
    // The number of non-empty cells in the map's cell bounds.
    static int GetNumberOfTiles(const Tilemap& tilemap);

private:
    template <class F>
    static void ForEachCell(const Tilemap& tilemap, F&& f) {
        const Tilemap::Bounds b = tilemap.cellBounds();
        for (int y = b.origin.y; y < b.origin.y + b.size.y; ++y)
            for (int x = b.origin.x; x < b.origin.x + b.size.x; ++x)
                if (TileBase* tile = tilemap.GetTile({x, y, 0})) f(tile);
    }
};

}  // namespace tt
