#pragma once
// GUIEventSystemLock: switches the UI event system off for a moment after a button press, so
// that a second tap in that time reaches no control.
#include "platform/engine/game_object.h"
#include "platform/ui/event_system.h"

namespace tt {

class GUIEventSystemLock : public Component {
public:
    static inline Ref<GUIEventSystemLock> instance;  // the first lock created; later ones remove their object

    float lockTimer = 0.2f;  // seconds of real time a LockForTime lasts, whatever the time scale
    bool locked = false;     // true while the event system is off

    // Locks for lockTimer seconds; a running lock is not extended.
    void LockForTime();
    void Unlock();
    // Locks with no timer.
    void Lock();

    void Awake() override;
    void OnDestroy() override;

private:
    Ref<EventSystem> es;  // the event system on the same object
};

}  // namespace tt
