#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/render/island.h"

namespace tt::render {
namespace {

constexpr float kPi = 3.14159265358979f;

constexpr glm::vec4 kMaterial{1.0f, 1.0f, 1.0f, 0.0f};  // paint that leaves the material colour

// Adds one triangle with its face normal; counter-clockwise seen from outside.
void Tri(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 paint = kMaterial) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // degenerate (a pole of a ring); nothing to draw
    n /= len;
    m.push_back({a, n, paint});
    m.push_back({b, n, paint});
    m.push_back({c, n, paint});
}

void QuadFace(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 paint = kMaterial) {
    Tri(m, a, b, c, paint);
    Tri(m, a, c, d, paint);
}

// A triangle whose normal is turned to lie on the side of `outward`, whatever the point order.
void TriFacing(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 paint) {
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(b, c);
    Tri(m, a, b, c, paint);
}

constexpr glm::vec4 Paint(float r, float g, float b) { return {r, g, b, 1.0f}; }
constexpr glm::vec4 kRoofPaint = Paint(0.478f, 0.353f, 0.263f);  // #7A5A43
constexpr glm::vec4 kWoodPaint = Paint(0.60f, 0.44f, 0.30f);
constexpr glm::vec4 kDarkPaint = Paint(0.24f, 0.19f, 0.17f);     // door openings, arrow slits
constexpr glm::vec4 kSandPaint = Paint(0.910f, 0.827f, 0.635f);  // #E8D3A2
constexpr glm::vec4 kWetSandPaint = Paint(0.83f, 0.74f, 0.55f);
constexpr glm::vec4 kShelfPaint = Paint(0.44f, 0.82f, 0.88f);
constexpr glm::vec4 kSkirtPaint = Paint(0.30f, 0.62f, 0.74f);
constexpr glm::vec4 kRockPaint = Paint(0.62f, 0.63f, 0.66f);
constexpr glm::vec4 kTrunkPaint = Paint(0.50f, 0.35f, 0.24f);
constexpr glm::vec4 kFlagPaint = Paint(0.239f, 0.482f, 0.878f);  // player blue

// An axis-aligned box between two corners, every face painted alike.
void Box(MeshData& m, glm::vec3 lo, glm::vec3 hi, glm::vec4 paint = kMaterial) {
    const glm::vec3 c = (lo + hi) * 0.5f;
    auto corner = [&](int x, int y, int z) { return glm::vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z); };
    const int faces[6][4][3] = {
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
        {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    for (const auto& f : faces) {
        const glm::vec3 a = corner(f[0][0], f[0][1], f[0][2]), b = corner(f[1][0], f[1][1], f[1][2]);
        const glm::vec3 cc = corner(f[2][0], f[2][1], f[2][2]), d = corner(f[3][0], f[3][1], f[3][2]);
        const glm::vec3 out = (a + cc) * 0.5f - c;
        TriFacing(m, a, b, cc, out, paint);
        TriFacing(m, a, cc, d, out, paint);
    }
}

glm::vec3 OnCircle(float angle, float radius, float y) {
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

// A surface of revolution around y through the profile points (radius, height), bottom to top.
// A point on the axis is a pole: its ring collapses to one point, so the band next to it is a
// fan of single triangles rather than quads with a wasted sliver each.
void Revolve(MeshData& m, const std::vector<glm::vec2>& profile, int segments) {
    auto onAxis = [](glm::vec2 p) { return std::abs(p.x) < 1e-5f ? glm::vec2(0.0f, p.y) : p; };
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            const glm::vec2 p = onAxis(profile[i]), q = onAxis(profile[i + 1]);
            const glm::vec3 b0 = OnCircle(a0, p.x, p.y), b1 = OnCircle(a1, p.x, p.y);
            const glm::vec3 t0 = OnCircle(a0, q.x, q.y), t1 = OnCircle(a1, q.x, q.y);
            Tri(m, b0, b1, t1);
            Tri(m, b0, t1, t0);
        }
    }
}

// A closed prism round y with `segments` sides of `radius`, from y0 to y1, capped both ends.
void Prism(MeshData& m, glm::vec3 centre, float radius, float y0, float y1, int segments, glm::vec4 paint,
           float turn = 0.0f) {
    for (int s = 0; s < segments; ++s) {
        const float a0 = turn + 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = turn + 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const glm::vec3 b0 = centre + OnCircle(a0, radius, y0), b1 = centre + OnCircle(a1, radius, y0);
        const glm::vec3 t0 = centre + OnCircle(a0, radius, y1), t1 = centre + OnCircle(a1, radius, y1);
        const glm::vec3 out = (b0 + t1) * 0.5f - glm::vec3(centre.x, (y0 + y1) * 0.5f, centre.z);
        TriFacing(m, b0, b1, t1, out, paint);
        TriFacing(m, b0, t1, t0, out, paint);
        TriFacing(m, glm::vec3(centre.x, y1, centre.z), t0, t1, {0, 1, 0}, paint);
        TriFacing(m, glm::vec3(centre.x, y0, centre.z), b0, b1, {0, -1, 0}, paint);
    }
}

// A pointed roof: `segments` sloping faces from a ring of `radius` at y0 to the apex at y1.
void Spire(MeshData& m, glm::vec3 centre, float radius, float y0, float y1, int segments, glm::vec4 paint,
           float turn = 0.0f) {
    const glm::vec3 apex(centre.x, y1, centre.z);
    for (int s = 0; s < segments; ++s) {
        const float a0 = turn + 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = turn + 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const glm::vec3 b0 = centre + OnCircle(a0, radius, y0), b1 = centre + OnCircle(a1, radius, y0);
        TriFacing(m, b0, b1, apex, (b0 + b1) * 0.5f - glm::vec3(centre.x, y0, centre.z) + glm::vec3(0, 0.3f, 0), paint);
        TriFacing(m, glm::vec3(centre.x, y0, centre.z), b0, b1, {0, -1, 0}, paint);
    }
}

// `count` merlons round a ring, each a small box standing on the ring's top.
void Merlons(MeshData& m, glm::vec3 centre, float radius, float y0, float height, float size, int count,
             glm::vec4 paint = kMaterial) {
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const glm::vec3 at = centre + OnCircle(a, radius, y0);
        Box(m, at - glm::vec3(size * 0.5f, 0.0f, size * 0.5f), at + glm::vec3(size * 0.5f, height, size * 0.5f), paint);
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
        // Spheres and capsules are mostly figures' heads and bodies, a few dozen pixels tall on a
        // phone and drawn by the hundred: eight facets round read as round there.
        case MeshKind::Sphere: return BuildSphere(8, 4);
        case MeshKind::Capsule: return BuildCapsule(8, 2);
        case MeshKind::Cylinder: return BuildCylinder(12);
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Quad: return BuildQuad();
        case MeshKind::Model: return BuildCube();
    }
    return BuildCube();
}

MeshData BuildExtraMesh(ExtraMesh kind) {
    switch (kind) {
        case ExtraMesh::Disc: return BuildDisc(10);  // blobs fade out before their rim, so few sides do
        case ExtraMesh::Cone: return BuildCone(8);
        case ExtraMesh::Water: return BuildWaterGrid(20);
        case ExtraMesh::Tree: return BuildTree();
        case ExtraMesh::Rock: return BuildRock();
        case ExtraMesh::Pebble: return BuildSphere(6, 3);
        case ExtraMesh::Count: break;
    }
    return {};
}

MeshData BuildWaterGrid(int cells) {
    MeshData m;
    const float h = 5.0f, step = 2.0f * h / static_cast<float>(cells);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const float x0 = -h + step * static_cast<float>(i), z0 = -h + step * static_cast<float>(j);
            const glm::vec3 a(x0, 0, z0), b(x0 + step, 0, z0), c(x0 + step, 0, z0 + step), d(x0, 0, z0 + step);
            // Alternate diagonals so the waves break into a criss-cross of facets.
            if ((i + j) % 2 == 0) {
                TriFacing(m, a, b, c, {0, 1, 0}, kMaterial);
                TriFacing(m, a, c, d, {0, 1, 0}, kMaterial);
            } else {
                TriFacing(m, a, b, d, {0, 1, 0}, kMaterial);
                TriFacing(m, b, c, d, {0, 1, 0}, kMaterial);
            }
        }
    return m;
}

MeshData BuildTree() {
    MeshData m;
    Prism(m, {0, 0, 0}, 0.09f, 0.0f, 0.45f, 5, kTrunkPaint);
    Spire(m, {0, 0, 0}, 0.55f, 0.35f, 1.05f, 7, kMaterial);
    Spire(m, {0, 0, 0}, 0.42f, 0.8f, 1.6f, 7, kMaterial, 0.4f);
    return m;
}

MeshData BuildRock() {
    MeshData m;
    // A ring of uneven corners round a raised, off-centre peak.
    const float radii[7] = {0.42f, 0.36f, 0.47f, 0.33f, 0.44f, 0.38f, 0.4f};
    const glm::vec3 peak(0.06f, 0.42f, -0.04f);
    for (int s = 0; s < 7; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / 7.0f, a1 = 2.0f * kPi * static_cast<float>(s + 1) / 7.0f;
        const glm::vec3 b0 = OnCircle(a0, radii[s], 0.0f), b1 = OnCircle(a1, radii[(s + 1) % 7], 0.0f);
        const glm::vec3 m0 = OnCircle(a0 + 0.2f, radii[s] * 0.7f, 0.26f),
                        m1 = OnCircle(a1 + 0.2f, radii[(s + 1) % 7] * 0.7f, 0.26f);
        const glm::vec3 out = (b0 + b1) * 0.5f;
        TriFacing(m, b0, b1, m1, out, kRockPaint);
        TriFacing(m, b0, m1, m0, out, kRockPaint);
        TriFacing(m, m0, m1, peak, out + glm::vec3(0, 0.5f, 0), kRockPaint);
        TriFacing(m, glm::vec3(0.0f), b0, b1, {0, -1, 0}, kRockPaint);  // the base, never seen but closing it
    }
    return m;
}

MeshData BuildIsland(const IslandShape& shape) {
    constexpr int kRing = 72;
    struct Band {
        float inset;   // metres inside the grass edge (negative: out in the sea)
        float height;  // below the grass
        glm::vec4 paint;
    };
    // Grass rings towards the middle, then the beach, its wet foot, the shelf and the skirt.
    const Band bands[] = {{5.5f, 0.0f, kMaterial},     {3.0f, 0.0f, kMaterial},    {1.2f, 0.0f, kMaterial},
                          {0.0f, 0.0f, kMaterial},     {-0.8f, 0.36f, kSandPaint}, {-1.3f, 0.56f, kWetSandPaint},
                          {-2.6f, 0.66f, kShelfPaint}, {-3.2f, 2.5f, kSkirtPaint}};
    std::vector<std::vector<glm::vec3>> rings;
    for (const Band& b : bands) {
        std::vector<glm::vec3> ring;
        for (glm::vec2 p : shape.Ring(kRing, b.inset)) ring.emplace_back(p.x, shape.top - b.height, p.y);
        rings.push_back(std::move(ring));
    }
    MeshData m;
    const glm::vec3 mid(shape.centre.x, shape.top, shape.centre.y);
    for (int k = 0; k < kRing; ++k)  // the middle: a fan onto the innermost ring
        TriFacing(m, mid, rings[0][static_cast<size_t>(k)], rings[0][static_cast<size_t>((k + 1) % kRing)], {0, 1, 0},
                  kMaterial);
    for (size_t r = 1; r < rings.size(); ++r)
        for (int k = 0; k < kRing; ++k) {
            const size_t k0 = static_cast<size_t>(k), k1 = static_cast<size_t>((k + 1) % kRing);
            const glm::vec3 a = rings[r - 1][k0], b = rings[r - 1][k1], c = rings[r][k1], d = rings[r][k0];
            const glm::vec3 outward = glm::vec3(d.x - mid.x, 0.0f, d.z - mid.z) * 0.05f + glm::vec3(0, 1, 0);
            // Grass triangles take the material; the beach paints the outer band's colour.
            const glm::vec4 paint = bands[r].paint;
            TriFacing(m, a, b, c, outward, paint);
            TriFacing(m, a, c, d, outward, paint);
        }
    return m;
}

ModelMesh ModelByName(std::string_view name) {
    constexpr std::string_view names[] = {"TowerBody", "ArcherRoof", "CanonPlatform", "TowerFloor",
                                          "Pennant",   "Castle",     "Halo"};
    for (int i = 0; i < static_cast<int>(ModelMesh::Count); ++i)
        if (names[i] == name) return static_cast<ModelMesh>(i);
    return ModelMesh::Count;
}

namespace {

constexpr float kFront = kPi / 2;  // OnCircle's angle of -z, the side the camera sees

MeshData TowerBody() {
    MeshData m;
    Prism(m, {0, 0, 0}, 0.5f, -0.5f, 0.28f, 8, kMaterial, kPi / 8);
    Prism(m, {0, 0, 0}, 0.56f, 0.22f, 0.36f, 8, kMaterial, kPi / 8);  // the corbelled parapet
    Merlons(m, {0, 0, 0}, 0.5f, 0.36f, 0.14f, 0.16f, 8);
    // The door and a window on the side the camera sees.
    const glm::vec3 face = OnCircle(kFront, 0.47f, 0.0f);
    Box(m, face + glm::vec3(-0.13f, -0.5f, -0.06f), face + glm::vec3(0.13f, -0.1f, 0.02f), kDarkPaint);
    Box(m, face + glm::vec3(-0.16f, -0.08f, -0.07f), face + glm::vec3(0.16f, -0.04f, 0.02f), kWoodPaint);
    Box(m, face + glm::vec3(-0.05f, 0.02f, -0.06f), face + glm::vec3(0.05f, 0.18f, 0.02f), kDarkPaint);
    return m;
}

MeshData ArcherRoof() {
    MeshData m;
    // A wooden deck with an overhanging eave and a railing of posts, open to its archers.
    Prism(m, {0, 0, 0}, 0.5f, -0.5f, -0.2f, 8, kRoofPaint, kPi / 8);
    Prism(m, {0, 0, 0}, 0.45f, -0.2f, -0.14f, 8, kWoodPaint, kPi / 8);
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 8 + 2.0f * kPi * static_cast<float>(i) / 8.0f;
        const glm::vec3 at = OnCircle(a, 0.47f, -0.2f);
        Box(m, at - glm::vec3(0.03f, 0.0f, 0.03f), at + glm::vec3(0.03f, 0.5f, 0.03f), kWoodPaint);
    }
    Prism(m, {0, 0, 0}, 0.49f, 0.02f, 0.08f, 8, kWoodPaint, kPi / 8);
    return m;
}

MeshData CanonPlatform() {
    MeshData m;
    // A square stone slab with a merlon at each corner and one mid each side.
    Box(m, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.2f, 0.5f});
    Box(m, {-0.44f, -0.2f, -0.44f}, {0.44f, -0.17f, 0.44f}, kWoodPaint);
    for (int x = -1; x <= 1; ++x)
        for (int z = -1; z <= 1; ++z) {
            if (x == 0 && z == 0) continue;
            const glm::vec3 at(0.41f * static_cast<float>(x), -0.2f, 0.41f * static_cast<float>(z));
            const float h = (x != 0 && z != 0) ? 0.45f : 0.3f;
            Box(m, at - glm::vec3(0.09f, 0.0f, 0.09f), at + glm::vec3(0.09f, h, 0.09f));
        }
    return m;
}

MeshData TowerFloor() {
    MeshData m;
    Prism(m, {0, 0, 0}, 0.5f, -0.5f, 0.5f, 8, kMaterial, kPi / 8);
    Prism(m, {0, 0, 0}, 0.54f, 0.3f, 0.5f, 8, kMaterial, kPi / 8);  // the ledge that marks a storey
    const glm::vec3 face = OnCircle(kFront, 0.47f, 0.0f);           // one arrow slit, towards the camera
    Box(m, face + glm::vec3(-0.04f, -0.22f, -0.06f), face + glm::vec3(0.04f, 0.12f, 0.02f), kDarkPaint);
    return m;
}

MeshData Pennant() {
    MeshData m;
    Box(m, {-0.04f, -0.5f, -0.04f}, {0.04f, 0.5f, 0.04f}, kWoodPaint);
    // The flag, both sides painted, flying to +x.
    const glm::vec3 a(0.04f, 0.48f, 0.0f), b(0.04f, 0.12f, 0.0f), c(0.7f, 0.3f, 0.0f);
    TriFacing(m, a, b, c, {0, 0, -1}, kFlagPaint);
    TriFacing(m, a, b, c, {0, 0, 1}, kFlagPaint);
    return m;
}

// Metres: the gate wall runs along z 0.3..1.2 (soldiers stand on it at z 0.9, the door sits on
// its face at z 1.25), the keep stands behind it, the corner towers at the four corners.
MeshData Castle() {
    MeshData m;
    constexpr float kWall = 2.0f;
    Box(m, {-3.2f, 0.0f, 0.3f}, {3.2f, kWall, 1.2f});    // the gate wall
    Box(m, {-3.2f, 0.0f, -2.6f}, {3.2f, kWall, -1.9f});  // back wall
    for (float sx : {-1.0f, 1.0f}) Box(m, {sx > 0 ? 2.6f : -3.2f, 0.0f, -2.6f}, {sx > 0 ? 3.2f : -2.6f, kWall, 1.2f});
    for (int i = 0; i < 9; ++i) {  // merlons along the gate wall's front edge
        const float x = -2.8f + 0.7f * static_cast<float>(i);
        Box(m, {x - 0.18f, kWall, 1.02f}, {x + 0.18f, kWall + 0.3f, 1.22f});
    }
    Box(m, {-0.75f, 0.0f, 1.2f}, {0.75f, 1.7f, 1.24f}, kDarkPaint);  // the gate's opening round the door
    // The keep stands back, so the camera behind the castle sees the soldiers on the gate wall.
    Prism(m, {0.0f, 0.0f, -1.6f}, 1.05f, 0.0f, 2.8f, 8, kMaterial, kPi / 8);
    Merlons(m, {0.0f, 0.0f, -1.6f}, 1.0f, 2.8f, 0.3f, 0.3f, 8);
    Box(m, {-0.18f, 2.1f, -2.68f}, {0.18f, 2.55f, -2.6f}, kDarkPaint);
    // Corner towers: the front pair (towards the enemy) tall, the pair nearest the camera low.
    for (float sx : {-1.0f, 1.0f})
        for (float z : {1.0f, -2.3f}) {
            const glm::vec3 at(3.45f * sx, 0.0f, z);  // clear of the soldiers at x up to 2.7
            const float h = z > 0.0f ? 2.8f : 2.3f;
            Prism(m, at, 0.6f, 0.0f, h, 8, kMaterial, kPi / 8);
            Prism(m, at, 0.68f, h - 0.15f, h + 0.08f, 8, kMaterial, kPi / 8);
            Spire(m, at, 0.74f, h + 0.08f, h + 1.05f, 8, kRoofPaint, kPi / 8);
        }
    return m;
}

// A ring lying at y = 0 from radius 0.34 to 0.5, facing up: a halo round whatever stands in it,
// fine enough to stay round at the size of the castle's gate.
MeshData Halo() {
    MeshData m;
    constexpr int kSegments = 48;
    constexpr float kInner = 0.34f, kOuter = 0.5f;
    for (int s = 0; s < kSegments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
        const glm::vec3 i0 = OnCircle(a0, kInner, 0.0f), i1 = OnCircle(a1, kInner, 0.0f);
        const glm::vec3 o0 = OnCircle(a0, kOuter, 0.0f), o1 = OnCircle(a1, kOuter, 0.0f);
        TriFacing(m, i0, o0, o1, {0, 1, 0}, kMaterial);
        TriFacing(m, i0, o1, i1, {0, 1, 0}, kMaterial);
    }
    return m;
}

}  // namespace

bool IsClosed(MeshKind kind) { return kind != MeshKind::Plane && kind != MeshKind::Quad; }

bool IsClosed(ExtraMesh kind) {
    return kind != ExtraMesh::Disc && kind != ExtraMesh::Water && kind != ExtraMesh::Count;
}

bool IsClosed(ModelMesh model) {
    return model != ModelMesh::Pennant && model != ModelMesh::Halo && model != ModelMesh::Count;
}

MeshData BuildModel(ModelMesh model) {
    switch (model) {
        case ModelMesh::TowerBody: return TowerBody();
        case ModelMesh::ArcherRoof: return ArcherRoof();
        case ModelMesh::CanonPlatform: return CanonPlatform();
        case ModelMesh::TowerFloor: return TowerFloor();
        case ModelMesh::Pennant: return Pennant();
        case ModelMesh::Castle: return Castle();
        case ModelMesh::Halo: return Halo();
        case ModelMesh::Count: break;
    }
    return BuildCube();
}

}  // namespace tt::render
