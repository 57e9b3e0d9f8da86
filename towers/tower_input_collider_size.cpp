/*
 * Sizes the touch box in two steps that leave each other's values alone. Awake finds the tower and
 * the collider and, in the drag input types, sets width and depth; UpdateTouchCollider sets height
 * and centre from the floor stack. The second step uses the references found in Awake, so it must
 * run after it.
 */
#include "towers/tower_input_collider_size.h"

#include <algorithm>

#include "core/configuration.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "towers/tower.h"

namespace tt {
namespace {

// Touch box footprint in the drag input types: the castle's box spans the whole castle.
constexpr float kTowerWidth = 2.0f;
constexpr float kCastleWidth = 15.0f;
constexpr float kDepth = 2.0f;

}  // namespace

void TowerInputColliderSize::Awake() {
    tower = GetComponentInParent<Tower>();
    towerInputCollider = GetComponent<BoxCollider>();
    const InputType input = GameplayConfiguration::instance()->InputType;
    if (input != InputType::DragAndHold_State && input != InputType::DragAndRelease) return;
    if (!towerInputCollider) return;
    const bool isCastle = tower && tower->TowerType == TowerType::TowerCastle;
    const float height = towerInputCollider->size().y;
    towerInputCollider->set_size(glm::vec3(isCastle ? kCastleWidth : kTowerWidth, height, kDepth));
}

void TowerInputColliderSize::UpdateTouchCollider() {
    if (!towerInputCollider) {
        Log::Error("No towerInputCollider in " + gameObject()->name);
        return;
    }
    const float floorHeight = AssetsConfiguration::instance()->floorHeight;
    // With 6 floor slots, floorHeight 1 and a cap of 4, n is 7: towerHeight becomes 7, the box 4.
    // The cap is applied after towerHeight, which must see the whole stack.
    int n = (tower ? static_cast<int>(tower->NormalFloors.size()) : 0) + 1;
    towerHeight = floorHeight * static_cast<float>(n);
    n = std::min(n, GameplayConfiguration::instance()->TowerMaxFloorInputCollider);
    const float boxHeight = floorHeight * static_cast<float>(n);
    const glm::vec3 size = towerInputCollider->size();
    towerInputCollider->set_size(glm::vec3(size.x, boxHeight, size.z));
    // Half the height keeps the box's bottom at local y 0 as it grows.
    towerInputCollider->set_center(glm::vec3(0.0f, boxHeight * 0.5f, 0.0f));
}

}  // namespace tt
