/*
 * Turns the number of units in a tower into a rate of fire and shoots at the enemy that entered
 * its range first. The tower calls UpdateFireParameters on unit changes, Update spends the
 * gathered time in whole shots, and each shot takes its target from the list that the trigger
 * callbacks maintain. Unit changes may come before Start, so the tower link and base rate are also
 * fetched on demand.
 */
#include "towers/tower_attack.h"

#include <algorithm>

#include "core/configuration.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "services/audio_manager.h"
#include "towers/projectile.h"
#include "towers/tower.h"
#include "towers/tower_top.h"
#include "units/enemy_unit.h"

namespace tt {

namespace {

// Lowest start height of a shot above the tower's base.
constexpr float kMinShotHeight = 0.1f;

}  // namespace

void TowerAttack::Awake() {
    EnsureTower();
    // The tower looks for its attack at its own creation, which can run before this child is
    // active in the hierarchy; without the link the tower's unit changes would never reach us.
    if (Tower* t = tower.get(); t && !t->towerAttack) t->towerAttack = this;
}

// Keeps a tower already found but reads the base rate afresh on each call.
void TowerAttack::EnsureTower() {
    if (!tower) tower = GetComponentInParent<Tower>();
    baseFireRate = GameplayConfiguration::instance()->TowerBaseFireRate;
}

void TowerAttack::Start() {
    tower = GetComponentInParent<Tower>();
    if (!tower) Log::Warning("No Tower above TowerAttack in " + gameObject()->name);
    baseFireRate = GameplayConfiguration::instance()->TowerBaseFireRate;
    sphereCollider = GetComponent<SphereCollider>();
    if (SphereCollider* range = sphereCollider.get())
        range->set_radius(CustomRange ? CustomRangeRadius : GameplayConfiguration::instance()->TowerAttackRange);
    else Log::Warning("No SphereCollider on TowerAttack in " + gameObject()->name);
    // Taken once, so shots keep starting from this spot even if the tower moves later.
    if (Tower* t = tower.get()) projectileBasePos = t->transform()->position();
    started = true;
}

// With a base rate of 0.5, 4 units give 2 shots per second and a delay of 0.5 seconds. No units
// give an infinite delay, which avoids dividing by zero.
void TowerAttack::UpdateFireParameters() {
    if (!started) EnsureTower();
    const int units = tower ? tower->NumberOfUnitsInside : 0;
    currentFireRate = baseFireRate * static_cast<float>(units);
    currentFireDelay = currentFireRate > 0.0f ? 1.0f / currentFireRate : std::numeric_limits<float>::infinity();
    if (currentFireRate > 0.0f) {
        // A running timer is kept, so a new unit can bring the next shot forward: at 0.45 seconds
        // gathered, a delay falling from 0.5 to 0.4 fires at the next Update.
        if (!IsShooting) {
            shootingTimer = 0.0f;
            IsShooting = true;
        }
    } else {
        IsShooting = false;
    }
}

Tower* TowerAttack::GetTower() const { return tower.get(); }

// The range list and the gathered time stay; the timer restarts from 0 when UpdateFireParameters
// switches shooting on again.
void TowerAttack::StopShooting() { IsShooting = false; }

void TowerAttack::Update() {
    if (!IsShooting) return;
    shootingTimer += Time::deltaTime();
    // A tick without a target is lost: the timer runs whether or not an enemy is in range.
    while (IsShooting && shootingTimer > currentFireDelay) {
        shootingTimer -= currentFireDelay;
        ShootToFirstEnemy();
    }
}

// If the one entry left has lost its object, its Ref gives null and the caller treats that as no
// target.
EnemyUnit* TowerAttack::FirstLiveEnemy() {
    while (allEnemiesInRange.size() > 1 && !allEnemiesInRange.front())
        allEnemiesInRange.erase(allEnemiesInRange.begin());
    return allEnemiesInRange.empty() ? nullptr : allEnemiesInRange.front().get();
}

// Shots from the foot get TowerMaxArc and those from the top TowerMinArc. With arcs 2 and 1, r = 1
// and h = 4 give t = 0.25 and an arc of 1.75. A zero height gives TowerMinArc.
float TowerAttack::ArcForHeight(float r, float h) const {
    const GameplayConfiguration* config = GameplayConfiguration::instance();
    const float t = h > 0.0f ? std::clamp(r / h, 0.0f, 1.0f) : 1.0f;
    return config->TowerMaxArc + (config->TowerMinArc - config->TowerMaxArc) * t;
}

void TowerAttack::ShootToFirstEnemy() {
    EnemyUnit* target = FirstLiveEnemy();
    Tower* t = tower.get();
    if (!target || !t) {
        TopAnimateShoot(false);
        return;
    }
    const float h = t->GetTowerHeight();
    const float r = Random::Range(kMinShotHeight, h);
    SpawnProjectile(target, r, ArcForHeight(r, h));
    TopAnimateShoot(true);
}

// Needs a non-null target and a tower, which ShootToFirstEnemy checks. The facing is measured from
// the tower's base, so the start height r does not tilt it.
void TowerAttack::SpawnProjectile(EnemyUnit* target, float r, float arc) {
    const glm::vec3 start(projectileBasePos.x, projectileBasePos.y + r, projectileBasePos.z);
    const glm::quat facing = Projectile::LookRotation(target->transform()->position() - projectileBasePos);
    GameObject* go = Templates::Instantiate(AssetsConfiguration::instance()->ProjectilePrefab, start, facing);
    Projectile* projectile = go ? go->GetComponent<Projectile>() : nullptr;
    if (!projectile) {
        if (go) Log::Error("No Projectile in " + go->name);
        return;
    }
    AudioManager::PlayAt(tower->TowerType == TowerType::TowerCanon ? GameSound::CannonShot : GameSound::ArrowShot,
                         start);
    projectile->UpdateProjectileParticle(tower->GetCurrentSegmentIndex());
    projectile->Shoot(target, arc);
}

void TowerAttack::TopAnimateShoot(bool shoot) {
    // Without this test each shot would call Shoot on the roof again. The flag follows the request
    // even when there is no roof.
    if (shoot == shootAnimIsPlaying) return;
    TowerTop* top = tower ? tower->TowerTop.get() : nullptr;
    if (shoot) {
        if (top) top->Shoot();
    } else {
        if (top) top->Idle();
    }
    shootAnimIsPlaying = shoot;
}

void TowerAttack::RemoveEnemy(EnemyUnit* enemyUnit) {
    if (!enemyUnit) return;  // would otherwise match the first entry whose enemy is gone
    auto it = std::find_if(allEnemiesInRange.begin(), allEnemiesInRange.end(),
                           [enemyUnit](const Ref<EnemyUnit>& e) { return e.get() == enemyUnit; });
    if (it != allEnemiesInRange.end()) allEnemiesInRange.erase(it);
}

void TowerAttack::OnTriggerEnter(Collider* other) {
    EnemyUnit* enemy = other ? other->gameObject()->GetComponent<EnemyUnit>() : nullptr;
    if (!enemy) return;
    // No check for duplicates: each entry adds one item and each exit drops one.
    allEnemiesInRange.emplace_back(enemy);
    // Gives the enemy a link back, through which it can call RemoveEnemy when it dies inside the
    // range; OnTriggerExit undoes both halves.
    enemy->AddTowerAttck(this);
}

void TowerAttack::OnTriggerExit(Collider* other) {
    EnemyUnit* enemy = other ? other->gameObject()->GetComponent<EnemyUnit>() : nullptr;
    if (!enemy) return;
    RemoveEnemy(enemy);
    enemy->RemoveeTowerAttck(this);
}

}  // namespace tt
