// Templates of the projectile, the bonus pickup and the effects.
#include "core/game_materials.h"
#include "core/scene_constants.h"
#include "economy/perfect.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "scene/template_names.h"
#include "scene/template_parts.h"
#include "towers/projectile.h"
#include "util/scene_components.h"

namespace tt::template_parts {
namespace {

// Flight speed of a shot along its straight line, in world units per second.
constexpr float kProjectileSpeed = 12.0f;
// Radius of the pickup's trigger: wide enough for a soldier walking its path to cross it.
constexpr float kPerfectRadius = 0.6f;

ParticleSystem* Particles(GameObject* go, Color color, float size, float speed) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startColor = color;
    ps->startSize = size;
    ps->startSpeed = speed;
    return ps;
}

// A one-off burst: plays once when enabled.
ParticleSystem* Burst(GameObject* go, Color color, int count, float size, float speed) {
    ParticleSystem* ps = Particles(go, color, size, speed);
    ps->looping = false;
    ps->emissionRate = 0.0f;
    ps->burstCount = count;
    ps->coneAngle = 180.0f;
    ps->startLifetime = 0.6f;
    ps->duration = 0.6f;
    return ps;
}

Color ColorOf(const char* material) { return Materials::Get(material)->color; }

GameObject* BuildProjectile() {
    GameObject* root = GameObject::Create(TemplateNames::PROJECTILE);
    auto* projectile = root->AddComponent<Projectile>();
    projectile->Speed = kProjectileSpeed;
    MeshChild(root, "Arrow", MeshKind::Capsule, glm::vec3(0.0f), {0.06f, 0.06f, 0.4f}, GameMaterials::ROOF);
    GameObject* trail = Child(root, "Trail");
    auto* trailRenderer = trail->AddComponent<TrailRenderer>();
    trailRenderer->emitting = false;
    trailRenderer->time = 0.25f;
    trailRenderer->width = 0.06f;
    trailRenderer->set_sharedMaterial(Materials::Get(GameMaterials::EFFECT_WHITE));
    projectile->TrailRenderer = trailRenderer;
    // Shots of taller towers carry sparks past the first top segment, flames past the second.
    GameObject* sparks = Child(root, "SegmentSparks");
    Particles(sparks, ColorOf(GameMaterials::COIN), 0.08f, 0.5f)->emissionRate = 30.0f;
    sparks->SetActive(false);
    GameObject* flames = Child(root, "SegmentFlames");
    Particles(flames, ColorOf(GameMaterials::ENEMY_RED), 0.14f, 0.8f)->emissionRate = 40.0f;
    flames->SetActive(false);
    projectile->segmentVFX = {sparks, flames};
    GameObject* hit = Child(root, "HitParticle");
    Burst(hit, ColorOf(GameMaterials::EFFECT_WHITE), 8, 0.08f, 2.0f);
    hit->SetActive(false);
    projectile->HitParticle = hit;
    return root;
}

// The pickup's look and trigger; its countdown image is the "Progress" child.
GameObject* BuildPerfect() {
    GameObject* root = GameObject::Create(TemplateNames::PERFECT);
    root->layer = Layers::PERFECT_INT;
    auto* sphere = root->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    sphere->set_radius(kPerfectRadius);
    sphere->set_center({0.0f, kPerfectRadius, 0.0f});
    MeshChild(root, "Coin", MeshKind::Cylinder, {0.0f, 0.6f, 0.0f}, {0.6f, 0.08f, 0.6f}, GameMaterials::COIN)
        ->transform()
        ->set_localRotation(glm::angleAxis(1.5707963f, glm::vec3(1.0f, 0.0f, 0.0f)));
    GameObject* progress = Child(root, "Progress", {0.0f, 1.3f, 0.0f});
    progress->layer = Layers::UI_INT;
    progress->AddComponent<RectTransform>()->sizeDelta = {60.0f, 60.0f};
    Image* ring = progress->AddComponent<Image>();
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->color = ColorOf(GameMaterials::COIN);
    ring->raycastTarget = false;
    AddPerfectPickup(root, ring);
    Particles(Child(root, "Glow", {0.0f, 0.3f, 0.0f}), ColorOf(GameMaterials::COIN), 0.1f, 0.6f)->emissionRate = 8.0f;
    return root;
}

// A soldier lost crossing an enemy: a blue puff that removes itself.
GameObject* BuildPlayerUnitParticle() {
    GameObject* root = GameObject::Create(TemplateNames::PLAYER_UNIT_PARTICLE);
    Burst(root, ColorOf(GameMaterials::PLAYER_BLUE), 12, 0.12f, 2.5f);
    root->AddComponent<DestroyGO>()->time = 1.0f;
    return root;
}

// A tower path drawn on the ground; tower paths lie at the world origin, so the path's local
// points are world points.
GameObject* BuildVisualPath() {
    GameObject* root = GameObject::Create(TemplateNames::PLAYER_UNIT_VISUAL_PATH);
    auto* line = root->AddComponent<LineRenderer>();
    line->useWorldSpace = true;
    line->width = 0.3f;
    line->set_sharedMaterial(Materials::Get(GameMaterials::SAND));
    return root;
}

GameObject* BuildWinParticle() {
    GameObject* root = GameObject::Create(TemplateNames::WIN_PARTICLE);
    root->transform()->set_position({0.0f, 2.0f, 0.0f});
    ParticleSystem* ps = Burst(root, ColorOf(GameMaterials::COIN), 80, 0.2f, 6.0f);
    ps->gravityModifier = 0.5f;
    ps->startLifetime = 2.0f;
    ps->duration = 2.0f;
    root->look.particles = ParticleTint::Confetti;
    return root;
}

}  // namespace

void RegisterEffectTemplates() {
    Templates::Register(TemplateNames::PROJECTILE, BuildProjectile);
    Templates::Register(TemplateNames::PERFECT, BuildPerfect);
    Templates::Register(TemplateNames::PLAYER_UNIT_PARTICLE, BuildPlayerUnitParticle);
    Templates::Register(TemplateNames::PLAYER_UNIT_VISUAL_PATH, BuildVisualPath);
    Templates::Register(TemplateNames::WIN_PARTICLE, BuildWinParticle);
}

}  // namespace tt::template_parts
