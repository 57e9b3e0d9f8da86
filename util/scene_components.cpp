#include "util/scene_components.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/engine/time.h"

namespace tt {

glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    // Never overshoot the goal.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = deltaTime > 0.0f ? (output - target) / deltaTime : glm::vec3(0.0f);
    }
    return output;
}

void FollowGO::Start() {
    if (Transform* t = followGO.get()) moveOffset = transform()->position() - t->position();
}

void FollowGO::Update() {
    Transform* t = followGO.get();
    if (!follow || !t) return;
    targetPosition = t->position() + moveOffset;
    if (smooth)
        transform()->set_position(SmoothDamp(transform()->position(), targetPosition, velocity, damp, Time::deltaTime()));
    else
        transform()->set_position(targetPosition);
}

void FreeRotateHandle::OnEnable() { rot = transform()->rotation(); }

void FreeRotateHandle::Update() { transform()->set_rotation(rot); }

}  // namespace tt
