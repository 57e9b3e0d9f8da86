#pragma once
// Rounding 3-vectors to grid cells. "Round" always means to the nearest integer with halves going
// to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), independent of the floating-point
// rounding mode. Components must lie within the range of int.
#include <glm/vec3.hpp>

namespace tt {

class Vector3Extensions {
public:
    // The cell (round x, round y, round z).
    static glm::ivec3 RoundVector3ToInt(const glm::vec3& v);

    // The cell of `v` with hysteresis around the previous cell on x and z: once a component is
    // more than half a cell away from `prevTilePos`, it is pulled back by `minOffset` towards it
    // before rounding, so the point must pass the half-way line by more than `minOffset` before
    // the cell changes. y is rounded plainly.
    static glm::ivec3 RoundVector3ToIntWithMinOffset(const glm::vec3& v, const glm::ivec3& prevTilePos,
                                                     float minOffset);
};

}  // namespace tt
