/*
 * Sets three star images from the castle's share of hit points each time the panel is enabled;
 * without a castle to read, the images stay as they were.
 */
#include "ui/gui_stars_panel.h"

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/ui/graphics.h"
#include "towers/castle.h"

namespace tt {

int GUIStarsPanel::StarsFor(int hp, float maxHp) {
    const float ratio = static_cast<float>(hp) / maxHp;
    // Highest threshold first: 48 of 60 gives 0.8 and three stars, 29 of 60 about 0.48 and one.
    if (ratio >= 0.8f) return 3;
    if (ratio >= 0.5f) return 2;
    return 1;
}

void GUIStarsPanel::OnEnable() {
    const GameManager* gm = GameManager::cachedInstance();
    const LevelManager* level = gm ? gm->currentLevelManager.get() : nullptr;
    const Castle* castle = level ? level->Castle.get() : nullptr;
    if (!castle) return;
    const int stars = StarsFor(castle->HP, castle->MaxHP);
    if (Image* s = star1.get()) s->set_enabled(true);
    if (Image* s = star2.get()) s->set_enabled(stars >= 2);
    if (Image* s = star3.get()) s->set_enabled(stars >= 3);
}

}  // namespace tt
