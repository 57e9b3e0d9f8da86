#pragma once
// TowerTop: the roof of a tower and the figures standing on it. The figures shown are always
// UnitHolder entries 0 .. activeUnits - 1; the roof shows the last, partly or fully filled,
// group of units while each full group below it is a floor.
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

class MeshRenderer;
class UnitMovement;

class TowerTop : public Component {
public:
    // The roof figures in display order; the content gives TowerUnitsPerFloor of them, hidden.
    std::vector<Ref<GameObject>> UnitHolder;
    // How many figures are shown.
    int activeUnits = 0;
    // The figures play their attack animation (set by Shoot, cleared by Idle).
    bool shooting = false;
    // The roof mesh; takes the level's tower material at first frame.
    Ref<MeshRenderer> towerTopMR;

    // Shows one more figure; on a full roof keeps only figure 0 (a floor took the group).
    void AddUnitPrefab();
    // Hides one figure; with floors left and at most one figure shown, shows them all instead
    // (the roof takes over the group of the floor about to go).
    void RemoveUnitPrefab(int normalFloors);
    // Every figure, shown or hidden, starts its attack animation.
    void Shoot();
    // Every figure, shown or hidden, goes back to idle.
    void Idle();

    const std::vector<Ref<UnitMovement>>& PlayerUnits() const { return playerUnits; }

    void Awake() override;
    void Start() override;

private:
    void ShowFigure(int index, bool shown);

    // The UnitMovement of each UnitHolder entry, same order; built at creation.
    std::vector<Ref<UnitMovement>> playerUnits;
};

}  // namespace tt
