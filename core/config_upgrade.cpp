#include "core/config_upgrade.h"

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
    check.AtLeast("CastleHpPerLevel", CastleHpPerLevel, 0);
    check.AtLeast("CastleHpFirstPrice", CastleHpFirstPrice, 0);
    check.NotNegative("CastleHpPriceMult", CastleHpPriceMult);
    check.NotNegative("UnitSpeedPerLevel", UnitSpeedPerLevel);
    check.AtLeast("UnitSpeedFirstPrice", UnitSpeedFirstPrice, 0);
    check.NotNegative("UnitSpeedPriceMult", UnitSpeedPriceMult);
    check.AtLeast("MaxNumberOfUnitSpeedUpgrades", MaxNumberOfUnitSpeedUpgrades, 0);
    check.NotNegative("ArrowDamagePerLevel", ArrowDamagePerLevel);
    check.AtLeast("ArrowDamageFirstPrice", ArrowDamageFirstPrice, 0);
    check.NotNegative("ArrowDamagePriceMult", ArrowDamagePriceMult);
    check.AtLeast("MaxNumberOfArrowDamageUpgrades", MaxNumberOfArrowDamageUpgrades, 0);
    check.NotNegative("MoneyEarningsPerLevel", MoneyEarningsPerLevel);
    check.AtLeast("MoneyEarningsFirstPrice", MoneyEarningsFirstPrice, 0);
    check.NotNegative("MoneyEarningsPriceMult", MoneyEarningsPriceMult);
    check.AtLeast("MaxNumberOfMoneyEarningsUpgrades", MaxNumberOfMoneyEarningsUpgrades, 0);
}

}  // namespace tt
