/*
 * Destroys or lists the direct children of a transform and counts the tiles of a map.
 */
#include "util/transform_extensions.h"

namespace tt {

Transform* TransformEx::KW_DestroyAllChildren(Transform* transform) {
    for (Transform* child : transform->children()) GameObject::Destroy(child->gameObject());
    return transform;
}

Transform* TransformEx::KW_DestroyImmediateAllChildren(Transform* transform) {
    // Walks a separate list, because immediate destruction changes the parent's own children
    // during the loop.
    for (Transform* child : TransformExtensions::KW_GetFirstLevelChildren(transform, true))
        GameObject::DestroyImmediate(child->gameObject());
    return transform;
}

// Activity is judged in the hierarchy, so an inactive parent yields an empty list unless
// includeInactive is set.
std::vector<Transform*> TransformExtensions::KW_GetFirstLevelChildren(Transform* parent, bool includeInactive) {
    std::vector<Transform*> out;
    for (Transform* child : parent->children())
        if (includeInactive || child->gameObject()->activeInHierarchy()) out.push_back(child);
    return out;
}

int TilemapExtensions::GetNumberOfTiles(const Tilemap& tilemap) {
    int n = 0;
    ForEachCell(tilemap, [&](TileBase*) { ++n; });
    return n;
}

}  // namespace tt
