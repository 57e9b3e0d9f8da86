#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <unordered_map>

#include "platform/engine/engine_internal.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

enum ListKind { kListUpdate = 0, kListFixed = 1, kListLate = 2 };
constexpr uint32_t kListBits[3] = {kCbUpdate, kCbFixedUpdate, kCbLateUpdate};
// Physics steps one frame may run at a time scale up to 1 (more than the 17 a frame capped at
// maximumDeltaTime needs); a faster scale multiplies it.
constexpr int kMaxPhysicsStepsPerFrame = 20;

struct CallList {
    std::vector<Component*> items;  // null entries are removed ones, compacted between passes
    bool hasHoles = false;
    int iterating = 0;
};

struct Hook {
    Engine::HookId id;
    std::function<void()> fn;
};

struct EngineState {
    std::vector<GameObject*> roots;
    CallList lists[3];
    std::vector<Handle> startQueue;
    std::vector<Handle> destroyQueue;
    std::vector<Hook> hooks[static_cast<int>(FramePhase::Count)];
    Engine::HookId nextHook = 1;
    std::unordered_map<std::string, std::function<void()>> scenes;
    std::string activeScene;
    std::string pendingScene;
    bool scenePending = false;
    double fixedAccumulator = 0.0;
    std::map<std::string, Engine::HashFn> hashContributors;
    std::vector<std::function<void()>> resetHooks;
    bool bulkDestroy = false;  // the roots list is being emptied as a whole
};

EngineState& E() {
    static EngineState s;
    return s;
}

// Reusable lists for the engine's walks over copies (activity changes, destruction, scene
// walks). A walk may start another one from a callback, so each nesting depth has a list of its
// own; the lists keep their storage between walks, and a frame that walks allocates nothing
// once they have reached their working size.
template <class T>
class ScratchLists {
public:
    // The list of the next depth, empty; it is cleared and given back when the lease ends.
    class Lease {
    public:
        explicit Lease(ScratchLists& owner) : owner_(owner), list_(owner.Acquire()) {}
        ~Lease() {
            list_.clear();
            --owner_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return list_; }
        std::vector<T>* operator->() { return &list_; }

    private:
        ScratchLists& owner_;
        std::vector<T>& list_;
    };

private:
    std::vector<T>& Acquire() {
        if (depth_ == lists_.size()) lists_.emplace_back();  // a deque keeps earlier lists in place
        return lists_[depth_++];
    }

    std::deque<std::vector<T>> lists_;  // one per depth reached so far
    size_t depth_ = 0;                  // leases now held
};

ScratchLists<Handle>& HandleScratch() {
    static ScratchLists<Handle> lists;
    return lists;
}

ScratchLists<Transform*>& TransformScratch() {
    static ScratchLists<Transform*> lists;
    return lists;
}

ScratchLists<GameObject*>& ObjectScratch() {
    static ScratchLists<GameObject*> lists;
    return lists;
}

}  // namespace

struct EngineInternals {
    template <class F>
    static void Guarded(const Component* c, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Exception in ") + std::string(c->TypeName()) + "." + what + ": " + ex.what());
        } catch (...) {
            Log::Error(std::string("Exception in ") + std::string(c->TypeName()) + "." + what);
        }
    }

    static void ListAdd(Component* c, int kind) {
        if (!(c->callbacks_ & kListBits[kind]) || c->listIndex_[kind] >= 0) return;
        CallList& l = E().lists[kind];
        c->listIndex_[kind] = static_cast<int32_t>(l.items.size());
        l.items.push_back(c);
    }

    static void ListRemove(Component* c, int kind) {
        const int32_t i = c->listIndex_[kind];
        if (i < 0) return;
        CallList& l = E().lists[kind];
        l.items[static_cast<size_t>(i)] = nullptr;
        l.hasHoles = true;
        c->listIndex_[kind] = -1;
    }

    static void ListCompact(CallList& l) {
        if (!l.hasHoles || l.iterating) return;
        size_t w = 0;
        for (size_t r = 0; r < l.items.size(); ++r) {
            Component* c = l.items[r];
            if (!c) continue;
            l.items[w] = c;
            for (int k = 0; k < 3; ++k)
                if (&E().lists[k] == &l) c->listIndex_[k] = static_cast<int32_t>(w);
            ++w;
        }
        l.items.resize(w);
        l.hasHoles = false;
    }

    template <class F>
    static void RunList(int kind, const char* what, F&& call) {
        CallList& l = E().lists[kind];
        ++l.iterating;
        const size_t n = l.items.size();  // components that join now are called from the next pass
        for (size_t i = 0; i < n; ++i) {
            Component* c = l.items[i];
            if (c) Guarded(c, what, [&] { call(c); });
        }
        --l.iterating;
        ListCompact(l);
    }

    static void RunHooks(FramePhase phase) {
        auto& hooks = E().hooks[static_cast<int>(phase)];
        for (size_t i = 0; i < hooks.size(); ++i) {
            auto fn = hooks[i].fn;  // a hook may remove itself
            fn();
        }
    }

    static void QueueStart(Component* c) {
        if (c->started_ || c->startQueued_) return;
        c->startQueued_ = true;
        E().startQueue.push_back(c->handle());
    }

    static void JoinLists(Component* c) {
        for (int k = 0; k < 3; ++k) ListAdd(c, k);
    }

    static void LeaveLists(Component* c) {
        for (int k = 0; k < 3; ++k) ListRemove(c, k);
    }

    // The component's object has become active in the hierarchy, or the component was added to one.
    static void Activate(Component* c) {
        GameObject* go = c->gameObject();
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, "Awake", [&] { c->Awake(); });
        }
        if (!go->activeInHierarchy() || !c->enabled() || c->enabledCalled_ || c->isDestroyPending()) return;
        c->enabledCalled_ = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        if (!c->enabledCalled_) return;  // OnEnable disabled it again
        if (c->started_) JoinLists(c);
        else QueueStart(c);
    }

    static void Deactivate(Component* c) {
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            LeaveLists(c);
            Guarded(c, "OnDisable", [&] { c->OnDisable(); });
        }
    }

    // Marks the new activity of `go` and its subtree, collecting (in hierarchy order) the objects
    // whose activity changed.
    static void CollectActivity(GameObject* go, bool parentActive, std::vector<Handle>& changed) {
        const bool now = go->isLive() && go->activeSelf() && parentActive;
        if (now == go->activeInHierarchy()) return;  // unchanged here, so unchanged below
        go->activeInHierarchy_ = now;
        changed.push_back(go->handle());
        for (Transform* k : go->transform()->children()) CollectActivity(k->gameObject(), now, changed);
    }

    // The whole subtree knows its new activity before any callback runs, so a parent's Awake finds
    // its active children; then callbacks run in hierarchy order.
    static void SetHierarchyActive(GameObject* go, bool parentActive) {
        ScratchLists<Handle>::Lease changed(HandleScratch());
        CollectActivity(go, parentActive, *changed);
        for (Handle h : *changed) {
            auto* obj = static_cast<GameObject*>(detail::Resolve(h));
            if (!obj) continue;  // destroyed by an earlier callback
            if (obj->activeInHierarchy()) {
                for (size_t i = 0; i < obj->components_.size(); ++i) {
                    if (!obj->activeInHierarchy()) break;  // a callback switched the object off again
                    Activate(obj->components_[i].get());
                }
            } else {
                for (size_t i = 0; i < obj->components_.size(); ++i) {
                    Component* c = obj->components_[i].get();
                    Deactivate(c);
                    // Deactivation ends the object's timed sequences and delayed calls.
                    SequenceScheduler::StopAll(c);
                }
            }
        }
    }

    static void MarkLive(GameObject* go, bool live) {
        go->live_ = live;
        for (Transform* k : go->transform()->children()) MarkLive(k->gameObject(), live);
    }

    static bool PendingDestroy(const Component* c) {
        if (c->isDestroyPending()) return true;
        for (const Transform* t = c->gameObject()->transform(); t; t = t->parent())
            if (t->gameObject()->isDestroyPending()) return true;
        return false;
    }

    static void RunStarts() {
        auto& q = E().startQueue;
        for (size_t i = 0; i < q.size(); ++i) {  // Start may create components that start this frame too
            auto* c = static_cast<Component*>(detail::Resolve(q[i]));
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enabledCalled_) continue;  // disabled before its first frame
            if (PendingDestroy(c)) continue;                  // destroyed before its first frame
            c->started_ = true;
            if (c->callbacks_ & kCbStart) Guarded(c, "Start", [&] { c->Start(); });
            if (c->enabledCalled_) JoinLists(c);
        }
        q.clear();
    }

    static void RunPhysicsSteps() {
        EngineState& s = E();
        const double fixed = Time::fixedDeltaTime_;
        s.fixedAccumulator += Time::deltaTime_;
        // A frame advances at most maximumDeltaTime of real time times the time scale, so the
        // bound grows with the scale: a stall in a sped-up game still runs every step its game
        // time holds, and the rules see the same steps as at x1.
        const int cap = kMaxPhysicsStepsPerFrame * std::max(1, static_cast<int>(std::ceil(Time::timeScale_)));
        int steps = 0;
        while (s.fixedAccumulator + 1e-9 >= fixed && steps < cap) {
            Time::inFixedStep_ = true;
            RunList(kListFixed, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
            RunHooks(FramePhase::PhysicsStep);
            Time::inFixedStep_ = false;
            s.fixedAccumulator -= fixed;
            ++steps;
        }
        // A long stall does not snowball: time beyond the bounded steps is dropped.
        if (s.fixedAccumulator > fixed) s.fixedAccumulator = 0.0;
    }

    static void RunDeferredDestruction() {
        auto& q = E().destroyQueue;
        while (!q.empty()) {
            // The batch and the queue trade storage, so neither is rebuilt from nothing.
            ScratchLists<Handle>::Lease batch(HandleScratch());
            batch->swap(q);
            for (Handle h : *batch) {
                Object* o = detail::Resolve(h);
                if (!o) continue;
                if (auto* go = dynamic_cast<GameObject*>(o)) DestroyObject(go);
                else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponent(c);
            }
        }
    }

    static void DestroyCallbacks(GameObject* go) {
        for (auto& c : go->components_) {
            SequenceScheduler::StopAll(c.get());
            if (c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        }
        ScratchLists<Transform*>::Lease kids(TransformScratch());  // OnDestroy may reparent children
        kids->assign(go->transform()->children().begin(), go->transform()->children().end());
        for (Transform* k : *kids) DestroyCallbacks(k->gameObject());
    }

    static void DestroyObject(GameObject* go) {
        if (!go) return;
        if (go->isLive()) {
            // Disable callbacks first (as for a deactivation), then the destroy callbacks.
            go->destroyPending_ = true;
            if (go->activeInHierarchy()) {
                go->activeSelf_ = false;
                SetHierarchyActive(go, false);
                go->activeSelf_ = true;
            }
            DestroyCallbacks(go);
            MarkLive(go, false);
        }
        if (go->transform()->parent()) go->transform()->DetachFromParent();
        else RemoveRoot(go);
        delete go;
    }

    static void DestroyComponent(Component* c) {
        if (!c) return;
        GameObject* go = c->gameObject();
        c->destroyPending_ = true;
        Deactivate(c);
        SequenceScheduler::StopAll(c);
        if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        LeaveLists(c);
        auto& comps = go->components_;
        auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
        if (it != comps.end()) comps.erase(it);
    }

    static void EnabledChanged(Component* c) {
        if (!c->gameObject()->activeInHierarchy() || !c->awoken_) return;
        if (c->enabled()) Activate(c);
        else Deactivate(c);
    }

    static void RemoveRoot(GameObject* go) {
        if (E().bulkDestroy) return;
        auto& r = E().roots;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
    }

    static void PerformSceneLoad(const std::string& name) {
        EngineState& s = E();
        auto it = s.scenes.find(name);
        if (it == s.scenes.end()) {
            Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
            return;
        }
        std::vector<GameObject*> roots = s.roots;
        std::vector<GameObject*> kept;
        for (GameObject* go : roots)
            if (go->keptAcrossLoads()) kept.push_back(go);
        s.roots = kept;
        s.bulkDestroy = true;
        for (GameObject* go : roots)
            if (!go->keptAcrossLoads()) DestroyObject(go);
        s.bulkDestroy = false;
        s.activeScene = name;
        it->second();
    }

    static void HashString(uint64_t& h, const std::string& str) {
        Engine::HashBytes(h, str.data(), str.size());
        const uint8_t end = 0;
        Engine::HashBytes(h, &end, 1);
    }

    static void HashObject(uint64_t& h, const GameObject* go) {
        HashString(h, go->name);
        const uint8_t active = go->activeSelf() ? 1 : 0;
        Engine::HashBytes(h, &active, 1);
        const glm::vec3 p = go->transform()->position();
        const int64_t q[3] = {std::llround(p.x * 1000.0), std::llround(p.y * 1000.0), std::llround(p.z * 1000.0)};
        Engine::HashBytes(h, q, sizeof q);
        for (const Transform* k : go->transform()->children()) HashObject(h, k->gameObject());
    }

    static bool WalkLive(GameObject* go, const std::function<bool(GameObject*)>& f, bool includeInactive) {
        if (!includeInactive && !go->activeInHierarchy()) return true;
        if (!f(go)) return false;
        for (Transform* k : go->transform()->children())
            if (!WalkLive(k->gameObject(), f, includeInactive)) return false;
        return true;
    }

    static size_t CountTree(const GameObject* go) {
        size_t n = 1;
        for (const Transform* k : go->transform()->children()) n += CountTree(k->gameObject());
        return n;
    }
};

using I = EngineInternals;

void Time::Reset() {
    time_ = unscaledTime_ = 0.0;
    deltaTime_ = unscaledDeltaTime_ = 0.0f;
    timeScale_ = 1.0f;
    frameCount_ = 0;
    inFixedStep_ = false;
}

void Engine::Frame(double realDeltaSeconds) {
    EngineState& s = E();
    const double real = realDeltaSeconds < 0 ? 0 : realDeltaSeconds;
    Time::unscaledDeltaTime_ = static_cast<float>(real);
    Time::unscaledTime_ += real;
    const double game = std::min(real, static_cast<double>(Time::maximumDeltaTime_)) * Time::timeScale_;
    Time::deltaTime_ = static_cast<float>(game);
    Time::time_ += game;
    ++Time::frameCount_;

    I::RunHooks(FramePhase::Input);
    I::RunStarts();
    I::RunPhysicsSteps();
    I::RunList(kListUpdate, "Update", [](Component* c) { c->Update(); });
    SequenceScheduler::RunFrameWaits();
    I::RunHooks(FramePhase::AfterSequences);
    I::RunList(kListLate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    I::RunHooks(FramePhase::LateUpdate);
    I::RunHooks(FramePhase::Render);
    // Objects destroyed during the frame are gone before end-of-frame waits resume, so a
    // sequence that destroys something and waits for the end of the frame sees it gone.
    I::RunDeferredDestruction();
    SequenceScheduler::RunEndOfFrameWaits();
    I::RunHooks(FramePhase::EndOfFrame);
    I::RunDeferredDestruction();
    if (s.scenePending) {
        s.scenePending = false;
        I::PerformSceneLoad(s.pendingScene);
    }
}

void Engine::MakeLive(GameObject* root, Transform* parent) {
    if (!root || root->isLive()) return;
    if (parent) root->transform()->SetParent(parent, true);
    if (root->transform()->parent() == nullptr) E().roots.push_back(root);
    I::MarkLive(root, true);
    const Transform* p = root->transform()->parent();
    I::SetHierarchyActive(root, p ? p->gameObject()->activeInHierarchy() : true);
}

const std::vector<GameObject*>& Engine::Roots() { return E().roots; }

size_t Engine::SceneObjectCount() {
    size_t n = 0;
    for (const GameObject* go : E().roots) n += I::CountTree(go);
    return n;
}

Engine::HookId Engine::AddHook(FramePhase phase, std::function<void()> fn) {
    const HookId id = E().nextHook++;
    E().hooks[static_cast<int>(phase)].push_back({id, std::move(fn)});
    return id;
}

void Engine::RemoveHook(HookId id) {
    for (auto& list : E().hooks)
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Hook& h) { return h.id == id; }), list.end());
}

void Engine::SendApplicationPause(bool paused) {
    ForEachLiveImpl(
        [&](GameObject* go) {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if ((c->callbacks_ & kCbPause) && c->isActiveAndEnabled())
                    I::Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
            }
            return true;
        },
        false);
}

void Engine::SendApplicationQuit() {
    ForEachLiveImpl(
        [&](GameObject* go) {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if ((c->callbacks_ & kCbQuit) && c->awoken_)
                    I::Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
            }
            return true;
        },
        false);
}

void Engine::RegisterScene(std::string name, std::function<void()> builder) {
    E().scenes[std::move(name)] = std::move(builder);
}

void Engine::LoadScene(std::string name) {
    E().pendingScene = std::move(name);
    E().scenePending = true;
}

bool Engine::LoadSceneNow(std::string_view name) {
    if (!E().scenes.count(std::string(name))) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return false;
    }
    I::PerformSceneLoad(std::string(name));
    return true;
}

const std::string& Engine::ActiveSceneName() { return E().activeScene; }

uint64_t Engine::StateHash() {
    uint64_t h = 1469598103934665603ull;
    for (const GameObject* go : E().roots) I::HashObject(h, go);
    const uint64_t r = Random::StateHash();
    HashBytes(h, &r, sizeof r);
    for (auto& [key, fn] : E().hashContributors) {
        I::HashString(h, key);
        fn(h);
    }
    return h;
}

void Engine::SetStateHashContributor(std::string key, HashFn fn) {
    if (fn) E().hashContributors[std::move(key)] = std::move(fn);
    else E().hashContributors.erase(key);
}

void Engine::HashBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

void Engine::AddResetHook(std::function<void()> fn) { E().resetHooks.push_back(std::move(fn)); }

void Engine::ResetForTesting() {
    EngineState& s = E();
    std::vector<GameObject*> roots;
    roots.swap(s.roots);
    s.bulkDestroy = true;
    for (GameObject* go : roots) I::DestroyObject(go);
    s.bulkDestroy = false;
    s.startQueue.clear();
    s.destroyQueue.clear();
    for (auto& l : s.lists) {
        l.items.clear();
        l.hasHoles = false;
    }
    SequenceScheduler::Clear();
    s.scenePending = false;
    s.activeScene.clear();
    s.fixedAccumulator = 0.0;
    Time::Reset();
    Application::ClearQuitRequest();
    Application::set_targetFrameRate(-1);
    // The scene is gone before any service forgets its state, so no destroy callback finds a
    // service emptied under it. A service may register on its first use from inside a hook;
    // the walk by index reaches it without invalidating the one running.
    for (size_t i = 0; i < s.resetHooks.size(); ++i) {
        const auto hook = s.resetHooks[i];
        hook();
    }
}

// ---- the object model's calls -----------------------------------------------------------------

namespace engine_internal {

void ScheduleDestroy(Object* o) { E().destroyQueue.push_back(o->handle()); }

void DestroyObjectNow(GameObject* go) { I::DestroyObject(go); }

void DestroyComponentNow(Component* c) { I::DestroyComponent(c); }

void OnActiveMaybeChanged(GameObject* go) {
    const Transform* p = go->transform()->parent();
    I::SetHierarchyActive(go, p ? p->gameObject()->activeInHierarchy() : true);
}

void ParentChanged(GameObject* go, bool wasRoot) {
    const bool isRoot = go->transform()->parent() == nullptr;
    if (wasRoot && !isRoot) I::RemoveRoot(go);
    if (!wasRoot && isRoot) E().roots.push_back(go);
}

void ComponentAttached(Component* c) {
    if (c->gameObject()->activeInHierarchy()) I::Activate(c);
}

void ComponentEnabledChanged(Component* c) { I::EnabledChanged(c); }

}  // namespace engine_internal

void Engine::ForEachLiveImpl(const std::function<bool(GameObject*)>& f, bool includeInactive) {
    ScratchLists<GameObject*>::Lease roots(ObjectScratch());  // `f` may add or remove roots
    roots->assign(E().roots.begin(), E().roots.end());
    for (GameObject* go : *roots)
        if (!I::WalkLive(go, f, includeInactive)) return;
}

}  // namespace tt
