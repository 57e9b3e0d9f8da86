#pragma once
// Exact geometry of the three collider shapes once placed in the world: bounds, overlap tests
// and ray tests. Free of any world state so that tests can check each case on its own.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/types.h"

namespace tt::physics {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

// A shape in world space. Boxes keep their rotation as three unit axes; a capsule is the set of
// points within `radius` of the segment center ± axis[0] * halfSegment.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 center{0.0f};
    glm::vec3 axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glm::vec3 half{0.0f};      // box half extents along axis[0..2]
    float radius = 0.0f;       // sphere and capsule
    float halfSegment = 0.0f;  // capsule: half length of the inner segment, >= 0
};

// Places a local shape under a pose. Scale rules: sphere radius by the largest absolute scale
// component, box size per axis, capsule radius by the larger of the two other axes and height by
// its own axis. The centre offset is scaled (with sign) and rotated; the result's centre is
// exactly `position + *centerOffset`, so a shape moved without turning can be placed again by
// that sum alone.
WorldShape MakeWorldShape(const Shape& shape, glm::vec3 position, glm::quat rotation, glm::vec3 scale,
                          glm::vec3* centerOffset = nullptr);

// Half the size of the shape's world bounds; it does not depend on the centre.
glm::vec3 ExtentOf(const WorldShape& shape);
// Exactly {center - ExtentOf(shape), center + ExtentOf(shape)}.
Aabb BoundsOf(const WorldShape& shape);

// True when the two solids share at least one point (touching counts).
bool Overlap(const WorldShape& a, const WorldShape& b);

// The test Overlap uses for a pair of kinds, for callers that test many pairs of the same kinds.
// Its first argument must be the shape of kind `a`.
using OverlapTest = bool (*)(const WorldShape&, const WorldShape&);
OverlapTest OverlapFor(ShapeKind a, ShapeKind b);

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct RayShapeHit {
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
};

// The first entry of the ray into the shape at a distance in [0, maxDistance]. A ray that starts
// inside the shape does not hit it: only surfaces reached from outside count.
bool RayShape(const Ray& ray, const WorldShape& shape, float maxDistance, RayShapeHit& hit);

// Slab test of the ray against a box; true when some part of [0, maxDistance] lies inside it.
bool RayAabb(const Ray& ray, const glm::vec3& inverseDirection, const Aabb& box, float maxDistance);

}  // namespace tt::physics
