#pragma once
// A chain of cubic bezier segments through anchor points: the authored shape of a path.
// Sampling it into evenly spaced vertices is the job of VertexPath; this class only stores
// control points and evaluates segments.
#include <array>
#include <vector>

#include <glm/vec3.hpp>

namespace tt {

// One cubic segment: p0 and p3 are anchors, p1 and p2 their handles.
glm::vec3 CubicPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t);
// The derivative d/dt of CubicPoint (not normalised; zero where a handle sits on its anchor).
glm::vec3 CubicDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t);

class BezierCurve {
public:
    // Handle length of automatic control points, as a share of the neighbouring segment's
    // chord. A third matches a uniform Catmull-Rom spline for evenly spaced anchors.
    static constexpr float kDefaultControlLength = 1.0f / 3.0f;

    BezierCurve() = default;

    // Smooth curve through `anchors`: each interior anchor's handles lie along the bisector of
    // its incoming and outgoing directions, so the curve has no corner at any anchor. The two
    // ends of an open curve point at their neighbour's inner handle. Fewer than two anchors give
    // an empty curve (no segments).
    static BezierCurve FromAnchors(const std::vector<glm::vec3>& anchors, bool closed,
                                   float controlLength = kDefaultControlLength);

    // Explicit control points laid out [A0, out0, in1, A1, out1, in2, A2, ...]; an open curve
    // ends on its last anchor (3k + 1 points, k >= 1), a closed one ends with the closing
    // segment's two handles [..., An-1, out(n-1), in0] (3k points, k >= 1). Any other count
    // logs a warning and gives an empty curve.
    static BezierCurve FromControlPoints(std::vector<glm::vec3> points, bool closed);

    bool Empty() const { return NumSegments() == 0; }
    bool IsClosed() const { return closed_; }
    int NumSegments() const;
    int NumAnchors() const;
    glm::vec3 Anchor(int index) const { return points_[static_cast<size_t>(3 * index)]; }
    const std::vector<glm::vec3>& ControlPoints() const { return points_; }

    std::array<glm::vec3, 4> Segment(int segment) const;
    glm::vec3 Evaluate(int segment, float t) const;
    glm::vec3 Derivative(int segment, float t) const;

private:
    // Layout as in FromControlPoints; its size is always valid for `closed_` or zero.
    std::vector<glm::vec3> points_;
    // The last segment runs from the last anchor back to the first.
    bool closed_ = false;
};

}  // namespace tt
