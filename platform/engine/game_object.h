#pragma once
// Scene objects, their transforms and their components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/look.h"
#include "platform/engine/object.h"
#include "platform/engine/sequence.h"
#include "platform/engine/type_name.h"

namespace tt {

class GameObject;
class Component;
class Collider;
struct EngineInternals;

// Position, rotation and scale relative to the parent, with the world values cached until a
// change on this transform or an ancestor marks them stale.
class Transform final : public Object {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    // The direct child of that name, or nullptr.
    Transform* Find(std::string_view name) const;
    int GetSiblingIndex() const;

    // Keeps the world position, rotation and scale unless `worldPositionStays` is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void set_localPosition(glm::vec3 p);
    void set_localRotation(glm::quat r);
    void set_localScale(glm::vec3 s);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void set_position(glm::vec3 p);
    void set_rotation(glm::quat r);
    void SetPositionAndRotation(glm::vec3 p, glm::quat r);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const;
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;
    glm::vec3 forward() const;  // +z
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y

    // Counts every change of the world pose (own or inherited); readers keep the value they saw.
    uint64_t changeStamp() const { return changeStamp_; }

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineInternals;
    void MarkDirty();
    void UpdateWorld() const;
    void DetachFromParent();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable bool dirty_ = false;
    uint64_t changeStamp_ = 0;
};

// Which callbacks a component class overrides; the frame loop calls only those.
enum CallbackBits : uint32_t {
    kCbUpdate = 1u << 0,
    kCbFixedUpdate = 1u << 1,
    kCbLateUpdate = 1u << 2,
    kCbStart = 1u << 3,
    kCbPause = 1u << 4,
    kCbQuit = 1u << 5,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The class name, as the engine reports it ("GameManager").
    std::string_view TypeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroyPending() const { return destroyPending_; }

    // Engine callbacks. Override the ones needed (public, with `override`); only components that
    // override Update, FixedUpdate or LateUpdate are visited by those phases of the frame.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnMouseDown() {}
    virtual void OnMouseUp() {}

    // Timed sequences owned by this component.
    SequenceId StartSequence(Sequence seq) { return SequenceScheduler::Start(this, std::move(seq)); }
    void StopSequence(SequenceId id) { SequenceScheduler::Stop(id); }
    void StopAllSequences() { SequenceScheduler::StopAll(this); }

    // Delayed calls by name: `Invoke("Unlock", &GUIEventSystemLock::Unlock, 0.3)`. The name is
    // what CancelInvoke and IsInvoking match; the call belongs to this component like a sequence.
    template <class C>
    void Invoke(std::string name, void (C::*method)(), double delaySeconds);
    void CancelInvoke(std::string_view name) { SequenceScheduler::StopTagged(this, InvokeTag(name)); }
    bool IsInvoking(std::string_view name) const { return SequenceScheduler::IsRunningTagged(this, InvokeTag(name)); }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    bool CompareTag(std::string_view tag) const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineInternals;
    static std::string InvokeTag(std::string_view name) { return std::string("invoke:").append(name); }
    template <class C>
    static Sequence InvokeAfter(C* self, void (C::*method)(), double delay);

    GameObject* gameObject_ = nullptr;
    std::string_view typeName_ = "Component";
    uint32_t callbacks_ = 0;
    int32_t listIndex_[3] = {-1, -1, -1};  // position in the Update / FixedUpdate / LateUpdate lists
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending_ = false;
};

class GameObject final : public Object {
public:
    // A new object, not yet live: callbacks of its components run once it (or the hierarchy it
    // is placed in) becomes live through Engine::MakeLive or Templates::Instantiate.
    static GameObject* Create(std::string name = "GameObject");
    // A new live root object in the scene (creation callbacks run as components are added).
    static GameObject* CreateLive(std::string name = "GameObject");

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Look look;  // how the renderer dresses this object beyond its renderers (figure, scenery, HUD shape)

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isLive() const { return live_; }
    bool isDestroyPending() const { return destroyPending_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component. On a live, active object its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Destruction at the end of the frame; until then the object stays present and counted.
    static void Destroy(GameObject* go);
    static void Destroy(Component* c);
    // Destruction now (callbacks run, children go too).
    static void DestroyImmediate(GameObject* go);
    static void DestroyImmediate(Component* c);
    // Keeps this root object (and its hierarchy) when a scene is loaded.
    static void DontDestroyOnLoad(GameObject* go);
    bool keptAcrossLoads() const { return dontDestroyOnLoad_; }

private:
    friend class Engine;
    friend struct EngineInternals;
    friend class Transform;
    explicit GameObject(std::string n);
    ~GameObject() override;
    void AttachComponent(Component* c, uint32_t callbacks, std::string_view typeName);
    template <class T>
    T* FindInChildren(bool includeInactive) const;
    template <class T>
    void CollectInChildren(bool includeInactive, std::vector<T*>& out) const;

    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // live, active and every ancestor active
    bool live_ = false;
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
};

namespace detail {

template <class T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCbUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCbFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCbLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kCbStart;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) m |= kCbPause;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) m |= kCbQuit;
    return m;
}

}  // namespace detail

// ---- templates -------------------------------------------------------------------------------

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    T* c = new T(std::forward<Args>(args)...);
    AttachComponent(c, detail::CallbackMaskOf<T>(), TypeNameOf<T>());
    return c;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (!includeInactive && !activeSelf_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (T* t = child->gameObject()->FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T>
void GameObject::CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeSelf_) return;
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject()->CollectInChildren<T>(includeInactive, out);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && live_ && !activeInHierarchy_) return out;
    CollectInChildren<T>(includeInactive, out);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        const GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeSelf_) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
    return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent(bool inc) const {
    return gameObject_->GetComponentInParent<T>(inc);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return gameObject_->GetComponentsInChildren<T>(inc);
}

template <class C>
Sequence Component::InvokeAfter(C* self, void (C::*method)(), double delay) {
    co_await Wait::Seconds(delay);
    (self->*method)();
}

template <class C>
void Component::Invoke(std::string name, void (C::*method)(), double delaySeconds) {
    SequenceScheduler::Start(this, InvokeAfter(static_cast<C*>(this), method, delaySeconds), InvokeTag(name));
}

}  // namespace tt
