#pragma once
// TowerAttack is a tower's defence: a sphere trigger around the tower that lists the enemies in
// range in order of entry, and a fire timer whose rate grows with the units inside the tower.
// Every tick of the timer shoots one projectile at the enemy that entered first; while shots
// leave, the roof figures play their attack animation.
//
// What must stay true:
// - currentFireRate = baseFireRate × the tower's NumberOfUnitsInside after every unit change;
//   the tower shoots exactly while that rate is above 0 (or until play stops it).
// - Switching shooting on resets the timer; a tower already shooting keeps its timer.
// - A dead enemy leaves the range list at once (the enemy calls RemoveEnemy), so it is never
//   aimed at again; entries whose object has gone are dropped at the next shot.
// - The fire rate does not depend on the frame rate: one frame may fire several shots.
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class Collider;
class EnemyUnit;
class SphereCollider;
class Tower;

class TowerAttack : public Component {
public:
    // The tower fires while true.
    bool IsShooting = false;
    // Use CustomRangeRadius instead of the configured range.
    bool CustomRange = false;
    float CustomRangeRadius = 5.0f;

    // Recomputes the rate from the tower's units; called by the tower on every unit change.
    void UpdateFireParameters();
    // Drops the first entry of `enemyUnit` from the range list.
    void RemoveEnemy(EnemyUnit* enemyUnit);
    void StopShooting();
    // Switches the roof figures between attack and idle, only when the outcome changes.
    void TopAnimateShoot(bool shoot);
    // One shot at the enemy that entered the range first, if there is one.
    void ShootToFirstEnemy();

    float CurrentFireRate() const { return currentFireRate; }
    float CurrentFireDelay() const { return currentFireDelay; }
    float ShootingTimer() const { return shootingTimer; }
    bool ShootAnimIsPlaying() const { return shootAnimIsPlaying; }
    const std::vector<Ref<EnemyUnit>>& AllEnemiesInRange() const { return allEnemiesInRange; }
    Tower* GetTower() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    // Finds the tower and the base rate; a unit change may arrive before the first frame.
    void EnsureTower();
    // Drops leading entries whose object is gone, keeping at least one; the target or null.
    EnemyUnit* FirstLiveEnemy();
    float ArcForHeight(float r, float h) const;
    void SpawnProjectile(EnemyUnit* target, float r, float arc);

    // The range; the sphere collider on this object.
    Ref<SphereCollider> sphereCollider;
    // Enemies inside the range, in order of entry; only the front is read.
    std::vector<Ref<EnemyUnit>> allEnemiesInRange;
    // The tower above this object.
    Ref<Tower> tower;
    // Shots per second per unit inside.
    float baseFireRate = 1.0f;
    // baseFireRate × the tower's NumberOfUnitsInside.
    float currentFireRate = 0.0f;
    // Seconds between shots: 1 / currentFireRate (infinite with no units).
    float currentFireDelay = std::numeric_limits<float>::infinity();
    // Game time gathered toward the next shot.
    float shootingTimer = 0.0f;
    // The tower's world position: projectiles start above it and face away from it.
    glm::vec3 projectileBasePos{0.0f};
    // The roof figures play the attack animation.
    bool shootAnimIsPlaying = false;
    // The first-frame set-up ran.
    bool started = false;
};

}  // namespace tt
