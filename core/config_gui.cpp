/*
 * Loads the user interface settings from JSON, checks their ranges and passes on a change of
 * visibility. ReadFields fills the members first, then CheckValues tests the seven times; the
 * switches and the URL have no range to test. The visibility callback is static, so one listener
 * serves the class whichever instance reports the change.
 */
#include "core/config_gui.h"

#include "platform/engine/log.h"

namespace tt {

std::function<void()> GUIConfiguration::onGuiVisibilityChanged;

void GUIConfiguration::OnGuiVisibleValueChanged() {
    Log::Info("OnGuiVisibleValueChanged");
    // Calling an empty std::function throws std::bad_function_call, so without a listener the
    // change is only logged.
    if (onGuiVisibilityChanged) onGuiVisibilityChanged();
}

void GUIConfiguration::ReadFields(JsonFields& in) {
    in.Read("CoinAnimTime", CoinAnimTime);
    in.Read("winPanelDelay", winPanelDelay);
    in.Read("winPanelWithExplosivesDelay", winPanelWithExplosivesDelay);
    in.Read("GuiVisible", GuiVisible);
    in.Read("DebugGuiVisible", DebugGuiVisible);
    in.Read("privacyPolicyURL", privacyPolicyURL);
    in.Read("physicalBackButtonEnable", physicalBackButtonEnable);
    in.Read("showScreenTime", showScreenTime);
    in.Read("hideScreenTime", hideScreenTime);
    in.Read("showPopupTime", showPopupTime);
    in.Read("hidePopusTime", hidePopusTime);
}

void GUIConfiguration::CheckValues(const FieldChecks& check) const {
    const auto seconds = [&](std::string_view key, float value) {
        check.NotNegative(key, value);
        check.AtMost(key, value, ContentLimits::kMaxSeconds);
    };
    seconds("CoinAnimTime", CoinAnimTime);
    seconds("winPanelDelay", winPanelDelay);
    seconds("winPanelWithExplosivesDelay", winPanelWithExplosivesDelay);
    seconds("showScreenTime", showScreenTime);
    seconds("hideScreenTime", hideScreenTime);
    seconds("showPopupTime", showPopupTime);
    seconds("hidePopusTime", hidePopusTime);
}

}  // namespace tt
