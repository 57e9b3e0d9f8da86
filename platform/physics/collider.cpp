#include "platform/physics/collider.h"

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/physics/world.h"

namespace tt {

// The world, the lists the step walks, and the step itself.
struct PhysicsSystem {
    physics::World world;
    std::vector<Collider*> colliders;  // enabled, on active objects
    std::vector<Rigidbody*> bodies;
    std::vector<Ref<Component>> scratch;  // the receivers of one delivery
    bool hooked = false;

    static PhysicsSystem& Get() {
        static PhysicsSystem s;
        if (!s.hooked) {
            s.hooked = true;
            Engine::AddHook(FramePhase::PhysicsStep, [] { Get().Step(); });
        }
        return s;
    }

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        if (item->listIndex_ >= 0) return;
        item->listIndex_ = static_cast<int32_t>(list.size());
        list.push_back(item);
    }

    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        const int32_t i = item->listIndex_;
        if (i < 0) return;
        list[static_cast<size_t>(i)] = list.back();
        list[static_cast<size_t>(i)]->listIndex_ = i;
        list.pop_back();
        item->listIndex_ = -1;
    }

    static uint64_t UserOf(const Component* c) {
        const Handle h = c->handle();
        return (static_cast<uint64_t>(h.generation) << 32) | h.index;
    }

    static Collider* ColliderOf(uint64_t user) {
        const Handle h{static_cast<uint32_t>(user & 0xFFFFFFFFu), static_cast<uint32_t>(user >> 32)};
        return static_cast<Collider*>(detail::Resolve(h));
    }

    void SyncPose(Collider* c) {
        const Transform* t = c->transform();
        if (t->changeStamp() != c->seenStamp_) {
            world.SetPose(c->id_, t->position(), t->rotation(), t->lossyScale());
            c->seenStamp_ = t->changeStamp();
        }
        if (c->gameObject()->layer != c->seenLayer_) {
            world.SetLayer(c->id_, c->gameObject()->layer);
            c->seenLayer_ = c->gameObject()->layer;
        }
    }

    void MoveBodies(float dt) {
        for (Rigidbody* b : bodies) {
            if (b->isKinematic) continue;
            if (b->useGravity) b->velocity += glm::vec3(0.0f, -9.81f, 0.0f) * dt;
            Transform* t = b->transform();
            t->set_position(t->position() + b->velocity * dt);
            glm::vec3 w = b->angularVelocity;
            if (b->freezeRotation & physics::kFreezeRotationX) w.x = 0;
            if (b->freezeRotation & physics::kFreezeRotationY) w.y = 0;
            if (b->freezeRotation & physics::kFreezeRotationZ) w.z = 0;
            const float angle = glm::length(w) * dt;
            if (angle > 0.0f) t->set_rotation(glm::angleAxis(angle, glm::normalize(w)) * t->rotation());
        }
    }

    // Callbacks may destroy either object or add and remove components: everything is held by
    // safe references and checked before each call.
    static void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, physics::ContactKind kind) {
        std::vector<Ref<Component>>& targets = Get().scratch;
        targets.clear();
        for (const auto& c : self->gameObject()->components()) targets.emplace_back(c.get());
        for (size_t i = 0; i < targets.size(); ++i) {
            Component* c = targets[i].get();
            if (!self || !other) return;
            if (!c || !c->isActiveAndEnabled()) continue;
            if (kind == physics::ContactKind::Enter) c->OnTriggerEnter(other.get());
            else c->OnTriggerExit(other.get());
        }
    }

    void Step() {
        MoveBodies(Time::fixedDeltaTime());
        for (Collider* c : colliders) SyncPose(c);
        world.Step();
        world.DrainEvents([](const physics::ContactEvent& e) {
            Collider* a = ColliderOf(e.userA);
            Collider* b = ColliderOf(e.userB);
            if (!a || !b) return;
            const Ref<Collider> ra = a, rb = b;
            Deliver(ra, rb, e.kind);
            if (ra && rb && rb->isActiveAndEnabled()) Deliver(rb, ra, e.kind);
        });
    }
};

void Collider::Awake() {
    physics::ColliderDesc d;
    d.shape = MakeShape();
    d.isTrigger = isTrigger_;
    d.layer = gameObject()->layer;
    d.enabled = false;  // OnEnable switches it on
    d.user = PhysicsSystem::UserOf(this);
    const Transform* t = transform();
    d.position = t->position();
    d.rotation = t->rotation();
    d.scale = t->lossyScale();
    PhysicsSystem& s = PhysicsSystem::Get();
    id_ = s.world.CreateCollider(d);
    seenStamp_ = t->changeStamp();
    seenLayer_ = d.layer;
}

void Collider::OnEnable() {
    PhysicsSystem& s = PhysicsSystem::Get();
    s.SyncPose(this);
    s.world.SetEnabled(id_, true);
    PhysicsSystem::Add(s.colliders, this);
}

void Collider::OnDisable() {
    PhysicsSystem& s = PhysicsSystem::Get();
    s.world.SetEnabled(id_, false);
    PhysicsSystem::Remove(s.colliders, this);
}

void Collider::OnDestroy() {
    PhysicsSystem& s = PhysicsSystem::Get();
    PhysicsSystem::Remove(s.colliders, this);
    s.world.DestroyCollider(id_);
    id_ = {};
}

void Collider::set_isTrigger(bool on) {
    isTrigger_ = on;
    if (!id_.IsNull()) PhysicsSystem::Get().world.SetTrigger(id_, on);
}

void Collider::ShapeChanged() {
    if (!id_.IsNull()) PhysicsSystem::Get().world.SetShape(id_, MakeShape());
}

void Rigidbody::OnEnable() { PhysicsSystem::Add(PhysicsSystem::Get().bodies, this); }
void Rigidbody::OnDisable() { PhysicsSystem::Remove(PhysicsSystem::Get().bodies, this); }

namespace Physics {

bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    PhysicsSystem& s = PhysicsSystem::Get();
    for (Collider* c : s.colliders) s.SyncPose(c);
    const auto h = s.world.Raycast(origin, direction, maxDistance, layerMask, physics::QueryTriggers::Include);
    if (!h) return false;
    Collider* c = PhysicsSystem::ColliderOf(h->user);
    if (!c) return false;
    hit = {c, h->point, h->distance, h->normal};
    return true;
}

void SetLayerCollision(int layerA, int layerB, bool collide) {
    PhysicsSystem::Get().world.SetLayerCollision(layerA, layerB, collide);
}

bool GetLayerCollision(int layerA, int layerB) { return PhysicsSystem::Get().world.GetLayerCollision(layerA, layerB); }

int ColliderCount() { return static_cast<int>(PhysicsSystem::Get().colliders.size()); }

}  // namespace Physics
}  // namespace tt
