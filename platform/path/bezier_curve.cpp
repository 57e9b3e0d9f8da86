#include "platform/path/bezier_curve.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "platform/engine/log.h"

namespace tt {

namespace {

constexpr float kTinyLength = 1e-6f;

// Unit vector along `v`, or zero when `v` is too short to have a direction.
glm::vec3 DirectionOrZero(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > kTinyLength ? v / len : glm::vec3(0.0f);
}

// The direction of the curve at an interior anchor, given the unit directions of the segment
// arriving at it and the one leaving it.
glm::vec3 AnchorDirection(const glm::vec3& dirIn, const glm::vec3& dirOut) {
    const glm::vec3 bisector = DirectionOrZero(dirIn + dirOut);
    if (bisector != glm::vec3(0.0f)) return bisector;
    // The curve turns straight back: leave sideways, across the ground, so it stays round.
    const glm::vec3 side = DirectionOrZero(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), dirOut));
    return side != glm::vec3(0.0f) ? side : dirOut;
}

struct Handles {
    glm::vec3 in{0.0f};   // before the anchor, on the segment arriving at it
    glm::vec3 out{0.0f};  // after the anchor, on the segment leaving it
};

std::vector<Handles> AutoHandles(const std::vector<glm::vec3>& a, bool closed, float k) {
    const int n = static_cast<int>(a.size());
    std::vector<Handles> h(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i == n - 1);
        if (end) continue;
        const glm::vec3& prev = a[static_cast<size_t>((i + n - 1) % n)];
        const glm::vec3& next = a[static_cast<size_t>((i + 1) % n)];
        const glm::vec3& p = a[static_cast<size_t>(i)];
        const glm::vec3 dir = AnchorDirection(DirectionOrZero(p - prev), DirectionOrZero(next - p));
        h[static_cast<size_t>(i)].in = p - dir * (glm::length(p - prev) * k);
        h[static_cast<size_t>(i)].out = p + dir * (glm::length(next - p) * k);
    }
    if (closed) return h;
    if (n == 2) {
        // A single segment is a straight line with handles at its thirds.
        h[0].out = a[0] + (a[1] - a[0]) * k;
        h[1].in = a[1] + (a[0] - a[1]) * k;
        return h;
    }
    // Open ends aim halfway at the neighbour's inner handle.
    h[0].out = 0.5f * (a[0] + h[1].in);
    h[static_cast<size_t>(n - 1)].in = 0.5f * (a[static_cast<size_t>(n - 1)] + h[static_cast<size_t>(n - 2)].out);
    return h;
}

bool ValidControlCount(size_t count, bool closed) {
    if (closed) return count >= 3 && count % 3 == 0;
    return count >= 4 && (count - 1) % 3 == 0;
}

}  // namespace

glm::vec3 CubicPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
    if (t <= 0.0f) return p0;
    if (t >= 1.0f) return p3;
    const float u = 1.0f - t;
    return (u * u * u) * p0 + (3.0f * u * u * t) * p1 + (3.0f * u * t * t) * p2 + (t * t * t) * p3;
}

glm::vec3 CubicDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
    const float u = 1.0f - t;
    return (3.0f * u * u) * (p1 - p0) + (6.0f * u * t) * (p2 - p1) + (3.0f * t * t) * (p3 - p2);
}

BezierCurve BezierCurve::FromAnchors(const std::vector<glm::vec3>& anchors, bool closed, float controlLength) {
    BezierCurve curve;
    if (anchors.size() < 2) return curve;
    const std::vector<Handles> h = AutoHandles(anchors, closed, controlLength);
    const size_t n = anchors.size();
    for (size_t i = 0; i < n; ++i) {
        curve.points_.push_back(anchors[i]);
        if (i + 1 < n) {
            curve.points_.push_back(h[i].out);
            curve.points_.push_back(h[i + 1].in);
        }
    }
    if (closed) {
        curve.points_.push_back(h[n - 1].out);
        curve.points_.push_back(h[0].in);
    }
    curve.closed_ = closed;
    return curve;
}

BezierCurve BezierCurve::FromControlPoints(std::vector<glm::vec3> points, bool closed) {
    BezierCurve curve;
    if (!ValidControlCount(points.size(), closed)) {
        Log::Warning("BezierCurve: " + std::to_string(points.size()) +
                     " control points do not make whole cubic segments of " +
                     (closed ? std::string("a closed") : std::string("an open")) + " curve");
        return curve;
    }
    curve.points_ = std::move(points);
    curve.closed_ = closed;
    return curve;
}

int BezierCurve::NumSegments() const {
    const int size = static_cast<int>(points_.size());
    if (size == 0) return 0;
    return closed_ ? size / 3 : (size - 1) / 3;
}

int BezierCurve::NumAnchors() const {
    const int size = static_cast<int>(points_.size());
    if (size == 0) return 0;
    return closed_ ? size / 3 : (size - 1) / 3 + 1;
}

std::array<glm::vec3, 4> BezierCurve::Segment(int segment) const {
    const size_t base = static_cast<size_t>(3 * segment);
    return {points_[base], points_[base + 1], points_[base + 2], points_[(base + 3) % points_.size()]};
}

glm::vec3 BezierCurve::Evaluate(int segment, float t) const {
    const auto s = Segment(segment);
    return CubicPoint(s[0], s[1], s[2], s[3], t);
}

glm::vec3 BezierCurve::Derivative(int segment, float t) const {
    const auto s = Segment(segment);
    return CubicDerivative(s[0], s[1], s[2], s[3], t);
}

}  // namespace tt
