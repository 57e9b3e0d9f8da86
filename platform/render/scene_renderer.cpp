#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/render/figure_pose.h"
#include "platform/render/gl.h"
#include "platform/render/meshes.h"
#include "platform/render/sprite_art.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt::render {

struct UiWalk {
    const Canvas* canvas = nullptr;  // the root canvas being drawn
    float scale = 1.0f;              // screen pixels per canvas unit
    glm::vec2 centre{0.0f};          // the screen pixel of the canvas centre
};

namespace {

// Instance buckets: the engine's mesh kinds, then the renderer's extra shapes, the named
// models and the island, whose shape follows the ground box it stands for.
constexpr int kEngineMeshes = static_cast<int>(MeshKind::Model) + 1;
constexpr int kDiscMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Disc);
constexpr int kConeMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Cone);
constexpr int kWaterMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Water);
constexpr int kTreeMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Tree);
constexpr int kRockMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Rock);
constexpr int kPebbleMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Pebble);
constexpr int kFirstModelMesh = kEngineMeshes + static_cast<int>(ExtraMesh::Count);
constexpr int kIslandMesh = kFirstModelMesh + static_cast<int>(ModelMesh::Count);
static_assert(kIslandMesh + 1 == SceneRenderer::kMeshCount, "one bucket per shape");
// Ground strips along the paths: sand with a darker rim, a little above the grass.
constexpr float kTowerPathHalfWidth = 0.45f;
constexpr float kEnemyRoadHalfWidth = 0.65f;
constexpr float kStripRim = 0.14f;
constexpr float kStripLift = 0.02f;
constexpr glm::vec4 kSand{0.910f, 0.827f, 0.635f, 1.0f};        // #E8D3A2
constexpr glm::vec4 kRoadSand{0.86f, 0.76f, 0.56f, 1.0f};       // enemy roads: a trodden, darker sand
constexpr glm::vec4 kStripRimColor{0.70f, 0.58f, 0.40f, 1.0f};  // the edge that sets a strip off the grass
constexpr glm::vec4 kBone{0.95f, 0.92f, 0.82f, 1.0f};           // the boss's horns
constexpr glm::vec4 kIron{0.36f, 0.38f, 0.42f, 1.0f};           // helmets
constexpr float kWorldUiScale = 1.5f;  // world UI size against the screen canvases, for phone reading
constexpr glm::vec4 kCardColour{0.49f, 0.83f, 0.40f, 1.0f};  // an affordable upgrade: fresh green under dark text
constexpr glm::vec3 kLeaf{0.33f, 0.62f, 0.30f};              // what tree canopies lean towards on any ground
constexpr glm::vec4 kWater{0.310f, 0.702f, 0.851f, 1.0f};    // #4FB3D9
constexpr glm::vec4 kHead{0.961f, 0.812f, 0.659f, 1.0f};     // warm skin tone, the same for every side
constexpr glm::vec4 kShadow{0.05f, 0.10f, 0.05f, 0.35f};     // blob under a figure
// Key light from the upper left of the screen and a little towards the camera; cool fill opposite.
const glm::vec3 kKeyDir = glm::normalize(glm::vec3(-0.45f, 0.80f, -0.40f));
const glm::vec3 kFillDir = glm::normalize(glm::vec3(0.60f, 0.30f, 0.50f));

const char* ShaderHeader() {
    static const bool es = [] {
        const auto* v = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
        return v && std::strstr(v, "OpenGL ES");
    }();
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// The key and fill lights of every shaded surface, shared by the world shaders' two stages.
const char* kLightGlsl = R"(
uniform vec3 uKeyDir;
uniform vec3 uFillDir;
vec3 Light(vec3 base, vec3 n) {
    float key = max(dot(n, uKeyDir), 0.0);
    float fill = max(dot(n, uFillDir), 0.0);
    vec3 light = vec3(0.60, 0.61, 0.64) + vec3(0.48, 0.44, 0.36) * key + vec3(0.10, 0.14, 0.22) * fill;
    return min(base * light, vec3(1.0));
}
)";

// One source, one program per Shade (BLOB, SPRITE or WATER defined; none: lit facets), so no
// fragment pays for another shade's branches. Lit facets are flat, so their light is worked out
// once per vertex and the fragment stage only writes it: on a software renderer, where every
// pixel's inputs are interpolated on the CPU, that is most of the frame.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 aPaint;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uTime;
flat out vec4 vColor;
#if defined(BLOB) || defined(SPRITE)
out vec2 vLocal;
#endif
#ifdef WATER
out vec3 vWorld;
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 world = m * vec4(aPos, 1.0);
    vec4 base = vec4(mix(iColor.rgb, aPaint.rgb, aPaint.a), iColor.a);
#if defined(WATER)
    // Two crossing swells; the facets tilt with them, so the sea seems to move.
    world.y += 0.10 * sin(world.x * 0.55 + uTime * 1.3) + 0.08 * sin(world.z * 0.7 - uTime * 1.05)
             + 0.05 * sin((world.x + world.z) * 1.3 + uTime * 2.1);
    vWorld = world.xyz;
    vColor = base;
#elif defined(BLOB)
    vLocal = aPos.xz;
    vColor = base;
#elif defined(SPRITE)
    vLocal = aPos.xy;
    vColor = base;
#else
    // The cofactor matrix turns normals like the inverse transpose does, up to a scale that
    // normalize removes, without an inverse per vertex.
    mat3 a = mat3(m);
    vec3 n = normalize(mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])) * aNormal);
    // The side the camera sees is lit: open shapes (quads, flags, planes) show both faces. A
    // facet is flat, so every corner of it agrees on the side.
    if (dot(n, uEye - world.xyz) < 0.0) n = -n;
    vColor = vec4(Light(base.rgb, n), base.a);
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kWorldFs = R"(
flat in vec4 vColor;
#if defined(BLOB) || defined(SPRITE)
in vec2 vLocal;
#endif
#ifdef WATER
in vec3 vWorld;
uniform float uWaterLevel;
#endif
out vec4 fragColor;
void main() {
#if defined(BLOB)
    float d = length(vLocal) * 2.0;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.35, 1.0, d)));
#elif defined(SPRITE)
    float d = length(vLocal) * 2.0;
    if (d > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, d)));
#elif defined(WATER)
    // Flat facets from the moved surface itself; crests catch a lighter second tone.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (n.y < 0.0) n = -n;
    float crest = smoothstep(0.06, 0.18, vWorld.y - uWaterLevel);
    fragColor = vec4(Light(mix(vColor.rgb, vec3(0.62, 0.86, 0.95), crest * 0.6), n), vColor.a);
#else
    fragColor = vColor;
#endif
}
)";

const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aPattern;
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec4 vColor;    // a line segment, a strip piece and a UI quad are each of one colour
flat out float vPattern;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPattern = aPattern;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFs = R"(
in vec2 vUv;
flat in vec4 vColor;
flat in float vPattern;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (vPattern > 0.5) {
        // Chevrons along the line; the texture offset scrolls them.
        float f = fract(vUv.x - abs(vUv.y - 0.5));
        if (f > 0.55) discard;
    }
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec4 vColor;
flat out float vMode;
flat out vec3 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
flat in vec4 vColor;
flat in float vMode;
flat in vec3 vShape;
uniform sampler2D uFont;
uniform sampler2D uSprites;
out vec4 fragColor;
void main() {
    if (vMode > 3.5) {
        // A rounded rectangle: vUv is the pixel offset from its centre.
        vec2 q = abs(vUv) - (vShape.xy - vec2(vShape.z));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vShape.z;
        float cover = clamp(0.5 - d, 0.0, 1.0);
        if (cover <= 0.0) discard;
        fragColor = vec4(vColor.rgb, vColor.a * cover);
        return;
    }
    if (vMode > 2.5) {
        fragColor = texture(uSprites, vUv) * vColor;
        return;
    }
    float a = vColor.a;
    if (vMode > 0.5) a *= texture(uFont, vUv).r;
    fragColor = vec4(vColor.rgb, a);
}
)";

// `defines` and then `prelude` go between the version line and the body ("#define WATER\n"
// builds the sea's variant of the world shader, so the solid shapes never pay for the waves).
unsigned CompileShader(GLenum type, const char* body, std::string* error, const char* defines, const char* prelude) {
    const unsigned s = gl::CreateShader(type);
    const char* parts[] = {ShaderHeader(), defines, prelude, body};
    gl::ShaderSource(s, 4, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

unsigned LinkProgram(const char* vs, const char* fs, std::string* error, const char* defines = "",
                     const char* prelude = "") {
    const unsigned v = CompileShader(GL_VERTEX_SHADER, vs, error, defines, prelude);
    const unsigned f = v ? CompileShader(GL_FRAGMENT_SHADER, fs, error, defines, prelude) : 0;
    if (!f) {
        if (v) gl::DeleteShader(v);
        return 0;
    }
    const unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

void Attrib(unsigned index, int size, size_t stride, size_t offset, unsigned divisor = 0) {
    gl::EnableVertexAttribArray(index);
    gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(offset));
    gl::VertexAttribDivisor(index, divisor);
}

glm::vec4 ToVec(const Color& k) { return {k.r, k.g, k.b, k.a}; }

glm::vec4 MaterialColor(const Renderer& r) {
    const auto m = r.sharedMaterial();
    return m ? ToVec(m->color) : glm::vec4(1.0f);
}

glm::mat4 Trs(glm::vec3 pos, glm::vec3 scale) { return glm::scale(glm::translate(glm::mat4(1.0f), pos), scale); }

}  // namespace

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
    static constexpr const char* kShadeDefines[] = {"", "#define BLOB\n", "#define SPRITE\n", "#define WATER\n"};
    static_assert(std::size(kShadeDefines) == static_cast<size_t>(Shade::Count), "one world program per shade");
    bool linked = true;
    for (size_t i = 0; i < shadePrograms_.size() && linked; ++i) {
        shadePrograms_[i] = LinkProgram(kWorldVs, kWorldFs, error, kShadeDefines[i], kLightGlsl);
        linked = shadePrograms_[i] != 0;
    }
    lineProgram_ = linked ? LinkProgram(kLineVs, kLineFs, error) : 0;
    uiProgram_ = lineProgram_ ? LinkProgram(kUiVs, kUiFs, error) : 0;
    if (!uiProgram_) return false;

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(kMeshCount, meshVao_.data());
    gl::GenBuffers(kMeshCount, meshVbo_.data());
    for (int i = 0; i < kMeshCount; ++i) {
        MeshData data;
        bool& closed = meshClosed_[static_cast<size_t>(i)];
        if (i < kEngineMeshes) {
            data = BuildMesh(static_cast<MeshKind>(i));
            closed = IsClosed(static_cast<MeshKind>(i));
        } else if (i < kFirstModelMesh) {
            data = BuildExtraMesh(static_cast<ExtraMesh>(i - kEngineMeshes));
            closed = IsClosed(static_cast<ExtraMesh>(i - kEngineMeshes));
        } else if (i < kIslandMesh) {
            data = BuildModel(static_cast<ModelMesh>(i - kFirstModelMesh));
            closed = IsClosed(static_cast<ModelMesh>(i - kFirstModelMesh));
        }
        UploadMesh(i, data);
    }

    gl::GenVertexArrays(1, &lineVao_);
    gl::GenBuffers(1, &lineVbo_);
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    Attrib(0, 3, sizeof(LineVertex), offsetof(LineVertex, pos));
    Attrib(1, 2, sizeof(LineVertex), offsetof(LineVertex, uv));
    Attrib(2, 4, sizeof(LineVertex), offsetof(LineVertex, color));
    Attrib(3, 1, sizeof(LineVertex), offsetof(LineVertex, pattern));

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    Attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
    Attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    Attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    Attrib(3, 1, sizeof(UiVertex), offsetof(UiVertex, mode));
    Attrib(4, 3, sizeof(UiVertex), offsetof(UiVertex, shape));
    gl::BindVertexArray(0);

    const std::vector<uint8_t> sprites = PaintSpriteAtlas();
    gl::GenTextures(1, &spriteTexture_);
    gl::BindTexture(GL_TEXTURE_2D, spriteTexture_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpriteAtlasSize, kSpriteAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   sprites.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::string fontError;
    if (!font_.Load(TT_FONT_FILE, &fontError)) Log::Warning("renderer: " + fontError + "; text is not drawn");
    gl::GenTextures(1, &fontTexture_);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t> blank(1, 0);
    const bool hasFont = font_.loaded();
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, hasFont ? Font::kAtlasSize : 1, hasFont ? Font::kAtlasSize : 1, 0, GL_RED,
                   GL_UNSIGNED_BYTE, hasFont ? font_.atlas().data() : blank.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
}

void SceneRenderer::Shutdown() {
    if (!shadePrograms_[0]) return;
    for (unsigned& program : shadePrograms_) {
        if (program) gl::DeleteProgram(program);
        program = 0;
    }
    gl::DeleteProgram(lineProgram_);
    gl::DeleteProgram(uiProgram_);
    gl::DeleteVertexArrays(kMeshCount, meshVao_.data());
    gl::DeleteBuffers(kMeshCount, meshVbo_.data());
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteVertexArrays(1, &lineVao_);
    gl::DeleteBuffers(1, &lineVbo_);
    gl::DeleteVertexArrays(1, &uiVao_);
    gl::DeleteBuffers(1, &uiVbo_);
    gl::DeleteTextures(1, &fontTexture_);
    gl::DeleteTextures(1, &spriteTexture_);
    lineProgram_ = uiProgram_ = 0;
    ready_ = false;
}

// ---- collecting the scene ----------------------------------------------------------------------

void SceneRenderer::AddMesh(int mesh, Shade shade, const glm::mat4& model, const glm::vec4& color) {
    if (color.w <= 0.001f) return;
    // Blobs and sprites blend soft edges; the sea is as solid as the shapes.
    const bool transparent = color.w < 0.999f || (shade != Shade::Lit && shade != Shade::Water);
    const size_t i = static_cast<size_t>(mesh);
    if (!transparent && shade == Shade::Lit && meshClosed_[i] && glm::determinant(glm::mat3(model)) < 0.0f) {
        mirrored_[i].push_back({model, color});
        return;
    }
    buckets_[i][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)].push_back({model, color});
}

void SceneRenderer::AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color) {
    const Animator* anim = go->GetComponentInParent<Animator>();
    const FigureMotion motion = anim ? MotionOf(anim->CurrentState()) : FigureMotion::Idle;
    const FigurePose pose = PoseFigure(motion, anim ? anim->NormalizedTime() : 0.0f);
    // The body turns about the feet: forward lean tips the head towards +z, a fall towards -z.
    glm::mat4 root = glm::translate(base, {0.0f, pose.lift, 0.0f});
    root = glm::rotate(root, glm::radians(pose.leanDeg - pose.fallDeg), {1.0f, 0.0f, 0.0f});
    const float bodyWidth = go->look.figure == FigureBuild::Slim ? 0.3f : 0.4f;
    AddMesh(static_cast<int>(MeshKind::Capsule), Shade::Lit,
            root * Trs({0.0f, 0.55f, 0.0f}, {bodyWidth, 0.35f * pose.squash, bodyWidth}), color);
    AddHeadgear(go->look.headgear, root * Trs({0.0f, 1.05f * pose.squash, 0.02f}, glm::vec3(1.0f)), color);
    AddMesh(static_cast<int>(MeshKind::Sphere), Shade::Lit,
            root * Trs({0.0f, 1.05f * pose.squash, 0.02f}, glm::vec3(0.38f)), {kHead.x, kHead.y, kHead.z, color.w});
    const float reach = 0.12f + 0.32f * pose.punch;  // the fists ride at the sides, the right one punches
    // Fists are small on screen: the few-faceted sphere keeps hundreds of figures cheap to draw.
    AddMesh(kPebbleMesh, Shade::Lit, root * Trs({0.24f, 0.62f, reach}, glm::vec3(0.15f)), color);
    AddMesh(kPebbleMesh, Shade::Lit, root * Trs({-0.24f, 0.62f, 0.08f}, glm::vec3(0.15f)), color);
    const glm::vec3 feet(base[3]);
    const float size = 0.85f * glm::length(glm::vec3(base[0]));
    AddMesh(kDiscMesh, Shade::Blob, Trs(feet + glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(size, 1.0f, size)),
            {kShadow.x, kShadow.y, kShadow.z, kShadow.w * color.w});
}

// What tells the kinds of figure apart besides their size: a plain iron helmet, a pointed hood,
// a horned helmet, or a bare head.
void SceneRenderer::AddHeadgear(Headgear gear, const glm::mat4& head, const glm::vec4& color) {
    if (gear == Headgear::None) return;
    const glm::vec4 iron{kIron.x, kIron.y, kIron.z, color.w};
    if (gear == Headgear::Hood) {
        const glm::vec4 hood{color.x * 0.75f, color.y * 0.75f, color.z * 0.75f, color.w};
        AddMesh(kConeMesh, Shade::Lit, head * Trs({0.0f, 0.24f, -0.04f}, {0.36f, 0.34f, 0.36f}), hood);
        return;
    }
    AddMesh(kPebbleMesh, Shade::Lit, head * Trs({0.0f, 0.08f, 0.0f}, {0.42f, 0.3f, 0.42f}), iron);
    if (gear != Headgear::HornedHelmet) return;
    for (float side : {-1.0f, 1.0f}) {
        glm::mat4 horn = head * Trs({0.2f * side, 0.2f, 0.0f}, glm::vec3(1.0f));
        horn = glm::rotate(horn, glm::radians(-35.0f * side), {0.0f, 0.0f, 1.0f});
        AddMesh(kConeMesh, Shade::Lit, horn * Trs({0.0f, 0.1f, 0.0f}, {0.1f, 0.26f, 0.1f}),
                {kBone.x, kBone.y, kBone.z, color.w});
    }
}

// A model name the renderer has no model for still draws: a box on the object's foot.
void SceneRenderer::AddModel(const glm::mat4& base, const glm::vec4& color) {
    AddMesh(static_cast<int>(MeshKind::Cube), Shade::Lit, base * Trs({0.0f, 0.5f, 0.0f}, glm::vec3(1.0f)), color);
}

void SceneRenderer::AddLine(const std::vector<glm::vec3>& pts, const glm::vec4& color, float width, bool tile,
                            glm::vec2 uvScale, glm::vec2 uvOffset, bool patterned, const glm::vec3& cameraPos) {
    if (pts.size() < 2 || color.w <= 0.001f || width <= 0.0f) return;
    float total = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::distance(pts[i - 1], pts[i]);
    if (total <= 1e-6f) return;
    float along = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) {
        const glm::vec3 a = pts[i - 1], b = pts[i];
        const float len = glm::distance(a, b);
        if (len <= 1e-6f) continue;
        glm::vec3 side = glm::cross(b - a, cameraPos - (a + b) * 0.5f);
        if (glm::length(side) < 1e-6f) side = glm::cross(b - a, glm::vec3(0, 1, 0));
        side = glm::normalize(side) * (width * 0.5f);
        const float u0 = (tile ? along : along / total) * uvScale.x + uvOffset.x;
        const float u1 = (tile ? along + len : (along + len) / total) * uvScale.x + uvOffset.x;
        along += len;
        const float pattern = patterned ? 1.0f : 0.0f;
        auto v = [&](glm::vec3 p, float u, float vv) {
            return LineVertex{{p.x, p.y, p.z}, {u, vv}, {color.x, color.y, color.z, color.w}, pattern};
        };
        const LineVertex q[4] = {v(a - side, u0, 0), v(b - side, u1, 0), v(b + side, u1, 1), v(a + side, u0, 1)};
        for (int k : {0, 1, 2, 0, 2, 3}) lineVerts_.push_back(q[k]);
    }
}

void SceneRenderer::AddTrail(GameObject* go, const glm::vec3& cameraPos) {
    for (TrailRenderer* tr : go->GetComponents<TrailRenderer>()) {
        if (!tr->enabled() || tr->points().size() < 2) continue;
        const glm::vec4 c = MaterialColor(*tr);
        const auto& pts = tr->points();
        const size_t n = pts.size();
        for (size_t i = 1; i < n; ++i) {  // narrows and fades towards the oldest point
            const float t0 = static_cast<float>(i - 1) / static_cast<float>(n - 1);
            const float t1 = static_cast<float>(i) / static_cast<float>(n - 1);
            const std::vector<glm::vec3> seg{pts[i - 1].position, pts[i].position};
            AddLine(seg, {c.x, c.y, c.z, c.w * (t0 + t1) * 0.5f}, tr->width * t1, false, {1, 1}, {0, 0}, false,
                    cameraPos);
        }
    }
}

void SceneRenderer::AddParticles(GameObject* go, const glm::mat4& cameraRot) {
    // The win burst is confetti: every particle takes one of the party colours in turn.
    static constexpr glm::vec3 kConfetti[] = {
        {0.96f, 0.77f, 0.26f}, {0.24f, 0.48f, 0.88f}, {0.91f, 0.33f, 0.40f}, {0.40f, 0.80f, 0.45f}, {1.0f, 1.0f, 1.0f}};
    const bool confetti = go->look.particles == ParticleTint::Confetti;
    for (ParticleSystem* ps : go->GetComponents<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        size_t index = 0;
        for (const Particle& p : ps->particles()) {
            const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            const float fade = life > 0.7f ? std::max(0.0f, (1.0f - life) / 0.3f) : 1.0f;
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) * cameraRot *
                                glm::scale(glm::mat4(1.0f), glm::vec3(p.size));
            const glm::vec3 rgb =
                confetti ? kConfetti[index++ % std::size(kConfetti)] : glm::vec3(p.color.r, p.color.g, p.color.b);
            AddMesh(static_cast<int>(MeshKind::Quad), Shade::Sprite, m, {rgb, p.color.a * fade});
        }
    }
}

// The ground box stands for the island: the grass top is the box's top face, and the rounded
// shape fills the box's extent in x and z.
void SceneRenderer::UseIsland(const glm::mat4& world, const glm::vec4& color) {
    IslandShape shape;
    const glm::vec3 centre(world[3]);
    const glm::vec3 size(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                         glm::length(glm::vec3(world[2])));
    shape.centre = {centre.x, centre.z};
    shape.half = {size.x * 0.5f, size.z * 0.5f};
    shape.top = centre.y + size.y * 0.5f;
    shape.cornerRadius = std::min(3.0f, 0.4f * std::min(shape.half.x, shape.half.y));
    const bool same = islandBuilt_ && shape.centre == island_.centre && shape.half == island_.half &&
                      shape.top == island_.top && shape.cornerRadius == island_.cornerRadius;
    if (!same) {
        island_ = shape;
        UploadMesh(kIslandMesh, BuildIsland(island_));
        islandBuilt_ = true;
    }
    islandSeen_ = true;
    groundColor_ = color;
    AddMesh(kIslandMesh, Shade::Lit, glm::mat4(1.0f), color);
}

void SceneRenderer::CollectObject(GameObject* go, const glm::vec3& cameraPos, const glm::mat4& cameraRot) {
    if (!go->activeSelf() || go->isDestroyPending()) return;
    const Transform* parent = go->transform()->parent();
    if (parent && collectCamera_ && go->GetComponent<RectTransform>() &&
        !parent->gameObject()->GetComponent<RectTransform>() && !Canvas::RootOf(go)) {
        // UI under a world object: drawn with the canvases, over the point it hangs from.
        const glm::vec3 screen = collectCamera_->WorldToScreenPoint(go->transform()->position());
        if (screen.z > 0.0f) worldUi_.push_back({go, {screen.x, screen.y}});
        return;
    }
    for (const auto& comp : go->components()) {
        if (!comp->enabled() || comp->isDestroyPending()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp.get())) {
            const glm::mat4& world = go->transform()->localToWorldMatrix();
            const glm::vec4 color = MaterialColor(*mr);
            const bool figure = dynamic_cast<SkinnedMeshRenderer*>(mr) && go->look.figure != FigureBuild::None;
            const ModelMesh model = mr->mesh == MeshKind::Model ? ModelByName(mr->meshName) : ModelMesh::Count;
            if (figure) AddFigure(go, world, color);
            else if (go->look.ground == GroundKind::Island && mr->mesh == MeshKind::Cube) UseIsland(world, color);
            else if (go->look.ground == GroundKind::Sea && mr->mesh == MeshKind::Plane) {
                waterLevel_ = go->transform()->position().y;
                AddMesh(kWaterMesh, Shade::Water, world, color);
            } else if (model != ModelMesh::Count) {
                AddMesh(kFirstModelMesh + static_cast<int>(model), Shade::Lit, world, color);
                if (model == ModelMesh::Castle) castleFeet_.emplace_back(world[3].x, world[3].z);
            } else if (mr->mesh == MeshKind::Model) AddModel(world, color);
            else AddMesh(static_cast<int>(mr->mesh), Shade::Lit, world, color);
        } else if (auto* bezier = dynamic_cast<BezierPathComponent*>(comp.get())) {
            paths_.push_back({bezier, go->look.ground == GroundKind::Footpath});
        } else if (auto* lr = dynamic_cast<LineRenderer*>(comp.get())) {
            const auto m = lr->sharedMaterial();
            const glm::vec4 c = m ? ToVec(m->color) : glm::vec4(1.0f);
            AddLine(lr->WorldPositions(), c, lr->width, lr->textureMode == LineTextureMode::Tile,
                    m ? m->mainTextureScale : glm::vec2(1.0f), m ? m->mainTextureOffset : glm::vec2(0.0f),
                    m && !m->mainTexture.empty(), cameraPos);
        }
    }
    if (go->look.ground == GroundKind::Building) {
        const glm::vec3 p = go->transform()->position();
        towerFeet_.emplace_back(p.x, p.z);
    }
    AddTrail(go, cameraPos);
    AddParticles(go, cameraRot);
    for (Transform* child : go->transform()->children()) CollectObject(child->gameObject(), cameraPos, cameraRot);
}

namespace {

// A hash of everything the path strips and the decor depend on; both are rebuilt only when it
// changes, so a steady frame spends nothing on them.
struct LayoutHash {
    uint64_t h = 1469598103934665603ull;
    void Mix(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    void Mix(glm::vec2 v) { Mix(v.x), Mix(v.y); }
    void Mix(glm::vec3 v) { Mix(v.x), Mix(v.y), Mix(v.z); }
};

// The path's points in the ground plane, thinned to about every `step` metres.
std::vector<glm::vec2> GroundPoints(BezierPathComponent& path, float step) {
    std::vector<glm::vec2> out;
    const auto& pts = path.path().WorldVertexPath().Points();
    for (const glm::vec3& p : pts) {
        const glm::vec2 q(p.x, p.z);
        if (out.empty() || glm::distance(out.back(), q) >= step) out.push_back(q);
    }
    if (!pts.empty() && out.size() > 1) out.back() = {pts.back().x, pts.back().z};
    return out;
}

}  // namespace

void SceneRenderer::AddGroundStrip(const std::vector<glm::vec2>& pts, float halfWidth, float y, const glm::vec4& c) {
    if (pts.size() < 2) return;
    auto vertex = [&](glm::vec2 p) { return LineVertex{{p.x, y, p.y}, {0, 0}, {c.x, c.y, c.z, c.w}, 0.0f}; };
    // Each point's side is taken across its neighbours, so segments meet without gaps.
    auto side = [&](size_t i) {
        const glm::vec2 d = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        const float len = glm::length(d);
        return len > 1e-6f ? glm::vec2(-d.y, d.x) / len * halfWidth : glm::vec2(0.0f);
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        const glm::vec2 s0 = side(i - 1), s1 = side(i);
        const LineVertex q[4] = {vertex(pts[i - 1] - s0), vertex(pts[i] - s1), vertex(pts[i] + s1),
                                 vertex(pts[i - 1] + s0)};
        for (int k : {0, 1, 2, 0, 2, 3}) groundVerts_.push_back(q[k]);
    }
    // Round-ish ends: a square cap half a width long hides the strip's cut.
    for (size_t end : {size_t{0}, pts.size() - 1}) {
        const glm::vec2 s0 = side(end);
        const glm::vec2 out = glm::vec2(s0.y, -s0.x) * (end == 0 ? 1.0f : -1.0f);
        const glm::vec2 p = pts[end];
        const LineVertex q[4] = {vertex(p - s0), vertex(p - s0 * 0.6f + out), vertex(p + s0 * 0.6f + out),
                                 vertex(p + s0)};
        for (int k : {0, 1, 2, 0, 2, 3}) groundVerts_.push_back(q[k]);
    }
}

void SceneRenderer::AddPathsAndDecor() {
    LayoutHash key;
    key.Mix(islandSeen_ ? 1.0f : 0.0f);
    for (float v : {island_.centre.x, island_.centre.y, island_.half.x, island_.half.y, island_.top}) key.Mix(v);
    key.Mix(glm::vec3(groundColor_));
    for (glm::vec2 t : towerFeet_) key.Mix(t);
    for (glm::vec2 c : castleFeet_) key.Mix(c);
    for (const PathSeen& seen : paths_) {
        const BezierPath& path = seen.path->path();
        key.Mix(seen.towerPath ? 1.0f : 0.0f);
        key.Mix(static_cast<float>(path.NumPoints()));
        if (path.NumPoints() > 0) key.Mix(path.GetPoint(0)), key.Mix(path.GetPoint(path.NumPoints() - 1));
    }
    if (key.h != layoutKey_) {
        layoutKey_ = key.h;
        BuildLayout();
    }
    if (!islandSeen_) return;
    // Trees wear a deeper shade of the level's ground, so autumn levels get autumn trees.
    const glm::vec4 canopy(glm::mix(glm::vec3(groundColor_), kLeaf, 0.45f) * 0.78f, 1.0f);
    for (const DecorItem& d : decor_) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), d.position);
        m = glm::rotate(m, d.turn, {0.0f, 1.0f, 0.0f});
        m = glm::scale(m, glm::vec3(d.scale));
        AddMesh(d.kind == DecorKind::Tree ? kTreeMesh : kRockMesh, Shade::Lit, m, canopy);
        AddMesh(kDiscMesh, Shade::Blob,
                Trs(d.position + glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(1.1f * d.scale, 1.0f, 1.1f * d.scale)),
                kShadow);
    }
}

void SceneRenderer::BuildLayout() {
    groundVerts_.clear();
    decor_.clear();
    std::vector<std::vector<glm::vec2>> lists;
    std::vector<float> halves;
    for (const PathSeen& seen : paths_) {
        std::vector<glm::vec2> pts = GroundPoints(*seen.path, 0.35f);
        const float half = seen.towerPath ? kTowerPathHalfWidth : kEnemyRoadHalfWidth;
        // Enemy roads start out at sea: only the stretches on the grass are drawn.
        std::vector<glm::vec2> run;
        auto flush = [&] {
            if (run.size() >= 2) lists.push_back(run), halves.push_back(half);
            run.clear();
        };
        for (glm::vec2 p : pts) {
            if (!islandSeen_ || island_.Inside(p, half)) run.push_back(p);
            else flush();
        }
        flush();
    }
    const float y = (islandSeen_ ? island_.top : 0.0f) + kStripLift;
    // On sandy ground the paths turn pale and their rim dark, so they still stand out.
    const bool sandyGround = islandSeen_ && glm::distance(glm::vec3(groundColor_), glm::vec3(kSand)) < 0.25f;
    const glm::vec4 rim = sandyGround ? glm::vec4(glm::vec3(groundColor_) * 0.62f, 1.0f) : kStripRimColor;
    const glm::vec4 path = sandyGround ? glm::mix(kSand, glm::vec4(1.0f), 0.55f) : kSand;
    const glm::vec4 road = sandyGround ? glm::mix(kRoadSand, glm::vec4(1.0f), 0.4f) : kRoadSand;
    for (size_t i = 0; i < lists.size(); ++i) AddGroundStrip(lists[i], halves[i] + kStripRim, y - 0.005f, rim);
    for (size_t i = 0; i < lists.size(); ++i)
        AddGroundStrip(lists[i], halves[i], y, halves[i] < kEnemyRoadHalfWidth ? path : road);
    if (islandSeen_) decor_ = PlaceDecor(island_, DecorObstacles{towerFeet_, castleFeet_, lists, halves});
}

// ---- drawing ------------------------------------------------------------------------------------

void SceneRenderer::DrawBucket(int mesh, const Bucket& b) {
    const size_t i = static_cast<size_t>(mesh);
    gl::BindVertexArray(meshVao_[i]);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.size() * sizeof(Instance)), b.data(), GL_STREAM_DRAW);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, meshVertexCount_[i], static_cast<GLsizei>(b.size()));
    stats_.drawCalls++;
    stats_.instances += static_cast<int>(b.size());
    stats_.triangles += meshVertexCount_[i] / 3 * static_cast<int>(b.size());
}

void SceneRenderer::FlushBuckets(const glm::mat4& viewProj, const glm::vec3& eye, bool transparent) {
    // Shadows lie under everything see-through, sprites over it. The sea goes after the solid
    // shapes, so the island and everything on it hide most of it before it is shaded.
    for (Shade shade : {Shade::Blob, Shade::Lit, Shade::Water, Shade::Sprite}) {
        const unsigned program = shadePrograms_[static_cast<size_t>(shade)];
        bool bound = false;
        for (int mesh = 0; mesh < kMeshCount; ++mesh) {
            const Bucket& b =
                buckets_[static_cast<size_t>(mesh)][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)];
            const bool solid = shade == Shade::Lit && !transparent;
            const Bucket* mirrored = solid ? &mirrored_[static_cast<size_t>(mesh)] : nullptr;
            if (b.empty() && (!mirrored || mirrored->empty())) continue;
            if (!bound) {
                gl::UseProgram(program);
                gl::UniformMatrix4fv(gl::GetUniformLocation(program, "uViewProj"), 1, GL_FALSE,
                                     glm::value_ptr(viewProj));
                gl::Uniform3f(gl::GetUniformLocation(program, "uEye"), eye.x, eye.y, eye.z);
                gl::Uniform3f(gl::GetUniformLocation(program, "uKeyDir"), kKeyDir.x, kKeyDir.y, kKeyDir.z);
                gl::Uniform3f(gl::GetUniformLocation(program, "uFillDir"), kFillDir.x, kFillDir.y, kFillDir.z);
                gl::Uniform1f(gl::GetUniformLocation(program, "uTime"), Time::time());
                gl::Uniform1f(gl::GetUniformLocation(program, "uWaterLevel"), waterLevel_);
                bound = true;
            }
            // A solid closed shape hides its own far side: those faces are culled before they
            // are rasterised. See-through shapes keep them, as do mirrored instances, whose
            // faces reach the screen wound the other way.
            const bool cull = solid && meshClosed_[static_cast<size_t>(mesh)];
            if (cull && !b.empty()) {
                gl::Enable(GL_CULL_FACE);
                DrawBucket(mesh, b);
                gl::Disable(GL_CULL_FACE);
            } else if (!b.empty()) {
                DrawBucket(mesh, b);
            }
            if (mirrored && !mirrored->empty()) DrawBucket(mesh, *mirrored);
        }
    }
}

void SceneRenderer::FlushLines(const glm::mat4& viewProj, const std::vector<LineVertex>& verts) {
    if (verts.empty()) return;
    gl::UseProgram(lineProgram_);
    gl::UniformMatrix4fv(gl::GetUniformLocation(lineProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(LineVertex)), verts.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    stats_.drawCalls++;
    stats_.triangles += static_cast<int>(verts.size() / 3);
}

void SceneRenderer::DrawCamera(const Camera& cam, bool clearColour, int width, int height) {
    for (auto& perMesh : buckets_)
        for (Bucket& b : perMesh) b.clear();
    for (Bucket& b : mirrored_) b.clear();
    lineVerts_.clear();
    paths_.clear();
    towerFeet_.clear();
    castleFeet_.clear();
    worldUi_.clear();
    islandSeen_ = false;
    collectCamera_ = &cam;
    const glm::vec3 camPos = cam.transform()->position();
    const glm::mat4 camRot = glm::mat4_cast(cam.transform()->rotation());
    for (GameObject* root : Engine::Roots()) CollectObject(root, camPos, camRot);
    AddPathsAndDecor();
    collectCamera_ = nullptr;

    gl::Viewport(0, 0, width, height);
    if (clearColour) {
        gl::ClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    }
    const glm::mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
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
    FlushLines(viewProj, groundVerts_);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FlushLines(viewProj, lineVerts_);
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
        gl::Viewport(0, 0, width, height);
        gl::ClearColor(kWater.x, kWater.y, kWater.z, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cams.size(); ++i) DrawCamera(*cams[i], i == 0, width, height);
    DrawUi(width, height);
    gl::BindVertexArray(0);
    CheckGlErrors("drawing the frame");
}

// ---- UI -----------------------------------------------------------------------------------------

void SceneRenderer::PushUiQuad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& c, float mode) {
    auto v = [&](float x, float y, float u, float w) {
        return UiVertex{{x, y}, {u, w}, {c.x, c.y, c.z, c.w}, mode, {0.0f, 0.0f, 0.0f}};
    };
    const UiVertex q[4] = {v(a.x, a.y, uvA.x, uvB.y), v(b.x, a.y, uvB.x, uvB.y), v(b.x, b.y, uvB.x, uvA.y),
                           v(a.x, b.y, uvA.x, uvA.y)};
    for (int k : {0, 1, 2, 0, 2, 3}) uiVerts_.push_back(q[k]);
    stats_.uiQuads++;
}

void SceneRenderer::PushUiTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col) {
    for (glm::vec2 p : {a, b, c})
        uiVerts_.push_back({{p.x, p.y}, {0, 0}, {col.x, col.y, col.z, col.w}, 0.0f, {0.0f, 0.0f, 0.0f}});
}

void SceneRenderer::PushRounded(const UiRect& r, float radius, const glm::vec4& c) {
    const glm::vec2 half = r.size() * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f || c.w <= 0.001f) return;
    const float rad = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    auto v = [&](float x, float y, float u, float w) {
        return UiVertex{{x, y}, {u, w}, {c.x, c.y, c.z, c.w}, 4.0f, {half.x, half.y, rad}};
    };
    const UiVertex q[4] = {v(r.min.x, r.min.y, -half.x, -half.y), v(r.max.x, r.min.y, half.x, -half.y),
                           v(r.max.x, r.max.y, half.x, half.y), v(r.min.x, r.max.y, -half.x, half.y)};
    for (int k : {0, 1, 2, 0, 2, 3}) uiVerts_.push_back(q[k]);
    stats_.uiQuads++;
}

namespace {

// A filled image's part: horizontal and vertical fills grow from the left and the bottom.
UiRect FilledRect(UiRect r, FillMethod method, float fill) {
    if (method == FillMethod::Horizontal) r.max.x = r.min.x + (r.max.x - r.min.x) * fill;
    if (method == FillMethod::Vertical) r.max.y = r.min.y + (r.max.y - r.min.y) * fill;
    return r;
}

// The atlas rectangle of a sprite's cell, half a texel inside so neighbours never bleed in.
void SpriteUv(SpriteArt art, glm::vec2& uvA, glm::vec2& uvB) {
    const int i = static_cast<int>(art);
    const float a = static_cast<float>(kSpriteAtlasSize);
    const glm::vec2 cell(static_cast<float>((i % kSpriteColumns) * kSpriteCell),
                         static_cast<float>((i / kSpriteColumns) * kSpriteCell));
    uvA = (cell + glm::vec2(0.5f)) / a;
    uvB = (cell + glm::vec2(static_cast<float>(kSpriteCell) - 0.5f)) / a;
}

// The largest square centred in `r`: sprites keep their shape whatever the rectangle.
UiRect Square(const UiRect& r) {
    const float side = std::min(r.size().x, r.size().y);
    return {r.center() - glm::vec2(side * 0.5f), r.center() + glm::vec2(side * 0.5f)};
}

glm::vec4 Shaded(const glm::vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

glm::vec4 Greyed(const glm::vec4& c) {
    const float lum = 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
    const float g = 0.35f + 0.45f * lum;
    return {g, g, g, c.w};
}

}  // namespace

// A raised card: a darker lip under a face that sinks onto it while pressed.
void SceneRenderer::PushCard(const UiRect& r, const glm::vec4& col, bool pressed, float scale) {
    const float lip = std::min(10.0f * scale, 0.1f * r.size().y);
    const float radius = std::min(28.0f * scale, 0.25f * std::min(r.size().x, r.size().y));
    const float sink = pressed ? lip * 0.75f : 0.0f;
    PushRounded({r.min, r.max - glm::vec2(0.0f, lip)}, radius, Shaded(col, 0.68f));
    const UiRect face{r.min + glm::vec2(0.0f, lip - sink), r.max - glm::vec2(0.0f, sink)};
    PushRounded(face, radius, pressed ? Shaded(col, 0.9f) : col);
    const UiRect shine{{face.min.x + radius * 0.5f, face.max.y - face.size().y * 0.32f},
                       {face.max.x - radius * 0.5f, face.max.y - lip * 0.6f}};
    PushRounded(shine, radius * 0.6f, {1.0f, 1.0f, 1.0f, 0.16f * col.w});
}

void SceneRenderer::PushSprite(SpriteArt art, const UiRect& r, const glm::vec4& col) {
    glm::vec2 uvA, uvB;
    SpriteUv(art, uvA, uvB);
    const UiRect sq = Square(r);
    PushUiQuad(sq.min, sq.max, uvA, uvB, col, 3.0f);
}

void SceneRenderer::DrawImage(GameObject* go, const Image& img, const UiRect& r, float scale, glm::vec2 parentCentre) {
    const glm::vec4 col = ToVec(img.drawColor());
    if (col.w <= 0.001f) return;
    const std::string& sprite = img.activeSprite();
    const float fill = img.type == ImageType::Filled ? img.clampedFillAmount() : 1.0f;
    const HudShape hud = sprite.empty() ? go->look.hud : HudShape::None;
    if (hud == HudShape::Coin) {  // the coin art keeps its own gold; the image only fades it
        PushSprite(SpriteArt::Coin, r, {1.0f, 1.0f, 1.0f, col.w});
        return;
    }
    if (hud == HudShape::Disc) {
        PushRounded(Square(r), 0.5f * std::min(r.size().x, r.size().y), col);
        return;
    }
    if (hud == HudShape::Pointer && glm::distance(r.center(), parentCentre) > 1e-3f) {
        // An arrowhead pointing away from the centre of the rectangle it hangs from.
        const glm::vec2 dir = glm::normalize(r.center() - parentCentre), side(-dir.y, dir.x);
        const float size = std::min(r.size().x, r.size().y);
        PushUiTriangle(r.center() + dir * size * 0.55f, r.center() - dir * size * 0.45f + side * size * 0.7f,
                       r.center() - dir * size * 0.45f - side * size * 0.7f, col);
        return;
    }
    if (const std::optional<SpriteArt> art = SpriteArtByName(sprite)) {
        PushSprite(*art, r, col);
        return;
    }
    const Button* button = go->GetComponent<Button>();
    const bool pressed = button && button->state() == ButtonState::Pressed;
    switch (PanelStyleByName(sprite)) {
        case PanelStyle::Card: PushCard(r, kCardColour * col, pressed, scale); return;
        case PanelStyle::CardGrey: PushCard(r, Greyed(col), pressed, scale); return;
        case PanelStyle::None: break;
    }
    if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360) {
        // A countdown ring: a faint full track under the arc that is left, clockwise from the top.
        constexpr int kSteps = 48;
        const float outer = 0.5f * std::min(r.size().x, r.size().y), inner = outer * 0.62f;
        auto at = [&](float angle, float radius) {
            return r.center() + radius * glm::vec2(std::sin(angle), std::cos(angle));
        };
        auto arc = [&](float share, const glm::vec4& c) {
            const float end = share * 6.2831853f;
            for (int i = 0; i < kSteps; ++i) {
                const float a0 = end * static_cast<float>(i) / kSteps, a1 = end * static_cast<float>(i + 1) / kSteps;
                PushUiTriangle(at(a0, inner), at(a0, outer), at(a1, outer), c);
                PushUiTriangle(at(a0, inner), at(a1, outer), at(a1, inner), c);
            }
        };
        arc(1.0f, {0.0f, 0.0f, 0.0f, 0.3f * col.w});
        if (fill > 0.0f) arc(fill, col);
        return;
    }
    const glm::vec2 size = r.size();
    const float radius = std::min(18.0f * scale, 0.3f * std::min(size.x, size.y));
    if (img.type == ImageType::Filled) {
        if (fill > 0.0f) PushRounded(FilledRect(r, img.fillMethod, fill), radius, col);
        return;
    }
    if (button) {
        PushCard(r, col, pressed, scale);
        return;
    }
    // Full-screen backdrops stay square; everything smaller gets rounded corners.
    const bool backdrop =
        size.x >= 0.95f * static_cast<float>(Screen::width) && size.y >= 0.95f * static_cast<float>(Screen::height);
    if (backdrop) PushUiQuad(r.min, r.max, {0, 0}, {1, 1}, col, 0.0f);
    else PushRounded(r, radius, col);
}

void SceneRenderer::DrawText(GameObject* go, const UiRect& r, float pixelSize) {
    const Text* text = go->GetComponent<Text>();
    if (!text || !text->enabled() || !font_.loaded()) return;
    const glm::vec4 col = ToVec(text->drawColor());
    if (col.w <= 0.001f) return;
    for (const GlyphQuad& q : font_.Layout(text->runs(), pixelSize, text->alignment, r)) {
        if (q.sprite) PushSprite(SpriteArt::Coin, {q.min, q.max}, {1.0f, 1.0f, 1.0f, col.w});
        else PushUiQuad(q.min, q.max, q.uvMin, q.uvMax, col, 1.0f);
    }
}

void SceneRenderer::WalkUi(GameObject* go, const UiWalk& walk) {
    // Placement is recomputed through the parent chain; canvases are small, so this stays cheap.
    if (!go->activeSelf() || go->isDestroyPending()) return;
    const ui_detail::Placement p = ui_detail::PlacementOf(go, walk.canvas);
    const UiRect cr = ui_detail::RectOf(p);
    const UiRect r{walk.centre + cr.min * walk.scale, walk.centre + cr.max * walk.scale};
    if (const Image* img = go->GetComponent<Image>(); img && img->enabled()) {
        glm::vec2 parentCentre = r.center();
        if (const Transform* parent = go->transform()->parent())
            parentCentre = walk.centre + ui_detail::PlacementOf(parent->gameObject(), walk.canvas).centre * walk.scale;
        DrawImage(go, *img, r, walk.scale, parentCentre);
    }
    if (const Text* text = go->GetComponent<Text>()) DrawText(go, r, text->fontSize * walk.scale * std::abs(p.scale.y));
    for (Transform* child : go->transform()->children()) WalkUi(child->gameObject(), walk);
}

void SceneRenderer::WalkWorldUi(GameObject* go, const ui_detail::Placement& parent, const WorldUi& at, float scale) {
    if (!go->activeSelf() || go->isDestroyPending()) return;
    ui_detail::Placement p = ui_detail::ChildPlacement(parent, go);
    if (go == at.root) p.centre = glm::vec2(0.0f);  // the root hangs at its world point
    const UiRect cr = ui_detail::RectOf(p);
    const UiRect r{at.screen + cr.min * scale, at.screen + cr.max * scale};
    if (const Image* img = go->GetComponent<Image>(); img && img->enabled())
        DrawImage(go, *img, r, scale, at.screen + parent.centre * scale);
    if (const Text* text = go->GetComponent<Text>()) DrawText(go, r, text->fontSize * scale * std::abs(p.scale.y));
    for (Transform* child : go->transform()->children()) WalkWorldUi(child->gameObject(), p, at, scale);
}

void SceneRenderer::DrawUi(int width, int height) {
    uiVerts_.clear();
    // World UI reads at phone size: a canvas unit is a little over a reference pixel.
    const float worldUiScale = kWorldUiScale * std::min(static_cast<float>(width) / Canvas::kReferenceWidth,
                                                        static_cast<float>(height) / Canvas::kReferenceHeight);
    for (const WorldUi& w : worldUi_) {
        ui_detail::Placement start;
        WalkWorldUi(w.root, start, w, worldUiScale);
    }
    for (Canvas* canvas : Canvas::RootCanvases()) {
        if (!canvas->gameObject()->activeInHierarchy()) continue;
        UiWalk walk{canvas, ui_detail::ScaleFactorOf(canvas), ui_detail::ScreenCentre()};
        WalkUi(canvas->gameObject(), walk);
    }
    if (uiVerts_.empty()) return;
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(uiProgram_);
    gl::Uniform2f(gl::GetUniformLocation(uiProgram_, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1i(gl::GetUniformLocation(uiProgram_, "uFont"), 0);
    gl::Uniform1i(gl::GetUniformLocation(uiProgram_, "uSprites"), 1);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, spriteTexture_);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts_.size()));
    stats_.drawCalls++;
    stats_.triangles += static_cast<int>(uiVerts_.size() / 3);
    gl::Enable(GL_DEPTH_TEST);
}

}  // namespace tt::render
