#include "services/haptics_manager.h"

#include "platform/device/haptics.h"

namespace tt {

void HapticsManager::Awake() {
    if (instance) {
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
}

void HapticsManager::OnDisable() {}

void HapticsManager::TriggerDefault() { Haptics::Backend().DeviceVibrate(); }
void HapticsManager::TriggerVibrate() { Haptics::Backend().Vibrate(); }
void HapticsManager::TriggerSelection() { Haptics::Backend().Play(HapticType::Selection); }
void HapticsManager::TriggerSuccess() { Haptics::Backend().Play(HapticType::Success); }
void HapticsManager::TriggerWarning() { Haptics::Backend().Play(HapticType::Warning); }
void HapticsManager::TriggerFailure() { Haptics::Backend().Play(HapticType::Failure); }
void HapticsManager::TriggerLightImpact() { Haptics::Backend().Play(HapticType::LightImpact); }
void HapticsManager::TriggerMediumImpact() { Haptics::Backend().Play(HapticType::MediumImpact); }
void HapticsManager::TriggerHeavyImpact() { Haptics::Backend().Play(HapticType::HeavyImpact); }

bool HapticsManager::CheckHapticSettings() { return Haptics::Backend().IsSupported(); }

}  // namespace tt
