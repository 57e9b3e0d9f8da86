#pragma once
// The frame loop and the scene. Everything runs on one thread, in this order each frame:
//
//   input hooks -> first-frame calls (Start) of new components -> physics steps at a fixed
//   0.02 s (FixedUpdate, then the physics hooks, which deliver buffered trigger contacts) ->
//   Update -> timed sequences whose wait is due -> tweens and delayed calls (hooks) ->
//   LateUpdate and its hooks (cameras) -> render hooks -> deferred destruction -> end-of-frame
//   waits -> end-of-frame hooks -> deferred destruction of what those destroyed -> a requested
//   scene load.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

enum class FramePhase { Input, PhysicsStep, AfterSequences, LateUpdate, Render, EndOfFrame, Count };

class Engine {
public:
    // Runs one whole frame that advances real time by `realDeltaSeconds`.
    static void Frame(double realDeltaSeconds);

    // Makes a built hierarchy live under `parent` (none: a scene root). Creation and enable
    // callbacks run for its active part before this returns.
    static void MakeLive(GameObject* root, Transform* parent = nullptr);

    static const std::vector<GameObject*>& Roots();
    // Every live scene object (all hierarchies, inactive ones included).
    static size_t SceneObjectCount();

    using HookId = int;
    // Engine services (physics, tweens, cameras, input, renderer) join the frame through hooks.
    static HookId AddHook(FramePhase phase, std::function<void()> fn);
    static void RemoveHook(HookId id);

    static void SendApplicationPause(bool paused);
    static void SendApplicationQuit();

    // Scenes are named builders; a load replaces every root not kept across loads.
    static void RegisterScene(std::string name, std::function<void()> builder);
    static void LoadScene(std::string name);  // at the end of this frame
    static bool LoadSceneNow(std::string_view name);
    static const std::string& ActiveSceneName();

    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Calls fn(T*) for each component FindObjectsOfType would list, in the same order, without
    // building a list (for code that looks every few frames and must not allocate).
    template <class T, class Fn>
    static void ForEachObjectOfType(Fn&& fn, bool includeInactive = false);

    // Hash of the scene (names, active flags, positions to 0.001) and of the random generator,
    // plus what contributors add (the game adds its progress record).
    static uint64_t StateHash();
    using HashFn = std::function<void(uint64_t& h)>;
    static void SetStateHashContributor(std::string key, HashFn fn);
    static void HashBytes(uint64_t& h, const void* data, size_t n);

    // Returns the process to a fresh start: destroys every scene object, sequence and pending
    // call, resets time, then runs every reset hook, so no service keeps what the last run left
    // (configuration caches, screen size, input, tweens, layer pairs...). Frame hooks,
    // registered scenes and templates stay. For tests and for a fresh run.
    static void ResetForTesting();
    // Ends the run: destroys every scene object (with their callbacks) and pending sequence.
    static void Shutdown() { ResetForTesting(); }
    // A service with state of its own registers how to clear it, once per process, from its own
    // code (at static initialisation of its file or on its first use); the hook stays through
    // every reset. Hooks run after the scene is gone, in the order they were added.
    static void AddResetHook(std::function<void()> fn);

private:
    static void ForEachLiveImpl(const std::function<bool(GameObject*)>& f, bool includeInactive);
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachLiveImpl(
        [&](GameObject* go) {
            for (const auto& c : go->components())
                if (!c->isDestroyPending())
                    if (auto* t = dynamic_cast<T*>(c.get())) {
                        found = t;
                        return false;
                    }
            return true;
        },
        includeInactive);
    return found;
}

template <class T, class Fn>
void Engine::ForEachObjectOfType(Fn&& fn, bool includeInactive) {
    ForEachLiveImpl(
        [&](GameObject* go) {
            for (const auto& c : go->components())
                if (!c->isDestroyPending())
                    if (auto* t = dynamic_cast<T*>(c.get())) fn(t);
            return true;
        },
        includeInactive);
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&](T* t) { out.push_back(t); }, includeInactive);
    return out;
}

}  // namespace tt
