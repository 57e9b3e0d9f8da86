/*
 * Keeps a UI element over a point in the world. While isWorking is set, each Update picks the
 * world point, projects it to pixels, optionally clamps it inside a border and hands it to the
 * element's RectTransform, then checks whether a timed showing has run out. The canvas group's
 * alpha carries visibility and isWorking carries activity; TurnOnOff sets both together.
 */
#include "ui/world_to_ui_panel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/time.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"

namespace tt {
namespace {

void SetAlpha(CanvasGroup* group, float alpha) {
    if (group) group->alpha = alpha;
}

// Signed angle in degrees from `from` to `to`, counter-clockwise positive.
float SignedAngle(glm::vec2 from, glm::vec2 to) {
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = from.x * to.x + from.y * to.y;
    return glm::degrees(std::atan2(cross, dot));
}

}  // namespace

void WorldToUIPanel::Awake() {
    mainCamera = Camera::main();
    if (!ImageHolderRT) ImageHolderRT = GetComponent<RectTransform>();
    if (!RotateRT) RotateRT = GetComponent<RectTransform>();
    if (RectTransform* holder = ImageHolderRT.get()) cg = holder->GetComponent<CanvasGroup>();
    // The element stays transparent during the delay, which runs on unscaled time so that a paused
    // game does not hold it up.
    if (delayStart > 0.0f) {
        SetAlpha(cg.get(), 0.0f);
        Tweens::DelayedCall(
            delayStart, [this] { StartWorking(); }, /*unscaled=*/true, this);
    } else {
        StartWorking();
    }
    clampBorderSizeScalledToResolution = ScaledBorder();
}

// Scales each axis by itself: against a reference width of 1080, a border of 54 becomes 27 in a
// window 540 pixels wide.
glm::vec2 WorldToUIPanel::ScaledBorder() const {
    return {clampBorderSizeFullHD.x / Canvas::kReferenceWidth * static_cast<float>(Screen::width),
            clampBorderSizeFullHD.y / Canvas::kReferenceHeight * static_cast<float>(Screen::height)};
}

void WorldToUIPanel::Update() {
    if (!isWorking) return;
    Place(WorldPoint());
    if (Time::time() >= offTime) {
        TurnOnOff(false);
        // Pushes the deadline out of reach, so that a later TurnOnOff(true) is not switched off
        // again by the expired one.
        offTime = std::numeric_limits<float>::max();
    }
}

glm::vec3 WorldToUIPanel::WorldPoint() {
    if (UseTargetPosition) return TargetPos + WorldOffset;
    Transform* target = CurrentTarget.get();
    if (!target) return TargetPos + WorldOffset;
    // Only the exact values 0 and 1 are switched, so an alpha in between is left alone.
    if (CanvasGroup* group = cg.get()) {
        const bool active = target->gameObject()->activeInHierarchy();
        if (group->alpha == 0.0f && active) group->alpha = 1.0f;
        else if (group->alpha == 1.0f && !active) group->alpha = 0.0f;
    }
    return target->position() + WorldOffset;
}

void WorldToUIPanel::Place(glm::vec3 world) {
    const Camera* camera = mainCamera.get();
    noClampPosition = camera ? camera->WorldToScreenPoint(world) : world;
    // Clamped in pixels against the whole window, not the canvas: in a letterboxed window the
    // element may sit over the bars beside the canvas, and it must never leave the screen. The
    // border follows a resized window.
    clampBorderSizeScalledToResolution = ScaledBorder();
    const glm::vec2 border = clampBorderSizeScalledToResolution;
    const float w = static_cast<float>(Screen::width);
    const float h = static_cast<float>(Screen::height);
    // std::clamp needs its upper bound to be no less than its lower one. With a width of 100 and a
    // border of 60 the bound would be 40; the inner max raises it to 60 and pins the element
    // there.
    clampedPosition = {std::clamp(noClampPosition.x, border.x, std::max(border.x, w - border.x)),
                       std::clamp(noClampPosition.y, border.y, std::max(border.y, h - border.y)), noClampPosition.z};
    const glm::vec3 p = clampToScreen ? clampedPosition : noClampPosition;
    // The pixel becomes a canvas point through the element's own canvas (scale and centre).
    if (RectTransform* holder = ImageHolderRT.get()) holder->SetScreenPosition({p.x, p.y});
    if (RotateRTToTargetOffScreen) TurnTowardsOutside({p.x, p.y});
}

// Turns artwork that points down at rest so that it points away from the screen centre. With
// toCentre = (0, -400) the signed angle is 0 and the turn 180 degrees, so it points up; with (0,
// 400) the total is 360 and it stays as drawn.
void WorldToUIPanel::TurnTowardsOutside(glm::vec2 p) {
    RectTransform* rotated = RotateRT.get();
    if (!rotated) return;
    const glm::vec2 toCentre{static_cast<float>(Screen::width) * 0.5f - p.x,
                             static_cast<float>(Screen::height) * 0.5f - p.y};
    const float angle = SignedAngle({0.0f, -1.0f}, toCentre);
    rotated->transform()->set_rotation(glm::angleAxis(glm::radians(angle + 180.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void WorldToUIPanel::TurnOnOff(bool on) {
    SetAlpha(cg.get(), on ? 1.0f : 0.0f);
    isWorking = on;
}

// Times shorter than kMinVisibleTime, zero and negative ones included, are raised to it.
void WorldToUIPanel::TurnOnOffWithTime(bool on, float visibleTime) {
    TurnOnOff(on);
    offTime = Time::time() + std::max(visibleTime, kMinVisibleTime);
}

bool WorldToUIPanel::IsVisible() const {
    const CanvasGroup* group = cg.get();
    return isWorking && (!group || group->alpha > 0.0f);
}

}  // namespace tt
