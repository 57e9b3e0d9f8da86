#include "platform/physics/collider.h"

#include <algorithm>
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
    std::vector<Collider*> walls;         // enabled solid boxes
    bool hooked = false;

    static PhysicsSystem& Get() {
        static PhysicsSystem s;
        if (!s.hooked) {
            s.hooked = true;
            Engine::AddHook(FramePhase::PhysicsStep, [] { Get().Step(); });
            // A fresh run starts with every pair of layers meeting, whatever the last one set.
            Engine::AddResetHook([] {
                for (int a = 0; a < physics::kLayerCount; ++a)
                    for (int b = a; b < physics::kLayerCount; ++b) Get().world.SetLayerCollision(a, b, true);
            });
        }
        return s;
    }

    // Lists without search: each member keeps its own position in the field `at` (-1 while it
    // is in no list); a removal moves the last member into the hole.
    template <class T>
    static void Add(std::vector<T*>& list, T* item, int32_t T::*at = &T::listIndex_) {
        if (item->*at >= 0) return;
        item->*at = static_cast<int32_t>(list.size());
        list.push_back(item);
    }

    template <class T>
    static void Remove(std::vector<T*>& list, T* item, int32_t T::*at = &T::listIndex_) {
        const int32_t i = item->*at;
        if (i < 0) return;
        list[static_cast<size_t>(i)] = list.back();
        list[static_cast<size_t>(i)]->*at = i;
        list.pop_back();
        item->*at = -1;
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

    // Solid colliders without a rigid body are walls: a moving body's solid collider is pushed
    // out of them and loses the part of its velocity that points into them. This is the only
    // collision response there is (the game needs enemies to stop at the castle wall).
    struct Ball {
        glm::vec3 center;
        float radius;
    };

    static Ball BallOf(const Collider* c) {
        const Transform* t = c->transform();
        const glm::vec3 s = glm::abs(t->lossyScale());
        const float scale = std::max(s.x, std::max(s.y, s.z));
        if (auto* sphere = dynamic_cast<const SphereCollider*>(c))
            return {t->TransformPoint(sphere->center()), sphere->radius() * scale};
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c))
            return {t->TransformPoint(capsule->center()), capsule->radius() * scale};
        if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
            const glm::vec3 half = box->size() * s * 0.5f;
            return {t->TransformPoint(box->center()), std::min(half.x, std::min(half.y, half.z))};
        }
        return {t->position(), 0.0f};
    }

    // How far to move a ball so that it no longer overlaps the wall; zero when apart.
    static glm::vec3 PushOut(const Ball& ball, const Collider* wall) {
        const Transform* t = wall->transform();
        if (auto* box = dynamic_cast<const BoxCollider*>(wall)) {
            const glm::quat r = t->rotation();
            const glm::vec3 center = t->TransformPoint(box->center());
            const glm::vec3 half = box->size() * glm::abs(t->lossyScale()) * 0.5f;
            const glm::vec3 local = glm::inverse(r) * (ball.center - center);
            const glm::vec3 clamped = glm::clamp(local, -half, half);
            const glm::vec3 d = local - clamped;
            const float dist = glm::length(d);
            if (dist >= ball.radius) return glm::vec3(0.0f);
            if (dist > 1e-6f) return r * (d / dist * (ball.radius - dist));
            // The centre is inside the box: leave through the nearest face.
            const glm::vec3 depth = half - glm::abs(local);
            int axis = 0;
            if (depth.y < depth[axis]) axis = 1;
            if (depth.z < depth[axis]) axis = 2;
            glm::vec3 n(0.0f);
            n[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
            return r * (n * (depth[axis] + ball.radius));
        }
        const Ball other = BallOf(wall);
        const glm::vec3 d = ball.center - other.center;
        const float dist = glm::length(d);
        const float reach = ball.radius + other.radius;
        if (dist >= reach || dist <= 1e-6f) return glm::vec3(0.0f);
        return d / dist * (reach - dist);
    }

    // Walls are solid boxes: the castle front and such. Kept in their own list as they are
    // enabled, so the step never scans every collider for them.
    static bool IsWallShape(const Collider* c) { return !c->isTrigger() && dynamic_cast<const BoxCollider*>(c); }

    void AddWall(Collider* c) {
        if (IsWallShape(c)) Add(walls, c, &Collider::wallIndex_);
    }

    void RemoveWall(Collider* c) { Remove(walls, c, &Collider::wallIndex_); }

    void BlockBodies() {
        if (walls.empty() || bodies.empty()) return;
        for (Rigidbody* b : bodies) {
            if (b->isKinematic) continue;
            for (Collider* own : b->gameObject()->GetComponents<Collider>()) {
                if (own->isTrigger() || !own->isActiveAndEnabled()) continue;
                for (Collider* wall : walls) {
                    if (wall->GetComponentInParent<Rigidbody>()) continue;  // a moving body, not a wall
                    if (!world.GetLayerCollision(own->gameObject()->layer, wall->gameObject()->layer)) continue;
                    const glm::vec3 push = PushOut(BallOf(own), wall);
                    const float len = glm::length(push);
                    if (len <= 0.0f) continue;
                    Transform* t = b->transform();
                    t->set_position(t->position() + push);
                    const glm::vec3 n = push / len;
                    const float into = glm::dot(b->velocity, n);
                    if (into < 0.0f) b->velocity -= into * n;
                }
            }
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
        BlockBodies();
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
    s.AddWall(this);
}

void Collider::OnDisable() {
    PhysicsSystem& s = PhysicsSystem::Get();
    s.world.SetEnabled(id_, false);
    PhysicsSystem::Remove(s.colliders, this);
    s.RemoveWall(this);
}

void Collider::OnDestroy() {
    PhysicsSystem& s = PhysicsSystem::Get();
    PhysicsSystem::Remove(s.colliders, this);
    s.RemoveWall(this);
    s.world.DestroyCollider(id_);
    id_ = {};
}

void Collider::set_isTrigger(bool on) {
    isTrigger_ = on;
    if (id_.IsNull()) return;
    PhysicsSystem& s = PhysicsSystem::Get();
    s.world.SetTrigger(id_, on);
    s.RemoveWall(this);
    if (listIndex_ >= 0) s.AddWall(this);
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
