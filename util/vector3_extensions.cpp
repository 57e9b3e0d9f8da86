#include "util/vector3_extensions.h"

#include <cmath>

namespace tt {

namespace {

// Nearest integer, halves to the even neighbour. value - floor(value) is exact in float, so the
// tie test sees true halves only.
int RoundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    float rounded = below;
    if (fraction > 0.5f) {
        rounded = below + 1.0f;
    } else if (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f) {
        rounded = below + 1.0f;
    }
    return static_cast<int>(rounded);
}

// One component with hysteresis: more than half a cell past the previous cell, the value is moved
// back by minOffset before rounding.
int RoundWithMinOffset(float value, int previous, float minOffset) {
    const float offset = value - static_cast<float>(previous);
    if (offset > 0.5f) return RoundHalfToEven(value - minOffset);
    if (offset < -0.5f) return RoundHalfToEven(value + minOffset);
    return RoundHalfToEven(value);
}

}  // namespace

glm::ivec3 Vector3Extensions::RoundVector3ToInt(const glm::vec3& v) {
    return glm::ivec3(RoundHalfToEven(v.x), RoundHalfToEven(v.y), RoundHalfToEven(v.z));
}

glm::ivec3 Vector3Extensions::RoundVector3ToIntWithMinOffset(const glm::vec3& v, const glm::ivec3& prevTilePos,
                                                             float minOffset) {
    return glm::ivec3(RoundWithMinOffset(v.x, prevTilePos.x, minOffset), RoundHalfToEven(v.y),
                      RoundWithMinOffset(v.z, prevTilePos.z, minOffset));
}

}  // namespace tt
