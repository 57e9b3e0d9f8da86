/*
 * Keeps a hand image on the pointer by writing its anchored position every frame, while tweens
 * handle the tilt on press and release and the fade on the toggle key. Start must run first, since
 * Update measures from the half sizes taken there.
 */
#include "ui/ua_hand.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/camera/screen.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"

namespace tt {

void UA_Hand::Start() {
    halfWidth = static_cast<float>(Screen::width) * 0.5f;
    halfHeight = static_cast<float>(Screen::height) * 0.5f;
    if (RectTransform* rotation = handRotationHolder.get())
        rotation->transform()->set_localRotation(
            glm::angleAxis(glm::radians(normalZRotation), glm::vec3(0.0f, 0.0f, 1.0f)));
    isHandVisible = startVisible;
    if (CanvasGroup* group = handHolderCanvasGroup.get()) group->alpha = startVisible ? 1.0f : 0.0f;
}

void UA_Hand::Update() {
    const glm::vec3 p = Input::mousePosition();
    currentMousePos = p;
    currentHandPos = glm::vec2(p.x - halfWidth, p.y - halfHeight);
    if (RectTransform* holder = handPositionHolder.get()) holder->anchoredPosition = currentHandPos + posOffset;

    if (Input::GetMouseButtonDown(0)) TiltTo(downZRotation);
    if (Input::GetMouseButtonUp(0)) TiltTo(normalZRotation);

    // The flag, not the current alpha, picks the direction, so a second press in the middle of a
    // fade turns it round.
    if (showHideKey != KeyCode::None && Input::GetKeyDown(showHideKey)) {
        if (CanvasGroup* group = handHolderCanvasGroup.get()) {
            Tweens::Kill(group);
            Tweens::Alpha(group, &group->alpha, isHandVisible ? 0.0f : 1.0f, showHideAnimTime);
        }
        isHandVisible = !isHandVisible;
    }
}

// Killing the earlier tilt lets a quick click, released before the press tilt has finished, still
// end at the resting angle.
void UA_Hand::TiltTo(float zDegrees) {
    RectTransform* rotation = handRotationHolder.get();
    if (!rotation) return;
    Tweens::Kill(rotation->transform());
    Tweens::LocalRotation(rotation->transform(), glm::angleAxis(glm::radians(zDegrees), glm::vec3(0.0f, 0.0f, 1.0f)),
                          rotationAnimTime);
}

}  // namespace tt
