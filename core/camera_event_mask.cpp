/*
 * Copies the layer mask once, so later changes to the field do not reach the camera.
 */
#include "core/camera_event_mask.h"

#include "platform/camera/camera.h"

namespace tt {

void CameraEventMask::Awake() {
    _camera = GetComponent<Camera>();
    if (Camera* cam = _camera.get()) cam->eventMask = cameraEventMask;
}

}  // namespace tt
