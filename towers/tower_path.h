#pragma once
// TowerPath: a bezier path joining exactly two towers, walkable either way. TowerFrom stands at
// distance 0, TowerTo at the path's length. A unit walks the path in its normal direction (from
// 0 up) when its sending tower is TowerFrom, in reverse otherwise.
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class BezierPathComponent;
class Tower;

class TowerPath : public Component {
public:
    // The two ends, set in the level content.
    Ref<Tower> TowerFrom;
    Ref<Tower> TowerTo;
    // The curve on the same object; looked up again whenever it is found missing.
    Ref<BezierPathComponent> Path;
    // Where the bonus pickup is placed, as a share 0..1 of the way along the path.
    float PerfectSpawnPointPercentageOnPath = 0.5f;

    // True when the path joins `from` and `to`, in either order.
    bool CheckPath(const Tower* from, const Tower* to) const;
    // The world point at PerfectSpawnPointPercentageOnPath of the way along the path.
    glm::vec3 GetPerfectPosition();
    // The walking direction for a unit sent by `sender`: true when it is TowerFrom.
    bool IsNormalDirectionFrom(const Tower* sender) const;

    void Awake() override;

private:
    BezierPathComponent* EnsurePath();
};

}  // namespace tt
