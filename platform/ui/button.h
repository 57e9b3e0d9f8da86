#pragma once
// A pressable UI control. A press that lands on it (see EventSystem) keeps it pressed while the
// pointer stays over it; releasing over the same button clicks it, which runs every onClick
// listener in order. Its look follows its state through the target image's tint or override
// sprite, so the image's own colour and sprite stay what game code set.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

class Image;

enum class ButtonTransition { None, ColorTint, SpriteSwap };
enum class ButtonState { Normal, Pressed, Disabled };

class Button : public Component {
public:
    std::vector<std::function<void()>> onClick;  // run in order on every click
    bool interactable = true;  // false: shown disabled, takes no click (it still hides what is behind)
    ButtonTransition transition = ButtonTransition::ColorTint;  // how the state shows
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};                  // tint while idle
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};              // tint while pressed
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};             // tint while not interactable
    std::string normalSprite;                                   // sprite while idle; empty: the image's own sprite
    std::string pressedSprite;                                  // sprite while pressed; empty: the image's own sprite
    std::string disabledSprite;  // sprite while not interactable; empty: the image's own sprite
    Ref<Image> targetGraphic;    // the image the transition changes; unset: the Image on this object

    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }

    // interactable, active and enabled, and every canvas group above it interactable.
    bool IsInteractable() const;
    // A press on this button is held and the pointer is over it.
    bool IsPressed() const { return pressHeld_ && pointerInside_ && IsInteractable(); }
    ButtonState state() const;
    // Runs the listeners (on a copy, so a listener may change the list).
    void Click();

    void LateUpdate() override { ApplyTransition(); }
    void OnDisable() override;

private:
    friend class EventSystem;
    Image* TargetImage() const;
    void ApplyTransition();
    void ApplyLook(ButtonState s);

    bool pressHeld_ = false;      // the primary pointer went down on this button and is still down
    bool pointerInside_ = false;  // during a held press: the pointer is over the button's rectangle
};

}  // namespace tt
