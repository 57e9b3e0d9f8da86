#pragma once
// The drag-and-release gesture: press on a tower, drag to another while a line follows the
// finger, release to send one batch of soldiers from the first to the second.
//
// The gesture is a small state machine, advanced once per frame of play by the pointer's event
// of that frame (press, hold or release):
//   Idle --press over a tower--> Dragging --finger enters another tower--> OverTarget
//   OverTarget --finger leaves it--> Dragging
//   any state --release--> Idle (soldiers are sent only from OverTarget)
// When play ends a gesture under way ends as a release over nothing would (nothing is sent),
// and a win or a loss hides both lines; outside play nothing moves.
#include <array>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "input/drag_selection.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace tt {

class Animator;
class Camera;
class LineRenderer;
class Tower;
class TowerPath;

class TowerInputDragAndRelease : public Component {
public:
    uint32_t groundLayerMask = 0;      // layers the ground ray may hit
    uint32_t towerInputLayerMask = 0;  // layers of the towers' touch colliders
    Ref<LineRenderer> lineRenderer;    // the line from the first tower to the finger
    // Shown over a target in reach: the path the soldiers will walk, bold (see DragSelection).
    Ref<LineRenderer> routeLine;
    Ref<LineRenderer> movementLine;  // the path between the two towers, with a LineUpdater
    Ref<Animator> generalAnimator;   // bool "Idle": false while dragging

    // The first hit of a ray from the camera through `mousePos`, at most 200 units, against
    // `layerMask`; a hit without a collider when nothing was hit.
    RaycastHit PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const;
    void UpdateMovementLine(TowerPath* path);
    std::vector<glm::vec3> GetPathPoints(Tower* from, Tower* to) const;
    void StopSendingUnitsAndResetSelection();
    void OnGameStateChange(GameState to, GameState from);

    using GestureState = DragSelection::State;
    GestureState State() const { return selection.state(); }
    Tower* FirstSelectedTower() const { return selection.first(); }
    Tower* SecondSelectedTower() const { return selection.target(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // On "PreGameStateChange": hides the lines at a win or a loss, and ends a gesture that the end of play cuts short.
    static const StateListener<TowerInputDragAndRelease> kStateListener;
    // The pointer's events, one of them per frame of play.
    void OnPress(Tower* hitTower);
    void OnHold(Tower* hitTower, glm::vec2 pointer);
    void OnRelease();

    // Transitions and what they show.
    void EnterTower(Tower* hitTower);  // Dragging -> OverTarget, unless it is the first tower
    void EnterTarget(Tower* target);   // Dragging -> OverTarget: the path between them is shown
    void LeaveTarget();                // OverTarget -> Dragging: the drawn line is straight again
    void SendToTarget();               // the send of a release in OverTarget

    void StartLine();
    void Draw(glm::vec2 pointer);
    void SetStraightLine();
    void ShowPathTo(Tower* target);

    Ref<Camera> camera;  // main camera, found at creation
    // Where the gesture stands and its towers. Lines: Idle, both hidden; Dragging, a straight
    // line from the first tower to the finger; OverTarget, the movement line on the path
    // between the towers (when paths are enabled), the drawn line straight or snapped to it.
    DragSelection selection;
    std::array<glm::vec3, 2> linePoints{glm::vec3(0.0f), glm::vec3(0.0f)};
    float lineRendererHeight = 0.2f;
};

}  // namespace tt
