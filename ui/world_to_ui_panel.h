#pragma once
// WorldToUIPanel keeps a UI element over a point of the 3D world: the point's pixel, held inside
// a border at the screen edges, placed through the element's canvas (so it is right on a scaled
// canvas at any window size), and optionally turned to point away from the screen centre. While
// off it is transparent and idle; TurnOnOffWithTime shows it for at least kMinVisibleTime.
#include <limits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tt {

class Camera;
class CanvasGroup;
class RectTransform;

class WorldToUIPanel : public Component {
public:
    // Shortest time TurnOnOffWithTime keeps the element on, in seconds of game time.
    static constexpr float kMinVisibleTime = 2.0f;

    float delayStart = 0.0f;                 // above 0: transparent and idle this long (real time) after creation
    Ref<Transform> CurrentTarget;            // followed object when UseTargetPosition is false
    bool UseTargetPosition = true;           // true: follow the fixed point TargetPos
    glm::vec3 TargetPos{0.0f};               // the fixed world point
    glm::vec3 WorldOffset{0.0f};             // added to the world point before projection
    Ref<RectTransform> ImageHolderRT;        // the moved element; unset: this object's rectangle
    bool RotateRTToTargetOffScreen = false;  // turn RotateRT to point away from the screen centre
    Ref<RectTransform> RotateRT;             // the turned element; unset: this object's rectangle
    bool clampToScreen = true;               // keep the element inside the border
    glm::vec2 clampBorderSizeFullHD{0.0f};  // border in pixels of a 1080 x 1920 screen, scaled per axis to the real one
    Ref<CanvasGroup> cg;                    // on ImageHolderRT; its alpha shows (1) or hides (0) the element

    void Awake() override;
    void Update() override;

    // Alpha 1 or 0 and working or idle; the off time is left as it is.
    void TurnOnOff(bool on);
    // TurnOnOff(on), then off again at game time now + max(visibleTime, kMinVisibleTime).
    void TurnOnOffWithTime(bool on, float visibleTime);

    bool IsWorking() const { return isWorking; }
    // Working and not transparent.
    bool IsVisible() const;
    float OffTime() const { return offTime; }
    glm::vec2 ClampBorder() const { return clampBorderSizeScalledToResolution; }
    glm::vec3 NoClampPosition() const { return noClampPosition; }
    glm::vec3 ClampedPosition() const { return clampedPosition; }

private:
    void StartWorking() { isWorking = true; }
    glm::vec3 WorldPoint();
    void Place(glm::vec3 world);
    void TurnTowardsOutside(glm::vec2 p);
    // clampBorderSizeFullHD scaled to the current screen size.
    glm::vec2 ScaledBorder() const;

    glm::vec2 clampBorderSizeScalledToResolution{
        0.0f};               // the border scaled to the screen, at creation and each placement
    Ref<Camera> mainCamera;  // the main camera at creation
    bool isWorking = false;  // false: neither moved nor timed
    float offTime = std::numeric_limits<float>::max();  // game time at which the element turns off
    glm::vec3 noClampPosition{0.0f};                    // last projection, raw
    glm::vec3 clampedPosition{0.0f};                    // last projection held inside the border
};

}  // namespace tt
