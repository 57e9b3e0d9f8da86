#pragma once
// What the drag gestures share: the ray from the camera through the pointer, the tower whose
// touch box it hits, and the small show/hide steps of their lines and highlights.
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/physics/collider.h"

namespace tt {

class Animator;
class Camera;
class LineRenderer;
class Tower;

namespace PointerRays {

// The first hit of a ray from `camera` (the main camera when none) through the screen point
// `pointer`, at most 200 world units long, against `layerMask`; no collider when nothing was hit.
RaycastHit Cast(const Camera* camera, glm::vec2 pointer, uint32_t layerMask);
// The tower whose touch box or soldier-count badge `hit` is, or nullptr.
Tower* TouchedTower(const RaycastHit& hit);
void ShowLine(LineRenderer* line, bool shown);
void ShowSelected(Tower* tower, bool shown);
void SetIdle(Animator* animator, bool idle);

}  // namespace PointerRays
}  // namespace tt
