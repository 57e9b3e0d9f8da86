/*
 * Draws the soldiers' paths as lines when the component wakes. GetAllPaths refills the shared
 * list, CreateVisualPaths makes a holder for that batch, and CreateLineRenderer fills one line per
 * path under it. With no paths found, no holder is made and the earlier one stays recorded.
 */
#include "units/player_unit_visual_paths.h"

#include <string>

#include "core/config_assets.h"
#include "platform/anim/renderers.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "towers/tower_path.h"

namespace tt {

void PlayerUnitVisualPaths::Awake() { CreateVisualPaths(); }

void PlayerUnitVisualPaths::DEV_CreateVisualPaths() { CreateVisualPaths(); }

void PlayerUnitVisualPaths::GetAllPaths() {
    allPaths.clear();
    // Only the paths soldiers walk: the level root also holds the enemies' roads, which must
    // stay where the level put them.
    for (BezierPathComponent* p : GetComponentsInChildren<BezierPathComponent>())
        if (p->GetComponent<TowerPath>()) allPaths.emplace_back(p);
}

void PlayerUnitVisualPaths::CreateVisualPaths() {
    GetAllPaths();
    if (allPaths.empty()) return;
    GameObject* holder = GameObject::CreateLive("LineRenderers_" + std::to_string(allPaths.size()));
    holder->transform()->SetParent(transform(), /*worldPositionStays=*/true);
    // Recorded before the loop, since CreateLineRenderer takes its parent from this field and
    // returns at once when it is null.
    visualPathHolder = holder;
    for (const Ref<BezierPathComponent>& p : allPaths)
        if (BezierPathComponent* path = p.get()) CreateLineRenderer(path);
}

void PlayerUnitVisualPaths::CreateLineRenderer(BezierPathComponent* path) {
    GameObject* holder = visualPathHolder.get();
    if (!path || !holder) return;
    Transform* parent = holder->transform();
    GameObject* instance = Templates::Instantiate(AssetsConfiguration::instance()->PlayerUnitVisualPathPrefab,
                                                  parent->position(), parent->rotation(), parent);
    LineRenderer* line = instance ? instance->GetComponentInChildren<LineRenderer>() : nullptr;
    BezierPath& bezier = path->path();
    // Done before the points are read, so the line gets the new height, and before the null test,
    // so a path is moved even when the template yields no LineRenderer.
    bezier.SetLocalHeights(kLineHeight);
    if (!line) return;
    const std::vector<glm::vec3>& points = bezier.LocalPoints();
    // Sized first so that SetPositions has a slot for every point.
    line->set_positionCount(static_cast<int>(points.size()));
    line->SetPositions(points);
}

}  // namespace tt
