/*
 * Compares a path's ends by pointer and looks up its curve at creation or, if still missing, on
 * demand.
 */
#include "towers/tower_path.h"

#include "platform/path/path_component.h"
#include "towers/tower.h"

namespace tt {

void TowerPath::Awake() { Path = GetComponent<BezierPathComponent>(); }

BezierPathComponent* TowerPath::EnsurePath() {
    if (!Path) Path = GetComponent<BezierPathComponent>();
    return Path.get();
}

bool TowerPath::CheckPath(const Tower* from, const Tower* to) const {
    const Tower* a = TowerFrom.get();
    const Tower* b = TowerTo.get();
    return (from == a && to == b) || (from == b && to == a);
}

// A tower at neither end also gives false, so false alone does not prove that the sender is
// TowerTo.
bool TowerPath::IsNormalDirectionFrom(const Tower* sender) const { return TowerFrom.get() == sender; }

glm::vec3 TowerPath::GetPerfectPosition() {
    BezierPathComponent* path = EnsurePath();
    if (!path) return transform()->position();
    return path->path().GetPointAtTime(PerfectSpawnPointPercentageOnPath, EndOfPathInstruction::Loop);
}

}  // namespace tt
