/*
 * Hit tests a screen point against the canvases' object trees and routes the primary pointer's
 * press, moves and release to one button at a time. PointerDown finds the hit element and records
 * its button in shared state; PointerMove and PointerUp act on that record alone, so without an
 * accepted press they do nothing. RaycastUI works in each root canvas's own units and computes
 * rectangles on the way down the tree. The list of enabled systems decides whether buttons react,
 * not what is hit.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt {
namespace {

struct State {
    std::vector<Ref<EventSystem>> systems;  // enabled event systems, in the order they were enabled
    Ref<Button> pressed;                    // the button holding the primary pointer's press
};

// Built at the first call, so its use does not depend on the order in which files initialise their
// statics.
State& S() {
    static State s;
    return s;
}

// A reset lets go of the pressed button, whatever held it; registered once, before main.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] { EventSystem::ResetForTesting(); }), true);

// Looks at the object's own groups only; Walk turns back at an object that fails, which covers
// everything below it.
bool GroupsLetHitsThrough(const GameObject* go) {
    for (const auto& c : go->components())
        if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->isDestroyPending())
            if (!g->interactable || !g->blocksRaycasts) return false;
    return true;
}

// One passing component is enough: a disabled one does not mask an enabled one of the same type
// beside it.
template <class T>
bool HasEnabled(const GameObject* go, bool (*wants)(const T&)) {
    for (const auto& c : go->components())
        if (const auto* t = dynamic_cast<const T*>(c.get()); t && t->enabled() && !t->isDestroyPending() && wants(*t))
            return true;
    return false;
}

bool IsHitTarget(const GameObject* go) {
    if (!go->GetComponent<RectTransform>()) return false;
    return HasEnabled<Button>(go, [](const Button&) { return true; }) ||
           HasEnabled<Image>(go, [](const Image& i) { return i.raycastTarget; }) ||
           HasEnabled<Text>(go, [](const Text& t) { return t.raycastTarget; });
}

// Depth first in hierarchy order, so the last element found is the front-most one.
void Walk(const GameObject* go, const ui_detail::Placement& at, glm::vec2 point, GameObject*& best) {
    if (!go->activeInHierarchy() || go->isDestroyPending() || !GroupsLetHitsThrough(go)) return;
    if (IsHitTarget(go) && ui_detail::RectOf(at).Contains(point)) best = const_cast<GameObject*>(go);
    // Children are visited even when the point misses this object, because a child's rectangle may
    // reach outside its parent's.
    for (const Transform* child : go->transform()->children())
        Walk(child->gameObject(), ui_detail::ChildPlacement(at, child->gameObject()), point, best);
}

}  // namespace

void EventSystem::SetPressState(Button* b, bool held, bool inside) {
    b->pressHeld_ = held;
    b->pointerInside_ = inside;
    b->ApplyTransition();
}

void EventSystem::OnEnable() { S().systems.push_back(this); }

void EventSystem::OnDisable() {
    auto& list = S().systems;
    // Empty refs are dropped along with this system.
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](const Ref<EventSystem>& e) { return !e || e.get() == this; }),
        list.end());
}

EventSystem* EventSystem::current() {
    for (const Ref<EventSystem>& ref : S().systems)
        if (EventSystem* e = ref.get(); e && e->isActiveAndEnabled()) return e;
    return nullptr;
}

GameObject* EventSystem::RaycastUI(glm::vec2 screenPoint) {
    GameObject* best = nullptr;
    // Canvases come back to front and a later hit overwrites `best`, so with hits at sorting
    // orders 0 and 5 the element at 5 is returned.
    for (const Canvas* canvas : Canvas::RootCanvases()) {
        const glm::vec2 point = canvas->ScreenToCanvasPoint(screenPoint);
        const GameObject* root = canvas->gameObject();
        if (!GroupsLetHitsThrough(root)) continue;
        // The root's rectangle comes from the canvas, not from its own anchoredPosition, so it is
        // tested here and Walk starts at its children.
        const ui_detail::Placement at = ui_detail::CanvasPlacement(canvas);
        if (IsHitTarget(root) && ui_detail::RectOf(at).Contains(point)) best = const_cast<GameObject*>(root);
        for (const Transform* child : root->transform()->children())
            Walk(child->gameObject(), ui_detail::ChildPlacement(at, child->gameObject()), point, best);
    }
    return best;
}

Button* EventSystem::ButtonAt(glm::vec2 screenPoint) {
    GameObject* hit = RaycastUI(screenPoint);
    return hit ? hit->GetComponentInParent<Button>() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() { return RaycastUI(glm::vec2(Input::mousePosition())) != nullptr; }

bool EventSystem::PointerDown(glm::vec2 screenPoint) {
    // A new press while one is still held lets the old button go without a click.
    if (Button* old = S().pressed.get()) SetPressState(old, false, false);
    S().pressed.reset();
    GameObject* hit = RaycastUI(screenPoint);
    if (!hit) return false;
    Button* b = hit->GetComponentInParent<Button>();
    // When this fails the press still counts as taken, but `pressed` stays empty and the matching
    // release clicks nothing.
    if (current() && b && b->IsInteractable()) {
        S().pressed = b;
        SetPressState(b, true, true);
    }
    return true;
}

void EventSystem::PointerMove(glm::vec2 screenPoint) {
    Button* b = S().pressed.get();
    if (!b) return;
    // Dragging off the button keeps the press and only clears `inside`; dragging back sets it
    // again.
    SetPressState(b, true, ButtonAt(screenPoint) == b);
}

void EventSystem::PointerUp(glm::vec2 screenPoint) {
    Button* b = S().pressed.get();
    // Forgotten before the click, so whatever Click runs finds no pressed button.
    S().pressed.reset();
    if (!b) return;
    const bool over = ButtonAt(screenPoint) == b;
    SetPressState(b, false, false);
    // Checked again because the button or the event system may have been switched off since the
    // press.
    if (over && current() && b->IsInteractable()) b->Click();
}

Button* EventSystem::pressedButton() { return S().pressed.get(); }

void EventSystem::ResetForTesting() { S().pressed.reset(); }

}  // namespace tt
