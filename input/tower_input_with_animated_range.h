#pragma once
// Tap-and-hold on a tower with a growing range: while the finger is held a trigger zone tagged
// "TowerGetUnitsTrigger" grows around the pressed tower, and each tower it reaches starts
// sending to it (the towers react to the zone). Lifting the finger stops every tower's send
// and hides the zone.
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

namespace tt {

class Tower;

class TowerInputWithAnimatedRange : public Component {
public:
    // The zone; its object carries a trigger collider tagged "TowerGetUnitsTrigger" on the
    // Tower layer and is inactive while no finger is held. Its uniform scale is the zone's size.
    Ref<Transform> towerInputTrigger;

    bool IsMouseDown() const { return isMouseDown; }
    Tower* OwnTower() const { return tower.get(); }

    void Awake() override;
    void OnMouseDown() override;
    void OnMouseUp() override;

private:
    // Grows the zone from the minimum to the maximum range over the configured time, following
    // the configured curve, while the finger is held; the first step runs in the press frame.
    Sequence TowerCircleRangeAnimator();
    void SetZoneScale(float size);

    Ref<Tower> tower;            // the Tower on this object or above it, found at creation
    bool isMouseDown = false;    // true between press and release
    SequenceId rangeSequence{};  // the running growth, if any
};

// Puts both tap components on a tower's touch object (the one with the pointer collider), with
// the zone as its child; the tower keeps the one its input type needs at its creation.
void AddTowerTapInputs(GameObject* touchObject);

}  // namespace tt
