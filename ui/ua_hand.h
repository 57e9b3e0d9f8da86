#pragma once
// UA_Hand: a hand cursor overlay that follows the pointer, tilts while the primary button is
// held and is shown or hidden by a key. Nothing else refers to it.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"
#include "platform/input/input.h"

namespace tt {

class CanvasGroup;
class RectTransform;

class UA_Hand : public Component {
public:
    // Moved (anchored position, relative to the screen centre) to follow the pointer.
    Ref<RectTransform> handPositionHolder;
    // Pixels added to the hand position.
    glm::vec2 posOffset{0.0f};
    // Turned about z to tilt the hand.
    Ref<RectTransform> handRotationHolder;
    // Degrees of the resting tilt.
    float normalZRotation = -5.0f;
    // Degrees of the pressing tilt.
    float downZRotation = 15.0f;
    // Seconds of one tilt.
    float rotationAnimTime = 0.4f;
    // Its alpha shows (1) or hides (0) the hand.
    Ref<CanvasGroup> handHolderCanvasGroup;
    // Whether the hand is visible from the first frame.
    bool startVisible = false;
    // The key that toggles the hand; None: no key does.
    KeyCode showHideKey = KeyCode::None;
    // Seconds of a show or hide fade.
    float showHideAnimTime = 0.2f;

    void Start() override;
    void Update() override;

    // Read-only views for tests.
    glm::vec3 CurrentMousePos() const { return currentMousePos; }
    glm::vec2 CurrentHandPos() const { return currentHandPos; }
    bool IsHandVisible() const { return isHandVisible; }

private:
    void TiltTo(float zDegrees);

    // The last pointer position in pixels.
    glm::vec3 currentMousePos{0.0f};
    // That position relative to the screen centre.
    glm::vec2 currentHandPos{0.0f};
    // Half the screen's width in pixels, taken at the first frame.
    float halfWidth = 0.0f;
    // Half the screen's height in pixels, taken at the first frame.
    float halfHeight = 0.0f;
    // Whether the hand is shown or fading in.
    bool isHandVisible = false;
};

}  // namespace tt
