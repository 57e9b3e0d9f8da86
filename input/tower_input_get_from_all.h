#pragma once
// Tap-and-hold on a tower: every tower holding soldiers starts sending to it at once, until the
// finger lifts. Sits on the tower's touch object, whose collider receives the pointer events.
#include "platform/engine/game_object.h"

namespace tt {

class Tower;

class TowerInputGetFromAll : public Component {
public:
    Ref<Tower> tower;  // the Tower on this object or above it, found at creation

    bool IsMouseDown() const { return isMouseDown; }

    void Awake() override;
    void OnMouseDown() override;
    // Wherever the pointer is when it lifts: the stop goes to every tower.
    void OnMouseUp() override;

private:
    bool isMouseDown = false;  // true between press and release
};

}  // namespace tt
