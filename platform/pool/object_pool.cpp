#include "platform/pool/object_pool.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"

namespace tt {
namespace {

// Gone, or marked to go at the end of the frame: such a clone must never be handed out again.
bool IsGoneOrGoing(const Ref<GameObject>& ref) {
    const GameObject* go = ref.get();
    return !go || go->isDestroyPending();
}

// Marked for destruction itself or through an ancestor.
bool IsDoomed(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (t->gameObject()->isDestroyPending()) return true;
    return false;
}

}  // namespace

void ObjectPool::Awake() { Prewarm(); }

void ObjectPool::Prewarm() {
    DropDead();
    while (static_cast<int>(spawned_.size() + reserve_.size()) < initialSize) {
        GameObject* clone = BuildClone();
        if (!clone) return;  // the template is missing; Templates has logged it
        PutInReserve(clone);
    }
}

GameObject* ObjectPool::Spawn(glm::vec3 position, glm::quat rotation, Transform* parent) {
    DropDead();
    GameObject* clone = TakeReserveClone();
    const bool fresh = clone == nullptr;
    if (fresh) clone = BuildClone();
    if (!clone) return nullptr;
    clone->transform()->SetParent(parent, false);
    clone->transform()->SetPositionAndRotation(position, rotation);
    // Listed before activation, so a clone that despawns itself from OnEnable is taken back.
    spawned_.push_back({Ref<GameObject>(clone), nextSerial_++});
    if (fresh) {
        Engine::MakeLive(clone);
    } else {
        clone->SetActive(true);
    }
    return clone;
}

void ObjectPool::Despawn(GameObject* clone, float delay) {
    if (!clone) return;
    DropDead();
    if (clone->isDestroyPending()) return;     // going anyway; dropped above if it was ours
    if (FindIn(reserve_, clone) >= 0) return;  // already back: a second take-back is harmless
    const int i = FindIn(spawned_, clone);
    if (i < 0) {
        Log::Warning("Despawn: '" + clone->name + "' was not spawned by the pool of '" + templateName + "'");
        return;
    }
    if (delay > 0.0f) {
        StartSequence(DespawnLater(Ref<GameObject>(clone), spawned_[static_cast<size_t>(i)].serial, delay));
        return;
    }
    ReturnNow(static_cast<size_t>(i));
}

void ObjectPool::DespawnAll() {
    DropDead();
    // Callbacks of a clone being taken back may spawn or despawn others; work from a snapshot
    // and look each clone up again.
    std::vector<Entry> snapshot = spawned_;
    for (const Entry& e : snapshot) {
        const int i = FindIn(spawned_, e.clone.get());
        if (i >= 0 && !IsGoneOrGoing(e.clone)) ReturnNow(static_cast<size_t>(i));
    }
    DropDead();
}

int ObjectPool::CountSpawned() const {
    return static_cast<int>(
        std::count_if(spawned_.begin(), spawned_.end(), [](const Entry& e) { return !IsGoneOrGoing(e.clone); }));
}

int ObjectPool::CountInactive() const {
    return static_cast<int>(
        std::count_if(reserve_.begin(), reserve_.end(), [](const Entry& e) { return !IsGoneOrGoing(e.clone); }));
}

bool ObjectPool::IsSpawned(const GameObject* clone) const { return clone && FindIn(spawned_, clone) >= 0; }

bool ObjectPool::IsInReserve(const GameObject* clone) const { return clone && FindIn(reserve_, clone) >= 0; }

// The most recently returned clone that is still usable; doomed ones found on the way are dropped.
GameObject* ObjectPool::TakeReserveClone() {
    while (!reserve_.empty()) {
        GameObject* go = reserve_.back().clone.get();
        reserve_.pop_back();
        if (go && !IsDoomed(go)) return go;
    }
    return nullptr;
}

GameObject* ObjectPool::BuildClone() { return Templates::Build(templateName); }

// Reserve clones are inactive children of the pool's object. A fresh clone joins the scene only
// if the pool does; it wakes on its first activation, not here.
void ObjectPool::PutInReserve(GameObject* clone) {
    clone->SetActive(false);
    // Local placement kept: the clone's own scale stays the template's, whatever parent it had.
    clone->transform()->SetParent(transform(), false);
    if (gameObject()->isLive() && !clone->isLive()) Engine::MakeLive(clone);
    reserve_.push_back({Ref<GameObject>(clone), 0});
}

void ObjectPool::ReturnNow(size_t spawnedIndex) {
    const Entry entry = spawned_[spawnedIndex];
    if (!IsGoneOrGoing(entry.clone)) entry.clone->SetActive(false);
    // OnDisable may have destroyed the clone or taken it back itself; this hand-out is over only
    // if its entry is still listed.
    const int i = FindIn(spawned_, entry.clone.get());
    if (i < 0 || spawned_[static_cast<size_t>(i)].serial != entry.serial) return;
    spawned_.erase(spawned_.begin() + i);
    if (IsGoneOrGoing(entry.clone)) return;
    // Moving it under the pool's object also saves it from the destruction of its old parent.
    PutInReserve(entry.clone.get());
}

void ObjectPool::DropDead() {
    auto dead = [](const Entry& e) { return IsGoneOrGoing(e.clone); };
    spawned_.erase(std::remove_if(spawned_.begin(), spawned_.end(), dead), spawned_.end());
    reserve_.erase(std::remove_if(reserve_.begin(), reserve_.end(), dead), reserve_.end());
}

Sequence ObjectPool::DespawnLater(Ref<GameObject> clone, uint32_t serial, float delay) {
    co_await Wait::Seconds(delay);
    const int i = FindIn(spawned_, clone.get());
    // Returned (and maybe spawned again) meanwhile: this take-back belongs to an earlier hand-out.
    if (i < 0 || spawned_[static_cast<size_t>(i)].serial != serial) co_return;
    ReturnNow(static_cast<size_t>(i));
}

int ObjectPool::FindIn(const std::vector<Entry>& list, const GameObject* clone) {
    if (!clone) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].clone.get() == clone) return static_cast<int>(i);
    return -1;
}

}  // namespace tt
