/*
 * Links the badge to its tower at creation and deactivates its own object unless the input type is
 * a drag type.
 */
#include "towers/tower_badge_touch.h"

#include "core/configuration.h"
#include "towers/tower.h"

namespace tt {

void TowerBadgeTouch::Awake() {
    tower = GetComponentInParent<Tower>();
    const InputType input = GameplayConfiguration::instance()->InputType;
    if (input != InputType::DragAndHold_State && input != InputType::DragAndRelease) gameObject()->SetActive(false);
}

}  // namespace tt
