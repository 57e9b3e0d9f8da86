#pragma once
// TowerInputColliderSize: the touch object of a tower (a child on the tower-input layer). The drag
// inputs ray-cast against its box and read its tower. The box grows with the floor stack up to
// TowerMaxFloorInputCollider floor heights, while towerHeight keeps growing with the stack.
#include "platform/engine/game_object.h"

namespace tt {

class BoxCollider;
class Tower;

class TowerInputColliderSize : public Component {
public:
    // The tower above, found at creation.
    Ref<Tower> tower;
    // floorHeight x (floor slots + 1), refreshed at every floor change; until the first change
    // it keeps the content's value.
    float towerHeight = 0.0f;

    // Resizes the box to the current stack; logs an error without a box collider.
    void UpdateTouchCollider();

    BoxCollider* TowerInputCollider() const { return towerInputCollider.get(); }

    void Awake() override;

private:
    // The box collider on the same object.
    Ref<BoxCollider> towerInputCollider;
};

}  // namespace tt
