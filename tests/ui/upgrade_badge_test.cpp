// The corner badge of the menu's upgrade cards on the real Main scene: shown on every card the
// player can buy, it is a drawn sign (a round badge with a mark on it) and not a blank square
// that reads as a missing icon; on a card that cannot be bought it is not shown.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_upgrade_button.h"

namespace tt {
namespace {

class UpgradeBadgeTest : public MainSceneTest {};

TEST_F(UpgradeBadgeTest, AnAffordableCardShowsARoundBadgeWithAMark) {
    for (int coins : {400, 0}) {
        SCOPED_TRACE(coins);
        Engine::ResetForTesting();
        RegisterGame();
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        GameManager::instance()->Progress.Level = 0;
        GameManager::instance()->Progress.coins = coins;
        Frames(kSettleFrames);
        const GUIMenuController* menu = GUIMenuController::instance();
        ASSERT_EQ(menu->UpgradeButtons.size(), 4u);
        for (const Ref<GUIUpgradeButton>& b : menu->UpgradeButtons) {
            SCOPED_TRACE(UpgradeTypeName(b->UpgradeType));
            const GameObject* badge = b->PopupPanelGO.get();
            ASSERT_NE(badge, nullptr);
            ASSERT_EQ(badge->activeInHierarchy(), coins > 0);
            if (coins == 0) continue;
            const Image* face = badge->GetComponent<Image>();
            ASSERT_NE(face, nullptr);
            // Without a sprite of its own an image is drawn as a plain square unless its look
            // names a shape.
            if (face->sprite.empty()) {
                EXPECT_TRUE(badge->look.hud == HudShape::Disc) << "drawn as a blank square";
            }
            const Text* mark = badge->GetComponentInChildren<Text>();
            ASSERT_NE(mark, nullptr) << "nothing is drawn on the badge";
            EXPECT_FALSE(mark->text.empty());
            EXPECT_EQ(mark->drawColor().a, 1.0f);
            EXPECT_NE(mark->color, face->color) << "the mark does not stand out from the badge";
        }
    }
}

}  // namespace
}  // namespace tt
