#pragma once
// A bezier path as the game uses it: an authored curve, its evenly spaced vertex data in the
// path's own space (the "local points", which the game may edit), and the same data in world
// space under the transform its owner sets. All queries answer in world space and world units.
//
// Rotation convention. GetRotationAtDistance looks along the path's tangent with the path's
// normal as up: local +z = tangent, local +y = normal, local +x = cross(normal, tangent). The
// normal lies across the road (see vertex_path.h), so on a flat path local +y is horizontal and
// local +x points down. A walking figure therefore takes
//     pathRotation * FigureTurnOnPath(normalDirection)
// where FigureTurnOnPath is the fixed rotation EulerDegreesZXY(a, 0, 90), a = 0 for a walk towards
// growing distance and 180 against it. The 90 degrees about z turn the figure's up (+y) onto the
// path rotation's -x, which is world up on a flat path; the 180 degrees about x turn its forward
// (+z) round without tipping it over. The figure's +x then lies along the path's normal, so an
// offset along the figure's x moves it across the road.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/path/bezier_curve.h"
#include "platform/path/vertex_path.h"

namespace tt {

// The rotation of Euler angles in degrees applied about z first, then x, then y
// (rotation = Ry(y) * Rx(x) * Rz(z), each right-handed about its axis).
glm::quat EulerDegreesZXY(float x, float y, float z);

// The fixed turn a figure composes on the right of the path rotation to face its way and stand
// upright: EulerDegreesZXY(normalDirection ? 0 : 180, 0, 90).
glm::quat FigureTurnOnPath(bool normalDirection);

class BezierPath {
public:
    // Distance between neighbouring vertices, in the path's own units, unless set otherwise.
    static constexpr float kDefaultSpacing = 0.1f;

    // No curve and no vertex data: NumPoints() is 0 and every query answers the origin.
    BezierPath() = default;
    explicit BezierPath(BezierCurve curve, float spacing = kDefaultSpacing);
    // A smooth curve through `anchors` (local space), see BezierCurve::FromAnchors.
    BezierPath(const std::vector<glm::vec3>& anchors, bool closed, float spacing = kDefaultSpacing);

    // Replacing the curve or the spacing samples the vertex data again, dropping point edits.
    void SetCurve(BezierCurve curve);
    void SetAnchors(const std::vector<glm::vec3>& anchors, bool closed);
    void SetSpacing(float spacing);
    const BezierCurve& Curve() const { return curve_; }
    float Spacing() const { return spacing_; }
    bool IsClosed() const { return local_.IsClosed(); }

    // The vertex points in the path's own space, in path order (a closed path repeats its first
    // point at the end). Editing them rebuilds tangents, normals, distances and the world data;
    // the edits stay until the curve or the spacing is replaced.
    const std::vector<glm::vec3>& LocalPoints() const { return local_.Points(); }
    void SetLocalPoints(std::vector<glm::vec3> points);
    // An index outside the point list logs a warning and changes nothing.
    void SetLocalPoint(int index, const glm::vec3& point);
    // Puts every local point at height `y` (the game lays path lines just above the ground).
    void SetLocalHeights(float y);

    // Local-to-world placement, identity by default. Setting an unchanged matrix costs nothing;
    // a changed one transforms the vertex data once.
    void SetTransform(const glm::mat4& localToWorld);
    void SetTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
    const glm::mat4& Transform() const { return transform_; }

    const VertexPath& LocalVertexPath() const { return local_; }
    const VertexPath& WorldVertexPath() const { return world_; }

    bool HasVertexData() const { return !world_.Empty(); }
    int NumPoints() const { return world_.NumPoints(); }
    float Length() const { return world_.Length(); }
    // Vertex `index` in world space; 0 <= index < NumPoints().
    glm::vec3 GetPoint(int index) const { return world_.Points()[static_cast<size_t>(index)]; }

    // Queries at a distance along the path (world units from its start), under `instruction`.
    // Between vertices the answer is interpolated.
    glm::vec3 GetPointAtDistance(float distance, EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;
    glm::quat GetRotationAtDistance(float distance,
                                    EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;
    // The unit tangent: the path's own direction, also while Reverse runs a walk back.
    glm::vec3 GetDirectionAtDistance(float distance,
                                     EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;
    glm::vec3 GetNormalAtDistance(float distance, EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;

    // The same at a share `t` of the length (0 = start, 1 = end before the instruction applies).
    glm::vec3 GetPointAtTime(float t, EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;
    glm::quat GetRotationAtTime(float t, EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;
    glm::vec3 GetDirectionAtTime(float t, EndOfPathInstruction instruction = EndOfPathInstruction::Loop) const;

    // Nearest place on the path to a world point (linear in the vertex count).
    float GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const;
    glm::vec3 GetClosestPointOnPath(const glm::vec3& worldPoint) const;
    float GetClosestTimeOnPath(const glm::vec3& worldPoint) const;

private:
    void Resample();
    void RefreshWorld();
    PathLocation LocateWorld(float distance, EndOfPathInstruction instruction) const;

    // The authored shape; sampling always starts from it.
    BezierCurve curve_;
    // Requested vertex spacing in local units; the real spacing is the largest even step not
    // above it.
    float spacing_ = kDefaultSpacing;
    // Vertex data in the path's own space; the game edits its points.
    VertexPath local_;
    // local_ under transform_, rebuilt whenever either changes; every query reads it.
    VertexPath world_;
    // Local-to-world matrix set by the path's owner.
    glm::mat4 transform_{1.0f};
};

}  // namespace tt
