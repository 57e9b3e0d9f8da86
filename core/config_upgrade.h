#pragma once
// The four permanent upgrades: effect per level, first price, linear price growth and the level
// beyond which the effect stops growing. Every value is >= 0: a negative effect or price has no
// meaning in the menu.
#include <cstdint>

#include "core/config_base.h"

namespace tt {

class UpgradeConfiguration : public ConfigurationAsset<UpgradeConfiguration> {
public:
    static constexpr const char* kTypeName = "UpgradeConfiguration";

    int32_t CastleHpPerLevel = 1;                    // castle hit points added per level
    int32_t CastleHpFirstPrice = 100;                // price of the first castle upgrade
    float CastleHpPriceMult = 1.1f;                  // price added per castle level
    float UnitSpeedPerLevel = 1.0f;                  // unit speed added per level
    int32_t UnitSpeedFirstPrice = 100;               // price of the first speed upgrade
    float UnitSpeedPriceMult = 1.1f;                 // price added per speed level
    int32_t MaxNumberOfUnitSpeedUpgrades = 100;      // speed level beyond which the effect stays
    float ArrowDamagePerLevel = 1.0f;                // arrow damage added per level
    int32_t ArrowDamageFirstPrice = 100;             // price of the first damage upgrade
    float ArrowDamagePriceMult = 1.1f;               // price added per damage level
    int32_t MaxNumberOfArrowDamageUpgrades = 100;    // damage level beyond which the effect stays
    float MoneyEarningsPerLevel = 1.0f;              // share of coin-dropping kills added per level (1 = 100 %)
    int32_t MoneyEarningsFirstPrice = 100;           // price of the first money upgrade
    float MoneyEarningsPriceMult = 1.1f;             // price added per money level
    int32_t MaxNumberOfMoneyEarningsUpgrades = 100;  // money level beyond which the effect stays

    void ReadFields(JsonFields& in) override;
    void CheckValues(const FieldChecks& check) const override;
};

}  // namespace tt
