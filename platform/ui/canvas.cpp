/*
 * Computes where UI objects lie on their canvas and on the screen, and what the canvas groups
 * above them allow. Placements are in canvas units with the origin at the canvas centre; they are
 * built by recursing up the parents and applying each level on the way back down. Screen pixels
 * come last, by multiplying with the scale factor and adding the screen centre. Nothing is cached,
 * so each query reflects the current transforms and costs one walk up the hierarchy. The one piece
 * of shared state is the list of enabled canvases, which OnEnable and OnDisable maintain.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/camera.h"
#include "platform/camera/screen.h"

namespace tt {
namespace {

// Enabled canvases in the order they were enabled; entries leave on disable.
std::vector<Ref<Canvas>>& Canvases() {
    static std::vector<Ref<Canvas>> list;
    return list;
}

glm::vec2 ScreenSize() { return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

glm::vec2 ReferenceOf(const Canvas* canvas) {
    const glm::vec2 ref =
        canvas ? canvas->referenceResolution : glm::vec2(Canvas::kReferenceWidth, Canvas::kReferenceHeight);
    // At least one unit per axis, so the ratio in ScaleFactorOf never divides by zero.
    return glm::max(ref, glm::vec2(1.0f));
}

// A null canvas counts as scaling, with the default reference size, so objects outside any canvas
// still get a placement.
bool ScalesWithScreen(const Canvas* canvas) {
    return !canvas || canvas->scaleMode == CanvasScaleMode::ScaleWithScreenSize;
}

glm::vec2 CanvasSizeOf(const Canvas* canvas) { return ScalesWithScreen(canvas) ? ReferenceOf(canvas) : ScreenSize(); }

// A parent scaled to nothing cannot place its child anywhere; divide by a tiny scale instead.
glm::vec2 NonZero(glm::vec2 s) {
    constexpr float kTiny = 1e-6f;
    // The sign survives, so a mirrored parent stays mirrored: -1e-9 becomes -1e-6, while 0 becomes
    // +1e-6.
    for (int i = 0; i < 2; ++i)
        if (std::fabs(s[i]) < kTiny) s[i] = s[i] < 0.0f ? -kTiny : kTiny;
    return s;
}

}  // namespace

namespace ui_detail {

float ScaleFactorOf(const Canvas* canvas) {
    if (!ScalesWithScreen(canvas)) return 1.0f;
    const glm::vec2 ratio = ScreenSize() / ReferenceOf(canvas);
    // The smaller ratio keeps the whole reference area on screen: a 1000x500 screen with a 100x100
    // reference gives min(10, 5) = 5.
    return std::min(ratio.x, ratio.y);
}

glm::vec2 ScreenCentre() { return ScreenSize() * 0.5f; }

Placement CanvasPlacement(const Canvas* canvas) { return {glm::vec2(0.0f), glm::vec2(1.0f), CanvasSizeOf(canvas)}; }

// The offset uses the parent's scale and the size uses the object's own, so scaling an object
// grows it about its pivot. With parent centre 0 and scale 2, local scale 1, anchored x 10, width
// 100 and pivot x 0, the pivot lands at 20, the width is 200 and the centre is 20 + 0.5 * 200 =
// 120.
Placement ChildPlacement(const Placement& parent, const GameObject* go) {
    const glm::vec2 scale = parent.scale * glm::vec2(go->transform()->localScale());
    const RectTransform* rt = go->GetComponent<RectTransform>();
    // Without a RectTransform the object takes over its parent's centre and size; its local scale
    // still reaches its children.
    if (!rt) return {parent.centre, scale, parent.size};
    const glm::vec2 size = rt->sizeDelta * scale;
    const glm::vec2 pivotAt = parent.centre + parent.scale * rt->anchoredPosition;
    return {pivotAt + (glm::vec2(0.5f) - rt->pivot) * size, scale, size};
}

// Recursion ends at the canvas object, whose own transform is ignored, or at an object without a
// parent, which is placed inside a canvas-sized box.
Placement PlacementOf(const GameObject* go, const Canvas* canvas) {
    if (canvas && go == canvas->gameObject()) return CanvasPlacement(canvas);
    const Transform* parent = go->transform()->parent();
    const Placement above = parent ? PlacementOf(parent->gameObject(), canvas) : CanvasPlacement(canvas);
    return ChildPlacement(above, go);
}

UiRect RectOf(const Placement& p) {
    const glm::vec2 a = p.centre - p.size * 0.5f;
    const glm::vec2 b = p.centre + p.size * 0.5f;
    return {glm::min(a, b), glm::max(a, b)};  // a negative scale mirrors, it does not invert
}

}  // namespace ui_detail

// ---- Canvas -----------------------------------------------------------------------------------

void Canvas::OnEnable() { Canvases().push_back(this); }

void Canvas::OnDisable() {
    auto& list = Canvases();
    // Also sweeps out references that have become null.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; }),
               list.end());
}

float Canvas::scaleFactor() const { return ui_detail::ScaleFactorOf(this); }

glm::vec2 Canvas::size() const { return CanvasSizeOf(this); }

UiRect Canvas::pixelRect() const {
    const glm::vec2 half = size() * scaleFactor() * 0.5f;
    const glm::vec2 c = ui_detail::ScreenCentre();
    return {c - half, c + half};
}

glm::vec2 Canvas::CanvasToScreenPoint(glm::vec2 canvasPoint) const {
    return ui_detail::ScreenCentre() + canvasPoint * scaleFactor();
}

glm::vec2 Canvas::ScreenToCanvasPoint(glm::vec2 screenPoint) const {
    return (screenPoint - ui_detail::ScreenCentre()) / scaleFactor();
}

glm::vec2 Canvas::WorldToCanvasPoint(const Camera& camera, glm::vec3 world) const {
    return ScreenToCanvasPoint(glm::vec2(camera.WorldToScreenPoint(world)));
}

// Keeps overwriting the result while climbing, so the outermost canvas wins and nested ones act as
// plain children. Null gives null.
Canvas* Canvas::RootOf(const GameObject* go) {
    Canvas* top = nullptr;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) top = c;
    return top;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : Canvases()) {
        Canvas* c = ref.get();
        if (c && c->isActiveAndEnabled() && RootOf(c->gameObject()) == c) out.push_back(c);
    }
    // Higher sorting orders come last; the stable sort keeps canvases of equal order in the order
    // they were enabled.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// ---- RectTransform ----------------------------------------------------------------------------

Canvas* RectTransform::canvas() const { return Canvas::RootOf(gameObject()); }

UiRect RectTransform::canvasRect() const { return ui_detail::RectOf(ui_detail::PlacementOf(gameObject(), canvas())); }

UiRect RectTransform::screenRect() const {
    const Canvas* c = canvas();
    const UiRect r = ui_detail::RectOf(ui_detail::PlacementOf(gameObject(), c));
    const float s = ui_detail::ScaleFactorOf(c);
    const glm::vec2 centre = ui_detail::ScreenCentre();
    return {centre + r.min * s, centre + r.max * s};
}

glm::vec2 RectTransform::pivotCanvasPosition() const {
    const ui_detail::Placement p = ui_detail::PlacementOf(gameObject(), canvas());
    // Undoes the centre shift of ChildPlacement: centre 120, pivot 0 and width 200 give back 20.
    return p.centre + (pivot - glm::vec2(0.5f)) * p.size;
}

glm::vec2 RectTransform::screenPosition() const {
    return ui_detail::ScreenCentre() + pivotCanvasPosition() * ui_detail::ScaleFactorOf(canvas());
}

void RectTransform::SetPivotCanvasPosition(glm::vec2 canvasPoint) {
    const Canvas* c = canvas();
    const Transform* parent = transform()->parent();
    const bool isCanvas = c && c->gameObject() == gameObject();
    // Without a parent the origin is the canvas centre and the scale is 1, so the point needs no
    // conversion.
    if (isCanvas || !parent) {
        anchoredPosition = canvasPoint;
        return;
    }
    const ui_detail::Placement above = ui_detail::PlacementOf(parent->gameObject(), c);
    // Inverse of the pivot step in ChildPlacement: point 70 under a parent at 50 with scale 2
    // gives 10.
    anchoredPosition = (canvasPoint - above.centre) / NonZero(above.scale);
}

void RectTransform::SetScreenPosition(glm::vec2 screenPoint) {
    SetPivotCanvasPosition((screenPoint - ui_detail::ScreenCentre()) / ui_detail::ScaleFactorOf(canvas()));
}

void RectTransform::SetWorldPosition(const Camera& camera, glm::vec3 world) {
    SetScreenPosition(glm::vec2(camera.WorldToScreenPoint(world)));
}

// ---- CanvasGroup ------------------------------------------------------------------------------

namespace {

// Visits the object itself first, then its ancestors, calling f for every enabled group not
// awaiting destruction. A null object visits none, so the callers' starting values stand.
template <class F>
void ForEachGroupAbove(const GameObject* go, F&& f) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->isDestroyPending())
                f(*g);
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.0f;
    // Alphas multiply, so two nested groups at 0.5 give 0.25.
    ForEachGroupAbove(go, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    bool on = true;
    // One group that is off switches off everything below it; an inner group cannot turn it back
    // on.
    ForEachGroupAbove(go, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
    bool on = true;
    ForEachGroupAbove(go, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

}  // namespace tt
