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
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/figure_pose.h"
#include "platform/render/gl.h"
#include "platform/render/meshes.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt::render {

struct UiWalk {
    const Canvas* canvas = nullptr;  // the root canvas being drawn
    float scale = 1.0f;              // screen pixels per canvas unit
    glm::vec2 centre{0.0f};          // the screen pixel of the canvas centre
};

namespace {

constexpr int kDiscMesh = 7;
constexpr int kConeMesh = 8;
constexpr glm::vec4 kWater{0.310f, 0.702f, 0.851f, 1.0f};   // #4FB3D9
constexpr glm::vec4 kRoof{0.478f, 0.353f, 0.263f, 1.0f};    // #7A5A43
constexpr glm::vec4 kHead{0.961f, 0.812f, 0.659f, 1.0f};    // warm skin tone, the same for every side
constexpr glm::vec4 kShadow{0.05f, 0.10f, 0.05f, 0.35f};    // blob under a figure
constexpr glm::vec4 kCoin{0.961f, 0.773f, 0.259f, 1.0f};    // #F5C542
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

const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vColor = iColor;
    vLocal = aPos;
    gl_Position = uViewProj * m * vec4(aPos, 1.0);
}
)";

const char* kWorldFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
uniform int uShade;
uniform vec3 uKeyDir;
uniform vec3 uFillDir;
out vec4 fragColor;
void main() {
    if (uShade == 1) {
        float d = length(vLocal.xz) * 2.0;
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.35, 1.0, d)));
        return;
    }
    if (uShade == 2) {
        float d = length(vLocal.xy) * 2.0;
        if (d > 1.0) discard;
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, d)));
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float key = max(dot(n, uKeyDir), 0.0);
    float fill = max(dot(n, uFillDir), 0.0);
    vec3 light = vec3(0.60, 0.61, 0.64) + vec3(0.48, 0.44, 0.36) * key + vec3(0.10, 0.14, 0.22) * fill;
    fragColor = vec4(min(vColor.rgb * light, vec3(1.0)), vColor.a);
}
)";

const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aPattern;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vPattern;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPattern = aPattern;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vPattern;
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
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
    if (vMode > 1.5) {
        float d = length(vUv - vec2(0.5)) * 2.0;
        if (d > 1.0) discard;
        vec3 rim = vColor.rgb * 0.78;
        vec3 c = d > 0.74 ? rim : vColor.rgb;
        if (d < 0.45 && vUv.x < 0.45 && vUv.y < 0.5) c = mix(c, vec3(1.0), 0.35);
        fragColor = vec4(c, vColor.a * (1.0 - smoothstep(0.92, 1.0, d)));
        return;
    }
    float a = vColor.a;
    if (vMode > 0.5) a *= texture(uFont, vUv).r;
    fragColor = vec4(vColor.rgb, a);
}
)";

unsigned CompileShader(GLenum type, const char* body, std::string* error) {
    const unsigned s = gl::CreateShader(type);
    const char* parts[] = {ShaderHeader(), body};
    gl::ShaderSource(s, 2, parts, nullptr);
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

unsigned LinkProgram(const char* vs, const char* fs, std::string* error) {
    const unsigned v = CompileShader(GL_VERTEX_SHADER, vs, error);
    const unsigned f = v ? CompileShader(GL_FRAGMENT_SHADER, fs, error) : 0;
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

bool HasComponentNamed(const GameObject* go, std::string_view type) {
    for (const auto& c : go->components())
        if (c->TypeName() == type && !c->isDestroyPending()) return true;
    return false;
}

// A figure is a body on an object (or below one) that walks: an Animator and a UnitMovement.
const Animator* FigureAnimator(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        if (const auto* a = g->GetComponent<Animator>()) return HasComponentNamed(g, "UnitMovement") ? a : nullptr;
    }
    return nullptr;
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
    worldProgram_ = LinkProgram(kWorldVs, kWorldFs, error);
    lineProgram_ = worldProgram_ ? LinkProgram(kLineVs, kLineFs, error) : 0;
    uiProgram_ = lineProgram_ ? LinkProgram(kUiVs, kUiFs, error) : 0;
    if (!uiProgram_) return false;

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(kMeshCount, meshVao_.data());
    gl::GenBuffers(kMeshCount, meshVbo_.data());
    for (int i = 0; i < kMeshCount; ++i) {
        const MeshData data = i < kDiscMesh ? BuildMesh(static_cast<MeshKind>(i))
                                            : BuildExtraMesh(i == kDiscMesh ? ExtraMesh::Disc : ExtraMesh::Cone);
        meshVertexCount_[static_cast<size_t>(i)] = static_cast<int>(data.size());
        gl::BindVertexArray(meshVao_[static_cast<size_t>(i)]);
        gl::BindBuffer(GL_ARRAY_BUFFER, meshVbo_[static_cast<size_t>(i)]);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshVertex)), data.data(),
                       GL_STATIC_DRAW);
        Attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        Attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (unsigned col = 0; col < 4; ++col)
            Attrib(2 + col, 4, sizeof(Instance), offsetof(Instance, model) + col * sizeof(glm::vec4), 1);
        Attrib(6, 4, sizeof(Instance), offsetof(Instance, color), 1);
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
    gl::BindVertexArray(0);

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

void SceneRenderer::Shutdown() {
    if (!worldProgram_) return;
    gl::DeleteProgram(worldProgram_);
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
    worldProgram_ = lineProgram_ = uiProgram_ = 0;
    ready_ = false;
}

// ---- collecting the scene ----------------------------------------------------------------------

void SceneRenderer::AddMesh(int mesh, Shade shade, const glm::mat4& model, const glm::vec4& color) {
    if (color.w <= 0.001f) return;
    const bool transparent = color.w < 0.999f || shade != Shade::Lit;
    buckets_[static_cast<size_t>(mesh)][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)].push_back({model, color});
}

void SceneRenderer::AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color) {
    const Animator* anim = go->GetComponentInParent<Animator>();
    const FigureMotion motion = anim ? MotionOf(anim->CurrentState()) : FigureMotion::Idle;
    const FigurePose pose = PoseFigure(motion, anim ? anim->NormalizedTime() : 0.0f);
    // The body turns about the feet: forward lean tips the head towards +z, a fall towards -z.
    glm::mat4 root = glm::translate(base, {0.0f, pose.lift, 0.0f});
    root = glm::rotate(root, glm::radians(pose.leanDeg - pose.fallDeg), {1.0f, 0.0f, 0.0f});
    AddMesh(static_cast<int>(MeshKind::Capsule), Shade::Lit, root * Trs({0.0f, 0.55f, 0.0f}, {0.4f, 0.35f * pose.squash, 0.4f}),
            color);
    AddMesh(static_cast<int>(MeshKind::Sphere), Shade::Lit, root * Trs({0.0f, 1.05f * pose.squash, 0.02f}, glm::vec3(0.38f)),
            {kHead.x, kHead.y, kHead.z, color.w});
    const float reach = 0.12f + 0.32f * pose.punch;  // the fists ride at the sides, the right one punches
    AddMesh(static_cast<int>(MeshKind::Sphere), Shade::Lit, root * Trs({0.24f, 0.62f, reach}, glm::vec3(0.15f)), color);
    AddMesh(static_cast<int>(MeshKind::Sphere), Shade::Lit, root * Trs({-0.24f, 0.62f, 0.08f}, glm::vec3(0.15f)), color);
    const glm::vec3 feet(base[3]);
    const float size = 0.85f * glm::length(glm::vec3(base[0]));
    AddMesh(kDiscMesh, Shade::Blob, Trs(feet + glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(size, 1.0f, size)),
            {kShadow.x, kShadow.y, kShadow.z, kShadow.w * color.w});
}

void SceneRenderer::AddModel(const std::string& name, const glm::mat4& base, const glm::vec4& color) {
    if (name == "Castle") {  // a round keep (its tower stands on top) with four roofed turrets
        AddMesh(static_cast<int>(MeshKind::Cylinder), Shade::Lit, base * Trs({0.0f, 1.0f, 0.0f}, {2.2f, 1.0f, 2.2f}), color);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const glm::vec3 at(1.2f * sx, 0.0f, 1.2f * sz);
                AddMesh(static_cast<int>(MeshKind::Cylinder), Shade::Lit, base * Trs(at + glm::vec3(0, 1.1f, 0), {0.7f, 1.1f, 0.7f}),
                        color);
                AddMesh(kConeMesh, Shade::Lit, base * Trs(at + glm::vec3(0, 2.55f, 0), {0.9f, 0.7f, 0.9f}),
                        {kRoof.x, kRoof.y, kRoof.z, color.w});
            }
        return;
    }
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
            AddLine(seg, {c.x, c.y, c.z, c.w * (t0 + t1) * 0.5f}, tr->width * t1, false, {1, 1}, {0, 0}, false, cameraPos);
        }
    }
}

void SceneRenderer::AddParticles(GameObject* go, const glm::mat4& cameraRot) {
    for (ParticleSystem* ps : go->GetComponents<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        for (const Particle& p : ps->particles()) {
            const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            const float fade = life > 0.7f ? std::max(0.0f, (1.0f - life) / 0.3f) : 1.0f;
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) * cameraRot * glm::scale(glm::mat4(1.0f), glm::vec3(p.size));
            AddMesh(static_cast<int>(MeshKind::Quad), Shade::Sprite, m, {p.color.r, p.color.g, p.color.b, p.color.a * fade});
        }
    }
}

void SceneRenderer::CollectObject(GameObject* go, const glm::vec3& cameraPos, const glm::mat4& cameraRot) {
    if (!go->activeSelf() || go->isDestroyPending()) return;
    for (const auto& comp : go->components()) {
        if (!comp->enabled() || comp->isDestroyPending()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp.get())) {
            const glm::mat4& world = go->transform()->localToWorldMatrix();
            const glm::vec4 color = MaterialColor(*mr);
            const bool figure = dynamic_cast<SkinnedMeshRenderer*>(mr) && (mr->meshName == "Figure" || FigureAnimator(go));
            if (figure) AddFigure(go, world, color);
            else if (mr->mesh == MeshKind::Model) AddModel(mr->meshName, world, color);
            else AddMesh(static_cast<int>(mr->mesh), Shade::Lit, world, color);
        } else if (auto* lr = dynamic_cast<LineRenderer*>(comp.get())) {
            const auto m = lr->sharedMaterial();
            const glm::vec4 c = m ? ToVec(m->color) : glm::vec4(1.0f);
            AddLine(lr->WorldPositions(), c, lr->width, lr->textureMode == LineTextureMode::Tile,
                    m ? m->mainTextureScale : glm::vec2(1.0f), m ? m->mainTextureOffset : glm::vec2(0.0f),
                    m && !m->mainTexture.empty(), cameraPos);
        }
    }
    AddTrail(go, cameraPos);
    AddParticles(go, cameraRot);
    for (Transform* child : go->transform()->children()) CollectObject(child->gameObject(), cameraPos, cameraRot);
}

// ---- drawing ------------------------------------------------------------------------------------

void SceneRenderer::FlushBuckets(const glm::mat4& viewProj, bool transparent) {
    gl::UseProgram(worldProgram_);
    gl::UniformMatrix4fv(gl::GetUniformLocation(worldProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3f(gl::GetUniformLocation(worldProgram_, "uKeyDir"), kKeyDir.x, kKeyDir.y, kKeyDir.z);
    gl::Uniform3f(gl::GetUniformLocation(worldProgram_, "uFillDir"), kFillDir.x, kFillDir.y, kFillDir.z);
    const GLint shadeLoc = gl::GetUniformLocation(worldProgram_, "uShade");
    // Shadows lie under everything see-through, sprites over it.
    for (Shade shade : {Shade::Blob, Shade::Lit, Shade::Sprite}) {
        gl::Uniform1i(shadeLoc, static_cast<int>(shade));
        for (int mesh = 0; mesh < kMeshCount; ++mesh) {
            Bucket& b = buckets_[static_cast<size_t>(mesh)][static_cast<size_t>(shade) * 2 + (transparent ? 1 : 0)];
            if (b.empty()) continue;
            gl::BindVertexArray(meshVao_[static_cast<size_t>(mesh)]);
            gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.size() * sizeof(Instance)), b.data(), GL_STREAM_DRAW);
            gl::DrawArraysInstanced(GL_TRIANGLES, 0, meshVertexCount_[static_cast<size_t>(mesh)], static_cast<GLsizei>(b.size()));
            stats_.drawCalls++;
            stats_.instances += static_cast<int>(b.size());
        }
    }
}

void SceneRenderer::FlushLines(const glm::mat4& viewProj) {
    if (lineVerts_.empty()) return;
    gl::UseProgram(lineProgram_);
    gl::UniformMatrix4fv(gl::GetUniformLocation(lineProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVerts_.size() * sizeof(LineVertex)), lineVerts_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVerts_.size()));
    stats_.drawCalls++;
}

void SceneRenderer::DrawCamera(const Camera& cam, bool clearColour, int width, int height) {
    for (auto& perMesh : buckets_)
        for (Bucket& b : perMesh) b.clear();
    lineVerts_.clear();
    const glm::vec3 camPos = cam.transform()->position();
    const glm::mat4 camRot = glm::mat4_cast(cam.transform()->rotation());
    for (GameObject* root : Engine::Roots()) CollectObject(root, camPos, camRot);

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
    FlushBuckets(viewProj, false);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    FlushLines(viewProj);
    FlushBuckets(viewProj, true);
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
    auto v = [&](float x, float y, float u, float w) { return UiVertex{{x, y}, {u, w}, {c.x, c.y, c.z, c.w}, mode}; };
    const UiVertex q[4] = {v(a.x, a.y, uvA.x, uvB.y), v(b.x, a.y, uvB.x, uvB.y), v(b.x, b.y, uvB.x, uvA.y),
                           v(a.x, b.y, uvA.x, uvA.y)};
    for (int k : {0, 1, 2, 0, 2, 3}) uiVerts_.push_back(q[k]);
    stats_.uiQuads++;
}

void SceneRenderer::PushUiTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col) {
    for (glm::vec2 p : {a, b, c}) uiVerts_.push_back({{p.x, p.y}, {0, 0}, {col.x, col.y, col.z, col.w}, 0.0f});
}

namespace {

// A filled image's part: horizontal and vertical fills grow from the left and the bottom.
UiRect FilledRect(UiRect r, FillMethod method, float fill) {
    if (method == FillMethod::Horizontal) r.max.x = r.min.x + (r.max.x - r.min.x) * fill;
    if (method == FillMethod::Vertical) r.max.y = r.min.y + (r.max.y - r.min.y) * fill;
    return r;
}

// Where the ray from the rectangle's centre at `angle` (0 up, clockwise) leaves it.
glm::vec2 EdgePoint(const UiRect& r, float angle) {
    const glm::vec2 d(std::sin(angle), std::cos(angle));
    const glm::vec2 h = r.size() * 0.5f;
    const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e9f;
    const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e9f;
    return r.center() + d * std::min(tx, ty);
}

bool IsCoinSprite(const std::string& sprite) {
    std::string lower(sprite);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("coin") != std::string::npos;
}

}  // namespace

void SceneRenderer::WalkUi(GameObject* go, const UiWalk& walk) {
    // Placement is recomputed through the parent chain; canvases are small, so this stays cheap.
    if (!go->activeSelf() || go->isDestroyPending()) return;
    const ui_detail::Placement p = ui_detail::PlacementOf(go, walk.canvas);
    const UiRect cr = ui_detail::RectOf(p);
    const UiRect r{walk.centre + cr.min * walk.scale, walk.centre + cr.max * walk.scale};
    if (const Image* img = go->GetComponent<Image>(); img && img->enabled()) {
        const Color c = img->drawColor();
        const glm::vec4 col = ToVec(c);
        if (col.w > 0.001f) {
            const float fill = img->type == ImageType::Filled ? img->clampedFillAmount() : 1.0f;
            if (IsCoinSprite(img->activeSprite())) {
                PushUiQuad(r.min, r.max, {0, 0}, {1, 1}, col, 2.0f);
            } else if (img->type == ImageType::Filled && img->fillMethod == FillMethod::Radial360) {
                constexpr int kSteps = 48;
                const float end = fill * 6.2831853f;
                for (int i = 0; i < kSteps && fill > 0.0f; ++i) {
                    const float a0 = end * static_cast<float>(i) / kSteps, a1 = end * static_cast<float>(i + 1) / kSteps;
                    PushUiTriangle(r.center(), EdgePoint(r, a0), EdgePoint(r, a1), col);
                }
            } else if (fill > 0.0f) {
                const UiRect f = FilledRect(r, img->fillMethod, fill);
                PushUiQuad(f.min, f.max, {0, 0}, {1, 1}, col, 0.0f);
            }
        }
    }
    if (const Text* text = go->GetComponent<Text>(); text && text->enabled() && font_.loaded()) {
        const glm::vec4 col = ToVec(text->drawColor());
        const float px = text->fontSize * walk.scale * std::abs(p.scale.y);
        if (col.w > 0.001f)
            for (const GlyphQuad& q : font_.Layout(text->runs(), px, text->alignment, r)) {
                if (q.sprite) PushUiQuad(q.min, q.max, {0, 0}, {1, 1}, {kCoin.x, kCoin.y, kCoin.z, col.w}, 2.0f);
                else PushUiQuad(q.min, q.max, q.uvMin, q.uvMax, col, 1.0f);
            }
    }
    for (Transform* child : go->transform()->children()) WalkUi(child->gameObject(), walk);
}

void SceneRenderer::DrawUi(int width, int height) {
    uiVerts_.clear();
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
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts_.size()));
    stats_.drawCalls++;
    gl::Enable(GL_DEPTH_TEST);
}

}  // namespace tt::render
