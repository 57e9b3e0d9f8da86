#pragma once
// Value types of the physics world: handles, collider shapes, contact events and ray hits.
#include <cstdint>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tt::physics {

// The fixed physics step of the frame loop, in seconds.
inline constexpr float kFixedTimeStep = 0.02f;

// Layers are numbered 0..31; a layer mask has bit n set for layer n.
inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// A generation-checked handle. A default-constructed handle is null. Once its object is destroyed
// a handle goes stale: every call that takes it ignores it (or returns a neutral value), even
// after the slot has been reused by a new object.
template <class Tag>
struct Handle {
    uint32_t index = 0;       // slot in the world's tables
    uint32_t generation = 0;  // 0 only for the null handle; bumped when the slot is freed

    constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

using ColliderId = Handle<struct ColliderTag>;
using BodyId = Handle<struct BodyTag>;

// Shapes are given in the owner's own axes and follow its position, rotation and scale.
struct Sphere {
    glm::vec3 center{0.0f};  // local offset of the centre
    float radius = 0.5f;     // scaled by the largest absolute scale component
};

struct Box {
    glm::vec3 center{0.0f};  // local offset of the centre
    glm::vec3 size{1.0f};    // full edge lengths; each scaled by its own axis
};

struct Capsule {
    glm::vec3 center{0.0f};  // local offset of the centre
    float radius = 0.5f;     // scaled by the larger absolute scale of the two other axes
    float height = 2.0f;     // end to end, caps included; scaled by its own axis; below 2 radii
                             // the capsule is a sphere
    int direction = 1;       // long axis: 0 = x, 1 = y, 2 = z
};

using Shape = std::variant<Sphere, Box, Capsule>;

// Everything a collider is made with; each field can be changed later through the world.
struct ColliderDesc {
    Shape shape = Sphere{};
    bool isTrigger = false;  // triggers report contacts; pairs of two solids report nothing
    int layer = 0;           // 0..31; the layer matrix decides which layers meet
    bool enabled = true;     // a disabled collider has no contacts and is never hit by rays
    uint64_t user = 0;       // opaque to the world; handed back in events and hits
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};  // the owner's lossy (world) scale
};

enum class ContactKind : uint8_t { Enter, Exit };

// One begin or end of an overlap, found by World::Step. `a` is the collider created first.
struct ContactEvent {
    ContactKind kind = ContactKind::Enter;
    ColliderId a;
    ColliderId b;
    uint64_t userA = 0;  // the user values at the time of the step
    uint64_t userB = 0;
};

enum class QueryTriggers : uint8_t { Include, Ignore };

struct RaycastHit {
    ColliderId collider;
    glm::vec3 point{0.0f};   // first point of the collider's surface along the ray
    float distance = 0.0f;   // from the ray's origin to `point`
    glm::vec3 normal{0.0f};  // outward unit normal of the surface at `point`
    uint64_t user = 0;
};

// Everything a rigid body is made with.
struct BodyDesc {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};         // world units per second, world axes
    glm::vec3 angularVelocity{0.0f};  // radians per second about the world axes
    float mass = 1.0f;                // kept for the owner; no forces act on it yet
    bool kinematic = false;           // moved only by its owner, never by Integrate
    bool useGravity = false;          // off by default: the game moves bodies by velocity only
    uint8_t freezeRotation = 0;       // bit n set: no turning about world axis n
    uint64_t user = 0;
};

// Bits of BodyDesc::freezeRotation.
inline constexpr uint8_t kFreezeRotationX = 1;
inline constexpr uint8_t kFreezeRotationY = 2;
inline constexpr uint8_t kFreezeRotationZ = 4;
inline constexpr uint8_t kFreezeRotationAll = 7;

}  // namespace tt::physics
