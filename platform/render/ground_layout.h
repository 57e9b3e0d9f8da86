#pragma once
// The ground the renderer lays out itself from a collected frame: a sand strip with a darker rim
// along every path on the grass (narrow footpaths, wide roads that start out at sea), and rocks
// and trees on the grass clear of the buildings, the castles and the paths. Both are made again
// only when what they depend on changes (another level, another ground, a moved building or
// path), so a steady frame spends nothing on them. No graphics context is needed.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/island.h"

namespace tt::render {

class GroundLayout {
public:
    // Brings the strips and the decor up to date with `list` and adds the decor's instances to it.
    void Update(DrawList& list);
    // The path strips, opaque and drawn over the grass right after the solid shapes.
    const std::vector<LineVertex>& strips() const { return strips_; }
    const std::vector<DecorItem>& decor() const { return decor_; }

private:
    void Build(const DrawList& list);
    void AddStrip(const std::vector<glm::vec2>& pts, float halfWidth, float y, const glm::vec4& color);

    std::vector<DecorItem> decor_;    // made for the layout of layoutKey_
    std::vector<LineVertex> strips_;  // made for the layout of layoutKey_
    uint64_t layoutKey_ = 0;          // hash of what the strips and the decor were made from
};

}  // namespace tt::render
