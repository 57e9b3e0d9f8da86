/*
 * Turns a curve into vertex data in two stages and answers distance and time queries from the
 * result. Setters of the curve or spacing sample `curve_` into `local_`; point edits rebuild
 * `local_` directly; both then derive `world_` from `local_` and `transform_`, while a changed
 * transform redoes only that last stage. Queries read `world_` alone, so a change to `local_` or
 * `transform_` has to end in RefreshWorld or the answers go stale.
 */
#include "platform/path/bezier_path.h"

#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "platform/engine/log.h"

namespace tt {

glm::quat EulerDegreesZXY(float x, float y, float z) {
    const glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

glm::quat FigureTurnOnPath(bool normalDirection) {
    return EulerDegreesZXY(normalDirection ? 0.0f : 180.0f, 0.0f, 90.0f);
}

// Resample reads `curve_`, `spacing_` and `transform_`; all three are initialised before the
// constructor body runs, the last to identity by its default.
BezierPath::BezierPath(BezierCurve curve, float spacing) : curve_(std::move(curve)), spacing_(spacing) { Resample(); }

BezierPath::BezierPath(const std::vector<glm::vec3>& anchors, bool closed, float spacing)
    : BezierPath(BezierCurve::FromAnchors(anchors, closed), spacing) {}

void BezierPath::SetCurve(BezierCurve curve) {
    curve_ = std::move(curve);
    Resample();
}

void BezierPath::SetAnchors(const std::vector<glm::vec3>& anchors, bool closed) {
    SetCurve(BezierCurve::FromAnchors(anchors, closed));
}

void BezierPath::SetSpacing(float spacing) {
    spacing_ = spacing;
    Resample();
}

// The closed flag is carried over from the current vertex data, and `curve_` is left alone, so
// Curve() does not show the edit.
void BezierPath::SetLocalPoints(std::vector<glm::vec3> points) {
    local_ = VertexPath::FromPoints(std::move(points), local_.IsClosed());
    RefreshWorld();
}

void BezierPath::SetLocalPoint(int index, const glm::vec3& point) {
    if (index < 0 || index >= local_.NumPoints()) {
        Log::Warning("BezierPath: no local point " + std::to_string(index) + " to set (the path has " +
                     std::to_string(local_.NumPoints()) + ")");
        return;
    }
    // Copies the whole list and rebuilds everything for one point; to change many points, edit a
    // copy once and pass it to SetLocalPoints.
    std::vector<glm::vec3> points = local_.Points();
    points[static_cast<size_t>(index)] = point;
    SetLocalPoints(std::move(points));
}

void BezierPath::SetLocalHeights(float y) {
    std::vector<glm::vec3> points = local_.Points();
    for (glm::vec3& p : points) p.y = y;
    SetLocalPoints(std::move(points));
}

void BezierPath::SetTransform(const glm::mat4& localToWorld) {
    // Exact comparison: the smallest difference in any element rebuilds the world data.
    if (localToWorld == transform_) return;
    transform_ = localToWorld;
    RefreshWorld();
}

void BezierPath::SetTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // Scale acts first, then rotation, then translation: (1,0,0) scaled by 2, turned 90 degrees
    // about y and moved by (5,0,0) lands at (5,0,-2).
    const glm::mat4 m =
        glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
    SetTransform(m);
}

void BezierPath::Resample() {
    local_ = VertexPath::Sample(curve_, spacing_);
    RefreshWorld();
}

void BezierPath::RefreshWorld() { world_ = transform_ == glm::mat4(1.0f) ? local_ : local_.Transformed(transform_); }

// The distance is mapped against the world length, so a transform's scale counts: at uniform scale
// 2, a path of local length 3 accepts distances up to 6 before the instruction matters.
PathLocation BezierPath::LocateWorld(float distance, EndOfPathInstruction instruction) const {
    return world_.Locate(MapDistance(distance, world_.Length(), instruction));
}

glm::vec3 BezierPath::GetPointAtDistance(float distance, EndOfPathInstruction instruction) const {
    return world_.PointAt(LocateWorld(distance, instruction));
}

glm::quat BezierPath::GetRotationAtDistance(float distance, EndOfPathInstruction instruction) const {
    // glm's constructor takes w first, so this is the identity rotation.
    if (world_.Empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return world_.RotationAt(LocateWorld(distance, instruction));
}

glm::vec3 BezierPath::GetDirectionAtDistance(float distance, EndOfPathInstruction instruction) const {
    return world_.TangentAt(LocateWorld(distance, instruction));
}

glm::vec3 BezierPath::GetNormalAtDistance(float distance, EndOfPathInstruction instruction) const {
    return world_.NormalAt(LocateWorld(distance, instruction));
}

// The instruction sees the product, not `t`: on a length of 8, t = 1.25 asks for distance 10.
glm::vec3 BezierPath::GetPointAtTime(float t, EndOfPathInstruction instruction) const {
    return GetPointAtDistance(t * Length(), instruction);
}

glm::quat BezierPath::GetRotationAtTime(float t, EndOfPathInstruction instruction) const {
    return GetRotationAtDistance(t * Length(), instruction);
}

glm::vec3 BezierPath::GetDirectionAtTime(float t, EndOfPathInstruction instruction) const {
    return GetDirectionAtDistance(t * Length(), instruction);
}

float BezierPath::GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const {
    return world_.ClosestDistance(worldPoint);
}

// The closest distance already lies on the path, so it goes to Locate without an end-of-path
// instruction.
glm::vec3 BezierPath::GetClosestPointOnPath(const glm::vec3& worldPoint) const {
    return world_.PointAt(world_.Locate(world_.ClosestDistance(worldPoint)));
}

float BezierPath::GetClosestTimeOnPath(const glm::vec3& worldPoint) const {
    const float length = Length();
    // An empty or zero-length path gives 0 instead of dividing by zero; otherwise distance 3 on a
    // length of 12 gives 0.25.
    return length > 0.0f ? GetClosestDistanceAlongPath(worldPoint) / length : 0.0f;
}

}  // namespace tt
