/*
 * Links transforms into a tree, caches their world poses and passes lifecycle changes on to the
 * engine. A pose setter writes local values and marks the whole subtree stale; the next world read
 * recomputes through the parent chain and caches the result in the mutable fields. World-space
 * setters first convert their input into the parent's space, so the local values stay the source
 * of truth. State changes are stored in flags here before engine_internal hears of them, and the
 * parent and active-state notices are sent just for live objects.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/engine_internal.h"
#include "platform/engine/log.h"

namespace tt {

// ---- Transform -------------------------------------------------------------------------------

Transform* Transform::Find(std::string_view n) const {
    // Looks at direct children and not deeper; when siblings share a name, the first in child
    // order wins.
    for (Transform* c : children_)
        if (c->gameObject()->name == n) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    // A root has no parent list to be found in, so its index comes from the engine's root list. A
    // root that is not in that list reports 0.
    if (!parent_) {
        const auto& roots = Engine::Roots();
        auto it = std::find(roots.begin(), roots.end(), gameObject_);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// Cuts the link on both sides and keeps the order of the remaining siblings. The local values and
// the dirty flag are untouched, so the caller has to finish the move.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making a transform its own parent is refused as
    // well as a cycle through a descendant. Nothing has been changed at that point.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: a transform cannot become a child of its own descendant");
            return;
        }
    // The world pose has to be read before the parent changes: a stale cache would otherwise be
    // recomputed against the new parent.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    const bool wasRoot = parent_ == nullptr;
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::inverse(parent_->rotation()) * wr;
            // Scale is carried over per axis: a world scale of 6 under a parent scale of 2 becomes
            // a local 3. On an axis where the parent is 0 no local value could restore the world
            // scale, so 0 is stored instead of dividing.
            const glm::vec3 ps = parent_->lossyScale();
            localScale_ =
                glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    // The new ancestors may be active where the old ones were not, or the reverse, so the active
    // state is looked at again once the hierarchy change has been reported.
    if (gameObject_->isLive()) {
        engine_internal::ParentChanged(gameObject_, wasRoot);
        engine_internal::OnActiveMaybeChanged(gameObject_);
    }
}

void Transform::set_localPosition(glm::vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::set_localRotation(glm::quat r) {
    // mat4_cast expects a unit quaternion; any other length would distort the world matrix.
    localRotation_ = glm::normalize(r);
    MarkDirty();
}
void Transform::set_localScale(glm::vec3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::MarkDirty() {
    // Every descendant's world pose changes too; figures have few children, so a full walk is
    // cheap and keeps every change stamp exact.
    dirty_ = true;
    // The stamp rises even if the transform was already stale, so two writes with no read between
    // them add 2.
    ++changeStamp_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation: with scale 2 and position x = 5, the
    // local point x = 1 lands at 7 when there is no rotation.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    if (parent_) {
        // The parent's getters refresh the parent first, so a stale chain is resolved from the top
        // down.
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        // A plain per-axis product. With a rotated child under an unevenly scaled parent the
        // matrix also holds shear, which three factors cannot express.
        worldScale_ = parent_->lossyScale() * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    UpdateWorld();
    return glm::vec3(world_[3]);
}
glm::quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
glm::vec3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::set_position(glm::vec3 p) {
    // Under an unrotated parent at x = 10 with scale 2, the world x = 14 is stored as local x = 2.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}
void Transform::set_rotation(glm::quat r) {
    // World rotation is parent times local, so the parent's inverse has to stand on the left.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
    MarkDirty();
}
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat r) {
    set_position(p);
    set_rotation(r);
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Directions are rotated but neither moved nor scaled, so they keep their length, unlike points,
// which go through the full matrix.
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

// ---- Component -------------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }

// The owner is null until AttachComponent has run, for instance inside a component's constructor,
// and the result is then false.
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    engine_internal::ComponentEnabledChanged(this);
}

bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children first, then the components; the slots of everything are released on the way.
    std::vector<Transform*> kids = std::move(transform_.children_);  // takes the storage over
    transform_.children_.clear();
    // The children were moved to a local list, so nothing in this loop depends on children_. Each
    // transform lives inside the object deleted here, so k is dangling after the delete.
    for (Transform* k : kids) {
        k->parent_ = nullptr;
        delete k->gameObject_;
    }
    components_.clear();
}

GameObject* GameObject::Create(std::string n) { return new GameObject(std::move(n)); }

GameObject* GameObject::CreateLive(std::string n) {
    GameObject* go = Create(std::move(n));
    Engine::MakeLive(go);
    return go;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_) engine_internal::OnActiveMaybeChanged(this);
}

// Takes ownership of the component. The owner, mask and name are set before the engine is told,
// because Awake and OnEnable may run in that call and use them. The name is kept as a view, so its
// text must outlive the component.
void GameObject::AttachComponent(Component* c, uint32_t callbacks, std::string_view typeName) {
    c->gameObject_ = this;
    c->callbacks_ = callbacks;
    c->typeName_ = typeName;
    components_.emplace_back(c);
    if (live_) engine_internal::ComponentAttached(c);
}

void GameObject::Destroy(GameObject* go) {
    if (!go || go->destroyPending_) return;
    // Set before scheduling, so a repeated request for the same object returns early and is not
    // queued twice.
    go->destroyPending_ = true;
    engine_internal::ScheduleDestroy(go);
}

void GameObject::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    engine_internal::ScheduleDestroy(c);
}

void GameObject::DestroyImmediate(GameObject* go) {
    // The pending flag is not consulted, so an object already scheduled for the end of the frame
    // can still be destroyed now.
    if (go) engine_internal::DestroyObjectNow(go);
}

void GameObject::DestroyImmediate(Component* c) {
    if (c) engine_internal::DestroyComponentNow(c);
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    if (go->transform()->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + go->name);
        return;
    }
    go->dontDestroyOnLoad_ = true;
}

}  // namespace tt
