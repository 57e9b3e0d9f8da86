#pragma once
// Small reusable components placed on scene objects and templates.
#include <vector>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

// Follows another object at a fixed offset, at once or smoothly.
class FollowGO : public Component {
public:
    Ref<Transform> followGO;     // the object followed
    float damp = 0.3f;           // smoothing time in seconds when `smooth` is on
    glm::vec3 moveOffset{0.0f};  // kept between the followed object and this one
    bool smooth = false;         // move smoothly instead of jumping

    void SetMoveOffset(glm::vec3 mo) { moveOffset = mo; }
    void Follow() { follow = !follow; }
    void SetNewTarget(Transform* target) { followGO = target; }
    bool isFollowing() const { return follow; }

    void Start() override;
    void Update() override;

private:
    glm::vec3 velocity{0.0f};        // the smoothing's running velocity
    bool follow = true;              // following is on
    glm::vec3 targetPosition{0.0f};  // the last computed goal
};

// Holds a fixed world rotation whatever the parent does.
class FreeRotateHandle : public Component {
public:
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};  // the world rotation held

    void OnEnable() override;
    void Update() override;
};

class ParticleSystem;
class Collider;

// Removes its own object a while after it is enabled, optionally letting a particle effect
// fade out first (then the object lives twice `time`).
class DestroyGO : public Component {
public:
    bool Particle = false;  // stop the effect's emission first
    float time = 1.0f;      // seconds of game time before each step

    void Awake() override;
    void OnEnable() override;
    void DestroyParticle();
    void DestroyGONow();

private:
    Ref<ParticleSystem> _particle;  // the first active particle system here or below
};

// Strips every collider from a hierarchy at once, so rays and triggers ignore it from then on.
class ComponentDestroyerScript : public Component {
public:
    Ref<Transform> myObject;  // the root of the hierarchy to strip

    void DestroyColliders();

private:
    std::vector<Ref<Collider>> childColliders;  // the colliders last found
};

// Critically damped smoothing of `current` towards `target` (no speed limit).
glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime);

}  // namespace tt
