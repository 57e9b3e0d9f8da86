#include "input/tower_input_drag_and_hold.h"

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/game_materials.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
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

using PointerRays::ShowLine;

using PointerRays::SetIdle;

}  // namespace

void TowerInputDragAndHold::Awake() {
    if (GameplayConfiguration::instance()->InputType != InputType::DragAndHold_State) GameObject::Destroy(gameObject());
    camera = Camera::main();
    if (LineRenderer* l = lineRenderer.get()) {
        ShowLine(l, false);
        l->set_positionCount(2);
    }
}

RaycastHit TowerInputDragAndHold::PerformRaycast(glm::vec2 mousePos, uint32_t layerMask) const {
    return PointerRays::Cast(camera.get(), mousePos, layerMask);
}

void TowerInputDragAndHold::Update() {
    if (GameManager::instance()->gameState() != GameState::Gameplay) return;
    if (Input::PressTakenByUI() && !firstSelectedTower && !Input::GetMouseButtonUp(0)) return;
    if (Input::GetMouseButtonUp(0)) {
        StopSendingUnitsAndResetSelection();
        SetIdle(generalAnimator.get(), true);
    }

    const glm::vec2 pointer(Input::mousePosition());
    Tower* hitTower = PointerRays::TouchedTower(PerformRaycast(pointer, towerInputLayerMask));
    if (!hitTower && !firstSelectedTower) return;

    if (Input::GetMouseButtonDown(0)) {
        Press(hitTower);
        return;
    }
    if (Input::GetMouseButton(0)) Hold(hitTower, pointer);
}

void TowerInputDragAndHold::Press(Tower* hitTower) {
    if (!firstSelectedTower && hitTower) {
        firstSelectedTower = hitTower;
        ShowSelected(hitTower, true);
    }
    Tower* first = firstSelectedTower.get();
    if (!first) return;
    linePoints[0] = first->transform()->position() + glm::vec3(0.0f, lineRendererHeight, 0.0f);
    linePoints[1] = linePoints[0];
    if (LineRenderer* l = lineRenderer.get()) {
        l->SetPositions(linePoints);
        ShowLine(l, true);
    }
    SetIdle(generalAnimator.get(), false);
}

void TowerInputDragAndHold::Hold(Tower* hitTower, glm::vec2 pointer) {
    if (hitTower && firstSelectedTower && !secoundSelectedTower) EnterTower(hitTower);
    // Leaving the target ends the whole gesture; a new press is needed to send again.
    if (!hitTower && firstSelectedTower && secoundSelectedTower) StopSendingUnitsAndResetSelection();
    if (firstSelectedTower) Draw(pointer);
}

void TowerInputDragAndHold::EnterTower(Tower* hitTower) {
    secoundSelectedTower = hitTower;
    ShowSelected(hitTower, true);
    if (hitTower == firstSelectedTower.get()) {
        secoundSelectedTower.reset();  // still on the start tower, which stays highlighted
        return;
    }
    if (HapticsManager::instance) HapticsManager::instance->TriggerMediumImpact();
    firstSelectedTower->StartSendingUnitsDragAndDrop(hitTower);
}

void TowerInputDragAndHold::Draw(glm::vec2 pointer) {
    const RaycastHit ground = PerformRaycast(pointer, groundLayerMask);
    if (!ground.collider) return;  // the line keeps its last shape
    linePoints[1] = glm::vec3(ground.point.x, lineRendererHeight, ground.point.z);
    if (LineRenderer* l = lineRenderer.get()) l->SetPositions(linePoints);
}

void TowerInputDragAndHold::StopSendingUnitsAndResetSelection() {
    ShowSelected(firstSelectedTower.get(), false);
    ShowSelected(secoundSelectedTower.get(), false);
    firstSelectedTower.reset();
    secoundSelectedTower.reset();
    ShowLine(lineRenderer.get(), false);
    Messenger<>::Broadcast(Message::OnStopSendingUnitsDragAndDrop);
}

void TowerInputDragAndHold::ShowSelected(Tower* tower, bool shown) { PointerRays::ShowSelected(tower, shown); }

TowerInputDragAndHold* BuildDragAndHoldInput() {
    GameObject* root = GameObject::Create("TowerInputDragAndHold");
    auto* input = root->AddComponent<TowerInputDragAndHold>();
    input->groundLayerMask = 1u << Layers::GROUND_INT;
    input->towerInputLayerMask = 1u << Layers::TOWER_INPUT_INT;
    GameObject* lineGo = GameObject::Create("DragLine");
    lineGo->transform()->SetParent(root->transform(), false);
    auto* line = lineGo->AddComponent<LineRenderer>();
    line->width = kLineWidth;
    line->set_sharedMaterial(Materials::Get(GameMaterials::HIGHLIGHT));
    input->lineRenderer = line;
    input->generalAnimator = root->AddComponent<Animator>();
    Engine::MakeLive(root);
    return input;
}

}  // namespace tt
