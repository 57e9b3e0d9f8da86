/*
 * Keeps one upgrade button in step with the player's progress and passes its clicks on as
 * purchases. UpdateButton reads the stored level, price and cap, keeps Price, AtMaximum and
 * IsActive, and derives the texts, sprites and clickability from them. A click hands that kept
 * Price to UpgradeManager, so UpdateButton has to run before the first click and again whenever
 * coins or levels change.
 */
#include "ui/gui_upgrade_button.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/number_text.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

namespace tt {
namespace {

// "+" and `value` rounded to `decimals` places in its shortest text, then `unit`: "+20% speed",
// "+0.5 damage". The rounding keeps float noise (0.099999994) off the card. Appended in place
// (g++ 12 warns falsely on "literal" + temporary).
std::string Plus(float value, int decimals, const char* unit) {
    const double scale = std::pow(10.0, decimals);
    std::string out = "+";
    // For 0.099999994 at two places the scale is 100: 9.9999994 rounds to 10, and dividing back
    // gives 0.1.
    AppendShortest(out, std::round(static_cast<double>(value) * scale) / scale);
    out += unit;
    return out;
}

}  // namespace

std::string GUIUpgradeButton::NextLevelText(tt::UpgradeType type, float gain) {
    // Written as a negation so that NaN is turned away along with zero and negative gains.
    if (!(gain > 0.0f)) return "";
    switch (type) {
        case tt::UpgradeType::CastleHP: return Plus(gain, 0, " HP");
        case tt::UpgradeType::UnitSpeed:
            // The gain is in speed units, so it is shown as a share of the base: 1 on a base of 5
            // reads "+20% speed".
            return Plus(gain / GameplayConfiguration::instance()->BaseUnitSpeed * 100.0f, 1, "% speed");
        case tt::UpgradeType::ArrowDamage: return Plus(gain, 2, " damage");
        case tt::UpgradeType::MoneyEarnings: return Plus(gain * 100.0f, 1, "% coins");
    }
    return "";
}

void GUIUpgradeButton::Awake() {
    button = GetComponent<Button>();
    if (Button* b = button.get())
        b->AddListener([self = Ref<GUIUpgradeButton>(this)] {
            // The Ref is tested at the moment of the click, since the listener is stored in the
            // button and runs long after Awake.
            if (self) self->UI_UpgradeButtonClick();
        });
}

void GUIUpgradeButton::UpdateButton() {
    const PlayerProgress& p = GameManager::instance()->Progress;
    const UpgradeManager* um = UpgradeManager::instance();
    int level = 0;
    bool known = true;
    switch (UpgradeType) {
        case tt::UpgradeType::CastleHP:
            level = p.CastleHpUpgradeLevel;
            Price = um->GetCastleUpgradePrice();
            break;
        case tt::UpgradeType::UnitSpeed:
            level = p.UnitSpeedUpgradeLevel;
            Price = um->GetUnitSpeedUpgradePrice();
            break;
        case tt::UpgradeType::ArrowDamage:
            level = p.ArrowDamageUpgradeLevel;
            Price = um->GetArrowDamageUpgradePrice();
            break;
        case tt::UpgradeType::MoneyEarnings:
            level = p.MoneyEarningsUpgradeLevel;
            Price = um->GetMoneyEarningsUpgradePrice();
            break;
        default: known = false; break;  // an unknown type keeps the level text and price
    }
    if (known && LevelText) LevelText->text = "LEVEL " + std::to_string(level);
    // At the maximum the button shows MAX and sells nothing more.
    AtMaximum = known && um->IsAtMaximum(UpgradeType);
    if (PriceText) PriceText->text = AtMaximum ? std::string(kMaxText) : std::to_string(Price) + " <sprite=0>";
    // Having exactly the price is enough: 100 coins buy at 100.
    IsActive = !AtMaximum && p.coins >= Price;
    if (GainText) GainText->text = known && !AtMaximum ? NextLevelText(UpgradeType, um->NextLevelGain(UpgradeType)) : "";
    if (GameObject* popup = PopupPanelGO.get()) popup->SetActive(IsActive);
    if (Button* b = button.get()) b->interactable = IsActive;
    if (Image* back = ButtonBackImage.get()) back->sprite = IsActive ? BackColorSprite : BackGreySprite;
    if (Image* icon = ButtonIconImage.get()) icon->sprite = IsActive ? IconColorSprite : IconGreySprite;
}

void GUIUpgradeButton::UI_UpgradeButtonClick() {
    if (AtMaximum) return;  // nothing is sold past the maximum, and nothing is taken
    if (Animator* a = ButtonAnimator.get()) a->SetTrigger("Click");
    // Taken before the purchase, because the refresh overwrites the level text and Price that
    // ShownText reads.
    const std::string before = ShownText();
    // The purchase refreshes every button, this one included.
    UpgradeManager::instance()->OnUpgradeBought(UpgradeType, Price);
    const std::string after = ShownText();
    const std::string name = UpgradeTypeName(UpgradeType);
    // Drops the type name and its space, already given by the first half: "CastleHP LEVEL 1 101"
    // is cut from index 9. The min keeps substr from throwing on a shorter text.
    Log::Info("Upgrade bought: " + before + " -> " + after.substr(std::min(after.size(), name.size() + 1)));
}

std::string GUIUpgradeButton::ShownText() const {
    std::string text = UpgradeTypeName(UpgradeType);
    // Without a level label the text is just type and price, "CastleHP 100".
    if (const Text* level = LevelText.get()) text += " " + level->text;
    return text + " " + (AtMaximum ? std::string(kMaxText) : std::to_string(Price));
}

const char* UpgradeTypeName(tt::UpgradeType type) {
    switch (type) {
        case tt::UpgradeType::CastleHP: return "CastleHP";
        case tt::UpgradeType::UnitSpeed: return "UnitSpeed";
        case tt::UpgradeType::ArrowDamage: return "ArrowDamage";
        case tt::UpgradeType::MoneyEarnings: return "MoneyEarnings";
    }
    return "Unknown";
}

}  // namespace tt
