/*
 * Passes named game moments to the haptics back end, each one only if the player's choice allows
 * it. Every trigger asks HapticsOn again instead of keeping a copy, so a changed choice holds from
 * the next trigger on.
 */
#include "services/haptics_manager.h"

#include "core/game_manager.h"
#include "platform/device/haptics.h"

namespace tt {
namespace {

// The player's VIBRATION choice (the progress record's hapticOn): off, no trigger is felt.
// Without a game manager (a bare test scene) nothing has been turned off.
bool HapticsOn() {
    const GameManager* gm = GameManager::cachedInstance();
    // The null test comes first, so Progress is read only when there is a manager.
    return !gm || gm->Progress.hapticOn;
}

}  // namespace

void HapticsManager::Awake() {
    if (instance) {
        // Returning here keeps `instance` on the first manager.
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
}

void HapticsManager::OnDisable() {}

void HapticsManager::TriggerDefault() {
    if (HapticsOn()) Haptics::Backend().DeviceVibrate();
}
void HapticsManager::TriggerVibrate() {
    if (HapticsOn()) Haptics::Backend().Vibrate();
}
void HapticsManager::TriggerSelection() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::Selection);
}
void HapticsManager::TriggerSuccess() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::Success);
}
void HapticsManager::TriggerWarning() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::Warning);
}
void HapticsManager::TriggerFailure() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::Failure);
}
void HapticsManager::TriggerLightImpact() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::LightImpact);
}
void HapticsManager::TriggerMediumImpact() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::MediumImpact);
}
void HapticsManager::TriggerHeavyImpact() {
    if (HapticsOn()) Haptics::Backend().Play(HapticType::HeavyImpact);
}

// Asks the back end alone: this can be true while the player's choice keeps every trigger still.
bool HapticsManager::CheckHapticSettings() { return Haptics::Backend().IsSupported(); }

}  // namespace tt
