/*
 * Builds vertex paths from a curve, bare points or another path, and answers distance queries on
 * them. A builder fills points and tangents first, then normals, which are derived from the
 * finished tangents, and then distances, which need only the points. A query folds a raw distance
 * into the path's range, turns it into a vertex index and fraction, and interpolates points,
 * tangents or normals from that pair. Vertices without a usable direction of their own borrow one
 * from nearby vertices.
 */
#include "platform/path/vertex_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/path/bezier_curve.h"

namespace tt {

namespace {

constexpr float kTinyLength = 1e-6f;
// Arc length is measured on a polyline this many times finer than the vertex spacing.
constexpr int kFineStepsPerSpacing = 8;
constexpr int kMinFineStepsPerSegment = 8;
constexpr int kMaxFineStepsPerSegment = 1 << 16;
// Keeps a tiny spacing on a long path from exhausting memory.
constexpr int kMaxIntervals = 1 << 20;

const glm::vec3 kLocalUp(0.0f, 1.0f, 0.0f);

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float f) { return a * (1.0f - f) + b * f; }

// Returns false and leaves `v` as it was when its length is at most 1e-6 or NaN, so callers can
// pick their own fallback.
bool Normalise(glm::vec3& v) {
    const float len = glm::length(v);
    if (!(len > kTinyLength)) return false;
    v /= len;
    return true;
}

// Any unit vector perpendicular to the unit vector `t`.
glm::vec3 AnyPerpendicular(const glm::vec3& t) {
    // The helper axis must not be nearly parallel to `t`, or the cross product would vanish. Once
    // |t.x| reaches 0.9, |t.z| is at most about 0.44, so z is a good choice there.
    glm::vec3 p = glm::cross(t, std::abs(t.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
    Normalise(p);
    return p;
}

// Tangents that could not be taken from the curve come from the neighbouring points; a run of
// coincident points keeps the last usable direction.
void FillTangents(const std::vector<glm::vec3>& p, std::vector<glm::vec3>& t, std::vector<bool>& valid, bool closed) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        if (valid[i]) continue;
        // On a closed list the last point repeats the first, so neighbours wrap past the
        // duplicate. With 5 points, both point 0 and point 4 use neighbours 3 and 1 and get the
        // same tangent.
        size_t prev = i > 0 ? i - 1 : (closed && n > 2 ? n - 2 : 0);
        size_t next = i + 1 < n ? i + 1 : (closed && n > 2 ? 1 : n - 1);
        t[i] = p[next] - p[prev];
        valid[i] = Normalise(t[i]);
    }
    // Invalid entries at the start take the first valid tangent; if there is none at all, every
    // tangent becomes +z.
    glm::vec3 last(0.0f, 0.0f, 1.0f);
    auto first = std::find(valid.begin(), valid.end(), true);
    if (first != valid.end()) last = t[static_cast<size_t>(first - valid.begin())];
    for (size_t i = 0; i < n; ++i) {
        if (valid[i]) last = t[i];
        else t[i] = last;
    }
}

struct FineSample {
    int segment;      // segment of the curve
    float t;          // parameter within it
    double distance;  // arc length from the curve's start
};

std::vector<FineSample> ArcLengthTable(const BezierCurve& curve, float spacing) {
    std::vector<FineSample> table{{0, 0.0f, 0.0}};
    glm::vec3 prev = curve.Evaluate(0, 0.0f);
    double walked = 0.0;
    for (int s = 0; s < curve.NumSegments(); ++s) {
        const auto c = curve.Segment(s);
        const float hull = glm::length(c[1] - c[0]) + glm::length(c[2] - c[1]) + glm::length(c[3] - c[2]);
        // The control polygon is at least as long as the segment, so this never underestimates the
        // steps needed. A hull of 10 with spacing 0.5 asks for 160 steps. Clamping happens while
        // the value is still a float, before the conversion to int.
        const float wanted = std::ceil(hull / spacing * kFineStepsPerSpacing);
        const int steps =
            static_cast<int>(std::clamp(wanted, float(kMinFineStepsPerSegment), float(kMaxFineStepsPerSegment)));
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const glm::vec3 p = curve.Evaluate(s, t);
            walked += static_cast<double>(glm::length(p - prev));
            table.push_back({s, t, walked});
            prev = p;
        }
    }
    return table;
}

// The curve parameter at arc length `target`, searching the table from `cursor` onwards.
FineSample ParameterAt(const std::vector<FineSample>& table, size_t& cursor, double target) {
    while (cursor + 2 < table.size() && table[cursor + 1].distance < target) ++cursor;
    const FineSample& a = table[cursor];
    const FineSample& b = table[cursor + 1];
    const double span = b.distance - a.distance;
    // Two samples at the same place have no span to divide by; the earlier one is used.
    const float f = span > 0.0 ? static_cast<float>(std::clamp((target - a.distance) / span, 0.0, 1.0)) : 0.0f;
    // The first sample of a segment is the end of the previous one (t = 1 there, t = 0 here).
    const float ta = a.segment == b.segment ? a.t : 0.0f;
    // Across a segment boundary, with `a` at t = 1 of segment 0 and `b` at t = 0.125 of segment 1,
    // f = 0.5 gives t = 0.0625 in segment 1.
    return {b.segment, ta + (b.t - ta) * f, target};
}

}  // namespace

float MapDistance(float distance, float length, EndOfPathInstruction instruction) {
    if (!(length > 0.0f) || std::isnan(distance)) return 0.0f;
    float d = 0.0f;
    switch (instruction) {
        case EndOfPathInstruction::Stop: return std::clamp(distance, 0.0f, length);
        case EndOfPathInstruction::Loop:
            d = std::fmod(distance, length);
            // fmod keeps the sign of the distance: -3 on a length of 10 stays -3 and becomes 7
            // here.
            if (d < 0.0f) d += length;
            // Adding the length to a tiny negative remainder can round up to the length itself,
            // which counts as the start.
            if (!(d < length)) d = 0.0f;  // also catches NaN from an infinite distance
            return d;
        case EndOfPathInstruction::Reverse:
            // One period is the way there and back. On a length of 10, a distance of 13 lies on
            // the way back and maps to 7; -3 becomes 17 and maps to 3.
            d = std::fmod(distance, 2.0f * length);
            if (d < 0.0f) d += 2.0f * length;
            if (!(d < 2.0f * length)) d = 0.0f;
            return d <= length ? d : 2.0f * length - d;
    }
    return 0.0f;
}

VertexPath VertexPath::Sample(const BezierCurve& curve, float spacing) {
    VertexPath path;
    if (curve.Empty()) return path;
    spacing = std::max(spacing, kMinSpacing);
    const std::vector<FineSample> table = ArcLengthTable(curve, spacing);
    const double total = table.back().distance;
    // Rounding up keeps the step within the spacing: a total of 10 with spacing 3 gives 4
    // intervals of 2.5. A curve of zero length still gets one interval, hence two vertices.
    const int intervals = total > 0.0 ? std::clamp(static_cast<int>(std::ceil(total / spacing)), 1, kMaxIntervals) : 1;
    std::vector<bool> valid;
    // The targets grow with k, so one cursor can move forward through the table without ever going
    // back.
    size_t cursor = 0;
    for (int k = 0; k <= intervals; ++k) {
        const bool last = k == intervals;
        // The last vertex takes the table's final entry directly, so rounding cannot stop it short
        // of the curve's end.
        const FineSample at = last ? table.back() : ParameterAt(table, cursor, total * k / intervals);
        path.points_.push_back(curve.Evaluate(at.segment, at.t));
        glm::vec3 tangent = curve.Derivative(at.segment, at.t);
        valid.push_back(Normalise(tangent));
        path.tangents_.push_back(tangent);
    }
    path.closed_ = curve.IsClosed();
    if (path.closed_) {
        // Copying the start makes both ends exactly equal, where evaluating the curve at its two
        // ends might differ by rounding.
        path.points_.back() = path.points_.front();
        path.tangents_.back() = path.tangents_.front();
        valid.back() = valid.front();
    }
    FillTangents(path.points_, path.tangents_, valid, path.closed_);
    path.ComputeNormals(kLocalUp);
    path.ComputeDistances();
    return path;
}

VertexPath VertexPath::FromPoints(std::vector<glm::vec3> points, bool closed) {
    VertexPath path;
    path.points_ = std::move(points);
    path.closed_ = closed;
    const size_t n = path.points_.size();
    path.tangents_.assign(n, glm::vec3(0.0f));
    // With nothing marked valid, FillTangents derives every tangent from the points. The list is
    // not closed here: a closed one must already end with its first point.
    std::vector<bool> valid(n, false);
    FillTangents(path.points_, path.tangents_, valid, closed);
    path.ComputeNormals(kLocalUp);
    path.ComputeDistances();
    return path;
}

VertexPath VertexPath::Transformed(const glm::mat4& localToWorld) const {
    VertexPath out;
    out.closed_ = closed_;
    // The 3x3 part leaves out the translation, which must not affect directions.
    const glm::mat3 linear(localToWorld);
    out.points_.reserve(points_.size());
    out.tangents_.reserve(tangents_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        out.points_.push_back(glm::vec3(localToWorld * glm::vec4(points_[i], 1.0f)));
        glm::vec3 t = linear * tangents_[i];
        // A matrix that flattens this direction to nothing leaves the untransformed tangent in
        // place.
        out.tangents_.push_back(Normalise(t) ? t : tangents_[i]);
    }
    glm::vec3 up = linear * kLocalUp;
    if (!Normalise(up)) up = kLocalUp;
    out.ComputeNormals(up);
    out.ComputeDistances();
    return out;
}

void VertexPath::ComputeDistances() {
    distances_.assign(points_.size(), 0.0f);
    double walked = 0.0;
    for (size_t i = 1; i < points_.size(); ++i) {
        // Summing in double keeps short steps from being lost on a long path. The steps are
        // straight chords, so a sampled curve's length comes out slightly below its true arc
        // length.
        walked += static_cast<double>(glm::length(points_[i] - points_[i - 1]));
        distances_[i] = static_cast<float>(walked);
    }
}

void VertexPath::ComputeNormals(const glm::vec3& up) {
    const size_t n = points_.size();
    normals_.assign(n, glm::vec3(0.0f));
    std::vector<bool> valid(n, false);
    for (size_t i = 0; i < n; ++i) {
        normals_[i] = glm::cross(up, tangents_[i]);
        valid[i] = Normalise(normals_[i]);
    }
    // A tangent along `up` has no "across": keep the neighbour's normal, made perpendicular.
    auto first = std::find(valid.begin(), valid.end(), true);
    glm::vec3 keep = first != valid.end() ? normals_[static_cast<size_t>(first - valid.begin())]
                                          : AnyPerpendicular(n > 0 ? tangents_[0] : glm::vec3(0, 0, 1));
    for (size_t i = 0; i < n; ++i) {
        if (valid[i]) {
            keep = normals_[i];
            continue;
        }
        // Removing the part along the tangent makes the kept normal perpendicular. `keep` itself
        // stays unchanged, so a run of such vertices projects from the same last valid normal.
        glm::vec3 v = keep - glm::dot(keep, tangents_[i]) * tangents_[i];
        normals_[i] = Normalise(v) ? v : AnyPerpendicular(tangents_[i]);
    }
}

PathLocation VertexPath::Locate(float distance) const {
    const int n = NumPoints();
    if (n < 2) return {};
    distance = std::clamp(distance, 0.0f, Length());
    // Finds the first vertex beyond the distance and steps back one. With distances 0, 2, 2, 5, a
    // distance of 2 gives index 2, past the zero-length step. At the full length the index is held
    // at n - 2 and the fraction becomes 1.
    const auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    const int index = std::clamp(static_cast<int>(it - distances_.begin()) - 1, 0, n - 2);
    const float from = distances_[static_cast<size_t>(index)];
    const float span = distances_[static_cast<size_t>(index) + 1] - from;
    const float fraction = span > 0.0f ? std::clamp((distance - from) / span, 0.0f, 1.0f) : 0.0f;
    return {index, fraction};
}

glm::vec3 VertexPath::PointAt(PathLocation at) const {
    if (points_.empty()) return glm::vec3(0.0f);
    const size_t i = static_cast<size_t>(at.index);
    if (i + 1 >= points_.size()) return points_[i];
    return Lerp(points_[i], points_[i + 1], at.fraction);
}

glm::vec3 VertexPath::TangentAt(PathLocation at) const {
    if (tangents_.empty()) return glm::vec3(0.0f, 0.0f, 1.0f);
    const size_t i = static_cast<size_t>(at.index);
    if (i + 1 >= tangents_.size()) return tangents_[i];
    glm::vec3 t = Lerp(tangents_[i], tangents_[i + 1], at.fraction);
    // Opposite tangents cancel out halfway between their vertices; the earlier vertex's tangent
    // then stands in.
    return Normalise(t) ? t : tangents_[i];
}

glm::vec3 VertexPath::NormalAt(PathLocation at) const {
    if (normals_.empty()) return glm::vec3(1.0f, 0.0f, 0.0f);
    const size_t i = static_cast<size_t>(at.index);
    const glm::vec3 t = TangentAt(at);
    glm::vec3 n = i + 1 < normals_.size() ? Lerp(normals_[i], normals_[i + 1], at.fraction) : normals_[i];
    // Interpolation does not keep the normal perpendicular to the tangent, and RotationAt needs
    // the two at right angles.
    n -= glm::dot(n, t) * t;
    if (Normalise(n)) return n;
    n = normals_[i] - glm::dot(normals_[i], t) * t;
    return Normalise(n) ? n : AnyPerpendicular(t);
}

glm::quat VertexPath::RotationAt(PathLocation at) const {
    const glm::vec3 z = TangentAt(at);
    const glm::vec3 y = NormalAt(at);
    // This order makes x, y and z a right-handed orthonormal basis, as the conversion to a
    // quaternion requires.
    const glm::vec3 x = glm::cross(y, z);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float VertexPath::ClosestDistance(const glm::vec3& point) const {
    if (points_.size() < 2) return 0.0f;
    float best = std::numeric_limits<float>::infinity();
    float bestDistance = 0.0f;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const glm::vec3 ab = points_[i + 1] - points_[i];
        const float len2 = glm::dot(ab, ab);
        // Projects the point onto the segment and clamps to its ends. A zero-length segment counts
        // as its first vertex, which avoids dividing by zero.
        const float f = len2 > 0.0f ? std::clamp(glm::dot(point - points_[i], ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 q = Lerp(points_[i], points_[i + 1], f);
        const float d2 = glm::dot(point - q, point - q);
        if (d2 < best) {
            best = d2;
            bestDistance = distances_[i] + f * (distances_[i + 1] - distances_[i]);
        }
    }
    return bestDistance;
}

}  // namespace tt
