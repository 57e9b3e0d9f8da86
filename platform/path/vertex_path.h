#pragma once
// A path sampled into vertices: points with their unit tangents, unit normals and the distance
// walked from the first point. Every query of a walking figure reads this data, so it is built
// once and queries neither allocate nor search linearly.
//
// Frame convention. The tangent points along the path (towards growing distance). The normal
// lies across the road: normal = normalize(cross(up, tangent)), with `up` the space's up axis
// (+y in the path's own space), so a path lying on the ground has a horizontal normal. Where the
// tangent is parallel to `up`, the normal of the nearest vertex before it (or after it, at the
// start) is kept. A rotation on the path has local +z = tangent, local +y = normal and
// local +x = cross(normal, tangent); for a flat path local +x therefore points to world -y.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace tt {

class BezierCurve;

// What a distance outside [0, length] means. The numeric values are stored in content.
enum class EndOfPathInstruction { Loop = 0, Reverse = 1, Stop = 2 };

// Maps any distance onto [0, length]: Loop wraps into [0, length) (so `length` itself is the
// start again), Reverse bounces back and forth between the ends, Stop clamps. NaN, and infinite
// distances under Loop and Reverse, map to 0; a path of length 0 maps everything to 0.
float MapDistance(float distance, float length, EndOfPathInstruction instruction);

// A place between two neighbouring vertices: points[index] + fraction towards points[index + 1].
struct PathLocation {
    int index = 0;          // 0 .. NumPoints() - 2 (0 for a path of fewer than two points)
    float fraction = 0.0f;  // 0 .. 1
};

class VertexPath {
public:
    // Smallest vertex spacing accepted; smaller requests use it.
    static constexpr float kMinSpacing = 1e-3f;

    VertexPath() = default;

    // Vertices at equal arc-length steps of at most `spacing` along `curve`, from its start to its
    // end, both included. Every vertex lies on the curve. A closed curve's last vertex repeats its
    // first, so that the point list draws a closed line and the full length returns to the start.
    static VertexPath Sample(const BezierCurve& curve, float spacing);

    // Vertex data from bare points (as edited by the game): tangents come from the neighbouring
    // points. `closed` says the list ends where it starts; the end tangents then join smoothly.
    static VertexPath FromPoints(std::vector<glm::vec3> points, bool closed);

    // The same vertices under a local-to-world matrix. Distances are measured again in the new
    // space and normals recomputed against the transformed up axis, so scaling changes the length
    // and a mirroring matrix still leaves figures upright.
    VertexPath Transformed(const glm::mat4& localToWorld) const;

    bool Empty() const { return points_.empty(); }
    bool IsClosed() const { return closed_; }
    int NumPoints() const { return static_cast<int>(points_.size()); }
    float Length() const { return distances_.empty() ? 0.0f : distances_.back(); }

    const std::vector<glm::vec3>& Points() const { return points_; }
    const std::vector<glm::vec3>& Tangents() const { return tangents_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<float>& Distances() const { return distances_; }

    // `distance` is clamped to [0, Length()]; apply MapDistance first for the other instructions.
    PathLocation Locate(float distance) const;
    glm::vec3 PointAt(PathLocation at) const;
    glm::vec3 TangentAt(PathLocation at) const;
    glm::vec3 NormalAt(PathLocation at) const;
    // Looks along the tangent with the normal as up (see the frame convention above).
    glm::quat RotationAt(PathLocation at) const;

    // The distance along the path of the point of the path nearest to `point` (the first such
    // point when several are equally near). Empty paths answer 0.
    float ClosestDistance(const glm::vec3& point) const;

private:
    void ComputeDistances();
    void ComputeNormals(const glm::vec3& up);

    // The vertices, in path order; never fewer tangents, normals or distances than points.
    std::vector<glm::vec3> points_;
    // Unit direction of travel at each vertex.
    std::vector<glm::vec3> tangents_;
    // Unit vector across the road at each vertex, perpendicular to its tangent.
    std::vector<glm::vec3> normals_;
    // Length of the polyline from the first vertex to each vertex; starts at 0, never decreases.
    std::vector<float> distances_;
    // The last vertex repeats the first.
    bool closed_ = false;
};

}  // namespace tt
