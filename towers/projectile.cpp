#include "towers/projectile.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/upgrade_manager.h"
#include "platform/anim/renderers.h"
#include "platform/engine/component_extensions.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "services/audio_manager.h"
#include "units/enemy_unit.h"

namespace tt {

namespace {

// Until the first frame reads the target, the projectile aims at a ground point this far ahead.
constexpr float kInitialAimDistance = 10.0f;

// A live target that may still be hit: present and not dead.
EnemyUnit* LiveTarget(const Ref<EnemyUnit>& target) {
    EnemyUnit* t = target.get();
    return t && !t->IsDead ? t : nullptr;
}

}  // namespace

glm::quat Projectile::LookRotation(glm::vec3 direction) {
    const float length = glm::length(direction);
    if (length < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 dir = direction / length;
    // Straight up or down the world up axis gives no plane to turn in; use +z as "up" there.
    const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::quatLookAtLH(dir, up);
}

void Projectile::Shoot(EnemyUnit* eu, float arc) {
    Target = eu;
    targetHitOffset = glm::vec3(0.0f, eu ? Random::Range(0.0f, eu->unitHeight) : 0.0f, 0.0f);
    ArcFactor = arc;
    if (tt::TrailRenderer* trail = TrailRenderer.get()) trail->emitting = true;
    Damage = UpgradeManager::instance()->GetArrowDamage();
    const glm::vec3 position = transform()->position();
    const glm::vec3 facing = transform()->forward();
    targetLastKnownPos =
        glm::vec3(position.x + kInitialAimDistance * facing.x, 0.0f, position.z + kInitialAimDistance * facing.z);
    projectileStartPos = position;
    currentFlatPosition = position;
    previousArcPosition = position - facing;
}

void Projectile::UpdateProjectileParticle(int index) {
    if (index != 1 && index != 2) return;
    const size_t entry = static_cast<size_t>(index - 1);
    if (entry >= segmentVFX.size()) return;
    if (GameObject* vfx = segmentVFX[entry].get()) vfx->SetActive(true);
}

void Projectile::Update() {
    if (EnemyUnit* t = LiveTarget(Target)) targetLastKnownPos = t->transform()->position() + targetHitOffset;
    currentDistance = glm::distance(transform()->position(), targetLastKnownPos);
    if (currentDistance <= StopDistance) {
        Arrive();
        return;
    }
    Fly(Time::deltaTime());
}

void Projectile::Arrive() {
    EnemyUnit* t = LiveTarget(Target);
    if (t && t->enabled()) {
        t->OnHit(Damage);
        OnHit();
    } else {
        DestroyLater();
        StickToHips();
    }
    set_enabled(false);
}

void Projectile::OnHit() {
    AudioManager::PlayAt(GameSound::EnemyHit, transform()->position());
    if (GameObject* hit = HitParticle.get()) hit->SetActive(true);
    StickToHips();
    DestroyLater();
}

void Projectile::StickToHips() {
    EnemyUnit* t = Target.get();
    if (Transform* hips = t ? t->HipsTR.get() : nullptr) transform()->SetParent(hips, true);
}

void Projectile::DestroyLater() {
    // The wait belongs to this component and survives its disabling; a projectile stuck to an
    // enemy destroyed earlier goes with the enemy instead.
    ComponentExtensions::Invoke(
        this,
        [self = Ref<Projectile>(this)] {
            if (Projectile* p = self.get()) p->DestroyMe();
        },
        LifeTimeAfterHit);
}

void Projectile::DestroyMe() { GameObject::Destroy(gameObject()); }

// A step never carries the projectile past the point it chases: a longer frame (a slower frame
// rate, a faster game speed) would otherwise leave it swinging round the point, out of reach of
// StopDistance on every frame, and the hit would depend on the frame rate.
void Projectile::Fly(float dt) {
    const glm::vec3 toTarget = targetLastKnownPos - currentFlatPosition;
    const float remaining = glm::length(toTarget);
    const glm::vec3 direction = remaining > 1e-6f ? toTarget / remaining : glm::vec3(0.0f);
    const float step = std::min(Speed * dt, remaining);
    currentFlatPosition += direction * step;
    distanceTravelled += step;
    totalDistance = glm::distance(projectileStartPos, targetLastKnownPos);
    heightOffset = totalDistance > 0.0f
                       ? totalDistance * ArcFactor * std::sin(distanceTravelled * glm::pi<float>() / totalDistance)
                       : 0.0f;
    const glm::vec3 position = currentFlatPosition + glm::vec3(0.0f, heightOffset, 0.0f);
    transform()->set_position(position);
    // A projectile that did not move this frame keeps its facing instead of snapping to none.
    const glm::vec3 moved = position - previousArcPosition;
    if (glm::length(moved) > 1e-6f) transform()->set_rotation(LookRotation(moved));
    previousArcPosition = position;
}

}  // namespace tt
