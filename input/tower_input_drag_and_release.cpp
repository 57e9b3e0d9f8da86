/*
 * Runs the drag gesture that sends a batch on release. Update finds the tower under the pointer
 * and hands the frame to a press, hold or release step; these move the shared `selection` through
 * its states, and the lines drawn follow from that state. `linePoints` holds the straight line
 * between draws, while the movement line is filled from the path between the two towers. A release
 * and the end of play finish a gesture through the same reset, which clears the selection, hides
 * both lines and broadcasts the stop.
 */
#include "input/tower_input_drag_and_release.h"

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/state_listener.h"
#include "input/pointer_rays.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/path/path_component.h"
#include "services/haptics_manager.h"
#include "towers/line_updater.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"

namespace tt {
namespace {

constexpr float kMovementLineHeight = 0.035f;

using PointerRays::SetIdle;
using PointerRays::ShowLine;

}  // namespace

void TowerInputDragAndRelease::Awake() {
    // Destroy does not return from Awake, so the setup below also runs on an input whose scheme is
    // not the configured one.
    if (GameplayConfiguration::instance()->InputType != InputType::DragAndRelease) GameObject::Destroy(gameObject());
    camera = Camera::main();
    if (LineRenderer* l = lineRenderer.get()) {
        ShowLine(l, false);
        l->set_positionCount(2);
    }
    ShowLine(movementLine.get(), false);
    selection.dragLine = lineRenderer;
    selection.routeLine = routeLine;
    selection.HideHints();
}

const StateListener<TowerInputDragAndRelease> TowerInputDragAndRelease::kStateListener{
    Message::PreGameStateChange, &TowerInputDragAndRelease::OnGameStateChange};

void TowerInputDragAndRelease::OnEnable() { kStateListener.Add(this); }

void TowerInputDragAndRelease::OnDisable() { kStateListener.Remove(this); }

void TowerInputDragAndRelease::OnGameStateChange(GameState to, GameState from) {
    if (selection.CutByEndOfPlay(to, from)) StopSendingUnitsAndResetSelection();
    if (from == GameState::Gameplay && to != GameState::Gameplay) selection.HideHints();
    // Past this point only a win or a loss remains; both lines are hidden then even if no gesture
    // was cut short.
    if (to != GameState::GameOverWin && to != GameState::GameOverLose) return;
    ShowLine(lineRenderer.get(), false);
    ShowLine(movementLine.get(), false);
}

RaycastHit TowerInputDragAndRelease::PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const {
    return PointerRays::Cast(camera.get(), mousePos, layerMask);
}

void TowerInputDragAndRelease::Update() {
    GameManager* gm = GameManager::instance();
    if (gm->gameState() != GameState::Gameplay) return;
    selection.ForgetDestroyedTowers();
    selection.ShowStartHints(Input::GetMouseButton(0));
    const bool idle = selection.state() == GestureState::Idle;
    // A gesture already under way is not stopped by the UI taking a press.
    if (Input::PressTakenByUI() && idle) return;  // the press belongs to a UI control
    const bool released = Input::GetMouseButtonUp(0);
    if (released) SetIdle(generalAnimator.get(), true);

    const glm::vec2 pointer(Input::mousePosition());
    Tower* hitTower = PointerRays::TouchedTower(PerformRaycast(pointer, towerInputLayerMask));
    // With no gesture and no tower under the pointer the frame ends here, so such a release sets
    // the animator idle but broadcasts no stop.
    if (!hitTower && idle) return;

    if (Input::GetMouseButtonDown(0)) {
        OnPress(hitTower);
        return;
    }
    if (Input::GetMouseButton(0)) OnHold(hitTower, pointer);
    // The release acts on the state of the selection, not on the tower found under the pointer in
    // this frame.
    if (released) OnRelease();
}

// A press keeps a gesture already under way as it is and starts the line at its first tower.
void TowerInputDragAndRelease::OnPress(Tower* hitTower) {
    if (selection.state() == GestureState::Idle && hitTower) selection.SelectFirst(hitTower);
    if (selection.state() == GestureState::Idle) return;
    StartLine();
}

// Entering a tower, leaving the target and drawing, in this order, in one frame.
void TowerInputDragAndRelease::OnHold(Tower* hitTower, glm::vec2 pointer) {
    if (hitTower && selection.state() == GestureState::Dragging) EnterTower(hitTower);
    // While over a target, a hit on another tower changes nothing here: the target is dropped only
    // in a frame that finds no tower under the pointer.
    if (!hitTower && selection.state() == GestureState::OverTarget) LeaveTarget();
    if (selection.state() != GestureState::Idle) Draw(pointer);
}

// The send comes first and the stop broadcast right after it, in the same frame, so that a
// drag-and-release sends one fixed batch.
void TowerInputDragAndRelease::OnRelease() {
    if (selection.state() == GestureState::OverTarget) SendToTarget();
    // Must follow the send, which still reads both towers from the selection.
    StopSendingUnitsAndResetSelection();
}

void TowerInputDragAndRelease::EnterTower(Tower* hitTower) {
    if (hitTower != selection.first()) {
        EnterTarget(hitTower);
        return;
    }
    // The finger has not left the start tower, which stays highlighted.
    PointerRays::ShowSelected(hitTower, true);
    ShowLine(movementLine.get(), false);
    if (LineRenderer* l = lineRenderer.get()) l->set_positionCount(2);
}

void TowerInputDragAndRelease::EnterTarget(Tower* target) {
    selection.SelectTarget(target);
    ShowPathTo(target);
}

// Nothing has been sent yet at this stage, so no stop is broadcast and the drag goes on from the
// same first tower.
void TowerInputDragAndRelease::LeaveTarget() {
    selection.DropTarget();
    ShowLine(movementLine.get(), false);
    // Snapping may have left the line with as many points as the path. Two are restored here
    // because Draw changes nothing when it finds no ground.
    if (LineRenderer* l = lineRenderer.get()) l->set_positionCount(2);
}

void TowerInputDragAndRelease::SendToTarget() {
    if (LineRenderer* l = lineRenderer.get()) l->set_positionCount(2);
    if (HapticsManager::instance) HapticsManager::instance->TriggerMediumImpact();
    ShowLine(movementLine.get(), false);
    selection.first()->StartSendingUnitsDragAndDrop(selection.target());
}

void TowerInputDragAndRelease::StartLine() {
    SetStraightLine();
    // Both ends start at the tower, so the line has no length until a hold frame finds the ground.
    linePoints[1] = linePoints[0];
    if (LineRenderer* l = lineRenderer.get()) {
        l->SetPositions(linePoints);
        ShowLine(l, true);
    }
    SetIdle(generalAnimator.get(), false);
}

// The movement line shows the path between the two towers, scrolling from the first to the
// target.
void TowerInputDragAndRelease::ShowPathTo(Tower* target) {
    Tower* first = selection.first();
    TowerManager* manager = TowerManager::instance();
    TowerPath* path = manager ? manager->GetPath(first, target) : nullptr;
    // With paths turned off, or none between these towers, the movement line is left as it is and
    // the gesture carries on without it.
    if (!GameplayConfiguration::instance()->enablePaths || !path) return;
    ShowLine(movementLine.get(), true);
    UpdateMovementLine(path);
    if (LineRenderer* m = movementLine.get())
        if (auto* updater = m->GetComponent<LineUpdater>()) {
            // The path may have been laid from either tower, so the direction is read from its
            // `TowerFrom`. If that is A, a drag from A to B gets speed -5 and forward true, and a
            // drag from B to A gets +5 and false.
            const bool forward = path->TowerFrom.get() == first;
            updater->speed = forward ? -5.0f : 5.0f;
            updater->isForward = forward;
            updater->UpdateTexture();
        }
}

void TowerInputDragAndRelease::Draw(glm::vec2 pointer) {
    const RaycastHit ground = PerformRaycast(pointer, groundLayerMask);
    if (!ground.collider) return;  // the line keeps its last shape
    LineRenderer* l = lineRenderer.get();
    if (!l) return;
    // When snapping, the ground position goes unused, but a ground hit is still needed to get this
    // far.
    if (GameplayConfiguration::instance()->UseSnapping && selection.state() == GestureState::OverTarget) {
        const std::vector<glm::vec3> points = GetPathPoints(selection.first(), selection.target());
        l->set_positionCount(static_cast<int>(points.size()));
        l->SetPositions(points);
        return;
    }
    SetStraightLine();
    // The end takes only x and z from the ground, and its height is fixed: a hit at (3, 1, 5)
    // gives (3, 0.2, 5). The start is instead raised 0.2 above the tower's own position.
    linePoints[1] = glm::vec3(ground.point.x, lineRendererHeight, ground.point.z);
    l->set_positionCount(2);
    l->SetPositions(linePoints);
}

// The stop goes out last, after the selection is cleared and the lines are hidden, and it goes out
// even when nothing was sent.
void TowerInputDragAndRelease::StopSendingUnitsAndResetSelection() {
    selection.Clear();
    ShowLine(lineRenderer.get(), false);
    ShowLine(movementLine.get(), false);
    Messenger<>::Broadcast(Message::OnStopSendingUnitsDragAndDrop);
}

void TowerInputDragAndRelease::UpdateMovementLine(TowerPath* path) {
    BezierPathComponent* curve = path ? path->Path.get() : nullptr;
    LineRenderer* m = movementLine.get();
    if (!curve || !m) return;
    // The heights are set on the curve before its points are read, so the line gets the adjusted
    // ones.
    curve->path().SetLocalHeights(kMovementLineHeight);
    const std::vector<glm::vec3>& points = curve->path().LocalPoints();
    m->set_positionCount(static_cast<int>(points.size()));
    m->SetPositions(points);
}

// The points come in the order the curve stores them; they are not turned round to start at
// `from`. Without a manager, path or curve the list is empty, and Draw then gives the line zero
// points.
std::vector<glm::vec3> TowerInputDragAndRelease::GetPathPoints(Tower* from, Tower* to) const {
    TowerManager* manager = TowerManager::instance();
    TowerPath* path = manager ? manager->GetPath(to, from) : nullptr;
    BezierPathComponent* curve = path ? path->Path.get() : nullptr;
    if (!curve) return {};
    return curve->path().LocalPoints();
}

// Reads the tower's position afresh at each call, so the start follows a tower that moves. With no
// first tower the old start is kept.
void TowerInputDragAndRelease::SetStraightLine() {
    if (Tower* first = selection.first())
        linePoints[0] = first->transform()->position() + glm::vec3(0.0f, lineRendererHeight, 0.0f);
}

}  // namespace tt
