#pragma once
// The renderer: after the frame's logic it draws, for every camera in depth order, what the scene
// collector gathers from the scene (meshes and models, figures, blob shadows, lines, trails,
// particles) with the ground the ground layout adds (path strips, rocks and trees), then the UI
// the UI pass lays out on top. What stands for what comes from the objects' looks, never from
// their names. It needs a current OpenGL 3.3 core (or ES 3.0) context and never changes the scene.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/ground_layout.h"
#include "platform/render/island.h"
#include "platform/render/meshes.h"
#include "platform/render/scene_collector.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_pass.h"

namespace tt {
class Camera;
}  // namespace tt

namespace tt::render {

struct DrawStats {
    int drawCalls = 0;  // instanced and plain draws issued in the last Draw
    int instances = 0;  // mesh instances drawn (figure parts and particles count one each)
    int uiQuads = 0;    // UI rectangles and glyphs
    int triangles = 0;  // triangles sent to the GPU: every instance's, the lines', the strips' and the UI's
};

// How the instances of a bucket reach the GPU.
enum class InstanceDrawing {
    // One instanced draw per bucket, the instances in a vertex buffer: graphics hardware's way.
    Instanced,
    // Plain draws of up to kInstanceBatch copies of the shape each, the instances in a uniform
    // block. For software rasterisers, which set up every instance of an instanced draw as a draw
    // of its own: a thousand figure parts cost them more than the frame. The same pixels.
    Batched,
};
inline constexpr int kInstanceBatch = 128;  // 128 instances of 80 bytes: within WebGL2's smallest uniform block

// The drawing that suits a renderer, by its renderer string (WebGL's unmasked one in a browser):
// Batched on the CPU rasterisers (SwiftShader, Mesa's llvmpipe, softpipe and swrast, Windows'
// basic render driver), Instanced on everything else. The desktop window keeps instancing.
InstanceDrawing InstanceDrawingFor(std::string_view renderer);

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
    // Switches how instances are drawn from the next frame on (Instanced after Init); the
    // batched programs and buffers are made on the first switch to Batched. False with the
    // reason in `error` when they cannot be, and the drawing stays as it was.
    bool SetInstanceDrawing(InstanceDrawing drawing, std::string* error);
    InstanceDrawing instanceDrawing() const { return drawing_; }

    // Draws the scene and the UI into the bound framebuffer, `width` x `height` pixels.
    void Draw(int width, int height);
    const DrawStats& lastStats() const { return stats_; }

private:
    void UploadMesh(int index, const std::vector<MeshVertex>& data);
    void UploadIsland(const IslandShape& shape);
    void DrawCamera(const Camera& cam, bool clearColour, int width, int height);
    void FlushBuckets(const glm::mat4& viewProj, const glm::vec3& eye, bool transparent);
    // The buckets of a mesh by slot: shade * 2 + transparent, then the mirrored solid ones.
    static constexpr int kMirroredSlot = 2 * kShadeCount;
    static constexpr int kBatchSlots = kMirroredSlot + 1;
    const Bucket& BucketAt(int mesh, int slot) const;
    void DrawBucket(int mesh, int slot, const Bucket& b);
    void StageBatchedInstances();
    void DrawBucketBatched(int mesh, int slot, const Bucket& b);
    // The batched vertex buffer of `mesh` holds at least `copies` copies of its shape (and at
    // most kInstanceBatch); it grows in powers of two, so a one-off shape keeps one copy.
    void EnsureBatchCopies(int mesh, int copies);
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
    // Batched drawing, made by the first SetInstanceDrawing(Batched): per mesh the shapes' own
    // vertices (the source of the copies), a vertex array and buffer of copies, and how many
    // copies that buffer holds (0: none yet, or the shape has changed since).
    InstanceDrawing drawing_ = InstanceDrawing::Instanced;
    WorldPrograms batchedPrograms_{};
    std::array<std::vector<MeshVertex>, kMeshCount> batchSource_;
    std::array<unsigned, kMeshCount> batchVao_{};
    std::array<unsigned, kMeshCount> batchVbo_{};
    std::array<int, kMeshCount> batchCopies_{};
    unsigned instanceUbo_ = 0;           // the camera's instances, in runs bound at kInstanceBlockBinding
    std::vector<uint8_t> batchStaging_;  // what instanceUbo_ was last given; keeps its room
    std::array<std::array<size_t, kBatchSlots>, kMeshCount> batchOffset_{};  // each bucket's first run there
    size_t batchAlign_ = 1;   // where a uniform block may start in a buffer (a multiple of this)
    size_t batchStride_ = 0;  // bytes from one run of a bucket to its next: the block, aligned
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
