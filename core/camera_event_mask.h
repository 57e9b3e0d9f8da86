#pragma once
// CameraEventMask: at creation, limits the pointer events of the camera on the same scene
// object to colliders on the layers of cameraEventMask.
#include <cstdint>

#include "platform/engine/game_object.h"

namespace tt {

class Camera;

class CameraEventMask : public Component {
public:
    // One bit per layer; only colliders on these layers receive press and release events.
    uint32_t cameraEventMask = 0xFFFFFFFFu;

    void Awake() override;

private:
    // The camera on the same scene object, found at creation; none leaves nothing to do.
    Ref<Camera> _camera;
};

}  // namespace tt
