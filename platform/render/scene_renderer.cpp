#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/camera.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/gl.h"
#include "platform/render/meshes.h"
#include "platform/render/sprite_art.h"

namespace tt::render {
namespace {

constexpr glm::vec4 kWater{0.310f, 0.702f, 0.851f, 1.0f};  // #4FB3D9: the frame without a camera
// Key light from the upper left of the screen and a little towards the camera; cool fill opposite.
const glm::vec3 kKeyDir = glm::normalize(glm::vec3(-0.45f, 0.80f, -0.40f));
const glm::vec3 kFillDir = glm::normalize(glm::vec3(0.60f, 0.30f, 0.50f));

void Attrib(unsigned index, int size, size_t stride, size_t offset, unsigned divisor = 0) {
    gl::EnableVertexAttribArray(index);
    gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(offset));
    gl::VertexAttribDivisor(index, divisor);
}

// A vertex array with a buffer of its own, both left bound for the attributes that follow.
void MakeBoundVertexArray(unsigned& vao, unsigned& vbo) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
}

// A new 2D texture of `w` x `h` texels from `pixels`, smoothly filtered and clamped at its edges
// so that atlas cells never wrap round.
unsigned MakeAtlasTexture(GLint internalFormat, int w, int h, GLenum format, const uint8_t* pixels) {
    unsigned texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// The shape of a mesh index as Init uploads it; the island's follows the ground box instead.
MeshData BuildMeshAt(int i) {
    if (i < kEngineMeshes) return BuildMesh(static_cast<MeshKind>(i));
    if (i < kFirstModelMesh) return BuildExtraMesh(static_cast<ExtraMesh>(i - kEngineMeshes));
    if (i < kIslandMesh) return BuildModel(static_cast<ModelMesh>(i - kFirstModelMesh));
    return {};
}

// A vertex of the batched buffers: the shape's own, and which copy of the shape it belongs to,
// that is which instance of the draw places it.
struct BatchedVertex {
    MeshVertex vertex;
    float copy = 0.0f;  // below kInstanceBatch, so exact in a float
};
// The uniform block holds Instances as they are: five std140 vec4s each.
static_assert(sizeof(Instance) == 5 * sizeof(glm::vec4), "an Instance is the model's columns and the colour");
constexpr size_t kBatchBytes = kInstanceBatch * sizeof(Instance);  // the uniform block's size
static_assert(kBatchBytes <= 16384, "WebGL2 guarantees uniform blocks of 16 KiB");

size_t RoundUp(size_t n, size_t step) { return (n + step - 1) / step * step; }

}  // namespace

InstanceDrawing InstanceDrawingFor(std::string_view renderer) {
    for (std::string_view cpu : {"SwiftShader", "llvmpipe", "softpipe", "swrast", "Basic Render Driver"})
        if (renderer.find(cpu) != std::string_view::npos) return InstanceDrawing::Batched;
    return InstanceDrawing::Instanced;
}

bool CheckGlErrors(const char* where) {
    bool clean = true;
    for (GLenum e = gl::GetError(); e != GL_NO_ERROR; e = gl::GetError()) {
        if (clean) Log::Error(std::string("OpenGL error ") + std::to_string(e) + " in " + where);
        clean = false;
    }
    return clean;
}

SceneRenderer::~SceneRenderer() {
    // GPU objects go with their context; Shutdown frees them early while it is current.
}

bool SceneRenderer::Init(std::string* error) {
    if (!BuildPrograms(ContextPreamble(), programs_, error)) return false;

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(kMeshCount, meshVao_.data());
    gl::GenBuffers(kMeshCount, meshVbo_.data());
    for (int i = 0; i < kMeshCount; ++i) UploadMesh(i, BuildMeshAt(i));

    MakeBoundVertexArray(lineVao_, lineVbo_);
    Attrib(0, 3, sizeof(LineVertex), offsetof(LineVertex, pos));
    Attrib(1, 2, sizeof(LineVertex), offsetof(LineVertex, uv));
    Attrib(2, 4, sizeof(LineVertex), offsetof(LineVertex, color));
    Attrib(3, 1, sizeof(LineVertex), offsetof(LineVertex, pattern));

    MakeBoundVertexArray(uiVao_, uiVbo_);
    Attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
    Attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    Attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    Attrib(3, 1, sizeof(UiVertex), offsetof(UiVertex, mode));
    Attrib(4, 3, sizeof(UiVertex), offsetof(UiVertex, shape));
    gl::BindVertexArray(0);

    const std::vector<uint8_t> sprites = PaintSpriteAtlas();
    spriteTexture_ = MakeAtlasTexture(GL_RGBA8, kSpriteAtlasSize, kSpriteAtlasSize, GL_RGBA, sprites.data());

    std::string fontError;
    if (!font_.Load(TT_FONT_FILE, &fontError)) Log::Warning("renderer: " + fontError + "; text is not drawn");
    const std::vector<uint8_t> blank(1, 0);
    const bool hasFont = font_.loaded();
    const int fontSide = hasFont ? Font::kAtlasSize : 1;
    fontTexture_ = MakeAtlasTexture(GL_R8, fontSide, fontSide, GL_RED, hasFont ? font_.atlas().data() : blank.data());
    ready_ = CheckGlErrors("renderer set-up");
    if (!ready_ && error) *error = "OpenGL errors during the renderer set-up";
    return ready_;
}

void SceneRenderer::UploadMesh(int index, const std::vector<MeshVertex>& data) {
    const size_t i = static_cast<size_t>(index);
    meshVertexCount_[i] = static_cast<int>(data.size());
    gl::BindVertexArray(meshVao_[i]);
    gl::BindBuffer(GL_ARRAY_BUFFER, meshVbo_[i]);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshVertex)), data.data(),
                   GL_STATIC_DRAW);
    Attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    Attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    Attrib(7, 4, sizeof(MeshVertex), offsetof(MeshVertex, paint));
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (unsigned col = 0; col < 4; ++col)
        Attrib(2 + col, 4, sizeof(Instance), offsetof(Instance, model) + col * sizeof(glm::vec4), 1);
    Attrib(6, 4, sizeof(Instance), offsetof(Instance, color), 1);
    gl::BindVertexArray(0);
    if (batchedPrograms_[0]) {  // the copies are made again from the new shape when next drawn
        batchSource_[i] = data;
        batchCopies_[i] = 0;
    }
}

bool SceneRenderer::SetInstanceDrawing(InstanceDrawing drawing, std::string* error) {
    if (!ready_) {
        if (error) *error = "the renderer is not set up";
        return false;
    }
    if (drawing == InstanceDrawing::Batched && !batchedPrograms_[0]) {
        if (!BuildBatchedWorldPrograms(ContextPreamble(), kInstanceBatch, batchedPrograms_, error)) return false;
        gl::GenVertexArrays(kMeshCount, batchVao_.data());
        gl::GenBuffers(kMeshCount, batchVbo_.data());
        gl::GenBuffers(1, &instanceUbo_);
        GLint align = 1;
        gl::GetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
        batchAlign_ = static_cast<size_t>(std::max(align, 1));
        batchStride_ = RoundUp(kBatchBytes, batchAlign_);
        for (int i = 0; i < kMeshCount; ++i) batchSource_[static_cast<size_t>(i)] = BuildMeshAt(i);
        if (islandBuilt_) batchSource_[static_cast<size_t>(kIslandMesh)] = BuildIsland(island_);
        batchCopies_ = {};
        if (!CheckGlErrors("batched drawing set-up")) {
            if (error) *error = "OpenGL errors while setting up batched drawing";
            return false;
        }
    }
    drawing_ = drawing;
    return true;
}

void SceneRenderer::EnsureBatchCopies(int mesh, int copies) {
    const size_t i = static_cast<size_t>(mesh);
    int want = 1;
    while (want < copies && want < kInstanceBatch) want *= 2;
    if (batchCopies_[i] >= want) return;
    const MeshData& shape = batchSource_[i];
    std::vector<BatchedVertex> data;
    data.reserve(shape.size() * static_cast<size_t>(want));
    for (int copy = 0; copy < want; ++copy)
        for (const MeshVertex& v : shape) data.push_back({v, static_cast<float>(copy)});
    gl::BindVertexArray(batchVao_[i]);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_[i]);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(BatchedVertex)), data.data(),
                   GL_STATIC_DRAW);
    const size_t at = offsetof(BatchedVertex, vertex);
    Attrib(0, 3, sizeof(BatchedVertex), at + offsetof(MeshVertex, position));
    Attrib(1, 3, sizeof(BatchedVertex), at + offsetof(MeshVertex, normal));
    Attrib(7, 4, sizeof(BatchedVertex), at + offsetof(MeshVertex, paint));
    Attrib(2, 1, sizeof(BatchedVertex), offsetof(BatchedVertex, copy));
    gl::BindVertexArray(0);
    batchCopies_[i] = want;
}

void SceneRenderer::Shutdown() {
    if (!programs_.shade[0]) return;
    DeletePrograms(programs_);
    if (batchedPrograms_[0]) {
        DeleteWorldPrograms(batchedPrograms_);
        gl::DeleteVertexArrays(kMeshCount, batchVao_.data());
        gl::DeleteBuffers(kMeshCount, batchVbo_.data());
        gl::DeleteBuffers(1, &instanceUbo_);
        for (MeshData& shape : batchSource_) shape = {};
        batchCopies_ = {};
    }
    drawing_ = InstanceDrawing::Instanced;
    gl::DeleteVertexArrays(kMeshCount, meshVao_.data());
    gl::DeleteBuffers(kMeshCount, meshVbo_.data());
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteVertexArrays(1, &lineVao_);
    gl::DeleteBuffers(1, &lineVbo_);
    gl::DeleteVertexArrays(1, &uiVao_);
    gl::DeleteBuffers(1, &uiVbo_);
    gl::DeleteTextures(1, &fontTexture_);
    gl::DeleteTextures(1, &spriteTexture_);
    islandBuilt_ = false;
    ready_ = false;
}

// The island bucket's mesh follows the ground box; it is built again only when the box changes.
void SceneRenderer::UploadIsland(const IslandShape& shape) {
    const bool same = islandBuilt_ && shape.centre == island_.centre && shape.half == island_.half &&
                      shape.top == island_.top && shape.cornerRadius == island_.cornerRadius;
    if (same) return;
    island_ = shape;
    UploadMesh(kIslandMesh, BuildIsland(island_));
    islandBuilt_ = true;
}

void SceneRenderer::DrawBucket(int mesh, int slot, const Bucket& b) {
    if (drawing_ == InstanceDrawing::Batched) {
        DrawBucketBatched(mesh, slot, b);
        return;
    }
    const size_t i = static_cast<size_t>(mesh);
    gl::BindVertexArray(meshVao_[i]);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.size() * sizeof(Instance)), b.data(), GL_STREAM_DRAW);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, meshVertexCount_[i], static_cast<GLsizei>(b.size()));
    stats_.drawCalls++;
    stats_.instances += static_cast<int>(b.size());
    stats_.triangles += meshVertexCount_[i] / 3 * static_cast<int>(b.size());
}

// Every bucket of the camera's list into one buffer, each run of kInstanceBatch instances at an
// offset a uniform block may start at, uploaded once before the camera's draws: a buffer
// written between two draws that read it makes the browser's GPU layer copy or wait.
void SceneRenderer::StageBatchedInstances() {
    batchStaging_.clear();
    size_t end = 0;  // where the last run's block ends
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
        for (int slot = 0; slot < kBatchSlots; ++slot) {
            const Bucket& b = BucketAt(mesh, slot);
            const size_t at = RoundUp(batchStaging_.size(), batchAlign_);
            batchOffset_[static_cast<size_t>(mesh)][static_cast<size_t>(slot)] = at;
            if (b.empty()) continue;
            for (size_t first = 0; first < b.size(); first += kInstanceBatch) {
                const size_t n = std::min(b.size() - first, static_cast<size_t>(kInstanceBatch));
                const size_t run = at + first / kInstanceBatch * batchStride_;
                batchStaging_.resize(run + n * sizeof(Instance));
                std::memcpy(batchStaging_.data() + run, &b[first], n * sizeof(Instance));
                end = run + kBatchBytes;
            }
        }
    }
    if (end == 0) return;
    // A draw binds a whole block's size, so the last run's block lies inside the buffer too.
    batchStaging_.resize(std::max(end, batchStaging_.size()));
    gl::BindBuffer(GL_UNIFORM_BUFFER, instanceUbo_);
    gl::BufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(batchStaging_.size()), batchStaging_.data(),
                   GL_STREAM_DRAW);
}

const Bucket& SceneRenderer::BucketAt(int mesh, int slot) const {
    const size_t i = static_cast<size_t>(mesh);
    return slot < 2 * kShadeCount ? list_.buckets[i][static_cast<size_t>(slot)] : list_.mirrored[i];
}

void SceneRenderer::DrawBucketBatched(int mesh, int slot, const Bucket& b) {
    const size_t i = static_cast<size_t>(mesh);
    const size_t count = static_cast<size_t>(meshVertexCount_[i]);
    const size_t at = batchOffset_[i][static_cast<size_t>(slot)];
    EnsureBatchCopies(mesh, static_cast<int>(b.size()));
    gl::BindVertexArray(batchVao_[i]);
    for (size_t first = 0; first < b.size(); first += kInstanceBatch) {
        const size_t n = std::min(b.size() - first, static_cast<size_t>(kInstanceBatch));
        gl::BindBufferRange(GL_UNIFORM_BUFFER, kInstanceBlockBinding, instanceUbo_,
                            static_cast<GLintptr>(at + first / kInstanceBatch * batchStride_),
                            static_cast<GLsizeiptr>(kBatchBytes));
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n * count));
        stats_.drawCalls++;
    }
    stats_.instances += static_cast<int>(b.size());
    stats_.triangles += static_cast<int>(count / 3 * b.size());
}

void SceneRenderer::FlushBuckets(const glm::mat4& viewProj, const glm::vec3& eye, bool transparent) {
    // Shadows lie under everything see-through, sprites over it. The sea goes after the solid
    // shapes, so the island and everything on it hide most of it before it is shaded.
    for (Shade shade : {Shade::Blob, Shade::Lit, Shade::Water, Shade::Sprite}) {
        const WorldPrograms& world = drawing_ == InstanceDrawing::Batched ? batchedPrograms_ : programs_.shade;
        const unsigned program = world[static_cast<size_t>(shade)];
        bool bound = false;
        for (int mesh = 0; mesh < kMeshCount; ++mesh) {
            const int slot = static_cast<int>(shade) * 2 + (transparent ? 1 : 0);
            const Bucket& b = BucketAt(mesh, slot);
            const bool solid = shade == Shade::Lit && !transparent;
            const Bucket* mirrored = solid ? &list_.mirrored[static_cast<size_t>(mesh)] : nullptr;
            if (b.empty() && (!mirrored || mirrored->empty())) continue;
            if (!bound) {
                gl::UseProgram(program);
                gl::UniformMatrix4fv(gl::GetUniformLocation(program, "uViewProj"), 1, GL_FALSE,
                                     glm::value_ptr(viewProj));
                gl::Uniform3f(gl::GetUniformLocation(program, "uEye"), eye.x, eye.y, eye.z);
                gl::Uniform3f(gl::GetUniformLocation(program, "uKeyDir"), kKeyDir.x, kKeyDir.y, kKeyDir.z);
                gl::Uniform3f(gl::GetUniformLocation(program, "uFillDir"), kFillDir.x, kFillDir.y, kFillDir.z);
                gl::Uniform1f(gl::GetUniformLocation(program, "uTime"), Time::time());
                gl::Uniform1f(gl::GetUniformLocation(program, "uWaterLevel"), list_.waterLevel);
                bound = true;
            }
            // A solid closed shape hides its own far side: those faces are culled before they
            // are rasterised. See-through shapes keep them, as do mirrored instances, whose
            // faces reach the screen wound the other way.
            const bool cull = solid && IsClosedMesh(mesh);
            if (cull && !b.empty()) {
                gl::Enable(GL_CULL_FACE);
                DrawBucket(mesh, slot, b);
                gl::Disable(GL_CULL_FACE);
            } else if (!b.empty()) {
                DrawBucket(mesh, slot, b);
            }
            if (mirrored && !mirrored->empty()) DrawBucket(mesh, kMirroredSlot, *mirrored);
        }
    }
}

void SceneRenderer::FlushLines(const glm::mat4& viewProj, const std::vector<LineVertex>& verts) {
    if (verts.empty()) return;
    gl::UseProgram(programs_.line);
    gl::UniformMatrix4fv(gl::GetUniformLocation(programs_.line, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    StreamTriangles(lineVao_, lineVbo_, verts.data(), verts.size() * sizeof(LineVertex), verts.size());
}

void SceneRenderer::StreamTriangles(unsigned vao, unsigned vbo, const void* data, size_t bytes, size_t vertices) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices));
    stats_.drawCalls++;
    stats_.triangles += static_cast<int>(vertices / 3);
}

void SceneRenderer::DrawCamera(const Camera& cam, bool clearColour, int width, int height) {
    collector_.Collect(cam, list_);
    ground_.Update(list_);
    if (list_.islandSeen) UploadIsland(list_.island);
    const glm::vec3 camPos = cam.transform()->position();

    gl::Viewport(0, 0, width, height);
    if (clearColour) {
        gl::ClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    }
    const glm::mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
    if (drawing_ == InstanceDrawing::Batched) StageBatchedInstances();
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_CULL_FACE);
    // The camera's view mirrors z, so shapes wound counter-clockwise reach the screen clockwise;
    // the winding decides which side of a face is lit.
    gl::FrontFace(glm::determinant(glm::mat3(cam.ViewMatrix())) < 0.0f ? GL_CW : GL_CCW);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    FlushBuckets(viewProj, camPos, false);
    gl::DepthMask(GL_FALSE);
    // The path strips are opaque sand, each drawn over the one below it: blending them would
    // only read back what they cover.
    FlushLines(viewProj, ground_.strips());
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FlushLines(viewProj, list_.lines);
    FlushBuckets(viewProj, camPos, true);
    gl::DepthMask(GL_TRUE);
    gl::FrontFace(GL_CCW);
}

void SceneRenderer::Draw(int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    stats_ = {};
    std::vector<Camera*> cams = Camera::allCameras();
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cams.empty()) {
        list_.Clear();  // no world UI hangs on from a frame whose objects may be gone
        gl::Viewport(0, 0, width, height);
        gl::ClearColor(kWater.x, kWater.y, kWater.z, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cams.size(); ++i) DrawCamera(*cams[i], i == 0, width, height);
    DrawUi(width, height);
    gl::BindVertexArray(0);
#if !defined(__EMSCRIPTEN__)
    // WebGL answers getError only once the GPU process has run every command before it, which
    // would stall each frame until it is drawn; there the set-up's check is the only one.
    CheckGlErrors("drawing the frame");
#endif
}

void SceneRenderer::DrawUi(int width, int height) {
    ui_.Build(list_.worldUi, font_, width, height);
    stats_.uiQuads += ui_.quads();
    const std::vector<UiVertex>& verts = ui_.vertices();
    if (verts.empty()) return;
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(programs_.ui);
    gl::Uniform2f(gl::GetUniformLocation(programs_.ui, "uScreen"), static_cast<float>(width),
                  static_cast<float>(height));
    gl::Uniform1i(gl::GetUniformLocation(programs_.ui, "uFont"), 0);
    gl::Uniform1i(gl::GetUniformLocation(programs_.ui, "uSprites"), 1);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, spriteTexture_);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
    StreamTriangles(uiVao_, uiVbo_, verts.data(), verts.size() * sizeof(UiVertex), verts.size());
    gl::Enable(GL_DEPTH_TEST);
}

}  // namespace tt::render
