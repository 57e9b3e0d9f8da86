#include "input/tower_input_drag_and_hold.h"

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/game_materials.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
#include "core/state_listener.h"
#include "input/pointer_rays.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "services/haptics_manager.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"

namespace tt {
namespace {

constexpr float kLineWidth = 0.25f;

using PointerRays::SetIdle;
using PointerRays::ShowLine;

}  // namespace

void TowerInputDragAndHold::Awake() {
    if (GameplayConfiguration::instance()->InputType != InputType::DragAndHold_State) GameObject::Destroy(gameObject());
    camera = Camera::main();
    if (LineRenderer* l = lineRenderer.get()) {
        ShowLine(l, false);
        l->set_positionCount(2);
    }
    selection.dragLine = lineRenderer;
    selection.routeLine = routeLine;
    selection.HideHints();
}

const StateListener<TowerInputDragAndHold> TowerInputDragAndHold::kStateListener{
    Message::PreGameStateChange, &TowerInputDragAndHold::OnGameStateChange};

void TowerInputDragAndHold::OnEnable() { kStateListener.Add(this); }

void TowerInputDragAndHold::OnDisable() { kStateListener.Remove(this); }

// A send still held when play ends stops there, line and highlights with it.
void TowerInputDragAndHold::OnGameStateChange(GameState to, GameState from) {
    if (selection.CutByEndOfPlay(to, from)) StopSendingUnitsAndResetSelection();
    if (from == GameState::Gameplay && to != GameState::Gameplay) selection.HideHints();
}

RaycastHit TowerInputDragAndHold::PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const {
    return PointerRays::Cast(camera.get(), mousePos, layerMask);
}

void TowerInputDragAndHold::Update() {
    if (GameManager::instance()->gameState() != GameState::Gameplay) return;
    selection.ForgetDestroyedTowers();
    selection.ShowStartHints(Input::GetMouseButton(0));
    const bool released = Input::GetMouseButtonUp(0);
    if (Input::PressTakenByUI() && selection.state() == GestureState::Idle && !released) return;
    if (released) OnRelease();

    const glm::vec2 pointer(Input::mousePosition());
    Tower* hitTower = PointerRays::TouchedTower(PerformRaycast(pointer, towerInputLayerMask));
    if (!hitTower && selection.state() == GestureState::Idle) return;

    if (Input::GetMouseButtonDown(0)) {
        OnPress(hitTower);
        return;
    }
    if (Input::GetMouseButton(0)) OnHold(hitTower, pointer);
}

// Every release ends the gesture and broadcasts the stop, whether or not anything was selected;
// the frame goes on with nothing selected.
void TowerInputDragAndHold::OnRelease() {
    StopSendingUnitsAndResetSelection();
    SetIdle(generalAnimator.get(), true);
}

// A press keeps a gesture already under way as it is and starts the line at its first tower.
void TowerInputDragAndHold::OnPress(Tower* hitTower) {
    if (selection.state() == GestureState::Idle && hitTower) selection.SelectFirst(hitTower);
    if (selection.state() == GestureState::Idle) return;
    StartLine();
}

// Entering a tower, leaving the target and drawing, in this order, in one frame.
void TowerInputDragAndHold::OnHold(Tower* hitTower, glm::vec2 pointer) {
    if (hitTower && selection.state() == GestureState::Dragging) EnterTower(hitTower);
    // Leaving the target ends the whole gesture; a new press is needed to send again.
    if (!hitTower && selection.state() == GestureState::OverTarget) StopSendingUnitsAndResetSelection();
    if (selection.state() != GestureState::Idle) Draw(pointer);
}

void TowerInputDragAndHold::EnterTower(Tower* hitTower) {
    if (hitTower != selection.first()) {
        StartSending(hitTower);
        return;
    }
    // Still on the start tower, which stays highlighted.
    PointerRays::ShowSelected(hitTower, true);
}

// The send starts now, with the finger still down.
void TowerInputDragAndHold::StartSending(Tower* target) {
    selection.SelectTarget(target);
    if (HapticsManager::instance) HapticsManager::instance->TriggerMediumImpact();
    selection.first()->StartSendingUnitsDragAndDrop(target);
}

// The tower end of the line is fixed here, at the press.
void TowerInputDragAndHold::StartLine() {
    linePoints[0] = selection.first()->transform()->position() + glm::vec3(0.0f, lineRendererHeight, 0.0f);
    linePoints[1] = linePoints[0];
    if (LineRenderer* l = lineRenderer.get()) {
        l->SetPositions(linePoints);
        ShowLine(l, true);
    }
    SetIdle(generalAnimator.get(), false);
}

void TowerInputDragAndHold::Draw(glm::vec2 pointer) {
    const RaycastHit ground = PerformRaycast(pointer, groundLayerMask);
    if (!ground.collider) return;  // the line keeps its last shape
    linePoints[1] = glm::vec3(ground.point.x, lineRendererHeight, ground.point.z);
    if (LineRenderer* l = lineRenderer.get()) l->SetPositions(linePoints);
}

void TowerInputDragAndHold::StopSendingUnitsAndResetSelection() {
    selection.Clear();
    ShowLine(lineRenderer.get(), false);
    Messenger<>::Broadcast(Message::OnStopSendingUnitsDragAndDrop);
}

TowerInputDragAndHold* BuildDragAndHoldInput() {
    GameObject* root = GameObject::Create("TowerInputDragAndHold");
    auto* input = root->AddComponent<TowerInputDragAndHold>();
    input->groundLayerMask = 1u << Layers::GROUND_INT;
    input->towerInputLayerMask = 1u << Layers::TOWER_INPUT_INT;
    GameObject* lineGo = GameObject::Create("DragLine");
    lineGo->transform()->SetParent(root->transform(), false);
    auto* line = lineGo->AddComponent<LineRenderer>();
    line->width = kLineWidth;
    line->set_sharedMaterial(Materials::Get(GameMaterials::DRAG_LINE));
    input->lineRenderer = line;
    input->routeLine = BuildRouteLine(root);
    input->generalAnimator = root->AddComponent<Animator>();
    Engine::MakeLive(root);
    return input;
}

}  // namespace tt
