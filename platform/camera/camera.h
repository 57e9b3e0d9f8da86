#pragma once
// The real cameras that the renderer draws through and that pointer rays start from.
//
// A camera looks along its transform's +z with +y up and +x to the right of the screen.
// Screen points are in pixels of the Screen with the origin at the bottom left, so a point
// above the view centre has a larger screen y. ViewMatrix and ProjectionMatrix follow the
// graphics library's convention (eye space looks down -z, depth in -1..1) so the renderer can
// use them as they are.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

struct Ray {
    glm::vec3 origin{0.0f};                 // where the ray starts (on the near plane for camera rays)
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;                         // vertical, in degrees; kept inside (0, 180) when used
    float nearClipPlane = 0.3f;                        // distance of the near plane; rays start on it
    float farClipPlane = 1000.0f;                      // distance of the far plane; pointer rays reach this far
    uint32_t eventMask = kAllLayers;                   // layers whose colliders receive this camera's pointer events
    Color backgroundColor{0.31f, 0.70f, 0.85f, 1.0f};  // what the renderer clears to
    int depth = 0;                                     // the renderer draws cameras in increasing depth

    void OnEnable() override;
    void OnDisable() override;

    // Width over height of the Screen.
    float aspect() const;
    // World to eye space: the inverse of the camera's pose (scale ignored), with z flipped.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    // Pixels (origin bottom left); z is the distance in front of the camera along its forward
    // axis (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The ray from the near plane through the pixel `px`; every point on it projects to `px`.
    Ray ScreenPointToRay(glm::vec2 px) const;
    Ray ScreenPointToRay(glm::vec3 px) const { return ScreenPointToRay(glm::vec2(px)); }
    // The world point at distance `px.z` in front of the camera that projects to pixel (x, y).
    glm::vec3 ScreenToWorldPoint(glm::vec3 px) const;

    // The first enabled camera tagged "MainCamera", otherwise the first enabled camera (both in
    // the order they were enabled), otherwise nullptr.
    static Camera* main();
    // Every enabled camera, in the order they were enabled.
    static std::vector<Camera*> allCameras();

private:
    float ClampedFov() const;
};

}  // namespace tt
