/*
 * Keeps a list of the enabled cameras and converts between world space and Screen pixels. Enabling
 * a camera appends it and disabling removes it; main and allCameras read that list in order. The
 * matrices and the point and ray conversions share the transform's position and rotation, the
 * clamped field of view and the Screen's aspect, so they describe the same view. Nothing is
 * cached: a change to the transform, field of view or Screen size shows in the next call.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/camera/screen.h"

namespace tt {
namespace {

// At 0 degrees the half-angle tangent is 0 and the projections would divide by it; towards 180 it
// grows without bound.
constexpr float kMinFov = 0.01f;
constexpr float kMaxFov = 179.0f;
constexpr float kMinNear = 1e-4f;

// Enabled cameras in the order they were enabled; entries leave on disable (destruction
// disables first), so a stale entry is never resolved.
std::vector<Ref<Camera>>& Registry() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

}  // namespace

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() {
    auto& r = Registry();
    // Empty references are swept out along with this camera. A camera enabled again goes to the
    // back, which can change what main returns.
    r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Camera>& c) { return !c || c.get() == this; }),
            r.end());
}

float Camera::aspect() const { return Screen::aspect(); }

float Camera::ClampedFov() const { return std::clamp(fieldOfView, kMinFov, kMaxFov); }

glm::mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    // A point 5 units ahead has z = 5 in the camera's space and -5 after the flip, the side
    // glm::perspective expects.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float nearPlane = std::max(nearClipPlane, kMinNear);
    // The depth terms divide by far minus near, so far must stay beyond near: near 0.3 with far
    // 0.1 gives far 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspective(glm::radians(ClampedFov()), aspect(), nearPlane, farPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const Transform* t = transform();
    const glm::vec3 local = glm::inverse(t->rotation()) * (world - t->position());
    const float tanHalf = std::tan(glm::radians(ClampedFov()) * 0.5f);
    // A point in the camera's own plane has no projection; keep it finite at the centre line.
    const float z = std::fabs(local.z) < 1e-12f ? 1e-12f : local.z;
    const glm::vec2 ndc(local.x / (z * tanHalf * aspect()), local.y / (z * tanHalf));
    const glm::vec2 size(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    const glm::vec2 px = (ndc + 1.0f) * 0.5f * size;
    // Returns the true depth, not the adjusted z. Behind the camera the division by a negative z
    // mirrors x and y, so check the sign of z before using the pixel.
    return {px.x, px.y, local.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 px) const {
    const Transform* t = transform();
    const glm::vec2 size(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    const glm::vec2 ndc = px / size * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(ClampedFov()) * 0.5f);
    const glm::vec3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f);
    const glm::quat rot = t->rotation();
    Ray ray;
    // Because local.z is 1, scaling by the near distance puts the origin on the near plane itself,
    // even for off-centre pixels. The direction is normalised separately, so off centre a distance
    // along the ray is longer than the depth it covers.
    ray.origin = t->position() + rot * (local * std::max(nearClipPlane, kMinNear));
    ray.direction = glm::normalize(rot * local);
    return ray;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 px) const {
    const Transform* t = transform();
    const glm::vec2 size(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    const glm::vec2 ndc = glm::vec2(px) / size * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(ClampedFov()) * 0.5f);
    // Undoes WorldToScreenPoint: the offset from the centre widens with depth. At px.z = 0 every
    // pixel gives the camera's own position.
    const glm::vec3 local(ndc.x * tanHalf * aspect() * px.z, ndc.y * tanHalf * px.z, px.z);
    return t->position() + t->rotation() * local;
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : Registry()) {
        Camera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag(kMainCameraTag)) return c;
        // Only a fallback; the search goes on, since a tagged camera later in the list still wins.
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const Ref<Camera>& ref : Registry())
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

}  // namespace tt
