#pragma once
// Colliders and rigid bodies as components. They mirror themselves into the one physics world;
// each physics step moves the bodies, syncs the poses of moved colliders, finds contacts and
// delivers OnTriggerEnter / OnTriggerExit to the enabled components of both objects.
//
// What a game object sees:
// - A collider takes part while its component is enabled and its object is active. Disabling,
//   deactivating or destroying it ends its contacts silently: no OnTriggerExit is delivered for
//   them, then or later. Enabling it again reports OnTriggerEnter for what it overlaps.
// - Contacts are found after the physics step and delivered after it, so a callback may destroy
//   or deactivate any object; events whose collider is gone by then are dropped.
// - Only pairs with at least one trigger report contacts. The one collision response: a body's
//   solid collider is pushed out of solid boxes that have no body (walls), on layers that meet.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"
#include "platform/physics/types.h"

namespace tt {

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool on);
    physics::ColliderId id() const { return id_; }
    // The middle of the shape, in the object's local space.
    glm::vec3 center() const { return center_; }
    void set_center(glm::vec3 c) { Reshape(center_, c); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual physics::Shape MakeShape() const = 0;
    // Shape fields changed: the world takes the new shape.
    void ShapeChanged();
    // Sets one shape field, and the world takes the new shape.
    template <class V>
    void Reshape(V& field, V value) {
        field = value;
        ShapeChanged();
    }

private:
    friend struct PhysicsSystem;
    glm::vec3 center_{0.0f};
    physics::ColliderId id_;
    bool isTrigger_ = false;
    uint64_t seenStamp_ = ~0ull;  // transform change stamp of the last pose sent to the world
    int seenLayer_ = -1;
    int32_t listIndex_ = -1;  // position in the list of colliders the step syncs
    int32_t wallIndex_ = -1;  // position in the list of walls (enabled solid boxes)
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float r) { Reshape(radius_, r); }

protected:
    physics::Shape MakeShape() const override { return physics::Sphere{center(), radius_}; }

private:
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size() const { return size_; }
    void set_size(glm::vec3 s) { Reshape(size_, s); }

protected:
    physics::Shape MakeShape() const override { return physics::Box{center(), size_}; }

private:
    glm::vec3 size_{1.0f};
};

// A capsule along one local axis (0 x, 1 y, 2 z); the height includes both end caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void set_radius(float r) { Reshape(radius_, r); }
    void set_height(float h) { Reshape(height_, h); }
    void set_direction(int d) { Reshape(direction_, d); }

protected:
    physics::Shape MakeShape() const override { return physics::Capsule{center(), radius_, height_, direction_}; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Moves its object by its velocity at every physics step. Gravity is off unless asked for: the
// game moves bodies by setting velocities, and nothing here stops a falling body.
class Rigidbody : public Component {
public:
    float mass = 1.0f;
    glm::vec3 velocity{0.0f};         // world units per second, world axes
    glm::vec3 angularVelocity{0.0f};  // radians per second about the world axes
    bool isKinematic = false;         // moved only by its transform
    bool useGravity = false;
    uint8_t freezeRotation = 0;  // physics::kFreezeRotationX | Y | Z

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct PhysicsSystem;
    int32_t listIndex_ = -1;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
};

namespace Physics {

// The nearest collider on a layer of `layerMask` that the ray enters within `maxDistance`
// (triggers included: the game casts against trigger touch boxes).
bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask = physics::kAllLayers);
// Which layers report contacts to which; every pair does until told otherwise, and again after
// Engine::ResetForTesting.
void SetLayerCollision(int layerA, int layerB, bool collide);
bool GetLayerCollision(int layerA, int layerB);
int ColliderCount();

}  // namespace Physics

}  // namespace tt
