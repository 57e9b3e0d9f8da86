#pragma once
// TowerBadgeTouch: the touch target of a tower's soldier-count badge (a sphere on the
// tower-input layer where the number hangs over the roof). The number is what a player looks at
// and aims for, high above the tower's own touch box; in the drag schemes a press or a release
// over it counts as over its tower. In the other schemes it is switched off, so that it never
// takes a press the tower's own touch object listens for.
#include "platform/engine/game_object.h"

namespace tt {

class Tower;

class TowerBadgeTouch : public Component {
public:
    // The tower above, found at creation.
    Ref<Tower> tower;

    void Awake() override;
};

}  // namespace tt
