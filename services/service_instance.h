#pragma once
// The hooks of the outside services are scene components reached through a static `instance`
// set at their creation: the first one created keeps it, and a later copy removes itself (the
// component only; its object may carry other components).
#include "platform/engine/game_object.h"

namespace tt {

template <class T>
void ClaimServiceInstance(Ref<T>& instance, T* self) {
    if (!instance) instance = self;
    else if (instance.get() != self) GameObject::Destroy(self);
}

}  // namespace tt
