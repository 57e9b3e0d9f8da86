#include "platform/engine/curve.h"

#include <algorithm>
#include <iterator>

namespace tt {
namespace {

// One Hermite segment from `a` to `b` at normalised position s in [0, 1].
float HermiteSegment(const Keyframe& a, const Keyframe& b, float s) {
    const float dt = b.time - a.time;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Two keys at the same time have no segment between them; the later key decides.
AnimationCurve TwoKeys(float t0, float v0, float t1, float v1, float tangent) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v0, tangent, tangent}, Keyframe{t1, v1, tangent, tangent}});
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; the one before it starts the segment.
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *std::prev(next);
    // a.time <= time < b.time, so the segment has a positive length.
    return HermiteSegment(a, b, (time - a.time) / (b.time - a.time));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = (t0 == t1) ? 0.0f : (v1 - v0) / (t1 - t0);
    return TwoKeys(t0, v0, t1, v1, slope);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return TwoKeys(t0, v0, t1, v1, 0.0f);
}

}  // namespace tt
