/*
 * Walks the object tree once per Collect and flattens what it finds into a DrawList: mesh
 * instances with a matrix, shade and colour, ribbon vertices for lines and trails, and side lists
 * such as paths, building feet and UI hung from world objects. CollectObject decides what each
 * component becomes and recurses into the children, while the Add methods expand one thing into
 * its pieces. They all write through out_ and read the camera fields, which Collect sets before
 * the walk, so they work only while it runs.
 */
#include "platform/render/scene_collector.h"

#include <algorithm>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/path/path_component.h"
#include "platform/render/figure_pose.h"
#include "platform/render/meshes.h"
#include "platform/ui/canvas.h"

namespace tt::render {
namespace {

constexpr glm::vec4 kBone{0.95f, 0.92f, 0.82f, 1.0f};     // the horns of a horned helmet
constexpr glm::vec4 kIron{0.36f, 0.38f, 0.42f, 1.0f};     // helmets
constexpr glm::vec4 kHead{0.961f, 0.812f, 0.659f, 1.0f};  // warm skin tone, the same for every side

// Without a material the colour is opaque white.
glm::vec4 MaterialColor(const Renderer& r) {
    const auto m = r.sharedMaterial();
    return m ? ToVec(m->color) : glm::vec4(1.0f);
}

}  // namespace

// The rotation is kept as a matrix so that particles can be turned to the camera without
// converting it again for each one. Both pointers are cleared at the end because the list and
// camera belong to the caller.
void SceneCollector::Collect(const Camera& camera, DrawList& out) {
    out.Clear();
    out_ = &out;
    camera_ = &camera;
    cameraPos_ = camera.transform()->position();
    cameraRot_ = glm::mat4_cast(camera.transform()->rotation());
    for (GameObject* root : Engine::Roots()) CollectObject(root);
    out_ = nullptr;
    camera_ = nullptr;
}

// Builds a figure from primitives in a space whose origin is between the feet, so `base` must
// place the feet, not the middle. The material's alpha goes into every part, the shadow included,
// so a fading figure fades as a whole. Without an Animator above it the figure stands in the first
// instant of Idle.
void SceneCollector::AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color) {
    const Animator* anim = go->GetComponentInParent<Animator>();
    const FigureMotion motion = anim ? MotionOf(anim->CurrentState()) : FigureMotion::Idle;
    const FigurePose pose = PoseFigure(motion, anim ? anim->NormalizedTime() : 0.0f);
    // The body turns about the feet: forward lean tips the head towards +z, a fall towards -z.
    glm::mat4 root = glm::translate(base, {0.0f, pose.lift, 0.0f});
    // Lift is applied before this turn, so the pivot rises with the feet. Lean and fall share one
    // axis and offset each other: a lean of 10 with a fall of 90 gives -80 degrees, nearly flat
    // towards -z.
    root = glm::rotate(root, glm::radians(pose.leanDeg - pose.fallDeg), {1.0f, 0.0f, 0.0f});
    const float bodyWidth = go->look.figure == FigureBuild::Slim ? 0.3f : 0.4f;
    // The capsule mesh is 2 tall, so a y scale of 0.35 makes a body 0.7 tall, from 0.2 to 0.9 at
    // squash 1. The head, 0.38 across at 1.05, starts at 0.86 and so overlaps it without a gap.
    out_->Add(static_cast<int>(MeshKind::Capsule), Shade::Lit,
              root * Trs({0.0f, 0.55f, 0.0f}, {bodyWidth, 0.35f * pose.squash, bodyWidth}), color);
    // The frame passed on has its origin at the head's centre but keeps the figure's scale, so
    // headgear sizes are in figure units rather than fractions of the head.
    AddHeadgear(go->look.headgear, root * Trs({0.0f, 1.05f * pose.squash, 0.02f}, glm::vec3(1.0f)), color);
    out_->Add(static_cast<int>(MeshKind::Sphere), Shade::Lit,
              root * Trs({0.0f, 1.05f * pose.squash, 0.02f}, glm::vec3(0.38f)), {kHead.x, kHead.y, kHead.z, color.w});
    // Runs from 0.12 at rest to 0.44 at a full punch.
    const float reach = 0.12f + 0.32f * pose.punch;  // the fists ride at the sides, the right one punches
    // Fists are small on screen: the few-faceted sphere keeps hundreds of figures cheap to draw.
    out_->Add(kPebbleMesh, Shade::Lit, root * Trs({0.24f, 0.62f, reach}, glm::vec3(0.15f)), color);
    out_->Add(kPebbleMesh, Shade::Lit, root * Trs({-0.24f, 0.62f, 0.08f}, glm::vec3(0.15f)), color);
    // The shadow is placed from `base`, not `root`, so it stays flat on the ground while the body
    // lifts, leans or falls. Its width follows the x scale: a figure scaled by 2 gets a disc 1.7
    // across. The offset of 0.03 keeps it from coinciding with the ground surface.
    const glm::vec3 feet(base[3]);
    const float size = 0.85f * glm::length(glm::vec3(base[0]));
    out_->Add(kDiscMesh, Shade::Blob, Trs(feet + glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(size, 1.0f, size)),
              {kBlobShadow.x, kBlobShadow.y, kBlobShadow.z, kBlobShadow.w * color.w});
    out_->figures.push_back({go->look.figure, go->look.headgear, color, feet});
}

// What tells the kinds of figure apart besides their size: a plain iron helmet, a pointed hood,
// a horned helmet, or a bare head.
void SceneCollector::AddHeadgear(Headgear gear, const glm::mat4& head, const glm::vec4& color) {
    if (gear == Headgear::None) return;
    const glm::vec4 iron{kIron.x, kIron.y, kIron.z, color.w};
    if (gear == Headgear::Hood) {
        // The hood is the figure's own colour at three quarters brightness, so it still shows the
        // side; alpha is not darkened.
        const glm::vec4 hood{color.x * 0.75f, color.y * 0.75f, color.z * 0.75f, color.w};
        out_->Add(kConeMesh, Shade::Lit, head * Trs({0.0f, 0.24f, -0.04f}, {0.36f, 0.34f, 0.36f}), hood);
        return;
    }
    // The helmet is wider than the 0.38 head and spans -0.07 to 0.23 about its centre, so it
    // covers the crown at 0.19 and leaves the lower face bare. Both helmet kinds get it.
    out_->Add(kPebbleMesh, Shade::Lit, head * Trs({0.0f, 0.08f, 0.0f}, {0.42f, 0.3f, 0.42f}), iron);
    if (gear != Headgear::HornedHelmet) return;
    // The sign mirrors both the offset and the tilt, so each horn leans outwards: at side 1 the
    // turn of -35 degrees tips +y towards +x. The cone starts 0.03 below its pivot, which sinks
    // its base into the helmet.
    for (float side : {-1.0f, 1.0f}) {
        glm::mat4 horn = head * Trs({0.2f * side, 0.2f, 0.0f}, glm::vec3(1.0f));
        horn = glm::rotate(horn, glm::radians(-35.0f * side), {0.0f, 0.0f, 1.0f});
        out_->Add(kConeMesh, Shade::Lit, horn * Trs({0.0f, 0.1f, 0.0f}, {0.1f, 0.26f, 0.1f}),
                  {kBone.x, kBone.y, kBone.z, color.w});
    }
}

// A model name the renderer has no model for still draws: a box on the object's foot.
void SceneCollector::AddModel(const glm::mat4& base, const glm::vec4& color) {
    // The cube is centred on its origin, so it is raised by half its height to rest on the foot.
    out_->Add(static_cast<int>(MeshKind::Cube), Shade::Lit, base * Trs({0.0f, 0.5f, 0.0f}, glm::vec3(1.0f)), color);
}

// Turns a polyline into a flat ribbon, one camera-facing quad per segment. Each segment finds its
// own sideways direction, so neighbouring quads share the centre point of a joint but not their
// corners.
void SceneCollector::AddLine(const std::vector<glm::vec3>& pts, const glm::vec4& color, float width, bool tile,
                             glm::vec2 uvScale, glm::vec2 uvOffset, bool patterned) {
    if (pts.size() < 2 || color.w <= 0.001f || width <= 0.0f) return;
    float total = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::distance(pts[i - 1], pts[i]);
    // Besides having nothing to show, a line of no length would make the division by `total` below
    // meaningless.
    if (total <= 1e-6f) return;
    float along = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) {
        const glm::vec3 a = pts[i - 1], b = pts[i];
        const float len = glm::distance(a, b);
        if (len <= 1e-6f) continue;
        // Perpendicular to both the segment and the view towards its midpoint, so the quad shows
        // its full width to the camera.
        glm::vec3 side = glm::cross(b - a, cameraPos_ - (a + b) * 0.5f);
        if (glm::length(side) < 1e-6f) side = glm::cross(b - a, glm::vec3(0, 1, 0));
        side = glm::normalize(side) * (width * 0.5f);
        // Tiled lines count u in world units, stretched ones as a fraction of the whole. Segments
        // of 2 and 3 units with a scale of 1 and no offset give 0 to 2 and 2 to 5 when tiled, or 0
        // to 0.4 and 0.4 to 1 when stretched.
        const float u0 = (tile ? along : along / total) * uvScale.x + uvOffset.x;
        const float u1 = (tile ? along + len : (along + len) / total) * uvScale.x + uvOffset.x;
        along += len;
        const float pattern = patterned ? 1.0f : 0.0f;
        auto v = [&](glm::vec3 p, float u, float vv) {
            return LineVertex{{p.x, p.y, p.z}, {u, vv}, {color.x, color.y, color.z, color.w}, pattern};
        };
        const LineVertex q[4] = {v(a - side, u0, 0), v(b - side, u1, 0), v(b + side, u1, 1), v(a + side, u0, 1)};
        for (int k : {0, 1, 2, 0, 2, 3}) out_->lines.push_back(q[k]);
    }
}

void SceneCollector::AddTrail(GameObject* go) {
    for (TrailRenderer* tr : go->GetComponents<TrailRenderer>()) {
        if (!tr->enabled() || tr->points().size() < 2) continue;
        const glm::vec4 c = MaterialColor(*tr);
        const auto& pts = tr->points();
        const size_t n = pts.size();
        // Each piece is sent as its own two-point line because AddLine takes one width and alpha
        // per call, so the taper goes in steps. With 5 points the first piece has a quarter of the
        // width and 0.125 of the alpha, the last the full width and 0.875. The check for two
        // points above keeps n - 1 from being zero.
        for (size_t i = 1; i < n; ++i) {  // narrows and fades towards the oldest point
            const float t0 = static_cast<float>(i - 1) / static_cast<float>(n - 1);
            const float t1 = static_cast<float>(i) / static_cast<float>(n - 1);
            const std::vector<glm::vec3> seg{pts[i - 1].position, pts[i].position};
            AddLine(seg, {c.x, c.y, c.z, c.w * (t0 + t1) * 0.5f}, tr->width * t1, false, {1, 1}, {0, 0}, false);
        }
    }
}

void SceneCollector::AddParticles(GameObject* go) {
    // The win burst is confetti: every particle takes one of the party colours in turn.
    static constexpr glm::vec3 kConfetti[] = {
        {0.96f, 0.77f, 0.26f}, {0.24f, 0.48f, 0.88f}, {0.91f, 0.33f, 0.40f}, {0.40f, 0.80f, 0.45f}, {1.0f, 1.0f, 1.0f}};
    const bool confetti = go->look.particles == ParticleTint::Confetti;
    for (ParticleSystem* ps : go->GetComponents<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        size_t index = 0;
        for (const Particle& p : ps->particles()) {
            // A particle without a lifetime counts as finished and gets alpha 0. Others stay at
            // full strength for 70% of their life and then fade evenly: at 0.85 half the alpha is
            // left.
            const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            const float fade = life > 0.7f ? std::max(0.0f, (1.0f - life) / 0.3f) : 1.0f;
            // The camera's rotation stands in for one of the particle's own, keeping the quad
            // parallel to the view plane.
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) * cameraRot_ *
                                glm::scale(glm::mat4(1.0f), glm::vec3(p.size));
            const glm::vec3 rgb =
                confetti ? kConfetti[index++ % std::size(kConfetti)] : glm::vec3(p.color.r, p.color.g, p.color.b);
            out_->Add(static_cast<int>(MeshKind::Quad), Shade::Sprite, m, {rgb, p.color.a * fade});
        }
    }
}

// The ground box stands for the island: the grass top is the box's top face, and the rounded
// shape fills the box's extent in x and z.
void SceneCollector::UseIsland(const glm::mat4& world, const glm::vec4& color) {
    IslandShape shape;
    const glm::vec3 centre(world[3]);
    // The cube mesh is 1 on a side, so the lengths of the matrix columns are the box's edge
    // lengths. Rotation is not carried over: the box is taken as aligned with the world axes.
    const glm::vec3 size(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                         glm::length(glm::vec3(world[2])));
    shape.centre = {centre.x, centre.z};
    shape.half = {size.x * 0.5f, size.z * 0.5f};
    shape.top = centre.y + size.y * 0.5f;
    // A half extent of 5 on the shorter side gives a radius of 2; from 7.5 upwards it stays at 3.
    shape.cornerRadius = std::min(3.0f, 0.4f * std::min(shape.half.x, shape.half.y));
    out_->island = shape;
    out_->islandSeen = true;
    out_->groundColor = color;
    // The island's vertices are built in world space, so the matrix is the identity; the box's own
    // would place and scale them twice.
    out_->Add(kIslandMesh, Shade::Lit, glm::mat4(1.0f), color);
}

void SceneCollector::CollectObject(GameObject* go) {
    // Returning here drops the whole subtree, not just this object.
    if (!go->activeSelf() || go->isDestroyPending()) return;
    const Transform* parent = go->transform()->parent();
    // Catches only the topmost UI object of such a group, and its children are not walked here. A
    // point behind the camera has a screen z that is not positive, and its UI is dropped for the
    // frame.
    if (parent && go->GetComponent<RectTransform>() && !parent->gameObject()->GetComponent<RectTransform>() &&
        !Canvas::RootOf(go)) {
        // UI under a world object: drawn with the canvases, over the point it hangs from.
        const glm::vec3 screen = camera_->WorldToScreenPoint(go->transform()->position());
        if (screen.z > 0.0f) out_->worldUi.push_back({go, {screen.x, screen.y}});
        return;
    }
    for (const auto& comp : go->components()) {
        if (!comp->enabled() || comp->isDestroyPending()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp.get())) {
            const glm::mat4& world = go->transform()->localToWorldMatrix();
            const glm::vec4 color = MaterialColor(*mr);
            const bool figure = dynamic_cast<SkinnedMeshRenderer*>(mr) && go->look.figure != FigureBuild::None;
            // Count stands both for a mesh that is not a model and for an unknown model name; the
            // second test for MeshKind::Model further down tells them apart.
            const ModelMesh model = mr->mesh == MeshKind::Model ? ModelByName(mr->meshName) : ModelMesh::Count;
            // The order matters: figures and specially marked ground must be picked out before the
            // plain mesh case at the end would draw them as ordinary shapes. A ground mark counts
            // only on the expected mesh, so an Island mark on anything but a cube is drawn
            // normally.
            if (figure) AddFigure(go, world, color);
            else if (go->look.ground == GroundKind::Island && mr->mesh == MeshKind::Cube) UseIsland(world, color);
            else if (go->look.ground == GroundKind::Sea && mr->mesh == MeshKind::Plane) {
                out_->waterLevel = go->transform()->position().y;
                out_->Add(kWaterMesh, Shade::Water, world, color);
            } else if (model != ModelMesh::Count) {
                // Models share one index range with the other meshes, in enum order: TowerBody
                // takes kFirstModelMesh itself and ArcherRoof the next index.
                out_->Add(kFirstModelMesh + static_cast<int>(model), Shade::Lit, world, color);
                if (model == ModelMesh::Castle) out_->castleFeet.emplace_back(world[3].x, world[3].z);
            } else if (mr->mesh == MeshKind::Model) AddModel(world, color);
            else out_->Add(static_cast<int>(mr->mesh), Shade::Lit, world, color);
        } else if (auto* bezier = dynamic_cast<BezierPathComponent*>(comp.get())) {
            out_->paths.push_back({bezier, go->look.ground == GroundKind::Footpath});
        } else if (auto* lr = dynamic_cast<LineRenderer*>(comp.get())) {
            const auto m = lr->sharedMaterial();
            const glm::vec4 c = m ? ToVec(m->color) : glm::vec4(1.0f);
            // Without a material the line is white and unpatterned, with unscaled coordinates.
            AddLine(lr->WorldPositions(), c, lr->width, lr->textureMode == LineTextureMode::Tile,
                    m ? m->mainTextureScale : glm::vec2(1.0f), m ? m->mainTextureOffset : glm::vec2(0.0f),
                    m && !m->mainTexture.empty());
        }
    }
    // Stands outside the component loop, so a building is recorded once, however many components
    // it has and even if none of them draws.
    if (go->look.ground == GroundKind::Building) {
        const glm::vec3 p = go->transform()->position();
        out_->buildingFeet.emplace_back(p.x, p.z);
    }
    // The loop above has no case for trails or particle systems; these two calls fetch them by
    // type and check for themselves whether they are enabled.
    AddTrail(go);
    AddParticles(go);
    for (Transform* child : go->transform()->children()) CollectObject(child->gameObject());
}

}  // namespace tt::render
