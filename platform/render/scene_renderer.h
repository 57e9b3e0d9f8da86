#pragma once
// The renderer: after the frame's logic it walks the scene and draws what the components
// describe (meshes and named models with their materials, figures posed from their animators,
// blob shadows, lines, trails, particles), then UI hung below world objects and the UI canvases
// on top. Scenery it dresses itself: the root "Island" ground box becomes a rounded island with
// a beach, the root "Water" plane a moving sea, every bezier path a sand strip on the grass, and
// rocks and trees fill the grass clear of towers, paths and the castle. It needs a current
// OpenGL 3.3 core (or ES 3.0) context and never changes the scene.
#include <array>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/look.h"
#include "platform/render/font.h"
#include "platform/render/island.h"
#include "platform/render/sprite_art.h"

namespace tt {
class BezierPathComponent;
class Camera;
class GameObject;
class Image;
}  // namespace tt

namespace tt::render {

struct UiWalk;
struct MeshVertex;

struct DrawStats {
    int drawCalls = 0;  // instanced and plain draws issued in the last Draw
    int instances = 0;  // mesh instances drawn (figure parts and particles count one each)
    int uiQuads = 0;    // UI rectangles and glyphs
    int triangles = 0;  // triangles sent to the GPU: every instance's, the lines', the strips' and the UI's
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders and uploads the shapes and the font atlas in the current context.
    // False with the reason in `error`; a missing font only leaves text undrawn.
    bool Init(std::string* error);
    bool initialised() const { return ready_; }
    // Frees the GPU objects; the context must still be current.
    void Shutdown();

    // Draws the scene and the UI into the bound framebuffer, `width` x `height` pixels.
    void Draw(int width, int height);
    const DrawStats& lastStats() const { return stats_; }

    // Index of an instance bucket: one per engine mesh kind, extra shape, model and the island.
    static constexpr int kMeshCount = 20;
    // How an instance is shaded: lit facets, a soft ground blob, a round camera-facing sprite,
    // the moving sea.
    enum class Shade { Lit, Blob, Sprite, Water, Count };

private:
    struct Instance {
        glm::mat4 model{1.0f};  // object to world
        glm::vec4 color{1.0f};  // material colour, alpha is opacity
    };
    struct LineVertex {
        float pos[3];
        float uv[2];
        float color[4];
        float pattern;  // 0 plain, 1 scrolling chevrons
    };
    struct UiVertex {
        float pos[2];
        float uv[2];
        float color[4];
        float mode;      // 0 plain, 1 font coverage, 2 coin, 3 sprite art, 4 rounded rectangle
        float shape[3];  // rounded rectangles: half width, half height and corner radius, pixels
    };
    // A path seen while collecting the frame, drawn as a ground strip once the island is known.
    struct PathSeen {
        BezierPathComponent* path = nullptr;  // valid for this frame only
        bool towerPath = false;               // a tower path (narrow) rather than an enemy road
    };
    // UI hung below a world object (the castle's hit-point bar), drawn over where it stands.
    struct WorldUi {
        GameObject* root = nullptr;  // valid for this frame only
        glm::vec2 screen{0.0f};      // the root's pivot on the screen, pixels
    };
    using Bucket = std::vector<Instance>;

    void UploadMesh(int index, const std::vector<MeshVertex>& data);
    void CollectObject(GameObject* go, const glm::vec3& cameraPos, const glm::mat4& cameraRot);
    void AddMesh(int mesh, Shade shade, const glm::mat4& model, const glm::vec4& color);
    void AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color);
    void AddModel(const glm::mat4& base, const glm::vec4& color);
    void AddLine(const std::vector<glm::vec3>& pts, const glm::vec4& color, float width, bool tile, glm::vec2 uvScale,
                 glm::vec2 uvOffset, bool patterned, const glm::vec3& cameraPos);
    void AddTrail(GameObject* go, const glm::vec3& cameraPos);
    void AddParticles(GameObject* go, const glm::mat4& cameraRot);
    void AddGroundStrip(const std::vector<glm::vec2>& pts, float halfWidth, float y, const glm::vec4& color);
    void AddPathsAndDecor();
    void BuildLayout();
    void UseIsland(const glm::mat4& world, const glm::vec4& color);
    void AddHeadgear(Headgear gear, const glm::mat4& head, const glm::vec4& color);

    void DrawCamera(const Camera& cam, bool clearColour, int width, int height);
    void FlushBuckets(const glm::mat4& viewProj, const glm::vec3& eye, bool transparent);
    void DrawBucket(int mesh, const Bucket& b);
    void FlushLines(const glm::mat4& viewProj, const std::vector<LineVertex>& verts);
    void DrawUi(int width, int height);
    void WalkUi(GameObject* go, const UiWalk& walk);
    void PushUiQuad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& color, float mode);
    void PushUiTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& color);
    void PushRounded(const UiRect& r, float radius, const glm::vec4& color);
    void PushCard(const UiRect& r, const glm::vec4& color, bool pressed, float scale);
    void PushSprite(SpriteArt art, const UiRect& r, const glm::vec4& color);
    void DrawImage(GameObject* go, const Image& img, const UiRect& r, float scale, glm::vec2 parentCentre);
    void WalkWorldUi(GameObject* go, const ui_detail::Placement& parent, const WorldUi& at, float scale);
    void DrawText(GameObject* go, const UiRect& r, float pixelSize);

    bool ready_ = false;
    std::array<unsigned, static_cast<size_t>(Shade::Count)> shadePrograms_{};  // the world shader built for each Shade
    unsigned lineProgram_ = 0, uiProgram_ = 0;
    std::array<unsigned, kMeshCount> meshVbo_{};
    std::array<unsigned, kMeshCount> meshVao_{};
    std::array<int, kMeshCount> meshVertexCount_{};
    std::array<bool, kMeshCount> meshClosed_{};  // the shape is closed (IsClosed): solid instances cull their far faces
    unsigned instanceVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned fontTexture_ = 0;
    unsigned spriteTexture_ = 0;
    Font font_;

    // The island as last drawn; its mesh is built again only when the ground box changes.
    IslandShape island_;
    bool islandBuilt_ = false;  // the island bucket's mesh matches island_
    bool islandSeen_ = false;   // an island was found in this frame's scene
    // Path strips and decor made for the layout they were computed from; made again when the
    // layout's hash changes (another level, another ground, a moved tower or path).
    std::vector<DecorItem> decor_;
    uint64_t layoutKey_ = 0;
    glm::vec4 groundColor_{1.0f};                    // the island's material colour this frame (tints the trees)
    std::vector<glm::vec2> towerFeet_, castleFeet_;  // this frame's decor obstacles
    std::vector<PathSeen> paths_;
    std::vector<WorldUi> worldUi_;
    const Camera* collectCamera_ = nullptr;  // the camera whose frame is being collected
    float waterLevel_ = 0.0f;                // height of the sea plane, where crests start

    // Reused every frame so that steady drawing allocates nothing once warmed up.
    std::array<std::array<Bucket, 2 * static_cast<int>(Shade::Count)>, kMeshCount> buckets_;
    std::array<Bucket, kMeshCount> mirrored_;  // solid lit instances of closed shapes whose transform mirrors them
    std::vector<LineVertex> lineVerts_;
    std::vector<LineVertex>
        groundVerts_;  // path strips, drawn right after the solid shapes; kept while the layout holds
    std::vector<UiVertex> uiVerts_;
    DrawStats stats_;
};

// Checks the context for errors since the last call; logs and returns false when there were any.
bool CheckGlErrors(const char* where);

}  // namespace tt::render
