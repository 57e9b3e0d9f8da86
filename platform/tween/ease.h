#pragma once
// Eases: how far a tween has come from its start value to its end value, given how far it has
// come through its duration. Every ease maps 0 to exactly 0 and 1 to exactly 1, so a tween
// that has run its full time sits exactly on its end value.
#include <cstdint>

namespace tt {

enum class Ease : uint8_t {
    OutQuad,     // fast start, slow arrival: 1 - (1 - t)^2; what a tween uses unless told otherwise
    InQuart,     // slow start, fast arrival: t^4
    InOutCubic,  // slow at both ends: 4t^3 up to half way, mirrored after it
    Linear,      // t
};

// Progress t is clamped to [0, 1] first.
inline float EaseValue(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::OutQuad: {
            const float r = 1.0f - t;
            return 1.0f - r * r;
        }
        case Ease::InQuart: {
            const float t2 = t * t;
            return t2 * t2;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float r = 2.0f - 2.0f * t;  // distance from the end, doubled
            return 1.0f - 0.5f * r * r * r;
        }
        case Ease::Linear: return t;
    }
    return t;
}

}  // namespace tt
