#pragma once
// An animation curve: keyframes evaluated at a time. Between two keys the value follows a cubic
// Hermite segment shaped by the left key's out-tangent and the right key's in-tangent; before
// the first key and after the last one the curve holds that key's value.
#include <vector>

namespace tt {

struct Keyframe {
    float time = 0.0f;        // where the key sits; keys of a curve are in increasing time
    float value = 0.0f;       // the curve's value at `time`
    float inTangent = 0.0f;   // slope (value per time) arriving at this key
    float outTangent = 0.0f;  // slope (value per time) leaving this key

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept in increasing time; equal times keep their given order.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // No keys: 0. One key: its value everywhere. Otherwise clamped to the end values outside
    // [first time, last time] and Hermite-interpolated inside.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    // A straight line through (t0, v0) and (t1, v1); equal times give a flat curve at v1 from t0.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: slow start, slow arrival (a smoothstep between the two keys).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace tt
