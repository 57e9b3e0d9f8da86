/*
 * Keeps the roof's figures in step with a count of units. AddUnitPrefab and RemoveUnitPrefab move
 * activeUnits by one and wrap when a group fills or runs out, leaving the floors to the caller.
 * Shoot and Idle drive the figures through the list that Awake builds.
 */
#include "towers/tower_top.h"

#include "core/configuration.h"
#include "platform/anim/renderers.h"
#include "towers/tower.h"
#include "units/unit_movement.h"

namespace tt {

void TowerTop::Awake() {
    playerUnits.clear();
    // A missing figure still adds a null entry, so an index means the same figure in both lists.
    for (const Ref<GameObject>& figure : UnitHolder)
        playerUnits.emplace_back(figure ? figure->GetComponent<UnitMovement>() : nullptr);
}

void TowerTop::Start() {
    if (!towerTopMR) return;
    if (std::shared_ptr<Material> m = Tower::LevelTowerMaterial()) towerTopMR->set_sharedMaterial(std::move(m));
}

void TowerTop::ShowFigure(int index, bool shown) {
    if (index < 0 || index >= static_cast<int>(UnitHolder.size())) return;
    if (GameObject* figure = UnitHolder[static_cast<size_t>(index)].get()) figure->SetActive(shown);
}

void TowerTop::AddUnitPrefab() {
    const int perFloor = GameplayConfiguration::instance()->TowerUnitsPerFloor;
    // With 5 units per floor and 5 shown, one more leaves figure 0 alone and the count at 1; with
    // 3 shown it shows figure 3 and the count becomes 4.
    if (activeUnits > perFloor - 1) {
        // The caller has just added a floor for the full group; figure 0 starts the next one.
        for (int i = 1; i < static_cast<int>(UnitHolder.size()); ++i) ShowFigure(i, false);
        activeUnits = 1;
    } else {
        ShowFigure(activeUnits, true);
        activeUnits += 1;
    }
    // Newly shown figures join a running attack animation.
    if (shooting) Shoot();
}

void TowerTop::RemoveUnitPrefab(int normalFloors) {
    // The reverse wrap: with 5 figures, one shown and a floor left, all 5 are shown. The full
    // count here is UnitHolder's size, while AddUnitPrefab wraps at TowerUnitsPerFloor, so the two
    // must match.
    if (normalFloors > 0 && activeUnits <= 1) {
        for (int i = 0; i < static_cast<int>(UnitHolder.size()); ++i) ShowFigure(i, true);
        activeUnits = static_cast<int>(UnitHolder.size());
        return;
    }
    if (activeUnits >= 1) {
        // Lowered first, because the last figure shown has index activeUnits - 1.
        activeUnits -= 1;
        ShowFigure(activeUnits, false);
    }
}

void TowerTop::Shoot() {
    for (const Ref<UnitMovement>& figure : playerUnits)
        if (figure) figure->StartAttackAnim();
    shooting = true;
}

void TowerTop::Idle() {
    for (const Ref<UnitMovement>& figure : playerUnits)
        if (figure) figure->StartIdleAnim();
    shooting = false;
}

}  // namespace tt
