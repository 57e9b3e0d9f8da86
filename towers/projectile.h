#pragma once
// Projectile is one tower shot: it chases the last known point of its target along a straight
// line with a half-sine hump on top, deals its damage on arrival if the target is still alive,
// sticks to the target's hips and is destroyed LifeTimeAfterHit seconds later.
//
// What must stay true:
// - Damage is dealt at most once, and only to a target that exists, is not dead and whose
//   component is enabled at arrival.
// - After arrival the component is disabled: no further flight updates.
// - A dead or destroyed target freezes targetLastKnownPos where it was last seen.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class EnemyUnit;
class TrailRenderer;

class Projectile : public Component {
public:
    // The enemy aimed at.
    Ref<EnemyUnit> Target;
    // Set at the shot from the arrow-damage upgrade.
    float Damage = 1.0f;
    // World units per second along the straight line; the template sets it (10 if it does not).
    float Speed = 10.0f;
    // Arc height as a fraction of the flight distance; set at the shot.
    float ArcFactor = 0.5f;
    // Seconds between arrival and destruction.
    float LifeTimeAfterHit = 2.0f;
    // Distance to the target point that counts as arrival.
    float StopDistance = 0.2f;
    // Extra effects, inactive in the template: entry 0 for segment index 1, entry 1 for 2.
    std::vector<Ref<GameObject>> segmentVFX;
    // Hit effect, switched on at arrival at a live target.
    Ref<GameObject> HitParticle;
    // Emits during flight.
    Ref<tt::TrailRenderer> TrailRenderer;

    // Aims at `eu` with the arc factor `arc`; called once, right after creation.
    void Shoot(EnemyUnit* eu, float arc);
    // Switches on the extra effect of the shooting tower's segment index (1 or 2).
    void UpdateProjectileParticle(int index);
    // Destroys the projectile's object.
    void DestroyMe();
    // The rotation whose forward (+z) axis points along `direction`; identity for a zero vector.
    static glm::quat LookRotation(glm::vec3 direction);

    glm::vec3 TargetLastKnownPos() const { return targetLastKnownPos; }
    glm::vec3 TargetHitOffset() const { return targetHitOffset; }
    float HeightOffset() const { return heightOffset; }
    float DistanceTravelled() const { return distanceTravelled; }

    void Update() override;

private:
    // Arrival at a live target: hit effect on, stick to the hips, destroy later.
    void OnHit();
    void Arrive();
    void Fly(float dt);
    void StickToHips();
    void DestroyLater();

    // The point flown to: the target's position plus targetHitOffset while it lives.
    glm::vec3 targetLastKnownPos{0.0f};
    // (0, random height up to the target's unitHeight, 0).
    glm::vec3 targetHitOffset{0.0f};
    // Where the flight began.
    glm::vec3 projectileStartPos{0.0f};
    // The point moving along the straight line toward the target.
    glm::vec3 currentFlatPosition{0.0f};
    // Position in the previous frame, for the facing.
    glm::vec3 previousArcPosition{0.0f};
    // Distance from the projectile to targetLastKnownPos this frame.
    float currentDistance = 0.0f;
    // Straight distance from the start to targetLastKnownPos, recomputed each frame.
    float totalDistance = 0.0f;
    // Height of the hump above the straight line this frame.
    float heightOffset = 0.0f;
    // Speed × time flown so far; drives the hump's phase.
    float distanceTravelled = 0.0f;
};

}  // namespace tt
