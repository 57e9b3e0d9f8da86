/*
 * Drives a figure along its path, then hands over at the end. StartWalking sets the starting
 * distance and turns on Update, which advances that distance, places the figure and, for a
 * soldier, reports arrival to PlayerUnit. An enemy instead meets trigger zones: the stop zone
 * swaps path following for a rigid body pushed by FixedUpdate, and the attack zone counts only
 * after that swap. The two modes exclude each other through enableMovement and goByPhysics.
 */
#include "units/unit_movement.h"

#include <algorithm>
#include <cmath>

#include "core/config_gameplay.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
#include "platform/anim/animator.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/tween/tweens.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"

namespace tt {

namespace {
constexpr float kCheerRippleWidth = 5.0f;  // |x| at which the cheer reaches its longest delay
constexpr float kCheerMaxDelay = 1.0f;     // seconds
constexpr float kPunchStartMin = 0.1f;     // normalized start of a tower figure's punch
constexpr float kPunchStartMax = 0.4f;

// The first animator on `go` or below it, skipping objects switched off. While a hierarchy is
// being created its children are not yet active in the scene, so the engine's own child search
// would miss them at this point.
Animator* FirstAnimatorIn(const GameObject* go) {
    // A switched-off object hides its whole branch; otherwise the search goes depth first and a
    // parent's animator wins over its children's.
    if (!go->activeSelf()) return nullptr;
    if (Animator* a = go->GetComponent<Animator>()) return a;
    for (const Transform* child : go->transform()->children())
        if (Animator* a = FirstAnimatorIn(child->gameObject())) return a;
    return nullptr;
}
}  // namespace

void UnitMovement::Awake() {
    animator = FirstAnimatorIn(gameObject());
    const GameplayConfiguration* config = GameplayConfiguration::instance();
    if (isEnemyUnit && config->RandomizeEnemyPositionOnRoad) {
        // The width reaches to both sides: 0.5 gives offsets from -0.5 to 0.5, a band 1.0 wide.
        const float width = config->EnemyPathWidth;
        localOffset = glm::vec3(Random::Range(-width, width), 0.0f, 0.0f);
    }
}

void UnitMovement::OnEnable() {
    Messenger<>::AddListener(Message::OnUpdateBought, this, &UnitMovement::StartHuzzahAnim);
}

void UnitMovement::OnDisable() {
    Messenger<>::RemoveListener(Message::OnUpdateBought, this, &UnitMovement::StartHuzzahAnim);
}

void UnitMovement::Start() {
    if (!autoStart) return;
    if (enableDelay > 0.0f) {
        Tweens::DelayedCall(
            enableDelay, [this] { StartWalking(); }, /*unscaled=*/true, this);
    } else {
        StartWalking();
    }
}

void UnitMovement::StartWalking() {
    const BezierPathComponent* p = path.get();
    if (normalDirection) {
        traveledDistance = startDistance;
    } else {
        // A reverse walk counts down: on a path of length 12 it begins at 12 and ends at 0.
        // Without a path it begins at 0, and the next Update destroys the object.
        traveledDistance = p ? p->path().Length() : 0.0f;
    }
    enableMovement = true;
    StartWalkAnim();
}

void UnitMovement::Update() {
    if (!enableMovement) return;
    BezierPathComponent* p = path.get();
    // The return matters as much as the destroy, because PlaceOnPath dereferences the path without
    // a test of its own.
    if (!p || !p->path().HasVertexData()) {
        GameObject::Destroy(gameObject());
        return;
    }
    const float step = Time::deltaTime() * speed;
    traveledDistance += normalDirection ? step : -step;
    // The distance may overshoot: at speed 2 and a 0.02 s frame, 9.98 becomes 10.02 on a path of
    // length 10. Stop still places the figure at the end, and the end test below passes.
    PlaceOnPath();
    if (isEnemyUnit) return;  // an enemy's walk ends only at the stop zone

    // Arrival is reported once, because AddToDestinationTower ends in ReturnToPool, which clears
    // enableMovement.
    if (ReachedWalkEnd(p->path().Length()))
        if (PlayerUnit* unit = GetComponent<PlayerUnit>()) unit->AddToDestinationTower();
}

void UnitMovement::PlaceOnPath() {
    const BezierPath& bezier = path->path();
    Transform* t = transform();
    t->set_position(bezier.GetPointAtDistance(traveledDistance, endPathBehaviour));
    if (updateRotationOnPath)
        t->set_rotation(bezier.GetRotationAtDistance(traveledDistance, endPathBehaviour) *
                        FigureTurnOnPath(normalDirection));
    // Needs the rotation set above, since the lane offset is in the figure's own axes. The
    // position was just taken afresh from the path, so the offset does not add up over frames.
    if (isEnemyUnit) t->set_position(t->position() + t->rotation() * localOffset);
}

bool UnitMovement::ReachedWalkEnd(float length) const {
    return normalDirection ? traveledDistance >= length : traveledDistance <= 0.0f;
}

void UnitMovement::OnTriggerEnter(Collider* other) {
    if (!isEnemyUnit || !other) return;
    const GameObject* go = other->gameObject();
    if (go->CompareTag(Tags::STOP)) {
        if (!goByPhysics) SwitchToPhysicsMovement();
    } else if (go->CompareTag(Tags::ATTACK)) {
        if (goByPhysics) StartAttackAnim();  // still on the path: not in front of the castle yet
    }
}

void UnitMovement::SwitchToPhysicsMovement() {
    if (goByPhysics) return;  // one body for life
    goByPhysics = true;
    // Otherwise Update would keep writing path positions over the body's motion.
    enableMovement = false;
    Rigidbody* body = gameObject()->AddComponent<Rigidbody>();
    body->mass = 1.0f;
    // Keeps contacts from tipping or turning the figure.
    body->freezeRotation = physics::kFreezeRotationAll;
    // Stored before PushStraight, which finds the body through rb and does nothing while it is
    // null.
    rb = body;
    PushStraight();
}

Rigidbody* UnitMovement::Rb() const { return rb.get(); }

void UnitMovement::FixedUpdate() {
    if (goByPhysics) PushStraight();
}

void UnitMovement::PushStraight() {
    // Repeated every physics step, so contacts and gravity cannot build up a drift, and a changed
    // speed takes effect at the next step.
    if (Rigidbody* body = rb.get()) body->velocity = glm::vec3(0.0f, 0.0f, -speed);
}

void UnitMovement::StartWalkAnim() {
    if (Animator* a = animator.get()) a->SetTrigger("Walk");
}

void UnitMovement::StartDieAnim() {
    enableMovement = false;
    if (Animator* a = animator.get()) a->SetTrigger("Die");
}

void UnitMovement::StartAttackAnim() {
    Animator* a = animator.get();
    if (!isEnemyUnit) {
        if (a) a->Play("metarig_Punch", 0, Random::Range(kPunchStartMin, kPunchStartMax));
        return;
    }
    if (a) a->SetTrigger("Attack");
    EnemyUnit* enemy = GetComponent<EnemyUnit>();
    // The hp test keeps an enemy with no health left from starting its attack, though the trigger
    // above is already set.
    if (enemy && enemy->hp > 0.0f) enemy->StartAttacking();
}

void UnitMovement::StartIdleAnim() {
    if (isEnemyUnit) return;
    if (Animator* a = animator.get()) a->SetTrigger("Idle");
}

void UnitMovement::StartHuzzahAnim() {
    if (isEnemyUnit || !animator) return;
    // At x = -2 the share is 0.4 and the cheer waits 0.4 s; at x = 8 the share of 1.6 is clamped,
    // giving 1 s.
    const float share = std::abs(transform()->position().x) / kCheerRippleWidth;
    const float delay = std::clamp(share, 0.0f, 1.0f) * kCheerMaxDelay;
    Tweens::DelayedCall(
        delay,
        [this] {
            // Looked up again because the animator may have gone during the delay.
            if (Animator* a = animator.get()) a->SetTrigger("Huzzah");
        },
        /*unscaled=*/true, this);
}

}  // namespace tt
