/*
 * Loads the settings of the four upgrades and checks that each lies within the limits shared by
 * the content. CheckValues runs on the members as ReadFields left them, so a key that keeps its
 * default is tested too. The first price and its growth are checked as a pair, and three of the
 * upgrades also have a maximum level to check.
 */
#include "core/config_upgrade.h"

#include "core/player_progress.h"

namespace tt {

void UpgradeConfiguration::ReadFields(JsonFields& in) {
    in.Read("CastleHpPerLevel", CastleHpPerLevel);
    in.Read("CastleHpFirstPrice", CastleHpFirstPrice);
    in.Read("CastleHpPriceMult", CastleHpPriceMult);
    in.Read("UnitSpeedPerLevel", UnitSpeedPerLevel);
    in.Read("UnitSpeedFirstPrice", UnitSpeedFirstPrice);
    in.Read("UnitSpeedPriceMult", UnitSpeedPriceMult);
    in.Read("MaxNumberOfUnitSpeedUpgrades", MaxNumberOfUnitSpeedUpgrades);
    in.Read("ArrowDamagePerLevel", ArrowDamagePerLevel);
    in.Read("ArrowDamageFirstPrice", ArrowDamageFirstPrice);
    in.Read("ArrowDamagePriceMult", ArrowDamagePriceMult);
    in.Read("MaxNumberOfArrowDamageUpgrades", MaxNumberOfArrowDamageUpgrades);
    in.Read("MoneyEarningsPerLevel", MoneyEarningsPerLevel);
    in.Read("MoneyEarningsFirstPrice", MoneyEarningsFirstPrice);
    in.Read("MoneyEarningsPriceMult", MoneyEarningsPriceMult);
    in.Read("MaxNumberOfMoneyEarningsUpgrades", MaxNumberOfMoneyEarningsUpgrades);
}

void UpgradeConfiguration::CheckValues(const FieldChecks& check) const {
    using L = ContentLimits;
    // Takes both keys so that a fault is reported under the field that holds it. The growth is an
    // amount added per level, whatever its name suggests, so 0 is accepted and means a constant
    // price.
    const auto price = [&](std::string_view first, int32_t firstPrice, std::string_view mult, float priceMult) {
        check.AtLeast(first, firstPrice, 0);
        check.AtMost(first, firstPrice, L::kMaxBaseValue);
        check.NotNegative(mult, priceMult);
        check.AtMost(mult, priceMult, static_cast<float>(L::kMaxPerLevel));
    };
    // The upper limit belongs to PlayerProgress, so changing it there also changes which
    // configuration files are accepted here.
    const auto cap = [&](std::string_view key, int32_t maxLevel) {
        check.AtLeast(key, maxLevel, 0);
        check.AtMost(key, maxLevel, PlayerProgress::kMaxUpgradeLevel);
    };
    // The castle upgrade has no maximum level field, hence no cap call for it.
    check.AtLeast("CastleHpPerLevel", CastleHpPerLevel, 0);
    check.AtMost("CastleHpPerLevel", CastleHpPerLevel, L::kMaxPerLevel);
    price("CastleHpFirstPrice", CastleHpFirstPrice, "CastleHpPriceMult", CastleHpPriceMult);
    check.NotNegative("UnitSpeedPerLevel", UnitSpeedPerLevel);
    check.AtMost("UnitSpeedPerLevel", UnitSpeedPerLevel, L::kMaxDistance);
    price("UnitSpeedFirstPrice", UnitSpeedFirstPrice, "UnitSpeedPriceMult", UnitSpeedPriceMult);
    cap("MaxNumberOfUnitSpeedUpgrades", MaxNumberOfUnitSpeedUpgrades);
    check.NotNegative("ArrowDamagePerLevel", ArrowDamagePerLevel);
    // Damage per level is held to the base value limit, not to kMaxPerLevel as the castle's hit
    // points are.
    check.AtMost("ArrowDamagePerLevel", ArrowDamagePerLevel, static_cast<float>(L::kMaxBaseValue));
    price("ArrowDamageFirstPrice", ArrowDamageFirstPrice, "ArrowDamagePriceMult", ArrowDamagePriceMult);
    cap("MaxNumberOfArrowDamageUpgrades", MaxNumberOfArrowDamageUpgrades);
    // A share of kills: past 1 (every kill) more earnings change nothing.
    check.Within("MoneyEarningsPerLevel", MoneyEarningsPerLevel, 0.0f, 1.0f);
    price("MoneyEarningsFirstPrice", MoneyEarningsFirstPrice, "MoneyEarningsPriceMult", MoneyEarningsPriceMult);
    // The cap and the share are checked separately: at 0.05 per level, 20 levels already add a
    // share of 1, yet a higher cap is still accepted.
    cap("MaxNumberOfMoneyEarningsUpgrades", MaxNumberOfMoneyEarningsUpgrades);
}

}  // namespace tt
