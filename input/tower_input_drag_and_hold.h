#pragma once
// The drag-and-hold gesture: press on a tower and drag; as soon as the finger enters another
// tower the first one starts sending to it, and keeps sending while the finger stays there.
// Leaving the target or lifting the finger ends the gesture (the send still finishes its
// minimum batch).
#include <array>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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
    Ref<Animator> generalAnimator;     // bool "Idle": false while dragging, true on release

    // The first hit of a ray from the camera through `mousePos`, at most 200 units, against
    // `layerMask`; a hit without a collider when nothing was hit.
    RaycastHit PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const;
    // Ends the gesture: highlights off, selection cleared, line hidden, the stop broadcast.
    void StopSendingUnitsAndResetSelection();

    Tower* FirstSelectedTower() const { return firstSelectedTower.get(); }
    Tower* SecondSelectedTower() const { return secoundSelectedTower.get(); }

    void Awake() override;
    void Update() override;

private:
    void Press(Tower* hitTower);
    void Hold(Tower* hitTower, glm::vec2 pointer);
    void EnterTower(Tower* hitTower);
    void Draw(glm::vec2 pointer);
    static void ShowSelected(Tower* tower, bool shown);

    Ref<Camera> camera;               // main camera, found at creation
    Ref<Tower> firstSelectedTower;    // where the drag started
    Ref<Tower> secoundSelectedTower;  // the target being sent to; never the first tower
    // [0] is fixed at the press (the tower end), [1] follows the finger on the ground.
    std::array<glm::vec3, 2> linePoints{glm::vec3(0.0f), glm::vec3(0.0f)};
    float lineRendererHeight = 0.2f;  // height of the drawn line above its base
};

// The scheme's input as the main scene places it, live: its line, its animator and the masks of
// the ground and of the towers' touch boxes. It removes itself unless its scheme is configured.
TowerInputDragAndHold* BuildDragAndHoldInput();

}  // namespace tt
