#include "platform/input/input.h"

#include <array>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/event_system.h"

namespace tt {
namespace {

constexpr int kPrimary = 0;
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);

struct Pointer {
    glm::vec2 position{0.0f};  // last reported position
    bool held = false;         // down now
    bool down = false;         // went down this frame
    bool up = false;           // went up this frame
    bool moved = false;        // moved this frame
};

struct Keys {
    std::array<bool, kKeyCount> held{};  // down now
    std::array<bool, kKeyCount> down{};  // went down this frame
    std::array<bool, kKeyCount> up{};    // went up this frame
};

struct State {
    std::deque<InputEvent> queue;     // injected, not yet applied
    std::map<int, Pointer> pointers;  // pointers down now or released this frame, by id
    glm::vec2 primaryPosition{0.0f};  // the primary pointer's last position, also while hovering
    Keys keys;
    bool pressTakenByUI = false;      // the primary pointer's latest press went to the UI
    Ref<GameObject> worldPressed;     // the object that got the primary pointer's press
    Input::WorldRaycaster raycaster;  // replaces the physics ray cast when set (tests, tools)
    bool installed = false;
};

State& S() {
    static State s;
    return s;
}

size_t KeyIndex(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < kKeyCount ? i : 0;
}

void SendToComponents(GameObject* go, void (Component::*callback)(), const char* name) {
    std::vector<Ref<Component>> targets;  // a callback may add or remove components
    for (const auto& c : go->components()) targets.emplace_back(c.get());
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c || c->isDestroyPending() || !c->isActiveAndEnabled()) continue;
        try {
            (c->*callback)();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Exception in ") + std::string(c->TypeName()) + "." + name + ": " + ex.what());
        }
    }
}

// The object whose collider the camera's pointer ray meets first, up to the far plane.
GameObject* CastFromCamera(const Camera& cam, glm::vec2 position) {
    const Ray ray = cam.ScreenPointToRay(position);
    if (S().raycaster) return S().raycaster(ray.origin, ray.direction, cam.eventMask);
    RaycastHit hit;
    const float reach = cam.farClipPlane - cam.nearClipPlane;
    if (reach <= 0.0f || !Physics::Raycast(ray.origin, ray.direction, hit, reach, cam.eventMask)) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
}

void DispatchWorldPress(glm::vec2 position) {
    State& s = S();
    const Camera* cam = Camera::main();
    if (!cam) return;
    GameObject* hit = CastFromCamera(*cam, position);
    if (!hit) return;
    s.worldPressed = hit;
    SendToComponents(hit, &Component::OnMouseDown, "OnMouseDown");
}

void RoutePress(glm::vec2 position) {
    State& s = S();
    s.worldPressed.reset();
    s.pressTakenByUI = EventSystem::PointerDown(position);
    if (!s.pressTakenByUI) DispatchWorldPress(position);
}

void RouteRelease(glm::vec2 position) {
    State& s = S();
    EventSystem::PointerUp(position);
    GameObject* go = s.worldPressed.get();
    s.worldPressed.reset();
    if (go) SendToComponents(go, &Component::OnMouseUp, "OnMouseUp");
}

// False when the event must wait for the next frame (its pointer or key already changed in
// this one); it is then left at the head of the queue.
bool ApplyPointer(const InputEvent& e) {
    State& s = S();
    const bool primary = e.pointerId == kPrimary;
    auto it = s.pointers.find(e.pointerId);
    if (e.type == InputEventType::PointerMove) {
        if (primary) s.primaryPosition = e.position;
        if (it == s.pointers.end()) return true;  // hovering: only the primary position is kept
        it->second.position = e.position;
        it->second.moved = true;
        if (primary && it->second.held) EventSystem::PointerMove(e.position);
        return true;
    }
    const bool press = e.type == InputEventType::PointerDown;
    if (!press && it == s.pointers.end()) return true;  // an up without a down changes nothing
    Pointer& p = s.pointers[e.pointerId];
    if (p.down || p.up) return false;
    if (p.held == press) return true;  // a second down changes nothing
    p.held = press;
    (press ? p.down : p.up) = true;
    p.position = e.position;
    if (!primary) return true;
    s.primaryPosition = e.position;
    if (press) RoutePress(e.position);
    else RouteRelease(e.position);
    return true;
}

bool ApplyKey(const InputEvent& e) {
    Keys& k = S().keys;
    const size_t i = KeyIndex(e.key);
    if (i == 0) return true;
    if (k.down[i] || k.up[i]) return false;
    const bool press = e.type == InputEventType::KeyDown;
    if (k.held[i] == press) return true;  // key repeat, or an up without a down
    k.held[i] = press;
    (press ? k.down[i] : k.up[i]) = true;
    return true;
}

bool Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp: return ApplyKey(e);
        default: return ApplyPointer(e);
    }
}

void ClearFrameEdges() {
    State& s = S();
    for (auto it = s.pointers.begin(); it != s.pointers.end();) {
        if (!it->second.held) {
            it = s.pointers.erase(it);
            continue;
        }
        it->second.down = it->second.up = it->second.moved = false;
        ++it;
    }
    s.keys.down.fill(false);
    s.keys.up.fill(false);
}

const Pointer* PrimaryPointer() {
    const auto it = S().pointers.find(kPrimary);
    return it == S().pointers.end() ? nullptr : &it->second;
}

}  // namespace

void Input::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    Engine::AddHook(FramePhase::Input, [] { BeginFrame(); });
    Engine::AddResetHook([] { ResetForTesting(); });
}

void Input::Inject(const InputEvent& e) {
    Install();
    S().queue.push_back(e);
}

void Input::BeginFrame() {
    State& s = S();
    ClearFrameEdges();
    while (!s.queue.empty() && Apply(s.queue.front())) s.queue.pop_front();
}

void Input::ResetForTesting() {
    State& s = S();
    s.queue.clear();
    s.pointers.clear();
    s.primaryPosition = glm::vec2(0.0f);
    s.keys = Keys{};
    s.pressTakenByUI = false;
    s.worldPressed.reset();
    EventSystem::ResetForTesting();
}

size_t Input::pendingEventCount() { return S().queue.size(); }

bool Input::GetMouseButtonDown(int button) {
    const Pointer* p = button == 0 ? PrimaryPointer() : nullptr;
    return p && p->down;
}

bool Input::GetMouseButtonUp(int button) {
    const Pointer* p = button == 0 ? PrimaryPointer() : nullptr;
    return p && p->up;
}

bool Input::GetMouseButton(int button) {
    const Pointer* p = button == 0 ? PrimaryPointer() : nullptr;
    return p && p->held;
}

glm::vec3 Input::mousePosition() { return {S().primaryPosition, 0.0f}; }

int Input::touchCount() { return static_cast<int>(S().pointers.size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    auto it = S().pointers.begin();
    std::advance(it, index);
    const Pointer& p = it->second;
    const TouchPhase phase = p.down    ? TouchPhase::Began
                             : p.up    ? TouchPhase::Ended
                             : p.moved ? TouchPhase::Moved
                                       : TouchPhase::Stationary;
    return {it->first, p.position, phase};
}

bool Input::GetKeyDown(KeyCode key) { return S().keys.down[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return S().keys.up[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return S().keys.held[KeyIndex(key)]; }

bool Input::IsPointerOverUI() { return EventSystem::RaycastUI(S().primaryPosition) != nullptr; }

bool Input::PressTakenByUI() { return S().pressTakenByUI; }

void Input::SetWorldRaycaster(WorldRaycaster raycaster) { S().raycaster = std::move(raycaster); }

const Input::WorldRaycaster& Input::worldRaycaster() { return S().raycaster; }

}  // namespace tt
