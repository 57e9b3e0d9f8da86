#pragma once
// PlayerUnitCrossing gives a soldier its physical presence: a small trigger sphere and a kinematic
// rigid body, so that its sphere reports contacts with enemies and bonus pickups in every game
// type. In the unit-crossing game type a soldier that touches anything tagged "Enemy" is lost: it
// goes back to its pool without reaching its tower, and the enemy is left as it was.
#include "platform/engine/game_object.h"

namespace tt {

class Collider;

class PlayerUnitCrossing : public Component {
public:
    static constexpr float kTriggerRadius = 0.2f;   // the soldier's touch sphere
    static constexpr float kTriggerCenterY = 0.2f;  // its centre above the feet, own axes

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace tt
