#pragma once
// The island's outline and the scenery placed on it. The island is a rounded rectangle fitted to
// the ground box the game lays out (the box stays the touch and ray-cast surface); the renderer
// draws grass inside the outline, a beach sloping into the sea outside it, and rocks and trees
// where they hide neither a tower nor a path. Pure geometry, so it is checked without a context.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tt::render {

struct IslandShape {
    glm::vec2 centre{0.0f};       // world x, z of the ground box's centre
    glm::vec2 half{8.0f, 13.0f};  // half extents of the box in x and z; the grass reaches them
    float top = 0.0f;             // world height of the grass
    float cornerRadius = 3.0f;    // rounding of the four corners, metres

    // Signed distance from the grass edge in the ground plane: negative inside.
    float SignedDistance(glm::vec2 xz) const;
    bool Inside(glm::vec2 xz, float margin = 0.0f) const { return SignedDistance(xz) < -margin; }
    // `count` points round the edge pulled `inset` metres inwards (negative pushes outwards),
    // counter-clockwise seen from above, the same parameter for every inset so rings line up.
    std::vector<glm::vec2> Ring(int count, float inset) const;
};

// The things decor must keep clear of.
struct DecorObstacles {
    std::vector<glm::vec2> towers;              // tower feet (x, z)
    std::vector<glm::vec2> castles;             // castle centres
    std::vector<std::vector<glm::vec2>> paths;  // path points, one list per path or road
    std::vector<float> pathHalfWidths;          // half the drawn width of each path
};

enum class DecorKind : uint8_t { Tree, Rock };

struct DecorItem {
    DecorKind kind = DecorKind::Tree;
    glm::vec3 position{0.0f};  // on the grass
    float scale = 1.0f;        // of the model
    float turn = 0.0f;         // radians about y
};

// Clearances decor keeps; the camera looks from -z, so towers keep more room on that side.
inline constexpr float kDecorTowerClearance = 1.9f;
inline constexpr float kDecorTowerFrontClearance = 3.2f;
inline constexpr float kDecorCastleClearance = 4.6f;
inline constexpr float kDecorPathClearance = 0.8f;  // beyond the path's own half width
inline constexpr float kDecorEdgeClearance = 0.9f;  // inside the grass edge

// Rocks and trees scattered over the grass; the same input always gives the same items.
std::vector<DecorItem> PlaceDecor(const IslandShape& island, const DecorObstacles& obstacles);

}  // namespace tt::render
