/*
 * Moves, turns and removes scene objects over time. Following records the starting gap in Start,
 * then Update rebuilds the goal from it and either jumps there or eases through SmoothDamp, which
 * needs the same velocity passed back on the next call. Delayed removal is a chain of Invoke calls
 * begun in OnEnable.
 */
#include "util/scene_components.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/anim/particles.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"

namespace tt {

glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) by a polynomial: smoothTime 0.3 and deltaTime 0.02 give x = 0.133 and
    // decay = 0.875.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    // Never overshoot the goal.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        // output already equals target, so velocity becomes zero; the test avoids 0/0 when
        // deltaTime is 0.
        velocity = deltaTime > 0.0f ? (output - target) / deltaTime : glm::vec3(0.0f);
    }
    return output;
}

void FollowGO::Start() {
    // Replaces any offset set before Start, unless there is no target.
    if (Transform* t = followGO.get()) moveOffset = transform()->position() - t->position();
}

void FollowGO::Update() {
    Transform* t = followGO.get();
    if (!follow || !t) return;
    targetPosition = t->position() + moveOffset;
    if (smooth)
        transform()->set_position(
            SmoothDamp(transform()->position(), targetPosition, velocity, damp, Time::deltaTime()));
    else transform()->set_position(targetPosition);
}

void DestroyGO::Awake() { _particle = GetComponentInChildren<ParticleSystem>(); }

void DestroyGO::OnEnable() {
    if (Particle) Invoke("DestroyParticle", &DestroyGO::DestroyParticle, time);
    else Invoke("DestroyGONow", &DestroyGO::DestroyGONow, time);
}

void DestroyGO::DestroyParticle() {
    // Particles already emitted live on; only new ones stop.
    if (ParticleSystem* p = _particle.get()) p->emitting = false;
    // Scheduled even when no particle system was found, so the object still goes.
    Invoke("DestroyGONow", &DestroyGO::DestroyGONow, time);
}

void DestroyGO::DestroyGONow() { GameObject::Destroy(gameObject()); }

void ComponentDestroyerScript::DestroyColliders() {
    childColliders.clear();
    if (Transform* root = myObject.get())
        for (Collider* c : root->gameObject()->GetComponentsInChildren<Collider>()) childColliders.emplace_back(c);
    // Destruction waits until the search has finished, so it cannot disturb the traversal.
    for (const Ref<Collider>& c : childColliders)
        if (Collider* live = c.get()) GameObject::DestroyImmediate(live);
}

void FreeRotateHandle::OnEnable() { rot = transform()->rotation(); }

void FreeRotateHandle::Update() { transform()->set_rotation(rot); }

}  // namespace tt
