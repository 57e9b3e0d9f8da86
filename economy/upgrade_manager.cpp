#include "economy/upgrade_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/component_extensions.h"
#include "platform/engine/log.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "towers/castle.h"
#include "ui/gui_menu_controller.h"

namespace tt {
namespace {

PlayerProgress& Progress() { return GameManager::instance()->Progress; }

const char* UpgradeTypeText(UpgradeType type) {
    switch (type) {
        case UpgradeType::CastleHP: return "CastleHP";
        case UpgradeType::UnitSpeed: return "UnitSpeed";
        case UpgradeType::ArrowDamage: return "ArrowDamage";
        case UpgradeType::MoneyEarnings: return "MoneyEarnings";
    }
    return "an unknown upgrade";
}

// first + mult x level, each step in 32-bit floats, then to the nearest integer. Never negative
// (a price below 0 would pay the buyer) and never beyond int: whatever the level and the
// content say, the value stays a price.
int Price(int32_t firstPrice, float priceMult, int level) {
    const float value = static_cast<float>(firstPrice) + priceMult * static_cast<float>(std::max(level, 0));
    return std::max(UpgradeManager::NearestInt(value), 0);
}

}  // namespace

UpgradeManager::UpgradeManager() { MoneySpawnList.reserve(kMoneySpawnListCapacity); }

void UpgradeManager::Start() { SetMoneySpawnList(); }

int UpgradeManager::NearestInt(float value) {
    // Outside int (or NaN) a float has no nearest int: the ends of the range stand in for it.
    if (!(value > static_cast<float>(INT_MIN))) return value > 0.0f ? INT_MAX : INT_MIN;
    if (!(value < static_cast<float>(INT_MAX))) return INT_MAX;
    const float down = std::floor(value);
    const float diff = value - down;
    if (diff < 0.5f) return static_cast<int>(down);
    if (diff > 0.5f) return static_cast<int>(down) + 1;
    const int lower = static_cast<int>(down);
    return lower % 2 == 0 ? lower : lower + 1;
}

int UpgradeManager::GetCastleHealth() const {
    // In 64 bits, then kept within int: no level and no content value can wrap the castle's
    // hit points round to a negative number that still wins.
    const int64_t health = static_cast<int64_t>(GameplayConfiguration::instance()->CastleBaseHP) +
                           static_cast<int64_t>(std::max(Progress().CastleHpUpgradeLevel, 0)) *
                               UpgradeConfiguration::instance()->CastleHpPerLevel;
    return static_cast<int>(std::clamp<int64_t>(health, 0, INT_MAX));
}

float UpgradeManager::GetUnitSpeedMult() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return up->UnitSpeedPerLevel *
           static_cast<float>(std::min(Progress().UnitSpeedUpgradeLevel, up->MaxNumberOfUnitSpeedUpgrades));
}

float UpgradeManager::GetArrowDamage() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return 1.0f + up->ArrowDamagePerLevel * static_cast<float>(std::min(Progress().ArrowDamageUpgradeLevel,
                                                                        up->MaxNumberOfArrowDamageUpgrades));
}

float UpgradeManager::GetMoneyEarningsPercentage() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    const int level = std::min(Progress().MoneyEarningsUpgradeLevel, up->MaxNumberOfMoneyEarningsUpgrades);
    return GameplayConfiguration::instance()->MoneyPercetage + up->MoneyEarningsPerLevel * static_cast<float>(level);
}

int UpgradeManager::GetCastleUpgradePrice() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return Price(up->CastleHpFirstPrice, up->CastleHpPriceMult, Progress().CastleHpUpgradeLevel);
}

int UpgradeManager::GetUnitSpeedUpgradePrice() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return Price(up->UnitSpeedFirstPrice, up->UnitSpeedPriceMult, Progress().UnitSpeedUpgradeLevel);
}

int UpgradeManager::GetArrowDamageUpgradePrice() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return Price(up->ArrowDamageFirstPrice, up->ArrowDamagePriceMult, Progress().ArrowDamageUpgradeLevel);
}

int UpgradeManager::GetMoneyEarningsUpgradePrice() const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    return Price(up->MoneyEarningsFirstPrice, up->MoneyEarningsPriceMult, Progress().MoneyEarningsUpgradeLevel);
}

bool UpgradeManager::IsAtMaximum(UpgradeType upgradeType) const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    const PlayerProgress& p = Progress();
    switch (upgradeType) {
        // The castle's hit points have no cap by the rules; the record's own limit still holds,
        // so that no purchase makes a save the game would refuse to read.
        case UpgradeType::CastleHP: return p.CastleHpUpgradeLevel >= PlayerProgress::kMaxUpgradeLevel;
        case UpgradeType::UnitSpeed: return p.UnitSpeedUpgradeLevel >= up->MaxNumberOfUnitSpeedUpgrades;
        case UpgradeType::ArrowDamage: return p.ArrowDamageUpgradeLevel >= up->MaxNumberOfArrowDamageUpgrades;
        case UpgradeType::MoneyEarnings: return p.MoneyEarningsUpgradeLevel >= up->MaxNumberOfMoneyEarningsUpgrades;
    }
    return false;
}

float UpgradeManager::NextLevelGain(UpgradeType type) const {
    const UpgradeConfiguration* up = UpgradeConfiguration::instance();
    const PlayerProgress& p = Progress();
    // The effect grows only up to its cap: the levels below it that the next purchase adds.
    const auto cappedStep = [](int level, int cap) {
        return static_cast<float>(std::clamp(cap - std::max(level, 0), 0, 1));
    };
    switch (type) {
        case UpgradeType::CastleHP: return static_cast<float>(up->CastleHpPerLevel);
        case UpgradeType::UnitSpeed:
            return up->UnitSpeedPerLevel * cappedStep(p.UnitSpeedUpgradeLevel, up->MaxNumberOfUnitSpeedUpgrades);
        case UpgradeType::ArrowDamage:
            return up->ArrowDamagePerLevel * cappedStep(p.ArrowDamageUpgradeLevel, up->MaxNumberOfArrowDamageUpgrades);
        case UpgradeType::MoneyEarnings: {
            const float now = std::min(GetMoneyEarningsPercentage(), 1.0f);
            const float step = up->MoneyEarningsPerLevel *
                               cappedStep(p.MoneyEarningsUpgradeLevel, up->MaxNumberOfMoneyEarningsUpgrades);
            return std::max(std::min(now + step, 1.0f) - now, 0.0f);
        }
    }
    return 0.0f;
}

void UpgradeManager::OnUpgradeBought(UpgradeType upgradeType, int price) {
    // A level past the cap buys no effect: it is not sold, and nothing is taken for it.
    if (IsAtMaximum(upgradeType)) {
        Log::Warning(std::string("UpgradeManager: ") + UpgradeTypeText(upgradeType) +
                     " is at its maximum level; nothing was bought");
        return;
    }
    switch (upgradeType) {
        case UpgradeType::CastleHP: UpgradeCastleHP(); break;
        case UpgradeType::UnitSpeed: UpgradeUnitSpeed(); break;
        case UpgradeType::ArrowDamage: UpgradeArrowDamage(); break;
        case UpgradeType::MoneyEarnings: UpgradeMoneyEarnings(); break;
        default: break;  // an unknown type buys nothing, but is still paid for
    }
    // Listeners see the new level before the coins are taken.
    Messenger<>::Broadcast(Message::OnUpdateBought);
    if (HapticsManager::instance) HapticsManager::instance->TriggerSelection();
    AudioManager::Play(GameSound::UpgradeBought);
    Progress().SpendCoins(std::max(price, 0));
    if (GUIMenuController* menu = MenuController.get()) menu->UpdateUpgradeGUI();
}

void UpgradeManager::UpgradeCastleHP() {
    Progress().CastleHpUpgradeLevel += 1;
    // The level behind the menu is the one this purchase is made for: its castle, not yet in
    // play, takes the new hit points now rather than a level later.
    const LevelManager* level = GameManager::instance()->currentLevelManager.get();
    if (Castle* castle = level ? level->Castle.get() : nullptr) castle->TakeUpgradedHealth();
}
void UpgradeManager::UpgradeUnitSpeed() { Progress().UnitSpeedUpgradeLevel += 1; }
void UpgradeManager::UpgradeArrowDamage() { Progress().ArrowDamageUpgradeLevel += 1; }

void UpgradeManager::UpgradeMoneyEarnings() {
    Progress().MoneyEarningsUpgradeLevel += 1;
    SetMoneySpawnList();
}

void UpgradeManager::SetMoneySpawnList() {
    const int count = NearestInt(GetMoneyEarningsPercentage() * 100.0f);
    // Shuffled as plain bytes (packed flags cannot be swapped in place); same draws, same order.
    std::vector<char> cycle(MoneySpawnList.size());
    for (size_t i = 0; i < cycle.size(); ++i) cycle[i] = static_cast<int>(i) < count;
    CollectionsExtensions::Shuffle(cycle);
    for (size_t i = 0; i < cycle.size(); ++i) MoneySpawnList[i] = cycle[i] != 0;
    if (!MoneySpawnList.empty()) MoneySpawnList[0] = true;
}

bool UpgradeManager::SpawnMoney() {
    const int n = static_cast<int>(MoneySpawnList.size());
    if (n == 0) return false;
    if (MoneyIndex > n - 1 || MoneyIndex < 0) MoneyIndex = 0;
    const bool result = MoneySpawnList[static_cast<size_t>(MoneyIndex)];
    MoneyIndex += 1;
    return result;
}

}  // namespace tt
