/*
 * Stateless helpers that the drag gestures call each frame: one turns a screen point into a
 * physics hit, one turns that hit into a tower, and the rest switch visuals. A missing object
 * makes them do nothing or return an empty result, so callers pass their references unchecked.
 */
#include "input/pointer_rays.h"

#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "towers/tower.h"
#include "towers/tower_badge_touch.h"
#include "towers/tower_input_collider_size.h"

namespace tt::PointerRays {
namespace {

constexpr float kRayLength = 200.0f;

}  // namespace

RaycastHit Cast(const Camera* camera, glm::vec2 pointer, uint32_t layerMask) {
    RaycastHit hit;
    const Camera* cam = camera ? camera : Camera::main();
    if (!cam) return hit;
    const Ray ray = cam->ScreenPointToRay(pointer);
    // A miss resets `hit`, so callers can test the collider alone, whatever the query left in it.
    if (!Physics::Raycast(ray.origin, ray.direction, hit, kRayLength, layerMask)) hit = RaycastHit{};
    return hit;
}

Tower* TouchedTower(const RaycastHit& hit) {
    if (!hit.collider) return nullptr;
    if (auto* size = hit.collider->GetComponent<TowerInputColliderSize>()) return size->tower.get();
    auto* badge = hit.collider->GetComponent<TowerBadgeTouch>();
    return badge ? badge->tower.get() : nullptr;
}

void ShowLine(LineRenderer* line, bool shown) {
    if (line) line->set_enabled(shown);
}

void ShowSelected(Tower* tower, bool shown) {
    if (!tower) return;
    if (GameObject* highlight = tower->TowerSelectedGO.get()) highlight->SetActive(shown);
}

void SetIdle(Animator* animator, bool idle) {
    if (animator) animator->SetBool("Idle", idle);
}

}  // namespace tt::PointerRays
