#pragma once
// The drag-and-hold gesture: press on a tower and drag; as soon as the finger enters another
// tower the first one starts sending to it, and keeps sending while the finger stays there.
// Leaving the target or lifting the finger ends the gesture (the send still finishes its
// minimum batch).
//
// The gesture is a small state machine, advanced once per frame of play by the pointer's event
// of that frame (release, press or hold):
//   Idle --press over a tower--> Dragging --finger enters another tower--> OverTarget (sending)
//   OverTarget --finger leaves the target--> Idle (a new press is needed to send again)
//   any state --release--> Idle
// Returning to the start tower while Dragging changes nothing. When play ends a gesture under
// way ends as a release would (line, highlights and the send stop); outside play nothing moves.
#include <array>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/state_listener.h"
#include "input/drag_selection.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace tt {

class Animator;
class Camera;
class LineRenderer;
class Tower;

class TowerInputDragAndHold : public Component {
public:
    uint32_t groundLayerMask = 0;      // layers the ground ray may hit
    uint32_t towerInputLayerMask = 0;  // layers of the towers' touch colliders
    Ref<LineRenderer> lineRenderer;    // the line from the first tower to the finger
    // Shown over a target in reach: the path the soldiers will walk, bold (see DragSelection).
    Ref<LineRenderer> routeLine;
    Ref<Animator> generalAnimator;  // bool "Idle": false while dragging, true on release

    // The first hit of a ray from the camera through `mousePos`, at most 200 units, against
    // `layerMask`; a hit without a collider when nothing was hit.
    RaycastHit PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const;
    // Ends the gesture: highlights off, selection cleared, line hidden, the stop broadcast.
    void StopSendingUnitsAndResetSelection();

    // OverTarget is this scheme's sending state: the first tower sends to the target.
    using GestureState = DragSelection::State;
    GestureState State() const { return selection.state(); }
    Tower* FirstSelectedTower() const { return selection.first(); }
    Tower* SecondSelectedTower() const { return selection.target(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // On "PreGameStateChange": ends a gesture that the end of play cuts short.
    static const StateListener<TowerInputDragAndHold> kStateListener;
    void OnGameStateChange(GameState to, GameState from);

    // The pointer's events, one of them per frame of play.
    void OnRelease();
    void OnPress(Tower* hitTower);
    void OnHold(Tower* hitTower, glm::vec2 pointer);

    // Transitions and what they show.
    void EnterTower(Tower* hitTower);  // Dragging -> OverTarget, unless it is the first tower
    void StartSending(Tower* target);  // Dragging -> OverTarget: the send starts

    void StartLine();
    void Draw(glm::vec2 pointer);

    Ref<Camera> camera;  // main camera, found at creation
    // Where the gesture stands and its towers; the line is shown except in Idle.
    DragSelection selection;
    // [0] is fixed at the press (the tower end), [1] follows the finger on the ground.
    std::array<glm::vec3, 2> linePoints{glm::vec3(0.0f), glm::vec3(0.0f)};
    float lineRendererHeight = 0.2f;  // height of the drawn line above its base
};

// The scheme's input as the main scene places it, live: its line, its animator and the masks of
// the ground and of the towers' touch boxes. It removes itself unless its scheme is configured.
TowerInputDragAndHold* BuildDragAndHoldInput();

}  // namespace tt
