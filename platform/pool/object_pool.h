#pragma once
// Object pools: clones of one template that are handed out and taken back instead of being
// created and destroyed.
//
// The pool is a component on a scene object. Clones it keeps in reserve are inactive children of
// that object; a spawned clone is active wherever the caller parented it. A clone's creation
// callbacks run on its first activation, so a prewarmed clone that was never spawned has not
// woken yet.
//
// A spawned clone may be destroyed without coming back, most often together with the level it was
// parented under. The pool keeps safe references only, notices such clones when it next looks at
// its lists and drops them: it never hands out a destroyed clone or one marked for destruction,
// and taking back all clones skips them.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class ObjectPool : public Component {
public:
    std::string templateName;  // the template every clone is built from (Templates)
    int initialSize = 0;       // clones the pool owns once prewarmed, built when it is created

    // Takes a reserve clone, or builds a new one, places it at the world pose under `parent`
    // (none: a scene root) and activates it. nullptr when the template cannot be built.
    GameObject* Spawn(glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);
    // Deactivates a spawned clone and puts it back in reserve under the pool's object; with a
    // delay, after that many seconds of game time, unless the clone came back and was spawned
    // again meanwhile. A clone already in reserve is left alone; an object this pool did not
    // spawn logs a warning and is left alone.
    void Despawn(GameObject* clone, float delay = 0.0f);
    // Takes back every clone handed out and not yet returned; destroyed ones are dropped.
    void DespawnAll();
    // Builds reserve clones until the pool owns `initialSize` of them (spawned ones count).
    void Prewarm();

    int CountSpawned() const;   // clones handed out, alive and not marked for destruction
    int CountInactive() const;  // clones in reserve, alive and not marked for destruction
    bool IsSpawned(const GameObject* clone) const;
    bool IsInReserve(const GameObject* clone) const;

    void Awake() override;

private:
    struct Entry {
        Ref<GameObject> clone;
        uint32_t serial = 0;  // which hand-out this is; a delayed take-back must match it
    };

    GameObject* TakeReserveClone();
    GameObject* BuildClone();
    void PutInReserve(GameObject* clone);
    void ReturnNow(size_t spawnedIndex);
    void DropDead();
    Sequence DespawnLater(Ref<GameObject> clone, uint32_t serial, float delay);
    static int FindIn(const std::vector<Entry>& list, const GameObject* clone);

    std::vector<Entry> spawned_;  // handed out, in hand-out order
    std::vector<Entry> reserve_;  // inactive under the pool's object; the last one goes out first
    uint32_t nextSerial_ = 1;
};

}  // namespace tt
