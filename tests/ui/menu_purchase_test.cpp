// A castle upgrade bought on the real Main scene's menu counts in the level that menu starts: the
// level waits behind the menu, already built, and its castle must take the new hit points before
// play rather than a level later. The cards are pressed as a finger presses them; the castle is
// checked in the menu, in play after TAP TO START and on the result card. A castle in play keeps
// the hit points it started with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"

namespace tt {
namespace {

class MenuPurchaseTest : public MainSceneTest {
protected:
    static Castle* LevelCastle() {
        const LevelManager* level = GameManager::instance()->currentLevelManager.get();
        return level ? level->Castle.get() : nullptr;
    }
    static void PressCastleCard() {
        for (const Ref<GUIUpgradeButton>& b : GUIMenuController::instance()->UpgradeButtons)
            if (b->UpgradeType == UpgradeType::CastleHP) {
                Tap(b->GetComponent<RectTransform>()->screenRect().center());
                Frames(2);
                return;
            }
        ADD_FAILURE() << "no castle card on the menu";
    }
};

TEST_F(MenuPurchaseTest, ACastleUpgradeBoughtInTheMenuCountsInTheLevelItStarts) {
    const int base = GameplayConfiguration::instance()->CastleBaseHP;
    const int per = UpgradeConfiguration::instance()->CastleHpPerLevel;
    ASSERT_GT(per, 0) << "the shipped castle upgrade adds hit points";
    const struct {
        const char* name;
        int level;      // the level the menu starts
        int purchases;  // castle cards pressed in the menu
    } cases[] = {{"one, in the first level", 0, 1}, {"two, in a later level", 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        for (const char* file : {"kwpp", "stats.json"}) std::remove((DataDir() + "/" + file).c_str());
        MainSceneTest::SetUp();
        PlayerProgress& p = GameManager::instance()->Progress;
        p.Level = c.level;
        p.coins = 100000;
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
        ASSERT_NE(LevelCastle(), nullptr);
        ASSERT_EQ(LevelCastle()->MaxHP, static_cast<float>(base)) << "the level behind the menu is built";

        for (int i = 0; i < c.purchases; ++i) PressCastleCard();
        ASSERT_EQ(p.CastleHpUpgradeLevel, c.purchases);
        const int upgraded = base + c.purchases * per;
        EXPECT_EQ(LevelCastle()->MaxHP, static_cast<float>(upgraded)) << "in the menu";
        EXPECT_EQ(LevelCastle()->HP, upgraded) << "in the menu";

        Tap(kScreenCentre);
        Frames(2);
        ASSERT_EQ(State(), GameState::Gameplay);
        Castle* castle = LevelCastle();
        EXPECT_EQ(castle->MaxHP, static_cast<float>(upgraded)) << "in play";
        EXPECT_EQ(castle->HP, upgraded) << "in play";

        // In play the castle's hit points are the level's own: a change of the upgrade level
        // now (no card is shown in play) leaves them.
        castle->HP = upgraded - 5;
        UpgradeManager::instance()->UpgradeCastleHP();
        EXPECT_EQ(castle->MaxHP, static_cast<float>(upgraded));
        EXPECT_EQ(castle->HP, upgraded - 5);

        GameManager::instance()->OnLevelWin();
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::GameOverWin);
        const GUIResultStats* card = Engine::FindObjectOfType<GUIWinController>()->ResultStats.get();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->rows[static_cast<size_t>(ResultRow::CastleHp)].value->text,
                  std::to_string(upgraded - 5) + " / " + std::to_string(upgraded));
    }
}

}  // namespace
}  // namespace tt
