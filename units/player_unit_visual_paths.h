#pragma once
// PlayerUnitVisualPaths draws every tower path under its object as a line on the ground, so that
// in the unit-crossing game type the player sees where soldiers and enemies can meet. The tower
// manager adds it to its own object in that game type. Drawing lays each path's own points at the
// line's height, so the path itself lies there from then on. Other paths under the object (the
// enemies' roads, when the manager sits on the level root) are neither drawn nor moved.
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

class BezierPathComponent;

class PlayerUnitVisualPaths : public Component {
public:
    // Height above the ground at which paths and their lines lie once drawn.
    static constexpr float kLineHeight = 0.035f;

    // Gathers the paths and draws them under a new holder named "LineRenderers_<count>".
    void CreateVisualPaths();
    // One line from the visual-path template under the holder, through the path's local points.
    void CreateLineRenderer(BezierPathComponent* path);
    // Every active tower path (a path with a TowerPath) on this object and its children, in
    // hierarchy order, into allPaths.
    void GetAllPaths();
    // Development command: draws everything again, under a second holder.
    void DEV_CreateVisualPaths();

    const std::vector<Ref<BezierPathComponent>>& AllPaths() const { return allPaths; }
    GameObject* VisualPathHolder() const { return visualPathHolder.get(); }

    void Awake() override;

private:
    // The paths found by the last GetAllPaths.
    std::vector<Ref<BezierPathComponent>> allPaths;
    // Holder of the lines drawn last; a child of this object.
    Ref<GameObject> visualPathHolder;
};

}  // namespace tt
