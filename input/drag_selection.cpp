#include "input/drag_selection.h"

#include <algorithm>
#include <vector>

#include "core/game_materials.h"
#include "input/pointer_rays.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/path/path_component.h"
#include "services/audio_manager.h"
#include "towers/line_updater.h"
#include "towers/tower.h"
#include "towers/tower_highlight.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"

namespace tt {
namespace {

using PointerRays::ShowSelected;

// The route lies just above the sand path it follows, and its chevrons just above the route, so
// neither is hidden by the path nor flickers against it.
constexpr float kRouteHeight = 0.08f;
constexpr float kRouteArrowsRise = 0.02f;
// Bold: wider than the sand path under it, the chevrons inside the band.
constexpr float kRouteWidth = 0.8f;
constexpr float kRouteArrowsWidth = 0.55f;
// Chevrons per second along the route, towards the target.
constexpr float kRouteArrowsSpeed = 1.5f;

// The level's tower manager, cached by the singleton once found; none outside a level.
TowerManager* LevelTowers() {
    if (TowerManager* m = TowerManager::cachedInstance()) return m;
    return Engine::FindObjectOfType<TowerManager>() ? TowerManager::instance() : nullptr;
}

void Mark(Tower* tower, TowerMark mark) {
    if (tower)
        if (TowerHighlight* h = tower->Highlight.get()) h->SetMark(mark);
}

void MarkAll(TowerMark mark) {
    if (TowerManager* m = LevelTowers())
        for (const Ref<Tower>& t : m->AllTowers) Mark(t.get(), mark);
}

// The points of the path from `first` to `target` at the route's height, ordered from the
// target back to the first tower: the chevrons the line draws point towards the start of its
// points, so they point where the soldiers go.
std::vector<glm::vec3> RoutePoints(const Tower* first, const Tower* target, float height) {
    TowerManager* m = LevelTowers();
    TowerPath* path = m ? m->GetPath(first, target) : nullptr;
    const BezierPathComponent* curve = path ? path->Path.get() : nullptr;
    if (!curve) return {};
    std::vector<glm::vec3> points = curve->path().LocalPoints();
    for (glm::vec3& p : points) p.y = height;
    if (path->IsNormalDirectionFrom(first)) std::reverse(points.begin(), points.end());
    return points;
}

// The route and every line below it (its chevrons) take the path, each at its own rise.
void ShowRoute(LineRenderer* route, const Tower* first, const Tower* target) {
    if (!route) return;
    float height = kRouteHeight;
    for (LineRenderer* line : route->gameObject()->GetComponentsInChildren<LineRenderer>(true)) {
        line->SetPositions(RoutePoints(first, target, height));
        line->set_enabled(true);
        height += kRouteArrowsRise;
    }
}

void HideRoute(LineRenderer* route) {
    if (!route) return;
    for (LineRenderer* line : route->gameObject()->GetComponentsInChildren<LineRenderer>(true))
        line->set_enabled(false);
}

}  // namespace

Tower* DragSelection::first() const { return firstSelectedTower.get(); }

Tower* DragSelection::target() const { return secoundSelectedTower.get(); }

bool DragSelection::CanReach(const Tower* tower) const {
    const Tower* from = firstSelectedTower.get();
    if (state_ == State::Idle || !from || !tower || tower == from) return false;
    TowerManager* m = LevelTowers();
    return m && m->GetPath(from, tower) != nullptr;
}

bool DragSelection::TargetReachable() const {
    return state_ == State::OverTarget && CanReach(secoundSelectedTower.get());
}

void DragSelection::SelectFirst(Tower* tower) {
    firstSelectedTower = tower;
    ShowSelected(tower, true);
    if (tower) AudioManager::PlayAt(GameSound::DragStart, tower->transform()->position());
    state_ = State::Dragging;
    MarkReach();
    StyleLines();
}

void DragSelection::SelectTarget(Tower* tower) {
    secoundSelectedTower = tower;
    ShowSelected(tower, true);
    state_ = State::OverTarget;
    MarkTarget();
    StyleLines();
}

void DragSelection::DropTarget() {
    ShowSelected(secoundSelectedTower.get(), false);
    Mark(secoundSelectedTower.get(), CanReach(secoundSelectedTower.get()) ? TowerMark::Reachable : TowerMark::None);
    secoundSelectedTower.reset();
    state_ = State::Dragging;
    StyleLines();
}

void DragSelection::Clear() {
    ShowSelected(firstSelectedTower.get(), false);
    ShowSelected(secoundSelectedTower.get(), false);
    firstSelectedTower.reset();
    secoundSelectedTower.reset();
    state_ = State::Idle;
    MarkAll(TowerMark::None);
    pulsing_ = false;
    StyleLines();
}

void DragSelection::ForgetDestroyedTowers() {
    if (state_ == State::OverTarget && !secoundSelectedTower) state_ = State::Dragging;
    if (state_ != State::Idle && !firstSelectedTower) Clear();
}

bool DragSelection::CutByEndOfPlay(GameState next, GameState previous) const {
    return state_ != State::Idle && previous == GameState::Gameplay && next != GameState::Gameplay;
}

void DragSelection::ShowStartHints(bool pressed) {
    if (state_ != State::Idle) return;
    if (pressed) {
        if (pulsing_) MarkAll(TowerMark::None);
        pulsing_ = false;
        return;
    }
    pulsing_ = true;
    if (TowerManager* m = LevelTowers())
        for (const Ref<Tower>& t : m->AllTowers)
            if (t) Mark(t.get(), t->NumberOfUnitsInside > 0 ? TowerMark::CanStart : TowerMark::None);
}

void DragSelection::HideHints() {
    MarkAll(TowerMark::None);
    pulsing_ = false;
    HideRoute(routeLine.get());
}

void DragSelection::MarkReach() {
    pulsing_ = false;
    if (TowerManager* m = LevelTowers())
        for (const Ref<Tower>& t : m->AllTowers)
            if (t) Mark(t.get(), CanReach(t.get()) ? TowerMark::Reachable : TowerMark::None);
}

void DragSelection::MarkTarget() {
    Mark(secoundSelectedTower.get(), TargetReachable() ? TowerMark::Target : TowerMark::OutOfReach);
}

// The drawn line is clear white, red over a target out of reach; the route shows over a target
// in reach only.
void DragSelection::StyleLines() {
    const bool outOfReach = state_ == State::OverTarget && !TargetReachable();
    if (LineRenderer* l = dragLine.get())
        l->set_sharedMaterial(
            Materials::Get(outOfReach ? GameMaterials::DRAG_LINE_OUT_OF_REACH : GameMaterials::DRAG_LINE));
    if (TargetReachable()) ShowRoute(routeLine.get(), firstSelectedTower.get(), secoundSelectedTower.get());
    else HideRoute(routeLine.get());
}

}  // namespace tt

namespace tt {

LineRenderer* BuildRouteLine(GameObject* parent) {
    GameObject* band = GameObject::Create("RouteLine");
    band->transform()->SetParent(parent->transform(), false);
    auto* route = band->AddComponent<LineRenderer>();
    route->width = kRouteWidth;
    route->set_sharedMaterial(Materials::Get(GameMaterials::ROUTE_LINE));
    GameObject* arrows = GameObject::Create("RouteArrows");
    arrows->transform()->SetParent(band->transform(), false);
    auto* chevrons = arrows->AddComponent<LineRenderer>();
    chevrons->width = kRouteArrowsWidth;
    chevrons->textureMode = LineTextureMode::Tile;
    chevrons->set_sharedMaterial(Materials::Get(GameMaterials::ROUTE_ARROWS));
    // The points run from the target back to the first tower, so a positive speed moves the
    // chevrons towards the target; not flipped, as a forward line's would be.
    auto* scroll = arrows->AddComponent<LineUpdater>();
    scroll->isForward = false;
    scroll->speed = kRouteArrowsSpeed;
    scroll->forwardMat = scroll->backwardMat = "ArrowForward";
    scroll->line = chevrons;
    HideRoute(route);
    return route;
}

}  // namespace tt
