// What each upgrade card of the real Main scene's menu says its next level gives, worked out
// from the tuning: a table of configurations (the shipped one among them) and upgrade levels,
// with the text each card must show. A level past an upgrade's cap adds nothing and says
// nothing; the earnings share stops at every kill paying.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_upgrade_button.h"

namespace tt {
namespace {

// Card texts in the order of the menu: castle, speed, arrows, coins.
using CardTexts = std::array<std::string, 4>;

struct CardCase {
    const char* name;
    std::function<void(UpgradeConfiguration&, GameplayConfiguration&)> tune;  // on the shipped tuning
    std::array<int, 4> levels;  // CastleHP, UnitSpeed, ArrowDamage, MoneyEarnings
    CardTexts shown;
};

class UpgradeCardTest : public MainSceneTest {};

TEST_F(UpgradeCardTest, EachCardSaysWhatItsNextLevelGives) {
    const auto none = [](UpgradeConfiguration&, GameplayConfiguration&) {};
    const CardCase cases[] = {
        {"shipped, fresh", none, {0, 0, 0, 0}, {"+10 HP", "+20% speed", "+0.5 damage", "+10% coins"}},
        {"shipped, bought a few", none, {7, 3, 2, 1}, {"+10 HP", "+20% speed", "+0.5 damage", "+10% coins"}},
        {"shipped, at every cap", none, {40, 5, 6, 5}, {"+10 HP", "", "", ""}},
        {"shipped, past every cap", none, {41, 12, 9, 8}, {"+10 HP", "", "", ""}},
        {"one below the caps", none, {0, 4, 5, 4}, {"+10 HP", "+20% speed", "+0.5 damage", "+10% coins"}},
        {"the rules' defaults",
         [](UpgradeConfiguration& up, GameplayConfiguration& g) {
             up = UpgradeConfiguration{};
             g.BaseUnitSpeed = 5.0f;
             g.MoneyPercetage = 0.25f;
         },
         {0, 0, 0, 0},
         // one earnings level (+100 %) makes every kill pay: the next gives the 75 % left
         {"+1 HP", "+20% speed", "+1 damage", "+75% coins"}},
        {"fractions round to what the card can show",
         [](UpgradeConfiguration& up, GameplayConfiguration& g) {
             up.UnitSpeedPerLevel = 0.25f;
             g.BaseUnitSpeed = 4.5f;
             up.ArrowDamagePerLevel = 0.1f;
             up.MoneyEarningsPerLevel = 0.025f;
         },
         {0, 2, 3, 1},
         {"+10 HP", "+5.6% speed", "+0.1 damage", "+2.5% coins"}},
        {"the share stops at every kill paying",
         [](UpgradeConfiguration&, GameplayConfiguration& g) { g.MoneyPercetage = 0.95f; },
         {0, 0, 0, 0},
         {"+10 HP", "+20% speed", "+0.5 damage", "+5% coins"}},
        {"a level that adds nothing says nothing",
         [](UpgradeConfiguration& up, GameplayConfiguration&) {
             up.CastleHpPerLevel = 0;
             up.UnitSpeedPerLevel = 0.0f;
         },
         {0, 0, 0, 0},
         {"", "", "+0.5 damage", "+10% coins"}},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto up = std::make_unique<UpgradeConfiguration>(*UpgradeConfiguration::instance());
        auto g = std::make_unique<GameplayConfiguration>(*GameplayConfiguration::instance());
        c.tune(*up, *g);
        const auto keepUp = std::make_unique<UpgradeConfiguration>(*UpgradeConfiguration::instance());
        const auto keepG = std::make_unique<GameplayConfiguration>(*GameplayConfiguration::instance());
        UpgradeConfiguration::set_instance(std::move(up));
        GameplayConfiguration::set_instance(std::move(g));

        PlayerProgress& p = GameManager::instance()->Progress;
        p.Level = 2;
        p.CastleHpUpgradeLevel = c.levels[0];
        p.UnitSpeedUpgradeLevel = c.levels[1];
        p.ArrowDamageUpgradeLevel = c.levels[2];
        p.MoneyEarningsUpgradeLevel = c.levels[3];
        Frames(2);
        GUIMenuController* menu = GUIMenuController::instance();
        menu->UI_OnPreShowEvent();
        ASSERT_EQ(menu->UpgradeButtons.size(), 4u);
        CardTexts shown;
        for (size_t i = 0; i < 4; ++i) {
            const Text* gain = menu->UpgradeButtons[i]->GainText.get();
            ASSERT_NE(gain, nullptr);
            shown[i] = gain->text;
        }
        EXPECT_EQ(shown, c.shown);

        UpgradeConfiguration::set_instance(std::make_unique<UpgradeConfiguration>(*keepUp));
        GameplayConfiguration::set_instance(std::make_unique<GameplayConfiguration>(*keepG));
    }
}

}  // namespace
}  // namespace tt
