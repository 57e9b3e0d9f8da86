#pragma once
// HapticsManager gives every game moment that should be felt a named trigger and maps it to the
// haptics back end. Game code reaches it only through `HapticsManager::instance`, which the first
// one sets at its creation; a later one removes its whole scene object.
//
// Each typed trigger asks for its own haptic type and nothing else: no fallback to a plain
// vibration. The player's VIBRATION choice (the progress record's hapticOn) switches every
// trigger off: with it off nothing is felt.
#include "platform/engine/object.h"
#include "platform/engine/singleton.h"

namespace tt {

class HapticsManager : public SingletonBehaviour<HapticsManager> {
public:
    // The scene's haptics manager: set by the first one at its creation and empty again once it
    // is destroyed. Hides SingletonBehaviour's instance(): this field never creates one.
    static inline Ref<HapticsManager> instance;

    void Awake() override;
    void OnDisable() override;

    // The platform's plain device vibration. No game moment uses it.
    virtual void TriggerDefault();
    // The haptics layer's plain vibration. No game moment uses it.
    virtual void TriggerVibrate();
    // An upgrade is bought.
    virtual void TriggerSelection();
    // A level is won.
    virtual void TriggerSuccess();
    // A player unit runs into an enemy in the unit-crossing game type.
    virtual void TriggerWarning();
    // A level is lost.
    virtual void TriggerFailure();
    // The castle loses one hit point.
    virtual void TriggerLightImpact();
    // A tower floor is added or removed, an enemy dies, or a drag starts a send.
    virtual void TriggerMediumImpact();
    // No game moment uses it.
    virtual void TriggerHeavyImpact();

    // Whether the device supports haptics at all.
    bool CheckHapticSettings();
};

}  // namespace tt
