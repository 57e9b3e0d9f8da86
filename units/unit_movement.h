#pragma once
// UnitMovement moves one figure and plays its animations. A walking figure follows a bezier path
// by distance at a constant speed, with the path's direction or against it. An enemy that touches
// the stop zone leaves its path for good and is pushed straight along world -z under physics until
// the attack zone starts its attack. Tower-top figures use only the animation operations.
//
// What must stay true:
// - goByPhysics is set only on enemies, clears enableMovement in the same step and is never
//   cleared again (enemy objects are destroyed, never reused); rb exists exactly while it is set.
// - A non-enemy figure that walks always has a PlayerUnit on its object, which receives the end
//   of the walk in the frame the figure is placed at the path's end.
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"
#include "platform/path/vertex_path.h"

namespace tt {

class Animator;
class BezierPathComponent;
class Collider;
class Rigidbody;

class UnitMovement : public Component {
public:
    // The figure is an enemy; set in the enemy templates. Chooses the lane offset at creation,
    // the physics switch at the stop zone and the enemy flavour of every animation operation.
    bool isEnemyUnit = false;
    // Path following runs each frame while true.
    bool enableMovement = false;
    // The figure starts walking by itself at its first frame.
    bool autoStart = false;
    // Seconds of real time before an automatic start; 0 or less starts at the first frame.
    float enableDelay = 0.0f;
    // Distance along the path where a forward walk begins; a reverse walk ignores it.
    float startDistance = 0.0f;
    // World units per second, along the path and straight on under physics.
    float speed = 2.0f;
    // How a distance outside the path maps to a point; Stop keeps the figure at the end.
    EndOfPathInstruction endPathBehaviour = EndOfPathInstruction::Stop;
    // True walks from the path's start to its end; false from the end to the start.
    bool normalDirection = true;
    // The figure turns along the path each frame.
    bool updateRotationOnPath = true;
    // The path being walked; shared with its tower path or level, never owned.
    Ref<BezierPathComponent> path;
    // The figure's animator, found on the object or its children at creation.
    Ref<tt::Animator> animator;
    // Enemy lane offset in the figure's own axes (x lies across the road); kept for life.
    glm::vec3 localOffset{0.0f};

    // Begins path following: forward from startDistance, reverse from the path's length.
    void StartWalking();
    // Leaves the path for good and moves straight along world -z under physics.
    void SwitchToPhysicsMovement();

    void StartWalkAnim();
    // Stops path following (even without an animator), then the trigger "Die".
    void StartDieAnim();
    // Enemies: trigger "Attack", then the attack on the castle while hp > 0. Others: a punch
    // starting at a random point of the clip, so the figures of one tower punch out of step.
    void StartAttackAnim();
    void StartIdleAnim();
    // Cheer rippling outward from x = 0: the trigger "Huzzah" after |x| / 5 s, at most 1 s.
    void StartHuzzahAnim();

    // Current distance along the path, measured from the path's start.
    float TraveledDistance() const { return traveledDistance; }
    // The figure has left its path and moves under physics.
    bool GoByPhysics() const { return goByPhysics; }
    // The rigid body added by the switch to physics; null before it.
    Rigidbody* Rb() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;

private:
    void PlaceOnPath();
    bool ReachedWalkEnd(float length) const;
    void PushStraight();

    // Distance along the path from its start; only StartWalking and the frame step change it.
    float traveledDistance = 0.0f;
    // Set once by the stop zone on an enemy; never cleared.
    bool goByPhysics = false;
    // Present exactly while goByPhysics is set.
    Ref<Rigidbody> rb;
};

}  // namespace tt
