#pragma once
// The object model's calls into the frame loop. GameObject, Transform and Component make these
// when an object is created, moved, switched on or off, or destroyed; nothing else may, because
// each one assumes the object model has already changed its own side (parent links, flags).
namespace tt {

class Object;
class GameObject;
class Component;

namespace engine_internal {

// Queues `o` for the deferred destruction at the end of the frame.
void ScheduleDestroy(Object* o);
// Runs the disable and destroy callbacks of `go` and everything below it, then deletes it.
void DestroyObjectNow(GameObject* go);
// Runs the disable and destroy callbacks of `c`, then removes it from its object.
void DestroyComponentNow(Component* c);
// The active flag of `go` or of a parent may have changed: brings the subtree's callbacks in line.
void OnActiveMaybeChanged(GameObject* go);
// `go` was reparented; keeps the list of roots in step (`wasRoot`: it had no parent before).
void ParentChanged(GameObject* go, bool wasRoot);
// `c` was added to a live object: wakes it when the object is active.
void ComponentAttached(Component* c);
// The enabled flag of `c` was switched: runs its enable or disable callbacks.
void ComponentEnabledChanged(Component* c);

}  // namespace engine_internal
}  // namespace tt
