#pragma once
// What one camera's frame draws, as plain data: mesh instances in buckets by shape, shade and
// opacity, world-space line quads, and what the ground layout and the UI pass still need (the
// paths, the building feet, the island, the UI hung below world objects). The scene collector
// fills it, the ground layout adds the decor, the renderer sends it to the GPU. Nothing here
// needs a graphics context, so a frame's content is checked without one.
#include <array>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/anim/renderers.h"
#include "platform/engine/color.h"
#include "platform/engine/look.h"
#include "platform/render/island.h"
#include "platform/render/meshes.h"

namespace tt {
class BezierPathComponent;
class GameObject;
}  // namespace tt

namespace tt::render {

// Instance buckets: the engine's mesh kinds, then the renderer's extra shapes, the named models
// and the island, whose shape follows the ground box it stands for.
inline constexpr int kEngineMeshes = static_cast<int>(MeshKind::Model) + 1;
inline constexpr int kDiscMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Disc);
inline constexpr int kConeMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Cone);
inline constexpr int kWaterMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Water);
inline constexpr int kTreeMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Tree);
inline constexpr int kRockMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Rock);
inline constexpr int kPebbleMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Pebble);
inline constexpr int kFirstModelMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Count);
inline constexpr int kIslandMesh = kFirstModelMesh + static_cast<int>(ModelMesh::Count);
inline constexpr int kMeshCount = kIslandMesh + 1;

namespace detail {
extern const std::array<bool, kMeshCount> kClosedMeshes;
}  // namespace detail
// The bucket's shape is closed (IsClosed): solid instances of it may skip their far faces. The
// island's shape changes with the level and is drawn whole.
inline bool IsClosedMesh(int mesh) { return detail::kClosedMeshes[static_cast<size_t>(mesh)]; }

// The soft blob under a figure, a tree or a rock.
inline constexpr glm::vec4 kBlobShadow{0.05f, 0.10f, 0.05f, 0.35f};

inline glm::vec4 ToVec(const Color& k) { return {k.r, k.g, k.b, k.a}; }
// Translation then scale, the placement of most parts.
inline glm::mat4 Trs(glm::vec3 pos, glm::vec3 scale) { return glm::scale(glm::translate(glm::mat4(1.0f), pos), scale); }

// How an instance is shaded: lit facets, a soft ground blob, a round camera-facing sprite, the
// moving sea.
enum class Shade { Lit, Blob, Sprite, Water, Count };
inline constexpr int kShadeCount = static_cast<int>(Shade::Count);

struct Instance {
    glm::mat4 model{1.0f};  // object to world
    glm::vec4 color{1.0f};  // material colour, alpha is opacity
    bool operator==(const Instance&) const = default;
};
using Bucket = std::vector<Instance>;

struct LineVertex {
    float pos[3];
    float uv[2];
    float color[4];
    float pattern;  // 0 plain, 1 scrolling chevrons
    bool operator==(const LineVertex&) const = default;
};

// A path seen while collecting the frame, laid out as a ground strip once the island is known.
struct PathSeen {
    BezierPathComponent* path = nullptr;  // valid for this frame only
    bool footpath = false;                // a narrow footpath rather than a wide road
};

// UI hung below a world object (the castle's hit-point bar), drawn over where it stands.
struct WorldUi {
    GameObject* root = nullptr;  // valid for this frame only
    glm::vec2 screen{0.0f};      // the root's pivot on the screen, pixels
};

// A figure as its look drew it; its parts are instances in the buckets.
struct FigureSeen {
    FigureBuild build = FigureBuild::Stocky;
    Headgear headgear = Headgear::None;
    glm::vec4 color{1.0f};  // the body's material colour, alpha is opacity
    glm::vec3 feet{0.0f};   // world position of the body's origin
    bool operator==(const FigureSeen&) const = default;
};

struct DrawList {
    // [mesh][shade * 2 + transparent]: instances drawn together, with one instanced call each
    // (or, batched, one plain draw per kInstanceBatch of them).
    std::array<std::array<Bucket, 2 * kShadeCount>, kMeshCount> buckets;
    // Solid lit instances of closed shapes whose transform mirrors them: their faces reach the
    // screen wound the other way, so they are drawn without culling.
    std::array<Bucket, kMeshCount> mirrored;
    std::vector<LineVertex> lines;        // lines and trails, blended over the scene
    std::vector<PathSeen> paths;          // every bezier path, in scene order
    std::vector<glm::vec2> buildingFeet;  // x, z of every building the decor keeps clear of
    std::vector<glm::vec2> castleFeet;    // x, z of every castle model
    std::vector<WorldUi> worldUi;         // drawn by the UI pass over the scene
    std::vector<FigureSeen> figures;      // one per figure drawn, in scene order
    bool islandSeen = false;              // a ground box with the island look was drawn
    IslandShape island;                   // its outline; meaningful while islandSeen
    glm::vec4 groundColor{1.0f};          // the island's material colour (tints the trees)
    float waterLevel = 0.0f;              // height of the sea plane, where crests start

    // Empties every list for the next frame; the buffers keep their room.
    void Clear();

    const Bucket& At(int mesh, Shade shade, bool transparent) const {
        return buckets[static_cast<size_t>(mesh)][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)];
    }
    // Files one instance; fully transparent ones are dropped. Blobs and sprites blend their
    // soft edges, the sea is as solid as the shapes.
    void Add(int mesh, Shade shade, const glm::mat4& model, const glm::vec4& color) {
        if (color.w <= 0.001f) return;
        const bool transparent = color.w < 0.999f || (shade != Shade::Lit && shade != Shade::Water);
        const size_t i = static_cast<size_t>(mesh);
        if (!transparent && shade == Shade::Lit && IsClosedMesh(mesh) && glm::determinant(glm::mat3(model)) < 0.0f) {
            mirrored[i].push_back({model, color});
            return;
        }
        buckets[i][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)].push_back({model, color});
    }
};

}  // namespace tt::render
