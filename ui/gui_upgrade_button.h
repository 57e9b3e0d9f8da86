#pragma once
// GUIUpgradeButton: one upgrade of the menu, with its level, price and colour or grey art by
// whether the player can afford it.
#include <string>

#include "economy/upgrade_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphics.h"

namespace tt {

class Animator;
class Button;

// The upgrade type's name as the log writes it: "CastleHP".
const char* UpgradeTypeName(tt::UpgradeType type);

class GUIUpgradeButton : public Component {
public:
    tt::UpgradeType UpgradeType = tt::UpgradeType::CastleHP;  // which upgrade the button buys
    Ref<Text> LevelText;                                      // "LEVEL n", the stored level
    Ref<Text> PriceText;                                      // the price followed by " <sprite=0>" (the coin icon)
    Ref<Text> GainText;                                       // what the next level gives: "+10 HP"; empty when nothing
    bool IsActive = false;                                    // affordable: below its maximum, at least Price coins
    bool AtMaximum = false;                                   // the level is at the upgrade's cap: MAX, not sold
    Ref<GameObject> PopupPanelGO;                             // shown only while affordable
    Ref<Image> ButtonBackImage;                               // background: colour or grey sprite
    Ref<Image> ButtonIconImage;                               // icon: colour or grey sprite
    std::string BackColorSprite;                              // background when affordable
    std::string BackGreySprite;                               // background when not
    std::string IconColorSprite;                              // icon when affordable
    std::string IconGreySprite;                               // icon when not
    Ref<Animator> ButtonAnimator;                             // plays the "Click" press animation

    // What the price shows at the upgrade's maximum.
    static constexpr const char* kMaxText = "MAX";

    // Buys the upgrade at the price last shown; an unaffordable button, or one at its maximum,
    // takes no click. Logs
    // "Upgrade bought: " and what the button showed before and after, e.g.
    // "Upgrade bought: CastleHP LEVEL 0 100 -> LEVEL 1 101".
    void UI_UpgradeButtonClick();
    // Refreshes level, price and affordability from the progress and the prices.
    void UpdateButton();
    int price() const { return Price; }
    // What a next level that adds `gain` to the effect of `type` gives, as the card shows it:
    // "+10 HP", "+20% speed" (of the soldiers' base speed), "+0.5 damage", "+10% coins" (of the
    // kills that pay); empty when it adds nothing.
    static std::string NextLevelText(tt::UpgradeType type, float gain);
    // What the button shows, for the log: its type, level text and price, "CastleHP LEVEL 0 100"
    // ("UnitSpeed LEVEL 100 MAX" at the maximum).
    std::string ShownText() const;

    void Awake() override;

private:
    Ref<Button> button;  // the button on the same object
    int Price = 0;       // the price shown, kept for the click
};

}  // namespace tt
