#include "ui/gui_event_system_lock.h"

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
    Invoke("Unlock", &GUIEventSystemLock::Unlock, lockTimer);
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
