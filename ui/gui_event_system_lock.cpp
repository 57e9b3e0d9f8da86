#include "ui/gui_event_system_lock.h"

#include "platform/tween/tweens.h"
#include "platform/ui/event_system.h"

namespace tt {

void GUIEventSystemLock::Awake() {
    if (instance && instance.get() != this) {
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    es = GetComponent<EventSystem>();
}

void GUIEventSystemLock::OnDestroy() {
    if (instance.get() == this) instance = Ref<GUIEventSystemLock>();
}

void GUIEventSystemLock::LockForTime() {
    if (locked) return;
    Lock();
    // Real time: the press that opens the pause popup stops game time, and the popup's own
    // buttons must take taps again after the lock.
    Tweens::DelayedCall(
        lockTimer,
        [self = Ref<GUIEventSystemLock>(this)] {
            if (self) self->Unlock();
        },
        true, this);
}

void GUIEventSystemLock::Unlock() {
    locked = false;
    if (EventSystem* e = es.get()) e->set_enabled(true);
}

void GUIEventSystemLock::Lock() {
    locked = true;
    if (EventSystem* e = es.get()) e->set_enabled(false);
}

}  // namespace tt
