#pragma once
// The low-poly shapes the renderer draws, built on the CPU as flat-shaded triangle lists: every
// triangle carries its own face normal, so shapes read as facets under the key light.
//
// Sizes follow the engine's primitives: the cube is 1 on a side, the sphere 1 across, capsule and
// cylinder 1 across and 2 tall along y, the plane 10 x 10 facing +y, the quad 1 x 1 facing -z.
// Every shape is centred on its origin except the plane and the ground disc, which lie in y = 0.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/renderers.h"

namespace tt::render {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit face normal, pointing out of the shape
};

// Shapes beyond the engine's mesh kinds that the renderer draws itself.
enum class ExtraMesh {
    Disc,   // 1 across in y = 0, facing +y: blob shadows
    Cone,   // 1 across at y = -0.5, apex at y = 0.5: roofs
    Count
};

using MeshData = std::vector<MeshVertex>;  // three vertices per triangle

MeshData BuildMesh(MeshKind kind);
MeshData BuildExtraMesh(ExtraMesh kind);

MeshData BuildCube();
MeshData BuildSphere(int segments, int rings);
MeshData BuildCapsule(int segments, int capRings);
MeshData BuildCylinder(int segments);
MeshData BuildCone(int segments);
MeshData BuildPlane();
MeshData BuildQuad();
MeshData BuildDisc(int segments);

}  // namespace tt::render
