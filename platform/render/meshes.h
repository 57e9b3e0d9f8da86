#pragma once
// The low-poly shapes the renderer draws, built on the CPU as flat-shaded triangle lists: every
// triangle carries its own face normal, so shapes read as facets under the key light.
//
// Sizes follow the engine's primitives: the cube is 1 on a side, the sphere 1 across, capsule and
// cylinder 1 across and 2 tall along y, the plane 10 x 10 facing +y, the quad 1 x 1 facing -z.
// Every shape is centred on its origin except the plane and the ground disc, which lie in y = 0.
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/anim/renderers.h"

namespace tt::render {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit face normal, pointing out of the shape
    // A colour of the shape's own (a roof, a door, the beach) and how far it replaces the
    // material colour: alpha 0 takes the material, 1 draws rgb whatever the material.
    glm::vec4 paint{1.0f, 1.0f, 1.0f, 0.0f};
};

// Shapes beyond the engine's mesh kinds that the renderer draws itself.
enum class ExtraMesh {
    Disc,    // 1 across in y = 0, facing +y: blob shadows
    Cone,    // 1 across at y = -0.5, apex at y = 0.5: roofs
    Water,   // the plane's 10 x 10 in a grid of facets the shader moves as waves
    Tree,    // trunk and two canopy tiers, 1.6 tall from y = 0; the canopy takes the material
    Rock,    // a squat faceted boulder from y = 0, painted grey, closed by its base
    Pebble,  // a sphere of few facets, 1 across: fists and helmets, drawn by the hundred
    Count
};

using MeshData = std::vector<MeshVertex>;  // three vertices per triangle

MeshData BuildMesh(MeshKind kind);
MeshData BuildExtraMesh(ExtraMesh kind);

// A closed shape: every edge is met by a face on either side and the faces wind outwards, so a
// face turned from the camera is always hidden behind another and need not be drawn. Flat
// shapes (planes, quads, discs, the sea, the flag) show both their sides.
bool IsClosed(MeshKind kind);
bool IsClosed(ExtraMesh kind);

MeshData BuildCube();
MeshData BuildSphere(int segments, int rings);
MeshData BuildCapsule(int segments, int capRings);
MeshData BuildCylinder(int segments);
MeshData BuildCone(int segments);
MeshData BuildPlane();
MeshData BuildQuad();
MeshData BuildDisc(int segments);
MeshData BuildWaterGrid(int cells);
MeshData BuildTree();
MeshData BuildRock();

struct IslandShape;
// The island in world space: grass inside the shape's edge (taking the material colour), a
// sand beach sloping from it into the sea, a shallow turquoise shelf and a skirt below that.
MeshData BuildIsland(const IslandShape& shape);

// The named models a MeshRenderer of kind Model may ask for, and their builders. The tower
// pieces sit in the unit cube (x, z within -0.5..0.5, y within -0.5..0.5) like the engine's
// cube, so a model stands in for a box of the same scale; the castle is in metres, its foot at
// y = 0. Surfaces painted with their own colour keep it; the rest takes the material.
enum class ModelMesh {
    TowerBody,      // round storey with a door, windows and battlements on top
    ArcherRoof,     // a pointed roof over an overhanging eave, with a pennant
    CanonPlatform,  // a square platform with corner merlons
    TowerFloor,     // a stone storey with a ledge and arrow slits
    Pennant,        // a pole with a blue flag
    Castle,         // the keep, its walls, gate and four roofed corner towers
    Halo,           // a flat ring on the ground, open: its hole leaves the foot it rings clear
    Count
};
// The model of that name, or Count for names that are not models.
ModelMesh ModelByName(std::string_view name);
MeshData BuildModel(ModelMesh model);
bool IsClosed(ModelMesh model);

}  // namespace tt::render
