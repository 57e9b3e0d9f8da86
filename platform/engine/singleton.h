#pragma once
// SingletonBehaviour<T>: the generic base of the scene-wide managers.
//
// `instance()` returns the cached component; when the cache is empty (never set, or its object
// has been destroyed) it searches the loaded scene for an active T and caches the first found;
// failing that it creates an object named "<T>_EMERGENCY_SINGLETON" carrying a new T.
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_name.h"

namespace tt {

template <class T>
class SingletonBehaviour : public Component {
public:
    static T* instance() {
        if (T* cached = _instance.get()) return cached;
        _instance = Engine::FindObjectOfType<T>();
        if (!_instance) {
            GameObject* go = GameObject::CreateLive(std::string(TypeNameOf<T>()) + "_EMERGENCY_SINGLETON");
            _instance = go->AddComponent<T>();
        }
        return _instance.get();
    }
    // The cached instance without the search or the fallback (for "is there one?" checks).
    static T* cachedInstance() { return _instance.get(); }

private:
    static inline Ref<T> _instance;
};

}  // namespace tt
