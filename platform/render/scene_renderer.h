#pragma once
// The renderer: after the frame's logic it draws, for every camera in depth order, what the scene
// collector gathers from the scene (meshes and models, figures, blob shadows, lines, trails,
// particles) with the ground the ground layout adds (path strips, rocks and trees), then the UI
// the UI pass lays out on top. What stands for what comes from the objects' looks, never from
// their names. It needs a current OpenGL 3.3 core (or ES 3.0) context and never changes the scene.
#include <array>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/ground_layout.h"
#include "platform/render/island.h"
#include "platform/render/scene_collector.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_pass.h"

namespace tt {
class Camera;
}  // namespace tt

namespace tt::render {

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

private:
    void UploadMesh(int index, const std::vector<MeshVertex>& data);
    void UploadIsland(const IslandShape& shape);
    void DrawCamera(const Camera& cam, bool clearColour, int width, int height);
    void FlushBuckets(const glm::mat4& viewProj, const glm::vec3& eye, bool transparent);
    void DrawBucket(int mesh, const Bucket& b);
    void FlushLines(const glm::mat4& viewProj, const std::vector<LineVertex>& verts);
    // Uploads `vertices` vertices (`bytes` in all) into `vbo` and draws them as triangles with `vao`.
    void StreamTriangles(unsigned vao, unsigned vbo, const void* data, size_t bytes, size_t vertices);
    void DrawUi(int width, int height);

    bool ready_ = false;
    ShaderPrograms programs_;
    std::array<unsigned, kMeshCount> meshVbo_{};
    std::array<unsigned, kMeshCount> meshVao_{};
    std::array<int, kMeshCount> meshVertexCount_{};
    unsigned instanceVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned fontTexture_ = 0;
    unsigned spriteTexture_ = 0;
    Font font_;

    // The island as its bucket's mesh was last built; built again only when the ground box changes.
    IslandShape island_;
    bool islandBuilt_ = false;  // the island bucket's mesh matches island_

    // Reused every frame so that steady drawing allocates nothing once warmed up.
    SceneCollector collector_;
    DrawList list_;  // the camera being drawn; the last camera's world UI goes to the UI pass
    GroundLayout ground_;
    UiPass ui_;
    DrawStats stats_;
};

// Checks the context for errors since the last call; logs and returns false when there were any.
bool CheckGlErrors(const char* where);

}  // namespace tt::render
