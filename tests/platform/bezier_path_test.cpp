/*
 * Checks paths that are cut from cubic Bezier curves into evenly spaced vertices: where points
 * lie, how long the path is and which way it faces. The sampling tests measure a path against a
 * second, much denser evaluation of the same control points, so an error in the path's own
 * splitting cannot hide in the expected values. Other tests use shapes with known answers, such as
 * a straight line along x, where distance equals x, or a circle, where distance equals radius
 * times angle. The last test places a path component on a live object and checks that the path
 * tracks the object's position.
 */
#include "platform/path/bezier_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/log.h"

namespace tt {
namespace {

using V = glm::vec3;
using Instr = EndOfPathInstruction;

constexpr float kPi = 3.14159265358979f;
// Handle length, as a share of the radius, of a cubic quarter circle.
constexpr float kQuarterCircleHandle = 0.5522847f;

// --- an independent dense evaluation of the authored cubic segments -------------------------

V Bernstein(const V& p0, const V& p1, const V& p2, const V& p3, double t) {
    // The weights are computed in double and only the result is narrowed to float, so the
    // reference carries less rounding than the float values it judges.
    const double u = 1.0 - t;
    const glm::dvec3 r = (u * u * u) * glm::dvec3(p0) + (3 * u * u * t) * glm::dvec3(p1) +
                         (3 * u * t * t) * glm::dvec3(p2) + (t * t * t) * glm::dvec3(p3);
    return V(r);
}

struct Reference {
    std::vector<V> points;    // dense samples along the whole curve
    std::vector<double> arc;  // arc length from the start at each sample
};

// Walks the segments in order and adds up the straight steps between samples, which gives the arc
// length at each sample. With 4000 steps per segment the chords are far shorter than the path's
// own, so their sum can stand for the true length.
Reference DenseReference(const BezierCurve& curve, int perSegment = 4000) {
    const std::vector<V>& c = curve.ControlPoints();
    Reference ref;
    for (int s = 0; s < curve.NumSegments(); ++s) {
        // Neighbouring segments share an anchor, so each one starts three control points after the
        // last: segment 2 starts at index 6.
        const size_t b = static_cast<size_t>(3 * s);
        // The modulo closes the loop on a closed curve, which does not store its first anchor
        // twice. With 12 control points, segment 3 starts at 9 and ends at 12 % 12 = 0. On an open
        // curve the index stays below the size and the modulo changes nothing.
        const V& p3 = c[(b + 3) % c.size()];
        // Later segments skip k = 0 because the previous segment has already stored that joint at
        // k = perSegment. Storing it twice would add an edge of zero length.
        for (int k = (s == 0 ? 0 : 1); k <= perSegment; ++k) {
            const V p = Bernstein(c[b], c[b + 1], c[b + 2], p3, double(k) / perSegment);
            ref.arc.push_back(ref.points.empty() ? 0.0 : ref.arc.back() + glm::length(p - ref.points.back()));
            ref.points.push_back(p);
        }
    }
    return ref;
}

struct Nearest {
    float gap;   // distance from the query to the reference polyline
    double arc;  // arc length at the nearest place
};

// Projects the query onto each edge of the reference and keeps the smallest gap. With fewer than
// two samples the loop does not run and the gap stays infinite, which fails any upper bound it is
// compared with.
Nearest NearestOnReference(const Reference& ref, const V& q) {
    Nearest best{std::numeric_limits<float>::infinity(), 0.0};
    for (size_t i = 0; i + 1 < ref.points.size(); ++i) {
        const V ab = ref.points[i + 1] - ref.points[i];
        const float len2 = glm::dot(ab, ab);
        // Clamping keeps the projection on the edge itself and not on the line through it. An edge
        // of zero length uses its first point, which avoids dividing by zero.
        const float f = len2 > 0 ? std::clamp(glm::dot(q - ref.points[i], ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float gap = glm::length(q - (ref.points[i] + f * ab));
        // The strict comparison keeps the earliest of equal gaps, so the shared start and end of a
        // closed curve reports arc 0 and not the full length. The arc is blended by the same
        // fraction f as the position.
        if (gap < best.gap) best = {gap, ref.arc[i] + f * (ref.arc[i + 1] - ref.arc[i])};
    }
    return best;
}

// --- shared shapes ----------------------------------------------------------------------------

BezierCurve Circle(float r) {
    // Lists three control points per quarter: the anchor, the handle leaving it and the handle
    // arriving at the next anchor. For r = 3 the first quarter gives (3, 0, 0), (3, 0, 1.657) and
    // (1.657, 0, 3). The first anchor is not repeated at the end, because the closed flag supplies
    // the final joint.
    std::vector<V> c;
    for (int k = 0; k < 4; ++k) {
        const float a = k * kPi / 2;
        const V anchor(r * std::cos(a), 0, r * std::sin(a));
        const V tangent(-std::sin(a), 0, std::cos(a));
        const float b = (k + 1) * kPi / 2;
        const V next(r * std::cos(b), 0, r * std::sin(b));
        const V nextTangent(-std::sin(b), 0, std::cos(b));
        c.push_back(anchor);
        c.push_back(anchor + tangent * (kQuarterCircleHandle * r));
        c.push_back(next - nextTangent * (kQuarterCircleHandle * r));
    }
    return BezierCurve::FromControlPoints(c, true);
}

// Spaces the anchors at equal angles, starting from (r, 0, 0). The clockwise flag negates the
// angle, so the ring sets off towards -z instead of +z. The start is not repeated, so callers pass
// the result with the closed flag set.
std::vector<V> RingAnchors(float r, int count, bool clockwise) {
    std::vector<V> a;
    for (int k = 0; k < count; ++k) {
        const float t = 2 * kPi * k / count * (clockwise ? -1.0f : 1.0f);
        a.emplace_back(r * std::cos(t), 0, r * std::sin(t));
    }
    return a;
}

BezierPath Straight(float length) { return BezierPath({V(0, 0, 0), V(length, 0, 0)}, false); }

// The tolerance bounds the length of the difference vector, not each coordinate on its own. A NaN
// coordinate makes the comparison false and so fails the check.
void ExpectNear(const V& actual, const V& expected, float tol, const std::string& what) {
    EXPECT_LE(glm::length(actual - expected), tol)
        << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// --- sampling against the reference -----------------------------------------------------------

struct ShapeCase {
    const char* name;
    BezierCurve curve;
    // Both tolerances below grow with the square of this spacing. At 0.1 the sagitta is 0.01 / 3.2
    // = 0.0031 and the shortfall 0.0026; at 0.5 they are 0.078 and 0.065.
    float spacing;

    // Every shape below bends no tighter than this radius.
    static constexpr float kTightestRadius = 0.4f;
    // How far a chord between two vertices may leave the curve.
    float Sagitta() const { return spacing * spacing / (8.0f * kTightestRadius); }
    // How much shorter than the arc its chords may be, as a share of the arc.
    float ChordShortfall() const { return spacing * spacing / (24.0f * kTightestRadius * kTightestRadius); }
};

// A new shape must keep to the tightest radius stated in ShapeCase, or the tolerances derived from
// it no longer hold. The coarse_spacing case reuses the s_curve anchors at five times the spacing,
// so the two differ only in how densely they are sampled.
std::vector<ShapeCase> Shapes() {
    return {
        {"s_curve", BezierCurve::FromAnchors({V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)}, false), 0.1f},
        {"hills", BezierCurve::FromAnchors({V(0, 0, 0), V(4, 1.5f, 1), V(8, -0.5f, 0), V(12, 2, 3)}, false), 0.1f},
        {"closed_square", BezierCurve::FromAnchors({V(0, 0, 0), V(5, 0, 0), V(5, 0, 5), V(0, 0, 5)}, true), 0.1f},
        {"uneven_anchors",
         BezierCurve::FromAnchors({V(0, 0, 0), V(0.5f, 0, 0.2f), V(6, 0, 1), V(6.5f, 0, 3), V(12, 0, 3)}, false), 0.1f},
        {"explicit_handles",
         BezierCurve::FromControlPoints(
             {V(0, 0, 0), V(0, 0, 3), V(4, 0, 3), V(4, 0, 0), V(4, 0, -2), V(8, 0, -2), V(8, 0, 2)}, false),
         0.1f},
        {"coarse_spacing", BezierCurve::FromAnchors({V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)}, false), 0.5f},
        {"circle", Circle(3.0f), 0.1f},
    };
}

TEST(BezierPathSampling, VerticesAndInterpolatedPointsLieOnTheCurve) {
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const BezierPath path(c.curve, c.spacing);
        const Reference ref = DenseReference(c.curve);
        ASSERT_GE(path.NumPoints(), 2);
        float worstVertex = 0.0f;
        for (int i = 0; i < path.NumPoints(); ++i)
            worstVertex = std::max(worstVertex, NearestOnReference(ref, path.GetPoint(i)).gap);
        // Vertices are expected on the curve itself, so this bound is fixed and does not grow with
        // the spacing. Only points between vertices are allowed the sagitta.
        EXPECT_LT(worstVertex, 2e-4f);

        const double arcLength = ref.arc.back();
        // Path distance is summed along chords and so falls behind the true arc. The allowance is
        // a share of the whole length: about 0.36 percent at spacing 0.1 and 6.6 percent at 0.5.
        const double arcTolerance = (1e-3 + c.ChordShortfall()) * arcLength;
        float worstBetween = 0.0f;
        // The probes stop at 96/97 of the length. On a closed curve a probe at the very end would
        // land on the start, where the reference reports arc 0 instead of the full length.
        for (int k = 0; k < 97; ++k) {
            const float d = path.Length() * k / 97.0f;
            const Nearest n = NearestOnReference(ref, path.GetPointAtDistance(d, Instr::Stop));
            worstBetween = std::max(worstBetween, n.gap);
            // Distance along the path is arc length along the curve.
            EXPECT_NEAR(n.arc, d, arcTolerance) << "at distance " << d;
        }
        EXPECT_LT(worstBetween, c.Sagitta());
        EXPECT_NEAR(path.Length(), arcLength, arcTolerance);
    }
}

TEST(BezierPathSampling, VerticesAreEvenlySpacedWithinTheRequestedSpacing) {
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const BezierPath path(c.curve, c.spacing);
        const std::vector<float>& dist = path.LocalVertexPath().Distances();
        float shortest = std::numeric_limits<float>::infinity();
        float longest = 0.0f;
        // Starts at 1 because each step is the difference between a vertex's running distance and
        // that of the vertex before it.
        for (size_t i = 1; i < dist.size(); ++i) {
            shortest = std::min(shortest, dist[i] - dist[i - 1]);
            longest = std::max(longest, dist[i] - dist[i - 1]);
        }
        EXPECT_LE(longest, c.spacing * 1.001f);
        // Steps are even along the arc, but the distances are measured along chords, and a chord
        // across a bend is shorter than one on a straight stretch. The allowed ratio therefore
        // includes the shortfall: 1.0076 at spacing 0.1.
        EXPECT_LE(longest / shortest, 1.005f + c.ChordShortfall());
    }
}

TEST(BezierPathSampling, CurvePassesThroughEveryAnchorAndClosedPathsEndAtTheirStart) {
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const BezierPath path(c.curve, c.spacing);
        for (int a = 0; a < c.curve.NumAnchors(); ++a) {
            const V anchor = c.curve.Anchor(a);
            // An anchor between two vertices is cut off by the chord that passes it, so the path
            // may miss it by up to the sagitta.
            EXPECT_LT(glm::length(path.GetClosestPointOnPath(anchor) - anchor), c.Sagitta()) << "anchor " << a;
        }
        // The first and last vertices must equal the anchors exactly, with no tolerance. A closed
        // path repeats its first anchor as its last vertex, so its length includes the closing
        // edge.
        EXPECT_EQ(path.GetPoint(0), c.curve.Anchor(0));
        const V last = path.GetPoint(path.NumPoints() - 1);
        EXPECT_EQ(last, c.curve.IsClosed() ? c.curve.Anchor(0) : c.curve.Anchor(c.curve.NumAnchors() - 1));
    }
}

// --- length -----------------------------------------------------------------------------------

TEST(BezierPathLength, StraightAndRoundPaths) {
    struct Case {
        const char* name;
        BezierPath path;
        float expected;
        float relativeTolerance;
    };
    // Tolerances are shares of the expected length: 5e-4 of the circle's 18.85 allows about 0.009.
    // The rings are looser because their handles are derived from the anchors and only approximate
    // a circle. The diagonal covers (3, 4, 0), hence a length of 5.
    const Case cases[] = {
        {"two_anchors", Straight(10.0f), 10.0f, 1e-5f},
        {"collinear_uneven_anchors", BezierPath({V(0, 0, 0), V(2, 0, 0), V(10, 0, 0)}, false), 10.0f, 1e-5f},
        {"diagonal_in_space", BezierPath({V(1, 2, 3), V(4, 6, 3)}, false), 5.0f, 1e-5f},
        {"exact_circle_handles", BezierPath(Circle(3.0f)), 2 * kPi * 3.0f, 5e-4f},
        {"ring_of_16_anchors", BezierPath(RingAnchors(4.0f, 16, false), true), 2 * kPi * 4.0f, 2e-3f},
        {"ring_of_16_anchors_coarse", BezierPath(RingAnchors(4.0f, 16, false), true, 0.5f), 2 * kPi * 4.0f, 3e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.path.Length(), c.expected, c.expected * c.relativeTolerance);
    }
}

// --- end-of-path instructions -----------------------------------------------------------------

TEST(BezierPathInstruction, DistancesAtAndBeyondTheEnds) {
    const BezierPath path = Straight(10.0f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Instr instruction;
        float distance;
        float expectedX;
    };
    // On a length of 10, Loop wraps into 0 to 10 with the end mapped to the start: 25 gives 5 and
    // -21 gives 9. Reverse walks there and back with a period of 20: 33 becomes 13, then 20 - 13 =
    // 7. An infinite distance has no remainder, so both answer with the start, while Stop clamps
    // it to the nearer end.
    const Case cases[] = {
        {Instr::Stop, -1, 0},           {Instr::Stop, 0, 0},      {Instr::Stop, 4.25f, 4.25f},
        {Instr::Stop, 10, 10},          {Instr::Stop, 12, 10},    {Instr::Stop, 1e6f, 10},
        {Instr::Stop, inf, 10},         {Instr::Stop, -inf, 0},   {Instr::Loop, 4.25f, 4.25f},
        {Instr::Loop, 10, 0},           {Instr::Loop, 12, 2},     {Instr::Loop, 25, 5},
        {Instr::Loop, -1, 9},           {Instr::Loop, -21, 9},    {Instr::Loop, inf, 0},
        {Instr::Reverse, 4.25f, 4.25f}, {Instr::Reverse, 10, 10}, {Instr::Reverse, 12, 8},
        {Instr::Reverse, 20, 0},        {Instr::Reverse, 21, 1},  {Instr::Reverse, 33, 7},
        {Instr::Reverse, -1, 1},        {Instr::Reverse, -12, 8}, {Instr::Reverse, inf, 0},
    };
    for (const Case& c : cases) {
        const V p = path.GetPointAtDistance(c.distance, c.instruction);
        EXPECT_NEAR(p.x, c.expectedX, 1e-4f) << "instruction " << int(c.instruction) << " distance " << c.distance;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    // NaN compares false with everything and so slips past a plain clamp; the rule is that it
    // yields the start under every instruction.
    for (Instr instruction : {Instr::Loop, Instr::Reverse, Instr::Stop})
        EXPECT_EQ(path.GetPointAtDistance(std::nanf(""), instruction), V(0, 0, 0));
}

TEST(BezierPathInstruction, StopHoldsExactlyTheEndVertexAndNeverPassesIt) {
    const BezierPath paths[] = {
        Straight(10.0f),
        BezierPath({V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)}, false),
        BezierPath({V(0, 0, 0), V(4, 1.5f, 1), V(8, -0.5f, 0), V(12, 2, 3)}, false, 0.37f),
    };
    for (const BezierPath& path : paths) {
        const V first = path.GetPoint(0);
        const V last = path.GetPoint(path.NumPoints() - 1);
        const float length = path.Length();
        for (float over : {0.0f, 1e-6f, 0.01f, 0.5f, 3.0f, 1000.0f}) {
            // Compared with exact equality, because a figure halted at the end must not sit a
            // rounding error away from the last vertex.
            EXPECT_EQ(path.GetPointAtDistance(length + over, Instr::Stop), last) << "over " << over;
            EXPECT_EQ(path.GetPointAtDistance(-over, Instr::Stop), first) << "under " << over;
        }
        // Approaching the end, a figure's distance to the end point only shrinks.
        float previousGap = std::numeric_limits<float>::infinity();
        for (int k = 0; k <= 100; ++k) {
            // Runs from one unit before the end to one unit past it in steps of 0.02. The end is
            // reached at k = 50, after which the gap must stay where it is.
            const float d = length - 1.0f + k * 0.02f;
            const float gap = glm::length(path.GetPointAtDistance(d, Instr::Stop) - last);
            EXPECT_LE(gap, previousGap + 1e-6f) << "at distance " << d;
            previousGap = gap;
        }
    }
}

TEST(BezierPathInstruction, ClosedPathLoopsBackToItsStart) {
    const BezierPath path(Circle(3.0f));
    const float length = path.Length();
    ExpectNear(path.GetPointAtDistance(length, Instr::Loop), V(3, 0, 0), 1e-4f, "loop at the length");
    // Loop answers with the first vertex and Stop with the last. On a closed path these are the
    // same place, so both give (3, 0, 0).
    ExpectNear(path.GetPointAtDistance(length, Instr::Stop), V(3, 0, 0), 1e-4f, "stop at the length");
    // Wrapping 1.25 lengths leaves 0.25, so both calls must land on the same quarter point.
    ExpectNear(path.GetPointAtDistance(length * 1.25f, Instr::Loop), path.GetPointAtDistance(length * 0.25f), 1e-4f,
               "a quarter past the end");
}

// --- share of the length ----------------------------------------------------------------------

TEST(BezierPathTime, ShareOfLengthOnAStraightPath) {
    const BezierPath path = Straight(10.0f);
    struct Case {
        float t;
        Instr instruction;
        float expectedX;
    };
    // Time is a share of the length and follows the same end rules as distance. Under Reverse,
    // 1.25 means 12.5, which folds to 20 - 12.5 = 7.5; under Loop it wraps to 2.5.
    const Case cases[] = {
        {0.0f, Instr::Loop, 0},        {0.5f, Instr::Loop, 5},      {0.25f, Instr::Stop, 2.5f},
        {1.25f, Instr::Loop, 2.5f},    {-0.25f, Instr::Loop, 7.5f}, {1.0f, Instr::Loop, 0},
        {1.25f, Instr::Reverse, 7.5f}, {2.5f, Instr::Reverse, 5},   {1.0f, Instr::Stop, 10},
        {1.25f, Instr::Stop, 10},      {-0.5f, Instr::Stop, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(path.GetPointAtTime(c.t, c.instruction).x, c.expectedX, 1e-4f)
            << "t " << c.t << " instruction " << int(c.instruction);
}

TEST(BezierPathTime, ShareOfLengthFollowsArcLengthOnACircle) {
    const float r = 3.0f;
    const BezierPath path(Circle(r));
    for (float t : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.77f, 0.95f}) {
        // Equal shares of the length cover equal angles on a circle. At t = 0.25 the point is (0,
        // 0, 3) and the direction (-1, 0, 0). A path that was even in the Bezier parameter instead
        // of in arc length would drift from these between the anchors.
        const float a = 2 * kPi * t;
        ExpectNear(path.GetPointAtTime(t), V(r * std::cos(a), 0, r * std::sin(a)), 0.01f, "t " + std::to_string(t));
        ExpectNear(path.GetDirectionAtTime(t), V(-std::sin(a), 0, std::cos(a)), 0.01f,
                   "direction t " + std::to_string(t));
    }
}

// --- editing local points ---------------------------------------------------------------------

class BezierPathEdit : public ::testing::Test {
protected:
    // Rises and falls along +x from 0 to 15; flattened it is a straight road of length 15.
    BezierPath hills{{V(0, 0, 0), V(5, 2, 0), V(10, -1, 0), V(15, 3, 0)}, false};
    // Separates local from world heights: a local height of 0.035 must be read back as 1.035
    // through the world queries.
    const float lift = 1.0f;

    void SetUp() override { hills.SetTransform(glm::translate(glm::mat4(1.0f), V(0, lift, 0))); }
};

TEST_F(BezierPathEdit, WritingHeightsRebuildsDistancesAndWorldData) {
    const int count = hills.NumPoints();
    // Shows that the hills really add length before they are flattened; without this, the later
    // length of 15 would prove nothing.
    ASSERT_GT(hills.Length(), 16.0f);
    hills.SetLocalHeights(0.035f);

    // Flattening overwrites heights in place and does not sample the curve again, so the vertex
    // count must hold.
    ASSERT_EQ(hills.NumPoints(), count);
    for (const V& p : hills.LocalPoints()) EXPECT_EQ(p.y, 0.035f);
    EXPECT_NEAR(hills.Length(), 15.0f, 1e-3f);
    for (float d : {0.0f, 2.5f, 7.3f, 11.0f, 15.0f}) {
        const V p = hills.GetPointAtDistance(d, Instr::Stop);
        EXPECT_NEAR(p.x, d, 2e-3f) << "distance " << d;
        EXPECT_NEAR(p.y, 0.035f + lift, 1e-5f) << "distance " << d;
        // The path's own rotation has its normal as up, and on this ground that normal lies
        // sideways. The 90 degree roll about z turns the path's -x into the figure's up, which
        // makes the figure stand upright.
        const glm::quat figure = hills.GetRotationAtDistance(d, Instr::Stop) * EulerDegreesZXY(0, 0, 90);
        ExpectNear(figure * V(0, 1, 0), V(0, 1, 0), 1e-4f, "upright after flattening");
    }
}

TEST_F(BezierPathEdit, MovingOnePointChangesTheLength) {
    hills.SetLocalHeights(0.0f);
    const int last = hills.NumPoints() - 1;
    // Only the last vertex moves, straight on by 5, so the last edge alone grows and the total
    // goes from 15 to 20. Later queries must use the rebuilt distances, or Stop would still clamp
    // at 15.
    hills.SetLocalPoint(last, hills.LocalPoints()[static_cast<size_t>(last)] + V(5, 0, 0));
    EXPECT_NEAR(hills.Length(), 20.0f, 1e-3f);
    ExpectNear(hills.GetPointAtDistance(100.0f, Instr::Stop), V(20, lift, 0), 1e-4f, "new end");
}

TEST_F(BezierPathEdit, ResamplingDropsEditsAndBadIndexesChangeNothing) {
    hills.SetLocalHeights(0.0f);
    {
        // The capture covers only the two bad calls, one index just past the last vertex and one
        // below zero. Each must log one line, and the length check after the block shows that no
        // point moved.
        LogCapture log;
        hills.SetLocalPoint(hills.NumPoints(), V(99, 99, 99));
        hills.SetLocalPoint(-1, V(99, 99, 99));
        EXPECT_EQ(log.Lines().size(), 2u);
    }
    EXPECT_NEAR(hills.Length(), 15.0f, 1e-3f);
    // A new spacing samples the authored curve again, which discards the flattened heights. The
    // last anchor is at height 3, so the highest point must rise above 2 again.
    hills.SetSpacing(0.2f);
    float highest = -1.0f;
    for (const V& p : hills.LocalPoints()) highest = std::max(highest, p.y);
    EXPECT_GT(highest, 2.0f);
    EXPECT_GT(hills.Length(), 16.0f);
}

// --- rotation ---------------------------------------------------------------------------------

TEST(BezierPathEuler, AppliesZThenXThenY) {
    struct Case {
        V angles;  // x, y, z in degrees
        V input;
        V expected;
    };
    // The cases with two angles fix the order. For (90, 90, 0) applied to +z, turning about x
    // first gives (0, -1, 0), which the y turn leaves alone; turning about y first would give (1,
    // 0, 0).
    const Case cases[] = {
        {V(0, 90, 0), V(0, 0, 1), V(1, 0, 0)},    {V(90, 0, 0), V(0, 0, 1), V(0, -1, 0)},
        {V(0, 0, 90), V(1, 0, 0), V(0, 1, 0)},    {V(90, 90, 0), V(0, 0, 1), V(0, -1, 0)},
        {V(0, 90, 90), V(1, 0, 0), V(0, 1, 0)},   {V(90, 0, 90), V(1, 0, 0), V(0, 0, 1)},
        {V(180, 0, 90), V(0, 1, 0), V(-1, 0, 0)}, {V(180, 0, 90), V(0, 0, 1), V(0, 0, -1)},
    };
    for (const Case& c : cases) {
        const glm::quat q = EulerDegreesZXY(c.angles.x, c.angles.y, c.angles.z);
        ExpectNear(q * c.input, c.expected, 1e-5f,
                   "angles " + std::to_string(c.angles.x) + " " + std::to_string(c.angles.y) + " " +
                       std::to_string(c.angles.z));
    }
}

struct RotationCase {
    const char* name;
    BezierPath path;
    bool flat;  // the path lies in its ground plane, so figures stand exactly along its up
};

std::vector<RotationCase> RotationCases() {
    const std::vector<V> sCurve = {V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)};
    std::vector<RotationCase> cases = {
        {"s_curve", BezierPath(sCurve, false), true},
        {"along_minus_x", BezierPath({V(4, 0, 1), V(-6, 0, 1)}, false), true},
        {"diagonal", BezierPath({V(0, 0, 0), V(-3, 0, -4)}, false), true},
        {"ring_counter_clockwise", BezierPath(RingAnchors(3, 8, false), true), true},
        {"ring_clockwise", BezierPath(RingAnchors(3, 8, true), true), true},
        {"hills", BezierPath({V(0, 0, 0), V(4, 1.5f, 1), V(8, -0.5f, 0), V(12, 2, 3)}, false), false},
        {"placed_turned_and_scaled", BezierPath(sCurve, false), true},
        {"mirrored", BezierPath(sCurve, false), true},
        {"tilted_ground", BezierPath({V(0, 0, 0), V(6, 0, 0)}, false), true},
    };
    // These indexes refer to positions in the list above, so a case inserted before them shifts
    // the transforms onto the wrong paths.
    cases[6].path.SetTransform(V(5, 0, -3), glm::angleAxis(glm::radians(90.0f), V(0, 1, 0)), V(2, 2, 2));
    // A negative scale on one axis flips handedness, which no rotation can express, so the path
    // has to build a proper rotation for its frame from the mirrored points.
    cases[7].path.SetTransform(glm::scale(glm::mat4(1.0f), V(-1, 1, 1)));
    // The path runs along the tilt axis, so its points stay put and only its ground up leans, to
    // (0, 0.866, 0.5).
    cases[8].path.SetTransform(V(0, 0, 0), glm::angleAxis(glm::radians(30.0f), V(1, 0, 0)), V(1, 1, 1));
    return cases;
}

TEST(BezierPathRotation, FiguresFaceTheirWayAndStandUpright) {
    for (const RotationCase& c : RotationCases()) {
        const BezierPath& path = c.path;
        // Up is taken from the placed ground and not from world y, so the tilted case is judged
        // against its own plane.
        const V groundUp = glm::normalize(glm::mat3(path.Transform()) * V(0, 1, 0));
        for (bool normalDirection : {true, false}) {
            // A half turn about x reverses the figure's forward but leaves the path's -x alone.
            // Since -x becomes the figure's up after the roll, walking backwards keeps the figure
            // upright.
            const float a = normalDirection ? 0.0f : 180.0f;
            for (float share : {0.1f, 0.3f, 0.5f, 0.72f, 0.9f}) {
                SCOPED_TRACE(std::string(c.name) + (normalDirection ? " forward" : " reverse") + " at " +
                             std::to_string(share));
                const float d = share * path.Length();
                const float h = 0.01f;
                // Estimates the walking direction from two points 0.02 apart, independently of the
                // path's stored directions. The shares stay between 0.1 and 0.9 so that Stop
                // clamps neither point.
                const V ahead =
                    path.GetPointAtDistance(d + h, Instr::Stop) - path.GetPointAtDistance(d - h, Instr::Stop);
                const V walk = glm::normalize(ahead) * (normalDirection ? 1.0f : -1.0f);
                const glm::quat figure = path.GetRotationAtDistance(d, Instr::Stop) * EulerDegreesZXY(a, 0, 90);
                const V forward = figure * V(0, 0, 1);
                const V up = figure * V(0, 1, 0);
                const V side = figure * V(1, 0, 0);

                // A dot product of 0.9995 allows about 1.8 degrees between facing and walking
                // direction, which leaves room for the change of direction between vertices on a
                // bend.
                EXPECT_GT(glm::dot(forward, walk), 0.9995f);
                EXPECT_NEAR(glm::dot(up, forward), 0.0f, 1e-4f);
                EXPECT_GT(glm::dot(up, groundUp), 0.0f);
                // The figure's x, along which enemies keep their lane, lies across the road.
                EXPECT_NEAR(glm::dot(side, groundUp), 0.0f, 1e-4f);
                // Looser than the check against the ground, because walk is an estimate from
                // nearby points while the ground up is known directly.
                EXPECT_NEAR(glm::dot(side, walk), 0.0f, 2e-2f);
                if (c.flat) ExpectNear(up, groundUp, 1e-3f, "figure up");
            }
        }
    }
}

// Checks the raw frame, without the figure correction used in the test above. Code that places
// figures relies on this convention: local z is the tangent and local y the normal.
TEST(BezierPathRotation, PathRotationLooksAlongTheTangentWithTheNormalAsUp) {
    for (const RotationCase& c : RotationCases()) {
        SCOPED_TRACE(c.name);
        for (float share : {0.0f, 0.33f, 0.8f, 1.0f}) {
            const float d = share * c.path.Length();
            const glm::quat q = c.path.GetRotationAtDistance(d, Instr::Stop);
            ExpectNear(q * V(0, 0, 1), c.path.GetDirectionAtDistance(d, Instr::Stop), 1e-4f, "forward");
            ExpectNear(q * V(0, 1, 0), c.path.GetNormalAtDistance(d, Instr::Stop), 1e-4f, "up");
            EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        }
    }
}

// --- closest point ----------------------------------------------------------------------------

TEST(BezierPathClosest, NearestPlaceOnStraightAndRoundPaths) {
    const BezierPath straight = Straight(10.0f);
    BezierPath turned = Straight(10.0f);  // runs from (0, 0, 5) to (0, 0, -5)
    turned.SetTransform(V(0, 0, 5), glm::angleAxis(glm::radians(90.0f), V(0, 1, 0)), V(1, 1, 1));
    const float r = 3.0f;
    const BezierPath circle(Circle(r));
    // Distance along the circle is radius times angle, so the queries at 1 and 4 radians expect 3
    // and 12 whether they lie outside or inside the ring.
    auto onCircle = [](float radius, float angle) { return V(radius * std::cos(angle), 0, radius * std::sin(angle)); };
    struct Case {
        const char* name;
        const BezierPath* path;
        V query;
        float expectedDistance;
        V expectedPoint;
        float tolerance;
    };
    // Queries beyond an open end clamp to that end. In the placed case the quarter turn sends +x
    // to -z, so the world origin is 5 units along the path from its start at z = 5.
    const Case cases[] = {
        {"beside", &straight, V(5, 0, 3), 5.0f, V(5, 0, 0), 1e-4f},
        {"above", &straight, V(3.3f, 2, 0), 3.3f, V(3.3f, 0, 0), 1e-4f},
        {"before_start", &straight, V(-2, 0, 1), 0.0f, V(0, 0, 0), 1e-4f},
        {"past_end", &straight, V(14, 0, -1), 10.0f, V(10, 0, 0), 1e-4f},
        {"world_placed", &turned, V(1, 0, 0), 5.0f, V(0, 0, 0), 1e-4f},
        {"outside_circle", &circle, onCircle(6, 1.0f), r * 1.0f, onCircle(r, 1.0f), 1e-2f},
        {"inside_circle", &circle, onCircle(2.5f, 4.0f), r * 4.0f, onCircle(r, 4.0f), 1e-2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.path->GetClosestDistanceAlongPath(c.query), c.expectedDistance, c.tolerance);
        ExpectNear(c.path->GetClosestPointOnPath(c.query), c.expectedPoint, c.tolerance, "closest point");
    }
}

TEST(BezierPathClosest, PointsOnThePathFindTheirOwnDistance) {
    const BezierPath path({V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)}, false);
    for (int k = 0; k <= 40; ++k) {
        const float d = path.Length() * k / 40.0f;
        // A round trip: turning a distance into a point and searching for that point must return
        // the same distance, and the same share of the length on the next line.
        EXPECT_NEAR(path.GetClosestDistanceAlongPath(path.GetPointAtDistance(d, Instr::Stop)), d, 1e-3f);
        EXPECT_NEAR(path.GetClosestTimeOnPath(path.GetPointAtDistance(d, Instr::Stop)), k / 40.0f, 1e-4f);
    }
}

// --- world placement --------------------------------------------------------------------------

TEST(BezierPathTransform, PointsRotationsAndLengthFollowThePlacement) {
    const std::vector<V> anchors = {V(0, 0, 0), V(3, 0, 2), V(0, 0, 5), V(3, 0, 8)};
    const BezierPath local(anchors, false);
    BezierPath placed(anchors, false);
    const glm::quat turn = glm::angleAxis(glm::radians(60.0f), glm::normalize(V(0, 1, 0.3f)));
    // The scale is the same on all axes, so every distance grows by the same factor of 2 and a
    // local distance d corresponds to 2 * d on the placed path.
    placed.SetTransform(V(4, 1, -2), turn, V(2, 2, 2));
    const glm::mat4 m = placed.Transform();

    EXPECT_NEAR(placed.Length(), 2.0f * local.Length(), 1e-3f);
    for (int i = 0; i < placed.NumPoints(); i += 7)
        ExpectNear(placed.GetPoint(i), V(m * glm::vec4(placed.LocalPoints()[static_cast<size_t>(i)], 1)), 1e-4f,
                   "vertex");
    for (float share : {0.0f, 0.2f, 0.61f, 1.0f}) {
        const float d = share * local.Length();
        ExpectNear(placed.GetPointAtDistance(2 * d, Instr::Stop),
                   V(m * glm::vec4(local.GetPointAtDistance(d, Instr::Stop), 1)), 1e-3f, "point");
        // An even scale does not turn directions, so the placed rotation is the turn applied after
        // the local one.
        const glm::quat expected = turn * local.GetRotationAtDistance(d, Instr::Stop);
        const glm::quat actual = placed.GetRotationAtDistance(2 * d, Instr::Stop);
        // Compares rotated axes and not the quaternions themselves, since q and -q describe the
        // same rotation.
        ExpectNear(actual * V(0, 0, 1), expected * V(0, 0, 1), 1e-3f, "forward");
        ExpectNear(actual * V(0, 1, 0), expected * V(0, 1, 0), 1e-3f, "up");
    }
    BezierPath same(anchors, false);
    same.SetTransform(m);
    // Passing the composed matrix must give exactly the same path as passing position, rotation
    // and scale.
    EXPECT_EQ(same.GetPointAtDistance(3.0f), placed.GetPointAtDistance(3.0f));
}

// --- degenerate input -------------------------------------------------------------------------

TEST(BezierPathDegenerate, MissingOrCollapsedCurvesAnswerSafely) {
    struct Case {
        const char* name;
        BezierPath path;
        int expectedPoints;
        V expectedPoint;
    };
    std::vector<Case> cases;
    cases.push_back({"default", BezierPath(), 0, V(0, 0, 0)});
    cases.push_back({"one_anchor", BezierPath({V(1, 2, 3)}, false), 0, V(0, 0, 0)});
    // Two equal anchors still give two vertices, but with zero length between them, so queries
    // must return that point without dividing by the length.
    cases.push_back({"same_anchor_twice", BezierPath({V(1, 2, 3), V(1, 2, 3)}, false), 2, V(1, 2, 3)});
    {
        // An open curve needs 3n + 1 control points, such as 4 or 7. Five fit no number of
        // segments, so the curve is refused with a log line and the path stays empty.
        LogCapture log;
        cases.push_back({"bad_control_count",
                         BezierPath(BezierCurve::FromControlPoints(
                             {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)}, false)),
                         0, V(0, 0, 0)});
        EXPECT_TRUE(log.ContainsSubstring("5 control points"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path.NumPoints(), c.expectedPoints);
        EXPECT_EQ(c.path.HasVertexData(), c.expectedPoints > 0);
        EXPECT_EQ(c.path.Length(), 0.0f);
        for (Instr instruction : {Instr::Loop, Instr::Reverse, Instr::Stop}) {
            // A distance of 3 cannot be wrapped into a length of 0, so each instruction has to
            // settle on the fixed point before any division or remainder.
            EXPECT_EQ(c.path.GetPointAtDistance(3.0f, instruction), c.expectedPoint);
            EXPECT_EQ(c.path.GetPointAtTime(0.5f, instruction), c.expectedPoint);
            const glm::quat q = c.path.GetRotationAtDistance(3.0f, instruction);
            // Even a path without vertices must return a unit quaternion, because a zero or NaN
            // rotation would spread into whatever is placed with it.
            EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        }
        EXPECT_EQ(c.path.GetClosestDistanceAlongPath(V(5, 5, 5)), 0.0f);
    }
}

TEST(BezierPathDegenerate, VerticalStretchesKeepAFiniteFrame) {
    // On a vertical stretch the direction is parallel to the usual up axis, so their cross product
    // is zero and cannot supply a normal. The first path is vertical throughout; the second enters
    // and leaves such a stretch.
    const BezierPath paths[] = {
        BezierPath({V(0, 0, 0), V(0, 5, 0)}, false),
        BezierPath({V(0, 0, 0), V(2, 0, 0), V(2, 4, 0), V(4, 4, 0)}, false),
    };
    for (const BezierPath& path : paths) {
        for (int k = 0; k <= 20; ++k) {
            const float d = path.Length() * k / 20.0f;
            const glm::quat q = path.GetRotationAtDistance(d, Instr::Stop);
            EXPECT_NEAR(glm::length(q), 1.0f, 1e-4f);
            // Unit length alone would accept an arbitrary fallback rotation, so forward must also
            // still match the path's direction.
            EXPECT_NEAR(glm::dot(q * V(0, 0, 1), path.GetDirectionAtDistance(d, Instr::Stop)), 1.0f, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace tt

#include "platform/engine/engine.h"
#include "platform/path/path_component.h"
#include "tests/support/process.h"

namespace tt {
namespace {

TEST(BezierPathComponentTest, PathFollowsItsObjectWhenTheObjectMoves) {
    // Declared first so that the process outlives every use of the object and its component in
    // this test.
    ProcessScope process;
    GameObject* go = GameObject::CreateLive("path");
    auto* p = go->AddComponent<BezierPathComponent>();
    p->SetAnchors({{0, 0, 0}, {0, 0, 10}});
    EXPECT_NEAR(p->path().GetPointAtDistance(5.0f, EndOfPathInstruction::Stop).z, 5.0f, 1e-3);
    // Nothing tells the component about the move, so the next call to path() has to deliver the
    // new placement by itself. The x of 3 shows the shift, and the unchanged z of 5 shows that the
    // distance along the path is unaffected.
    go->transform()->set_position({3, 0, 0});
    const glm::vec3 moved = p->path().GetPointAtDistance(5.0f, EndOfPathInstruction::Stop);
    EXPECT_NEAR(moved.x, 3.0f, 1e-3);
    EXPECT_NEAR(moved.z, 5.0f, 1e-3);
}

}  // namespace
}  // namespace tt
