#include "core/config_gui.h"

#include "platform/engine/log.h"

namespace tt {

std::function<void()> GUIConfiguration::onGuiVisibilityChanged;

void GUIConfiguration::OnGuiVisibleValueChanged() {
    Log::Info("OnGuiVisibleValueChanged");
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
    check.NotNegative("CoinAnimTime", CoinAnimTime);
    check.NotNegative("winPanelDelay", winPanelDelay);
    check.NotNegative("winPanelWithExplosivesDelay", winPanelWithExplosivesDelay);
    check.NotNegative("showScreenTime", showScreenTime);
    check.NotNegative("hideScreenTime", hideScreenTime);
    check.NotNegative("showPopupTime", showPopupTime);
    check.NotNegative("hidePopusTime", hidePopusTime);
}

}  // namespace tt
