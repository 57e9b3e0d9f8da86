#pragma once
// Timings and switches of the user interface. Every time is in seconds and >= 0.
#include <functional>
#include <string>

#include "core/config_base.h"

namespace tt {

class GUIConfiguration : public ConfigurationAsset<GUIConfiguration> {
public:
    static constexpr const char* kTypeName = "GUIConfiguration";

    float CoinAnimTime = 1.0f;                                           // flight time of a flying coin
    float winPanelDelay = 1.5f;                                          // not read by the game code
    float winPanelWithExplosivesDelay = 1.5f;                            // not read by the game code
    bool GuiVisible = true;                                              // whether the user interface is shown
    bool DebugGuiVisible = false;                                        // not read by the game code
    std::string privacyPolicyURL = "https://towertide.example/privacy";  // not read by the game code
    bool physicalBackButtonEnable = true;  // the back key steps back through the panel history
    float showScreenTime = 0.7f;           // a screen's show animation, and the delay before a shown panel takes input
    float hideScreenTime = 0.7f;           // a screen's hide animation
    float showPopupTime = 0.7f;            // a popup's show animation and the canvas-group animator's opening
    float hidePopusTime = 0.7f;  // a popup's hide animation, a panel's visibility change, the animator's closing

    // Set by the UI manager so that a change of GuiVisible reaches it; empty until the UI exists.
    static std::function<void()> onGuiVisibilityChanged;

    // The notification for a change of GuiVisible made by the editing tools.
    void OnGuiVisibleValueChanged();

    void ReadFields(JsonFields& in) override;
    void CheckValues(const FieldChecks& check) const override;
};

}  // namespace tt
