/*
 * Derives a button's state from its own flags and the canvas groups above it, then writes the
 * matching tint or override sprite to the target image. LateUpdate reapplies the look through
 * ApplyTransition, so a changed flag or colour shows without any notification.
 */
#include "platform/ui/button.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt {

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

ButtonState Button::state() const {
    if (!IsInteractable()) return ButtonState::Disabled;
    return IsPressed() ? ButtonState::Pressed : ButtonState::Normal;
}

void Button::Click() {
    const std::vector<std::function<void()>> listeners = onClick;
    for (const auto& fn : listeners)
        if (fn) fn();
}

void Button::OnDisable() {
    // Both flags are dropped so that re-enabling the button cannot resume an earlier press.
    pressHeld_ = false;
    pointerInside_ = false;
    // Normal is named outright because state() reports Disabled for a button that is not active
    // and enabled.
    ApplyLook(ButtonState::Normal);  // a switched-off button leaves its image as it found it
}

Image* Button::TargetImage() const {
    if (Image* img = targetGraphic.get()) return img;
    return GetComponent<Image>();
}

void Button::ApplyTransition() { ApplyLook(state()); }

void Button::ApplyLook(ButtonState s) {
    Image* img = TargetImage();
    if (!img) return;
    if (transition == ButtonTransition::ColorTint) {
        img->tint = s == ButtonState::Disabled ? disabledColor : s == ButtonState::Pressed ? pressedColor : normalColor;
    } else if (transition == ButtonTransition::SpriteSwap) {
        img->overrideSprite = s == ButtonState::Disabled  ? disabledSprite
                              : s == ButtonState::Pressed ? pressedSprite
                                                          : normalSprite;
    }
}

}  // namespace tt
