#pragma once
// Routes the primary pointer to UI controls.
//
// The UI hit test finds the front-most element under a screen point: canvases back to front,
// and within a canvas the last object in hierarchy order, among active objects with a
// RectTransform and an enabled Button, or an enabled Image or Text marked as a raycast target,
// whose rectangle holds the point. Below a canvas group that is not interactable or does not
// block raycasts nothing is hit, so the pointer reaches what lies behind (or the world).
//
// A press with a hit belongs to the UI: Input does not also give it to the world, even when
// the hit element is a plain image or the event system is switched off. The press goes to the
// Button on the hit object or above it when that button is interactable and an event system
// is enabled; releasing over the same button clicks it. With every event system disabled (or
// none in the scene) no control receives touches at all.
#include <glm/vec2.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class Button;

class EventSystem : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled event system, or nullptr: then no control receives touches.
    static EventSystem* current();

    // The front-most hit element at the screen point, or nullptr.
    static GameObject* RaycastUI(glm::vec2 screenPoint);
    // The Button on the front-most hit element or above it, or nullptr.
    static Button* ButtonAt(glm::vec2 screenPoint);
    // The primary pointer is over a hit element now.
    static bool IsPointerOverGameObject();

    // The primary pointer, as Input reports it. PointerDown returns true when the UI takes the
    // press (the pointer is over a hit element).
    static bool PointerDown(glm::vec2 screenPoint);
    static void PointerMove(glm::vec2 screenPoint);
    static void PointerUp(glm::vec2 screenPoint);
    // The button holding the current press, or nullptr.
    static Button* pressedButton();

    // Forgets a held press (Engine::ResetForTesting does this too). Enabled event systems stay
    // registered.
    static void ResetForTesting();

private:
    // The one writer of a button's press state.
    static void SetPressState(Button* b, bool held, bool inside);
};

}  // namespace tt
