/*
 * Builds the GLSL programs that draw the world, the lines and the UI. Each program is linked from
 * a vertex and a fragment body, with the context's preamble, optional defines and optional shared
 * code put in front of both. The two public build functions collect their programs in a local set
 * and hand it over only when every link succeeded, so a failure leaves the caller's set as it was.
 * Program name 0 means "not built" throughout, which lets one pair of delete functions free
 * complete and partial sets alike.
 */
#include "platform/render/shaders.h"

#include <cstring>
#include <iterator>
#include <string>

#include "platform/render/gl.h"

namespace tt::render {
namespace {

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
//
// BATCHED (defined as the number of instances a draw takes) reads the instances from a uniform
// block instead of per-instance attributes: each vertex of a plain draw carries which copy of the
// shape it belongs to. The same arithmetic follows, so both draw the same pixels.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
#ifdef BATCHED
layout(location = 2) in float aCopy;
layout(std140) uniform Instances {
    vec4 uInstances[BATCHED * 5];  // per instance: the model matrix's four columns, the colour
};
#else
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
#endif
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
#ifdef BATCHED
    int at = int(aCopy) * 5;
    mat4 m = mat4(uInstances[at], uInstances[at + 1], uInstances[at + 2], uInstances[at + 3]);
    vec4 iColor = uInstances[at + 4];
#else
    mat4 m = mat4(iM0, iM1, iM2, iM3);
#endif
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

// The BLOB and SPRITE fades measure from the shape's local origin, and d reaches 1 at a radius of
// 0.5. For a blob at radius 0.25, d is 0.5 and about 86% of the alpha is left. WATER takes its
// normal from screen-space derivatives because the vertex stage moves the surface without updating
// aNormal. Its crest tone starts 0.06 above uWaterLevel and is full at 0.18; halfway, at 0.12, the
// mix is 0.5 * 0.6 = 0.3.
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

// The attribute locations here must match the vertex layout the line buffer is set up with. vUv is
// the only interpolated output, since the chevron pattern needs it to vary along and across the
// strip.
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

// With the pattern on, 55% of each unit of u is kept and the rest discarded. Subtracting the
// distance from the middle bends the bands: at v = 0.5, u = 0.7 gives f = 0.7 and is cut, while at
// the edge v = 0 the same u gives 0.2 and is drawn.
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

// Positions are pixels with the origin at the bottom left and y up. On a screen 1600 wide, x = 400
// becomes 400 / 1600 * 2 - 1 = -0.5. uScreen must therefore be in the same pixels the UI vertices
// were built in, and must not be zero.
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

// aMode picks the branch: 0 is plain colour, 1 a glyph whose coverage is the font texture's red
// channel, 3 a tinted sprite, 4 a rounded rectangle. The tests sit halfway between the values, so
// they don't depend on exact float equality. In mode 4, vShape holds the half size and the corner
// radius in pixels, and d is the signed distance to the edge. With half size (50, 20) and radius
// 8, the point (50, 0) gives d = 8 - 8 = 0 and half coverage.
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

// `defines` and then `prelude` go between the preamble and the body ("#define WATER\n" builds
// the sea's variant of the world shader, so the solid shapes never pay for the waves).
unsigned CompileShader(GLenum type, const char* body, std::string* error, const char* preamble, const char* defines,
                       const char* prelude) {
    // Returns 0 on failure, a name OpenGL never gives to a shader, so callers can test the result
    // directly.
    const unsigned s = gl::CreateShader(type);
    // The preamble has to come first because GLSL accepts #version only ahead of all other code.
    // The defines precede the prelude and body so that their #ifdef tests see them.
    const char* parts[] = {preamble, defines, prelude, body};
    // Null lengths mean each of the four strings is read up to its terminating zero, so unused
    // parts must be "" and not null.
    gl::ShaderSource(s, 4, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit the buffer, terminator included. The log has to be read
        // before the shader is deleted.
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// The defines and the prelude go into both stages, so the varyings that an #ifdef adds to one
// stage are declared in the other too.
unsigned LinkProgram(const char* vs, const char* fs, std::string* error, const char* preamble, const char* defines = "",
                     const char* prelude = "") {
    const unsigned v = CompileShader(GL_VERTEX_SHADER, vs, error, preamble, defines, prelude);
    // The fragment stage is skipped when the vertex stage failed, which keeps the first message in
    // `error` from being overwritten.
    const unsigned f = v ? CompileShader(GL_FRAGMENT_SHADER, fs, error, preamble, defines, prelude) : 0;
    if (!f) {
        if (v) gl::DeleteShader(v);
        return 0;
    }
    const unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // Deleting an attached shader only marks it: the program keeps it alive and it goes when the
    // program is deleted. Doing this before the status check covers the success and failure paths
    // at once.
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

}  // namespace

const char* ContextPreamble() {
    // The static is set once, on the first call, so a context must be current by then. A null
    // version string counts as desktop, and that answer is kept as well.
    static const bool es = [] {
        const auto* v = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
        return v && std::strstr(v, "OpenGL ES");
    }();
    return es ? kEsPreamble : kDesktopPreamble;
}

namespace {

// Indexed by the Shade value, so the order must follow that enum; the assertion below checks only
// the length. Each define ends in a newline because the strings are joined directly to the code
// that follows.
constexpr const char* kShadeDefines[] = {"", "#define BLOB\n", "#define SPRITE\n", "#define WATER\n"};
static_assert(std::size(kShadeDefines) == static_cast<size_t>(Shade::Count), "one world program per shade");

}  // namespace

bool BuildPrograms(const char* preamble, ShaderPrograms& out, std::string* error) {
    ShaderPrograms built;
    bool linked = true;
    for (size_t i = 0; i < built.shade.size() && linked; ++i) {
        built.shade[i] = LinkProgram(kWorldVs, kWorldFs, error, preamble, kShadeDefines[i], kLightGlsl);
        linked = built.shade[i] != 0;
    }
    // From here each link depends on the one before, so a non-zero built.ui proves that the whole
    // set was built.
    built.line = linked ? LinkProgram(kLineVs, kLineFs, error, preamble) : 0;
    built.ui = built.line ? LinkProgram(kUiVs, kUiFs, error, preamble) : 0;
    if (!built.ui) {
        DeletePrograms(built);
        return false;
    }
    // Names already held in `out` are overwritten, not deleted, so a caller that rebuilds must
    // free the old set first.
    out = built;
    return true;
}

// An instance takes five vec4s, 80 bytes, in the block. OpenGL guarantees a uniform block size of
// only 16384 bytes, which holds 204 instances, so a larger batch depends on the context's own
// limit.
bool BuildBatchedWorldPrograms(const char* preamble, int batch, WorldPrograms& out, std::string* error) {
    WorldPrograms built{};
    bool linked = true;
    for (size_t i = 0; i < built.size() && linked; ++i) {
        const std::string defines = "#define BATCHED " + std::to_string(batch) + "\n" + kShadeDefines[i];
        built[i] = LinkProgram(kWorldVs, kWorldFs, error, preamble, defines.c_str(), kLightGlsl);
        linked = built[i] != 0;
        // GLSL 3.30 and ES 3.00 have no binding qualifier for blocks, so the binding point is set
        // from here, once for each linked program.
        if (linked)
            gl::UniformBlockBinding(built[i], gl::GetUniformBlockIndex(built[i], "Instances"), kInstanceBlockBinding);
    }
    if (!linked) {
        DeleteWorldPrograms(built);
        return false;
    }
    out = built;
    return true;
}

// Zero entries are skipped and deleted ones are zeroed, so partial sets are accepted and a second
// call does nothing.
void DeleteWorldPrograms(WorldPrograms& programs) {
    for (unsigned& program : programs) {
        if (program) gl::DeleteProgram(program);
        program = 0;
    }
}

void DeletePrograms(ShaderPrograms& programs) {
    DeleteWorldPrograms(programs.shade);
    if (programs.line) gl::DeleteProgram(programs.line);
    if (programs.ui) gl::DeleteProgram(programs.ui);
    programs.line = programs.ui = 0;
}

}  // namespace tt::render
