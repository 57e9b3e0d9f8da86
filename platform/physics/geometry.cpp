/*
 * Turns a local shape and a pose into one world form (centre, unit axes, sizes) and answers
 * bounds, overlap and ray queries from that form alone. The overlap tests compare with <= so that
 * touching counts, and those against a box first move the other shape into the box's own axes,
 * where it is axis-aligned. The ray tests rely on a unit direction, because their results are
 * distances along it. Nothing is kept between calls, so the one order that matters is placing a
 * shape before testing it.
 */
#include "platform/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tt::physics {
namespace {

// Compared with squared lengths as well as with single direction components; as a squared length
// it stands for a length of 1e-6.
constexpr float kParallel = 1e-12f;

float MaxComponent(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The owner's rotation as the three turned unit axes (the columns of its matrix). Rotations
// that are not unit length (worn down by repeated products) are normalised; a zero rotation
// counts as none.
struct Axes {
    glm::vec3 axis[3];
};

Axes AxesOf(glm::quat q) {
    const float lengthSq = glm::dot(q, q);
    // The comparison is negated so that a NaN length also ends up as no rotation.
    if (!(lengthSq > 1e-12f)) q = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    else if (std::abs(lengthSq - 1.0f) > 1e-6f) q = q * (1.0f / std::sqrt(lengthSq));
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    // A quarter turn about y has w = y = 0.7071, so yy = wy = 1: axis[0] becomes (0, 0, -1) and
    // axis[2] becomes (1, 0, 0).
    return {{{1.0f - (yy + zz), xy + wz, xz - wy},
             {xy - wz, 1.0f - (xx + zz), yz + wx},
             {xz + wy, yz - wx, 1.0f - (xx + yy)}}};
}

// The local centre offset scaled with sign, then turned.
glm::vec3 TurnedOffset(glm::vec3 localCenter, const Axes& axes, glm::vec3 scale) {
    // The sign matters here, unlike for sizes: a centre of (1, 0, 0) under an x scale of -2 lands
    // 2 units against axis[0].
    const glm::vec3 c = localCenter * scale;
    return axes.axis[0] * c.x + axes.axis[1] * c.y + axes.axis[2] * c.z;
}

// Leaves the sizes at zero for the caller to fill in.
WorldShape Placed(ShapeKind kind, glm::vec3 center, const Axes& axes) {
    WorldShape out;
    out.kind = kind;
    out.center = center;
    for (int i = 0; i < 3; ++i) out.axis[i] = axes.axis[i];
    return out;
}

WorldShape PlaceSphere(const Sphere& s, glm::vec3 center, const Axes& axes, glm::vec3 scale) {
    WorldShape out = Placed(ShapeKind::Sphere, center, axes);
    out.radius = std::abs(s.radius) * MaxComponent(glm::abs(scale));
    return out;
}

WorldShape PlaceBox(const Box& b, glm::vec3 center, const Axes& axes, glm::vec3 scale) {
    WorldShape out = Placed(ShapeKind::Box, center, axes);
    // Half extents must not be negative for the tests below, hence the absolute values: size (2,
    // 4, 6) with scale (1, -1, 0.5) gives (1, 2, 1.5).
    out.half = 0.5f * glm::abs(b.size) * glm::abs(scale);
    return out;
}

// axis[0] is the long axis; the other two follow it in cyclic order.
WorldShape PlaceCapsule(const Capsule& c, glm::vec3 center, const Axes& axes, glm::vec3 scale) {
    WorldShape out = Placed(ShapeKind::Capsule, center, axes);
    // The direction is used as an index below, so it is forced into 0..2.
    const int d = std::clamp(c.direction, 0, 2);
    const glm::vec3 s = glm::abs(scale);
    out.radius = std::abs(c.radius) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
    const float height = std::abs(c.height) * s[d];
    // Radius 0.5 and height 2 leave a half segment of 0.5. Height 0.8 would give -0.1, which
    // becomes 0: a capsule shorter than its own caps is a sphere.
    out.halfSegment = std::max(0.0f, 0.5f * height - out.radius);
    for (int i = 0; i < 3; ++i) out.axis[i] = axes.axis[(d + i) % 3];
    return out;
}

glm::vec3 SegmentStart(const WorldShape& c) { return c.center - c.axis[0] * c.halfSegment; }
glm::vec3 SegmentEnd(const WorldShape& c) { return c.center + c.axis[0] * c.halfSegment; }

float DistanceSq(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float lengthSq = glm::dot(ab, ab);
    // A segment without length is a point, and dividing by its squared length would fail.
    if (lengthSq <= kParallel) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return a + ab * t;
}

// Finds the nearest points p1 + d1*s and p2 + d2*t: s from the two infinite lines, clamped, then t
// from s. If t falls outside its segment it is clamped and s is computed again for that end.
float SegmentSegmentDistanceSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kParallel && e <= kParallel) return glm::dot(r, r);
    if (a <= kParallel) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kParallel) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments give a zero denominator, or a slightly negative one after
            // rounding. Any s is then as good a start as another, as the steps for t correct it.
            s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                // From (0,0,0)-(2,0,0) to (1,3,0)-(1,1,0), s is 0.5 and t comes out as 1.5. It is
                // clamped to 1, s stays 0.5 and the squared distance is 1.
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return DistanceSq(p1 + d1 * s, p2 + d2 * t);
}

// The axes are orthonormal, so three dot products undo the rotation and lengths are kept.
glm::vec3 ToBoxLocal(const WorldShape& box, glm::vec3 p) {
    const glm::vec3 d = p - box.center;
    return {glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
}

glm::vec3 DirectionToBoxLocal(const WorldShape& box, glm::vec3 v) {
    return {glm::dot(v, box.axis[0]), glm::dot(v, box.axis[1]), glm::dot(v, box.axis[2])};
}

// Measures how far the point lies beyond the faces on each axis; a point inside has no excess and
// gives 0.
[[gnu::always_inline]] inline float PointBoxDistanceSq(glm::vec3 local, glm::vec3 half) {
    const glm::vec3 excess = glm::max(glm::abs(local) - half, glm::vec3(0.0f));
    return glm::dot(excess, excess);
}

// Squared distance from the segment a + t*d, t in [0, 1], to the box [-half, half] (both in the
// box's axes). The distance is piecewise quadratic in t with breaks where a coordinate crosses a
// face plane, so the exact minimum is at a break, an end or a stationary point of one piece.
float SegmentBoxDistanceSq(glm::vec3 a, glm::vec3 d, glm::vec3 half) {
    // Upright figures in upright zones: a segment parallel to one box axis has a fixed offset on
    // the other two and an interval on that one.
    const float length = std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
    // Stays -1 for a segment of no length, which the branch below then treats as a point. The
    // threshold is relative to the segment's length, so a slight tilt left by rounding still
    // counts as parallel.
    int along = -1;
    int moving = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) > 1e-6f * length) {
            along = i;
            ++moving;
        }
    }
    if (moving <= 1) {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float lo = i == along ? std::min(a[i], a[i] + d[i]) : a[i];
            const float hi = i == along ? std::max(a[i], a[i] + d[i]) : a[i];
            // At most one of the two differences is positive. An interval from 2 to 5 against a
            // half extent of 1 leaves a gap of 1.
            const float gap = std::max({0.0f, lo - half[i], -half[i] - hi});
            sum += gap * gap;
        }
        return sum;
    }
    // Room for both ends and two face crossings on each of three axes.
    float breaks[8];
    int count = 0;
    breaks[count++] = 0.0f;
    breaks[count++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kParallel) continue;
        for (float face : {-half[i], half[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t > 0.0f && t < 1.0f) breaks[count++] = t;
        }
    }
    for (int k = 1; k < count; ++k) {  // at most eight values: insertion sort
        const float t = breaks[k];
        int j = k;
        for (; j > 0 && breaks[j - 1] > t; --j) breaks[j] = breaks[j - 1];
        breaks[j] = t;
    }
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < count; ++k) best = std::min(best, PointBoxDistanceSq(a + d * breaks[k], half));
    for (int k = 0; k + 1 < count; ++k) {
        const float t0 = breaks[k];
        const float t1 = breaks[k + 1];
        // No coordinate crosses a face between neighbouring breaks, so the midpoint tells which
        // axes lie outside for the whole piece.
        const float mid = 0.5f * (t0 + t1);
        float quadratic = 0.0f;
        float linear = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float x = a[i] + d[i] * mid;
            if (x > half[i] || x < -half[i]) {
                // With the offset from the face at t = 0, this axis adds (offset + d*t)^2 to the
                // squared distance; its t^2 and t coefficients are summed here.
                const float offset = x > half[i] ? a[i] - half[i] : a[i] + half[i];
                quadratic += d[i] * d[i];
                linear += 2.0f * d[i] * offset;
            }
        }
        // The distance is constant on this piece, so its ends, already measured, cover it.
        if (quadratic <= 0.0f) continue;
        // The bottom of the parabola. With a = (1, 2, 0), d = (1, -1, 0) and half extents of 1,
        // the excess is (t, 1 - t): quadratic 2, linear -2, so t = 0.5 and the squared distance is
        // 0.5, while both ends give 1.
        const float t = -linear / (2.0f * quadratic);
        if (t > t0 && t < t1) best = std::min(best, PointBoxDistanceSq(a + d * t, half));
    }
    return best;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    const float r = a.radius + b.radius;
    return DistanceSq(a.center, b.center) <= r * r;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
    return PointBoxDistanceSq(ToBoxLocal(box, s.center), box.half) <= s.radius * s.radius;
}

// The capsule's axis is a unit vector, so the nearest point of its segment is a clamped dot
// product away from its centre.
bool SphereCapsule(const WorldShape& s, const WorldShape& c) {
    const glm::vec3 d = s.center - c.center;
    const float along = std::clamp(glm::dot(d, c.axis[0]), -c.halfSegment, c.halfSegment);
    const glm::vec3 off = d - c.axis[0] * along;
    const float r = s.radius + c.radius;
    return glm::dot(off, off) <= r * r;
}

// Two capsules meet exactly when their inner segments come within the sum of the radii.
bool CapsuleCapsule(const WorldShape& a, const WorldShape& b) {
    const float r = a.radius + b.radius;
    return SegmentSegmentDistanceSq(SegmentStart(a), SegmentEnd(a), SegmentStart(b), SegmentEnd(b)) <= r * r;
}

// Cheap answers first: the capsule's bounding sphere misses the box, or an end sphere touches it.
bool BoxCapsule(const WorldShape& box, const WorldShape& c) {
    const float rr = c.radius * c.radius;
    const float reach = c.radius + c.halfSegment;
    const glm::vec3 center = ToBoxLocal(box, c.center);
    if (PointBoxDistanceSq(center, box.half) > reach * reach) return false;
    const glm::vec3 along = DirectionToBoxLocal(box, c.axis[0] * c.halfSegment);
    const glm::vec3 start = center - along;
    if (PointBoxDistanceSq(start, box.half) <= rr) return true;
    if (PointBoxDistanceSq(center + along, box.half) <= rr) return true;
    // The vector covers half the segment, so twice it leads from the start to the other end.
    return SegmentBoxDistanceSq(start, along * 2.0f, box.half) <= rr;
}

// Separating-axis test over the 15 axes of two boxes. The small bias on the rotation terms keeps
// near-parallel edge pairs from producing a false separating axis out of rounding noise.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    // It can only widen the projected extents, so any error it adds leans towards reporting an
    // overlap.
    constexpr float kBias = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::abs(r[i][j]) + kBias;
        }
    }
    const glm::vec3 t = DirectionToBoxLocal(a, b.center - a.center);
    for (int i = 0; i < 3; ++i) {
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        // For aligned boxes with half extents of 0.5, centres 1.2 apart on this axis exceed 0.5 +
        // 0.5 and prove a gap. One separating axis is enough to stop.
        if (std::abs(t[i]) > a.half[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        // The centre offset is known in a's axes; the rotation terms carry it over to b's axis j.
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + b.half[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            // The axis here is the cross product of a's axis i and b's axis j. It is not
            // normalised, which is harmless because the distance and both radii scale with its
            // length alike.
            const float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

// The quadratic's discriminant is taken as r^2 minus the squared distance from the centre to the
// ray's closest point, not as b^2 - c: far from the origin the latter loses all its digits.
bool RaySphere(const Ray& ray, glm::vec3 center, float radius, float maxDistance, RayShapeHit& hit) {
    const glm::vec3 m = ray.origin - center;
    // A start inside or on the surface is no hit; the steps below count on starting outside.
    if (glm::dot(m, m) <= radius * radius) return false;
    const float b = glm::dot(m, ray.direction);
    // The ray leads away from the centre, so from outside it cannot reach the sphere.
    if (b > 0.0f) return false;
    const glm::vec3 closest = m - ray.direction * b;
    const float disc = radius * radius - glm::dot(closest, closest);
    if (disc < 0.0f) return false;
    // The nearer of the two crossings: starting 5 units before the centre with radius 2 gives b =
    // -5, disc = 4 and t = 3. The lower bound absorbs rounding when the start almost touches.
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    hit.distance = t;
    const glm::vec3 outward = ray.origin + ray.direction * t - center;
    const float length = glm::length(outward);
    // With a zero radius the hit point can be the centre itself, which has no outward direction.
    hit.normal = length > 0.0f ? outward / length : -ray.direction;
    return true;
}

bool RayBox(const Ray& ray, const WorldShape& box, float maxDistance, RayShapeHit& hit) {
    const glm::vec3 o = ToBoxLocal(box, ray.origin);
    const glm::vec3 d = DirectionToBoxLocal(box, ray.direction);
    if (glm::all(glm::lessThanEqual(glm::abs(o), box.half))) return false;
    float tEnter = 0.0f;
    float tLeave = maxDistance;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray along the slab either misses it for good or is not limited by it, and must not be
        // divided by its near-zero component.
        if (std::abs(d[i]) <= kParallel) {
            if (std::abs(o[i]) > box.half[i]) return false;
            continue;
        }
        float t1 = (-box.half[i] - o[i]) / d[i];
        float t2 = (box.half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is inside the box only once it has entered all slabs, so the latest entry counts
        // and its axis gives the normal. From x = -3 along +x with half extent 1, it enters at 2
        // and leaves at 4.
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
        }
        tLeave = std::min(tLeave, t2);
        if (tEnter > tLeave) return false;
    }
    if (enterAxis < 0) return false;
    hit.distance = tEnter;
    hit.normal = box.axis[enterAxis] * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
    return true;
}

// The first entry into a capsule is the first entry into one of its parts (the side of the
// cylinder between the end circles, or one of the two end spheres), as the ray starts outside all.
bool RayCapsule(const Ray& ray, const WorldShape& c, float maxDistance, RayShapeHit& hit) {
    if (c.halfSegment <= 0.0f) return RaySphere(ray, c.center, c.radius, maxDistance, hit);
    const glm::vec3 p0 = SegmentStart(c);
    const glm::vec3 p1 = SegmentEnd(c);
    if (DistanceSq(ray.origin, ClosestOnSegment(ray.origin, p0, p1)) <= c.radius * c.radius) {
        return false;
    }
    bool found = false;
    float best = maxDistance;
    const glm::vec3 u = c.axis[0];
    const glm::vec3 m = ray.origin - p0;
    // Splits the ray into a part along the capsule's axis, measured from p0, and a part across it,
    // where the side is a plain circle.
    const float mu = glm::dot(m, u);
    const float du = glm::dot(ray.direction, u);
    const glm::vec3 mp = m - u * mu;
    const glm::vec3 dp = ray.direction - u * du;
    const float a = glm::dot(dp, dp);
    // A ray along the axis cannot enter through the side, so only the end spheres are left to
    // test.
    if (a > kParallel) {
        // Same stable form as for spheres, on the ray projected across the axis.
        const float tClosest = -glm::dot(mp, dp) / a;
        const glm::vec3 closest = mp + dp * tClosest;
        const float disc = c.radius * c.radius - glm::dot(closest, closest);
        if (disc >= 0.0f) {
            // The part across the axis is not unit length, so the half chord is divided by its
            // speed: disc 0.09 and a = 0.36 give 0.3 / 0.6 = 0.5.
            const float t = tClosest - std::sqrt(disc / a);
            const float along = mu + t * du;
            // The cylinder is endless up to here; an entry beyond either end circle is dropped and
            // left to the end spheres.
            if (t >= 0.0f && t <= best && along >= 0.0f && along <= 2.0f * c.halfSegment) {
                found = true;
                best = t;
                hit.distance = t;
                hit.normal = glm::normalize(mp + dp * t);
            }
        }
    }
    RayShapeHit cap;
    for (glm::vec3 end : {p0, p1}) {
        // The best distance so far limits the search. On a tie the earlier hit stays, but a first
        // hit at exactly maxDistance is still accepted.
        if (RaySphere(ray, end, c.radius, best, cap) && (!found || cap.distance < best)) {
            found = true;
            best = cap.distance;
            hit = cap;
        }
    }
    return found;
}

// Swapped forms, so that the table in OverlapFor can take its arguments in either order of kinds.
bool BoxSphere(const WorldShape& box, const WorldShape& s) { return SphereBox(s, box); }
bool CapsuleSphere(const WorldShape& c, const WorldShape& s) { return SphereCapsule(s, c); }
bool CapsuleBox(const WorldShape& c, const WorldShape& box) { return BoxCapsule(box, c); }

}  // namespace

WorldShape MakeWorldShape(const Shape& shape, glm::vec3 position, glm::quat rotation, glm::vec3 scale,
                          glm::vec3* centerOffset) {
    const Axes axes = AxesOf(rotation);
    const glm::vec3 localCenter = std::visit([](const auto& s) { return s.center; }, shape);
    const glm::vec3 offset = TurnedOffset(localCenter, axes, scale);
    if (centerOffset != nullptr) *centerOffset = offset;
    const glm::vec3 center = position + offset;
    // The case numbers must follow the order of the alternatives in Shape: get_if returns null for
    // any other alternative, and the result is dereferenced unchecked.
    switch (shape.index()) {
        case 0: return PlaceSphere(*std::get_if<Sphere>(&shape), center, axes, scale);
        case 1: return PlaceBox(*std::get_if<Box>(&shape), center, axes, scale);
        default: return PlaceCapsule(*std::get_if<Capsule>(&shape), center, axes, scale);
    }
}

glm::vec3 ExtentOf(const WorldShape& shape) {
    if (shape.kind == ShapeKind::Box) {
        // Each half edge adds its reach on each world axis: half extents of 1 turned 45 degrees
        // about y reach 1.414 in x and z, and 1 in y.
        return glm::abs(shape.axis[0]) * shape.half.x + glm::abs(shape.axis[1]) * shape.half.y +
               glm::abs(shape.axis[2]) * shape.half.z;
    }
    glm::vec3 extent(shape.radius);
    if (shape.kind == ShapeKind::Capsule) extent += glm::abs(shape.axis[0]) * shape.halfSegment;
    return extent;
}

Aabb BoundsOf(const WorldShape& shape) {
    const glm::vec3 extent = ExtentOf(shape);
    return {shape.center - extent, shape.center + extent};
}

OverlapTest OverlapFor(ShapeKind a, ShapeKind b) {
    // Rows are the first kind and columns the second, in the order of ShapeKind; a change to that
    // enum must be made here too.
    static constexpr OverlapTest kTests[3][3] = {{SphereSphere, SphereBox, SphereCapsule},
                                                 {BoxSphere, BoxBox, BoxCapsule},
                                                 {CapsuleSphere, CapsuleBox, CapsuleCapsule}};
    return kTests[int(a)][int(b)];
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    // Ordering the pair by kind leaves six cases instead of nine, and recurses once at most.
    if (a.kind > b.kind) return Overlap(b, a);
    switch (a.kind) {
        case ShapeKind::Sphere:
            if (b.kind == ShapeKind::Sphere) return SphereSphere(a, b);
            if (b.kind == ShapeKind::Box) return SphereBox(a, b);
            return SphereCapsule(a, b);
        case ShapeKind::Box:
            if (b.kind == ShapeKind::Box) return BoxBox(a, b);
            return BoxCapsule(a, b);
        case ShapeKind::Capsule: return CapsuleCapsule(a, b);
    }
    return false;
}

bool RayShape(const Ray& ray, const WorldShape& shape, float maxDistance, RayShapeHit& hit) {
    switch (shape.kind) {
        case ShapeKind::Sphere: return RaySphere(ray, shape.center, shape.radius, maxDistance, hit);
        case ShapeKind::Box: return RayBox(ray, shape, maxDistance, hit);
        case ShapeKind::Capsule: return RayCapsule(ray, shape, maxDistance, hit);
    }
    return false;
}

bool RayAabb(const Ray& ray, const glm::vec3& inverseDirection, const Aabb& box, float maxDistance) {
    // Starting at 0 lets a ray that begins inside the box pass, unlike in RayBox.
    float tEnter = 0.0f;
    float tLeave = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // Handled apart because an infinite inverse times a zero distance would give NaN.
        if (ray.direction[i] == 0.0f) {
            if (ray.origin[i] < box.min[i] || ray.origin[i] > box.max[i]) return false;
            continue;
        }
        float t1 = (box.min[i] - ray.origin[i]) * inverseDirection[i];
        float t2 = (box.max[i] - ray.origin[i]) * inverseDirection[i];
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tLeave = std::min(tLeave, t2);
        if (tEnter > tLeave) return false;
    }
    return true;
}

}  // namespace tt::physics
