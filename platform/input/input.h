#pragma once
// Pointer, touch and key input.
//
// Everything that produces input (the desktop window, the bots, tests) feeds one queue through
// Input::Inject. At the very start of each frame the Input hook calls BeginFrame, which applies
// the queued events in order: the "went down / went up this frame" answers hold for exactly
// that frame. A pointer or key takes at most one change (down or up) per frame; events after a
// second change wait for the next frame, so a tap injected in one go is seen as a press in one
// frame and a release in the next, never lost.
//
// Press routing for the primary pointer: a press over a UI element belongs to the UI
// (EventSystem) and is not a world press; PressTakenByUI() tells world code so. Any other
// press is cast as a ray from Camera::main() through the pointer against the camera's event
// mask; the components of the object hit get OnMouseDown, and when that pointer goes up,
// wherever it is then, the same object's components get OnMouseUp.
#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tt {

class GameObject;

enum class KeyCode {
    None,
    Escape,  // also the device's back key
    Return,
    Space,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class InputEventType { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    glm::vec2 position{0.0f};     // pointer events: screen pixels, origin bottom left
    int pointerId = 0;            // 0 is the primary pointer (the mouse, the first finger)
    KeyCode key = KeyCode::None;  // key events only

    static InputEvent Down(glm::vec2 p, int id = 0) { return {InputEventType::PointerDown, p, id, KeyCode::None}; }
    static InputEvent Up(glm::vec2 p, int id = 0) { return {InputEventType::PointerUp, p, id, KeyCode::None}; }
    static InputEvent Move(glm::vec2 p, int id = 0) { return {InputEventType::PointerMove, p, id, KeyCode::None}; }
    static InputEvent KeyDown(KeyCode k) { return {InputEventType::KeyDown, {}, 0, k}; }
    static InputEvent KeyUp(KeyCode k) { return {InputEventType::KeyUp, {}, 0, k}; }
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;          // the pointer id it was injected with
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // The ray cast behind collider press events: the object whose collider the ray hits first
    // on the layers of `layerMask`, or nullptr. Unset (the default), the physics casts it
    // against every collider, triggers included, up to the camera's far plane.
    using WorldRaycaster = std::function<GameObject*(glm::vec3 origin, glm::vec3 direction, uint32_t layerMask)>;

    // Registers the frame hook and the reset hook; idempotent. Inject does it too.
    static void Install();
    static void Inject(const InputEvent& e);
    // Applies queued events; the Input frame hook runs it once per frame.
    static void BeginFrame();
    // Clears queued events and every pointer and key state (Engine::ResetForTesting does this
    // too). The hook and raycaster stay.
    static void ResetForTesting();
    static size_t pendingEventCount();

    // Button 0 is the primary pointer; other buttons are never down.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    // The primary pointer's last position in screen pixels (origin bottom left; z is 0).
    static glm::vec3 mousePosition();

    // Pointers down now, or released this frame, in order of pointer id.
    static int touchCount();
    static Touch GetTouch(int index);

    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);

    // The primary pointer is over a UI element now.
    static bool IsPointerOverUI();
    // The primary pointer's latest press went to the UI; holds until the next press.
    static bool PressTakenByUI();

    // An empty function goes back to the physics ray cast.
    static void SetWorldRaycaster(WorldRaycaster raycaster);
    static const WorldRaycaster& worldRaycaster();
};

}  // namespace tt
