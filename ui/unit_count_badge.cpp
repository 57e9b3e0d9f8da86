/*
 * Copies a tower's soldier count into its text when the number changes, and moves the badge's
 * alpha a step per frame towards shown or hidden.
 */
#include "ui/unit_count_badge.h"

#include <algorithm>
#include <string>

#include "core/game_manager.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "towers/tower.h"

namespace tt {

void UnitCountBadge::LateUpdate() {
    const Tower* t = tower.get();
    if (!t) return;
    if (t->NumberOfUnitsInside != shown_) {
        shown_ = t->NumberOfUnitsInside;
        if (Text* text = CountText.get()) text->text = std::to_string(shown_);
    }
    const GameManager* game = GameManager::cachedInstance();
    // The pause popup hides the board's numbers with the display; they come back with the play.
    Fade(game && game->gameState() == GameState::Gameplay && Time::timeScale() > 0.0f);
}

// A 0.05 s frame moves the alpha by 0.05 / 0.25 = 0.2, so a full fade takes five such frames; the
// clamps absorb an overshoot.
void UnitCountBadge::Fade(bool shown) {
    CanvasGroup* g = group.get();
    if (!g) return;
    const float step = Time::unscaledDeltaTime() / kFadeSeconds;
    g->alpha = shown ? std::min(1.0f, g->alpha + step) : std::max(0.0f, g->alpha - step);
}

}  // namespace tt
