#include "platform/render/meshes.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace tt::render {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds one triangle with its face normal; counter-clockwise seen from outside.
void Tri(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // degenerate (a pole of a ring); nothing to draw
    n /= len;
    m.push_back({a, n});
    m.push_back({b, n});
    m.push_back({c, n});
}

void QuadFace(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}

glm::vec3 OnCircle(float angle, float radius, float y) {
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

// A surface of revolution around y through the profile points (radius, height), bottom to top.
void Revolve(MeshData& m, const std::vector<glm::vec2>& profile, int segments) {
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            const glm::vec2 p = profile[i], q = profile[i + 1];
            const glm::vec3 b0 = OnCircle(a0, p.x, p.y), b1 = OnCircle(a1, p.x, p.y);
            const glm::vec3 t0 = OnCircle(a0, q.x, q.y), t1 = OnCircle(a1, q.x, q.y);
            Tri(m, b0, b1, t1);
            Tri(m, b0, t1, t0);
        }
    }
}

std::vector<glm::vec2> ArcProfile(float radius, float centreY, float fromAngle, float toAngle, int steps) {
    std::vector<glm::vec2> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({radius * std::cos(t), centreY + radius * std::sin(t)});
    }
    return out;
}

}  // namespace

MeshData BuildCube() {
    MeshData m;
    const float h = 0.5f;
    QuadFace(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
    QuadFace(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -z
    QuadFace(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +x
    QuadFace(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
    QuadFace(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +y
    QuadFace(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -y
    return m;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData m;
    Revolve(m, ArcProfile(0.5f, 0.0f, -kPi / 2, kPi / 2, rings), segments);
    return m;
}

MeshData BuildCapsule(int segments, int capRings) {
    std::vector<glm::vec2> profile = ArcProfile(0.5f, -0.5f, -kPi / 2, 0.0f, capRings);
    const std::vector<glm::vec2> top = ArcProfile(0.5f, 0.5f, 0.0f, kPi / 2, capRings);
    profile.insert(profile.end(), top.begin(), top.end());
    MeshData m;
    Revolve(m, profile, segments);
    return m;
}

MeshData BuildCylinder(int segments) {
    MeshData m;
    Revolve(m, {{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}}, segments);
    return m;
}

MeshData BuildCone(int segments) {
    MeshData m;
    Revolve(m, {{0.0f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}}, segments);
    return m;
}

MeshData BuildPlane() {
    MeshData m;
    const float h = 5.0f;
    QuadFace(m, {-h, 0.0f, h}, {h, 0.0f, h}, {h, 0.0f, -h}, {-h, 0.0f, -h});
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    const float h = 0.5f;
    QuadFace(m, {h, -h, 0.0f}, {-h, -h, 0.0f}, {-h, h, 0.0f}, {h, h, 0.0f});
    return m;
}

MeshData BuildDisc(int segments) {
    MeshData m;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        Tri(m, {0.0f, 0.0f, 0.0f}, OnCircle(a0, 0.5f, 0.0f), OnCircle(a1, 0.5f, 0.0f));
    }
    return m;
}

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Cube: return BuildCube();
        case MeshKind::Sphere: return BuildSphere(10, 6);
        case MeshKind::Capsule: return BuildCapsule(10, 3);
        case MeshKind::Cylinder: return BuildCylinder(12);
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Quad: return BuildQuad();
        case MeshKind::Model: return BuildCube();
    }
    return BuildCube();
}

MeshData BuildExtraMesh(ExtraMesh kind) {
    switch (kind) {
        case ExtraMesh::Disc: return BuildDisc(16);
        case ExtraMesh::Cone: return BuildCone(8);
        case ExtraMesh::Count: break;
    }
    return {};
}

}  // namespace tt::render
