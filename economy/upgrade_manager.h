#pragma once
// UpgradeManager turns the four upgrade levels of the player's progress into gameplay values,
// prices each next level, applies a purchase and decides which enemy kills drop a coin.
#include <cstdint>
#include <vector>

#include "platform/engine/singleton.h"

namespace tt {

class GUIMenuController;

enum class UpgradeType : int32_t {
    CastleHP = 0,
    UnitSpeed = 1,
    ArrowDamage = 2,
    MoneyEarnings = 3,
};

class UpgradeManager : public SingletonBehaviour<UpgradeManager> {
public:
    UpgradeManager();

    // The coin-drop cycle, one entry per enemy kill: true means that kill drops a coin. Its
    // length is set with the scene and never changed by the code; it must not be empty. A new
    // component starts empty with room for 100 entries.
    std::vector<bool> MoneySpawnList;
    // Position of the next kill in the cycle; wraps to 0 past the end, never reset between levels.
    int MoneyIndex = 0;
    // The menu that shows the four upgrade buttons and their prices; optional.
    Ref<GUIMenuController> MenuController;

    // Builds the coin-drop cycle from the progress loaded at the game manager's creation.
    void Start() override;

    // Castle hit points: base + level x per level (no cap), computed without overflow and kept
    // within 0..INT_MAX.
    int GetCastleHealth() const;
    // Speed ADDED to the base unit speed (not a factor), capped at the maximum speed level.
    float GetUnitSpeedMult() const;
    // Damage of one projectile: 1 + per level x capped level.
    float GetArrowDamage() const;
    // Share of kills that drop a coin (1 = every kill), capped at the maximum earnings level.
    float GetMoneyEarningsPercentage() const;

    // Price of the next level of each upgrade: nearest(first + mult x level) in 32-bit floats,
    // halves to the even integer, kept within 0..INT_MAX.
    int GetCastleUpgradePrice() const;
    int GetUnitSpeedUpgradePrice() const;
    int GetArrowDamageUpgradePrice() const;
    int GetMoneyEarningsUpgradePrice() const;

    // True when the upgrade's level has reached the level past which its effect stops growing:
    // the menu shows MAX and sells it no more. The castle's hit points have no cap by the rules;
    // only the record's own limit (PlayerProgress::kMaxUpgradeLevel) stops them.
    bool IsAtMaximum(UpgradeType upgradeType) const;
    // What buying the next level of `type` adds to its effect, by the same formulas as the
    // effect values: castle hit points, speed added to the soldiers' base speed, damage of one
    // projectile, share of kills that pay a coin (a share beyond 1 pays nothing more). 0 when the
    // next level is past the upgrade's cap.
    float NextLevelGain(UpgradeType type) const;

    // One purchase: level up, "OnUpdateBought", selection haptic, coins spent (a negative price
    // spends nothing), menu refreshed. An upgrade at its maximum is refused with a warning and
    // nothing else happens. Not saved here; the next save writes it.
    void OnUpgradeBought(UpgradeType upgradeType, int price);
    // Also gives the castle of a level that waits for play (behind the menu) its new hit points.
    void UpgradeCastleHP();
    void UpgradeUnitSpeed();
    void UpgradeArrowDamage();
    // Also rebuilds the coin-drop cycle with the new share.
    void UpgradeMoneyEarnings();

    // Whether the current enemy kill drops a coin; advances the cycle. An empty cycle drops none.
    bool SpawnMoney();
    // Rebuilds the cycle: nearest(share x 100) true entries, shuffled, entry 0 forced true, so
    // every pass starts with a paying kill. MoneyIndex stays where it is.
    void SetMoneySpawnList();

    // The room a new cycle reserves, and the length the shipped scene gives it.
    static constexpr int kMoneySpawnListCapacity = 100;

    // Nearest integer to a float, a value exactly halfway going to the even neighbour; values
    // beyond int give its ends.
    static int NearestInt(float value);
};

}  // namespace tt
