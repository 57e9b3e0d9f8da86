/*
 * Works out once, at start-up, which mesh indices have closed shapes, and resets a DrawList so it
 * can collect another frame.
 */
#include "platform/render/draw_list.h"

namespace tt::render {

namespace detail {

const std::array<bool, kMeshCount> kClosedMeshes = [] {
    std::array<bool, kMeshCount> closed{};
    for (int i = 0; i < kEngineMeshes; ++i) closed[static_cast<size_t>(i)] = IsClosed(static_cast<MeshKind>(i));
    for (int i = kEngineMeshes; i < kFirstModelMesh; ++i)
        closed[static_cast<size_t>(i)] = IsClosed(static_cast<ExtraMesh>(i - kEngineMeshes));
    // Stops before kIslandMesh, whose entry therefore stays false.
    for (int i = kFirstModelMesh; i < kIslandMesh; ++i)
        closed[static_cast<size_t>(i)] = IsClosed(static_cast<ModelMesh>(i - kFirstModelMesh));
    return closed;
}();

}  // namespace detail

void DrawList::Clear() {
    for (auto& perMesh : buckets)
        for (Bucket& b : perMesh) b.clear();
    for (Bucket& b : mirrored) b.clear();
    lines.clear();
    paths.clear();
    buildingFeet.clear();
    castleFeet.clear();
    worldUi.clear();
    figures.clear();
    // Only the flag is reset: island, groundColor and waterLevel keep their old values until they
    // are set again.
    islandSeen = false;
}

}  // namespace tt::render
