#pragma once
// The renderer: after the frame's logic it walks the scene and draws what the components
// describe (meshes with their materials, figures posed from their animators, blob shadows,
// lines, trails, particles), then the UI canvases on top. It needs a current OpenGL 3.3 core
// (or ES 3.0) context and never changes the scene.
#include <array>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/render/font.h"

namespace tt {
class Camera;
class GameObject;
}  // namespace tt

namespace tt::render {

struct UiWalk;

struct DrawStats {
    int drawCalls = 0;   // instanced and plain draws issued in the last Draw
    int instances = 0;   // mesh instances drawn (figure parts and particles count one each)
    int uiQuads = 0;     // UI rectangles and glyphs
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

    // Index of an instance bucket: one per engine mesh kind and extra shape.
    static constexpr int kMeshCount = 9;
    // How an instance is shaded: lit facets, a soft ground blob, a round camera-facing sprite.
    enum class Shade { Lit, Blob, Sprite, Count };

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
        float mode;  // 0 plain, 1 font coverage, 2 coin
    };
    using Bucket = std::vector<Instance>;

    void CollectObject(GameObject* go, const glm::vec3& cameraPos, const glm::mat4& cameraRot);
    void AddMesh(int mesh, Shade shade, const glm::mat4& model, const glm::vec4& color);
    void AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color);
    void AddModel(const std::string& name, const glm::mat4& base, const glm::vec4& color);
    void AddLine(const std::vector<glm::vec3>& pts, const glm::vec4& color, float width, bool tile,
                 glm::vec2 uvScale, glm::vec2 uvOffset, bool patterned, const glm::vec3& cameraPos);
    void AddTrail(GameObject* go, const glm::vec3& cameraPos);
    void AddParticles(GameObject* go, const glm::mat4& cameraRot);

    void DrawCamera(const Camera& cam, bool clearColour, int width, int height);
    void FlushBuckets(const glm::mat4& viewProj, bool transparent);
    void FlushLines(const glm::mat4& viewProj);
    void DrawUi(int width, int height);
    void WalkUi(GameObject* go, const UiWalk& walk);
    void PushUiQuad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& color, float mode);
    void PushUiTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& color);

    bool ready_ = false;
    unsigned worldProgram_ = 0, lineProgram_ = 0, uiProgram_ = 0;
    std::array<unsigned, kMeshCount> meshVbo_{};
    std::array<unsigned, kMeshCount> meshVao_{};
    std::array<int, kMeshCount> meshVertexCount_{};
    unsigned instanceVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned fontTexture_ = 0;
    Font font_;

    // Reused every frame so that steady drawing allocates nothing once warmed up.
    std::array<std::array<Bucket, 2 * static_cast<int>(Shade::Count)>, kMeshCount> buckets_;
    std::vector<LineVertex> lineVerts_;
    std::vector<UiVertex> uiVerts_;
    DrawStats stats_;
};

// Checks the context for errors since the last call; logs and returns false when there were any.
bool CheckGlErrors(const char* where);

}  // namespace tt::render
