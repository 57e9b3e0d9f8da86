/*
 * Drives figures with a movement component through whole engine frames and checks where they go,
 * which way they face and what their animators do. The fixture builds the managers, a level and a
 * castle, then each test makes its figures with MakeFigure, gives them a path or calls them
 * directly, and runs Frames to let time pass. Most cases sit in tables whose rows share that
 * castle, so a row that starts an attack clears the castle's attackers before the next row counts
 * them. Gameplay settings for enemy lanes must be set before the figure is made, since the lane is
 * already drawn when MakeFigure returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "tests/support/gameplay_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

// Frame counts in the tables turn into seconds through this step: 30 frames are 0.5 s, 45 frames
// are 0.75 s.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-3f;
constexpr const char* kEmptyLevel = "UnitMovementTestLevel";

// The triggers looked at when a test claims that nothing else is pending. A trigger missing from
// this list would go unnoticed by those checks.
const char* const kTriggers[] = {"Walk", "Attack", "Idle", "Die", "Huzzah"};

// A scene with a game manager and a level whose castle counts the attackers, so that an enemy
// reaching the attack zone can be seen attacking.
class UnitMovementTest : public GameplayTest {
protected:
    void SetUp() override {
        // A fixed seed makes the random draws repeat from run to run, so the checks on how far
        // lanes and punch starts spread don't pass or fail by luck.
        Random::InitState(11);
        InstallAssets(kEmptyLevel);
        BuildManagers<GUIGameplayController>();
        castle_ = BuildCastleLevel().castle;
        Engine::Frame(kFrame);  // first frames of the managers and the level
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }

    // Each call makes a new live object for the path. Tests that loop over cases destroy it
    // through the component's gameObject().
    static BezierPathComponent* MakePath(const std::vector<glm::vec3>& anchors) {
        GameObject* go = GameObject::CreateLive("Path");
        auto* p = go->AddComponent<BezierPathComponent>();
        p->SetAnchors(anchors);
        return p;
    }
    // Lies on the x axis from 0 to 10, so a distance along it can be read as an x position, and
    // any sideways offset shows up in z alone.
    static BezierPathComponent* StraightPath() { return MakePath({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}); }

    // Defaults describe a standing soldier with an animator. autoStart is off so that a test
    // decides itself when walking begins, and designated initializers let it name only what
    // differs.
    struct FigureOptions {
        bool enemy = false;
        bool animator = true;
        bool autoStart = false;
        float enableDelay = 0.0f;
        float hp = 10.0f;
        glm::vec3 position{0.0f};
        glm::vec3 presetOffset{0.0f};
    };
    // A figure built the way templates build it: its animator on a child model, an EnemyUnit
    // beside the movement of an enemy.
    static UnitMovement* MakeFigure(const FigureOptions& o) {
        // The object is built while not yet live, and MakeLive comes last, so the tag, the child
        // animator, the options and the enemy's hp are in place before any start-up code of the
        // components runs.
        GameObject* go = GameObject::Create(o.enemy ? "Enemy" : "Soldier");
        go->tag = o.enemy ? Tags::ENEMY : Tags::PLAYER;
        go->transform()->set_position(o.position);
        if (o.animator) {
            GameObject* model = GameObject::Create("Model");
            model->transform()->SetParent(go->transform(), false);
            model->AddComponent<Animator>();
        }
        auto* m = go->AddComponent<UnitMovement>();
        m->isEnemyUnit = o.enemy;
        m->autoStart = o.autoStart;
        m->enableDelay = o.enableDelay;
        m->localOffset = o.presetOffset;
        if (o.enemy) go->AddComponent<EnemyUnit>()->hp = o.hp;
        Engine::MakeLive(go);
        return m;
    }

    // The collider is a trigger with its default size at the default position. Tests that need
    // real contact move and resize it afterwards; the others just hand the collider to
    // OnTriggerEnter.
    static GameObject* Zone(const char* tag) {
        GameObject* go = GameObject::CreateLive(std::string("Zone_") + tag);
        go->tag = tag;
        go->AddComponent<BoxCollider>()->set_isTrigger(true);
        return go;
    }

    static bool AnyTriggerPending(const Animator* a) {
        for (const char* t : kTriggers)
            if (a->GetTrigger(t)) return true;
        return false;
    }

    Castle* castle_ = nullptr;
};

// ---- walking a path ------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    bool curved;
    bool normalDirection;
    float startDistance;
    float speed;
    int frames;
    float travelled;  // distance covered by the frames
};

// travelled is speed times frames over 60: 2 * 30 / 60 = 1, and 3 * 45 / 60 = 2.25. The rows with
// a reversed direction start from the far end, so their startDistance of 3 must have no effect.
const WalkCase kWalks[] = {
    {"forward from the start", false, true, 0.0f, 2.0f, 30, 1.0f},
    {"forward from a start distance", false, true, 3.0f, 2.0f, 30, 1.0f},
    {"reverse ignores the start distance", false, false, 3.0f, 2.0f, 30, 1.0f},
    {"reverse at another speed", false, false, 0.0f, 4.0f, 30, 2.0f},
    {"forward on a curve", true, true, 1.0f, 3.0f, 45, 2.25f},
    {"reverse on a curve", true, false, 0.0f, 3.0f, 45, 2.25f},
};

TEST_F(UnitMovementTest, WalksByDistanceFacingItsWayAndUpright) {
    for (const WalkCase& c : kWalks) {
        SCOPED_TRACE(c.name);
        BezierPathComponent* path = c.curved ? MakePath({{0, 0, 0}, {4, 0, 0}, {6, 0, 3}, {6, 0, 8}}) : StraightPath();
        const BezierPath& bezier = path->path();
        const float length = bezier.Length();
        UnitMovement* m = MakeFigure({});
        m->path = path;
        m->speed = c.speed;
        m->startDistance = c.startDistance;
        m->normalDirection = c.normalDirection;
        m->StartWalking();

        // A reversed walker begins at the full length and counts down. On the straight path at
        // speed 4 it goes from 10 to 8 in 30 frames.
        const float start = c.normalDirection ? c.startDistance : length;
        // Read before any frame runs: StartWalking itself must place the distance, switch movement
        // on and set the trigger. The trigger becomes the Walk state only once frames have passed.
        EXPECT_FLOAT_EQ(m->TraveledDistance(), start);
        EXPECT_TRUE(m->enableMovement);
        EXPECT_TRUE(m->animator->GetTrigger("Walk"));

        Frames(c.frames);
        const float expected = c.normalDirection ? start + c.travelled : start - c.travelled;
        EXPECT_NEAR(m->TraveledDistance(), expected, kEps);
        const Transform* t = m->transform();
        const glm::vec3 onPath = bezier.GetPointAtDistance(expected, EndOfPathInstruction::Stop);
        EXPECT_LT(glm::distance(t->position(), onPath), kEps);
        // The path's direction points towards growing distance, so it is flipped for a walker that
        // counts down.
        const glm::vec3 way =
            bezier.GetDirectionAtDistance(expected, EndOfPathInstruction::Stop) * (c.normalDirection ? 1.0f : -1.0f);
        // Both vectors have unit length, so a dot product above 0.999 allows an error of about 2.5
        // degrees. The check on up catches a figure that faces the right way but is rolled or
        // tilted.
        EXPECT_GT(glm::dot(t->forward(), way), 0.999f);
        EXPECT_GT(glm::dot(t->up(), glm::vec3(0, 1, 0)), 0.999f);
        EXPECT_EQ(m->animator->CurrentState(), "Walk");
        GameObject::DestroyImmediate(m->gameObject());
        GameObject::DestroyImmediate(path->gameObject());
    }
}

TEST_F(UnitMovementTest, RotationStaysWhenTurningIsOff) {
    BezierPathComponent* path = StraightPath();
    UnitMovement* m = MakeFigure({});
    const glm::quat before = m->transform()->rotation();
    m->updateRotationOnPath = false;
    m->path = path;
    m->StartWalking();
    Frames(10);
    // Proves that the figure did walk, because one that stood still would keep its rotation
    // anyway.
    EXPECT_GT(m->TraveledDistance(), 0.0f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped before comparing.
    EXPECT_GT(std::abs(glm::dot(m->transform()->rotation(), before)), 0.9999f);
}

struct AutoStartCase {
    const char* name;
    bool autoStart;
    float enableDelay;
    float timeScale;
    int frames;
    bool walking;
};

// The frame counts lie on both sides of the 0.5 s delay: 25 frames are about 0.42 s and 35 are
// about 0.58 s. The last row stops game time, so the start can only come from a delay counted in
// unscaled time.
const AutoStartCase kAutoStarts[] = {
    {"no automatic start", false, 0.0f, 1.0f, 5, false},
    {"no delay starts at the first frame", true, 0.0f, 1.0f, 1, true},
    {"a negative delay starts at the first frame", true, -1.0f, 1.0f, 1, true},
    {"before the delay", true, 0.5f, 1.0f, 25, false},
    {"after the delay", true, 0.5f, 1.0f, 35, true},
    {"the delay runs on real time", true, 0.5f, 0.0f, 35, true},
};

TEST_F(UnitMovementTest, AutomaticStart) {
    for (const AutoStartCase& c : kAutoStarts) {
        SCOPED_TRACE(c.name);
        BezierPathComponent* path = StraightPath();
        UnitMovement* m = MakeFigure({.autoStart = c.autoStart, .enableDelay = c.enableDelay});
        m->path = path;
        Time::set_timeScale(c.timeScale);
        Frames(c.frames);
        Time::set_timeScale(1.0f);
        // The flag is checked instead of the position, because with a time scale of 0 the figure
        // may have started without having moved.
        EXPECT_EQ(m->enableMovement, c.walking);
        GameObject::DestroyImmediate(m->gameObject());
        GameObject::DestroyImmediate(path->gameObject());
    }
}

TEST_F(UnitMovementTest, WalkingWithoutUsablePathDestroysTheFigure) {
    enum class PathKind { None, Empty, Usable };
    struct Case {
        const char* name;
        PathKind kind;
        bool destroyed;
    };
    const Case cases[] = {
        {"no path", PathKind::None, true},
        {"a path without vertex data", PathKind::Empty, true},
        {"a usable path", PathKind::Usable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitMovement* m = MakeFigure({});
        // The component gets no anchors, so the path exists but has no points to walk along. This
        // differs from the first case, where the path reference itself stays null.
        if (c.kind == PathKind::Empty) m->path = GameObject::CreateLive("NoPath")->AddComponent<BezierPathComponent>();
        if (c.kind == PathKind::Usable) m->path = StraightPath();
        // A Ref turns false once its object is destroyed, while the raw pointer m would dangle.
        // After the frame only this reference may be used to ask whether the figure still exists.
        const Ref<GameObject> figure = m->gameObject();
        m->StartWalking();
        Frames(1);
        EXPECT_EQ(!figure, c.destroyed);
        if (figure) GameObject::DestroyImmediate(figure.get());
    }
}

// ---- enemies on the road -------------------------------------------------------------------

TEST_F(UnitMovementTest, EnemyLaneOffset) {
    struct Case {
        const char* name;
        bool enemy;
        bool randomize;
        float width;
        glm::vec3 preset;
    };
    const Case cases[] = {
        {"enemies draw a lane within the road width", true, true, 0.45f, {0, 0, 0}},
        {"a wider road", true, true, 1.5f, {0, 0, 0}},
        {"no randomizing keeps the zero offset", true, false, 0.45f, {0, 0, 0}},
        {"no randomizing keeps the template's offset", true, false, 0.45f, {0.2f, 0, 0}},
        {"soldiers never get a lane", false, true, 0.45f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These must be set before MakeFigure, which returns with the lane already drawn; no frame
        // runs between building the figure and reading its offset.
        gameplay->RandomizeEnemyPositionOnRoad = c.randomize;
        gameplay->EnemyPathWidth = c.width;
        std::vector<float> lanes;
        for (int i = 0; i < 20; ++i) {
            UnitMovement* m = MakeFigure({.enemy = c.enemy, .presetOffset = c.preset});
            const glm::vec3 off = m->localOffset;
            lanes.push_back(off.x);
            EXPECT_EQ(off.y, 0.0f);
            EXPECT_EQ(off.z, 0.0f);
            // Only the random enemies may differ from their preset, and then only in x and by no
            // more than the width to either side. All others must keep the preset exactly.
            if (c.enemy && c.randomize) {
                EXPECT_LE(std::abs(off.x), c.width);
            } else {
                EXPECT_EQ(off, c.preset);
            }
            GameObject::DestroyImmediate(m->gameObject());
        }
        if (c.enemy && c.randomize) {
            float spread = 0.0f;
            // Measures the largest distance from the first lane. With a width of 0.45 some lane
            // must lie more than 0.045 away from it, which a single offset shared by all 20
            // enemies would fail.
            for (float x : lanes) spread = std::max(spread, std::abs(x - lanes[0]));
            EXPECT_GT(spread, 0.1f * c.width) << "every enemy draws its own lane";
        }
    }
}

TEST_F(UnitMovementTest, EnemyOffsetLiesAcrossTheRoadAndItsWalkNeverEnds) {
    gameplay->RandomizeEnemyPositionOnRoad = false;
    BezierPathComponent* path = StraightPath();
    const BezierPath& bezier = path->path();
    UnitMovement* m = MakeFigure({.enemy = true, .presetOffset = {0.3f, 0, 0}});
    m->path = path;
    m->speed = 4.0f;
    m->StartWalking();
    // Half a second at speed 4 takes it 2 units along the 10 unit path, well clear of both ends.
    Frames(30);
    const glm::vec3 centre = bezier.GetPointAtDistance(m->TraveledDistance(), EndOfPathInstruction::Stop);
    // The path runs along x, so a sideways offset of 0.3 must appear wholly in z. An offset
    // applied in world axes would show up in x and fail the check below.
    const glm::vec3 side = m->transform()->position() - centre;
    EXPECT_NEAR(glm::length(side), 0.3f, kEps);
    EXPECT_NEAR(side.x, 0.0f, kEps) << "across the road, not along it";
    EXPECT_NEAR(side.y, 0.0f, kEps) << "on the ground";

    // Another 4 seconds at speed 4 would cover 16 units, 18 in all on a path of 10, so the
    // distance has to be held at the end.
    Frames(240);  // far past the end: without a stop zone it waits there, walking
    EXPECT_TRUE(m->enableMovement);
    EXPECT_FALSE(m->GoByPhysics());
    const glm::vec3 end = bezier.GetPointAtDistance(bezier.Length(), EndOfPathInstruction::Stop);
    EXPECT_NEAR(glm::distance(m->transform()->position(), end), 0.3f, kEps);
    EXPECT_EQ(m->animator->CurrentState(), "Walk");
}

struct ContactCase {
    const char* name;
    bool enemy;
    // The zones are entered in this order, which decides the outcome: an attack zone counts only
    // after a stop zone has taken the enemy off its path.
    std::vector<const char*> tags;
    bool physics;
    bool attacking;
};

TEST_F(UnitMovementTest, StopAndAttackZones) {
    const ContactCase cases[] = {
        {"attack zone on the path is ignored", true, {Tags::ATTACK}, false, false},
        {"stop zone leaves the path", true, {Tags::STOP}, true, false},
        {"stop then attack starts the attack", true, {Tags::STOP, Tags::ATTACK}, true, true},
        {"attack before stop stays ignored", true, {Tags::ATTACK, Tags::STOP}, true, false},
        {"a second stop changes nothing", true, {Tags::STOP, Tags::STOP}, true, false},
        {"other tags change nothing", true, {Tags::FINISH, Tags::ENEMY, Tags::PLAYER}, false, false},
        {"soldiers ignore both zones", false, {Tags::STOP, Tags::ATTACK}, false, false},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        BezierPathComponent* path = StraightPath();
        UnitMovement* m = MakeFigure({.enemy = c.enemy});
        m->path = path;
        m->speed = 3.0f;
        m->StartWalking();
        for (const char* tag : c.tags) {
            GameObject* zone = Zone(tag);
            // Calls the handler directly instead of waiting for a collision. No frame runs in
            // between, so the result depends on the order of the tags alone and not on positions
            // or collider sizes.
            m->OnTriggerEnter(zone->GetComponent<Collider>());
            GameObject::DestroyImmediate(zone);
        }
        EXPECT_EQ(m->GoByPhysics(), c.physics);
        EXPECT_EQ(m->enableMovement, !c.physics);
        const auto bodies = m->gameObject()->GetComponents<Rigidbody>();
        // Stops the test on a wrong count because bodies[0] is read below. It also shows that a
        // second stop zone adds no second body.
        ASSERT_EQ(bodies.size(), c.physics ? 1u : 0u);
        EXPECT_EQ(m->Rb(), c.physics ? bodies[0] : nullptr);
        if (c.physics) {
            EXPECT_EQ(bodies[0]->mass, 1.0f);
            // The walking speed of 3 carries over, but turned towards -z, although the path leads
            // along +x.
            EXPECT_EQ(bodies[0]->velocity, glm::vec3(0, 0, -3.0f));
            EXPECT_EQ(bodies[0]->freezeRotation, physics::kFreezeRotationAll);
            EXPECT_FALSE(bodies[0]->isKinematic);
        }
        if (EnemyUnit* enemy = m->GetComponent<EnemyUnit>()) {
            EXPECT_EQ(enemy->IsAttacking, c.attacking);
        }
        EXPECT_EQ(castle_->NumberOfAttackers(), c.attacking ? 1 : 0);
        // The castle outlives the case, so an attacker left here would be counted in the next one.
        castle_->RemoveAllAttackers();
        GameObject::DestroyImmediate(m->gameObject());
        GameObject::DestroyImmediate(path->gameObject());
    }
}

// An enemy walks its path into the stop zone, is pushed straight along -z and starts its attack
// only once the attack zone is reached.
TEST_F(UnitMovementTest, EnemyWalksIntoStopThenAttackZone) {
    gameplay->RandomizeEnemyPositionOnRoad = false;
    // Runs from z = 12 down to z = 4, so the stop zone at z = 6 is met before the path ends. The
    // attack zone at z = -2 lies beyond the path and can be reached only by the push.
    BezierPathComponent* path = MakePath({{0, 0, 12}, {0, 0, 8}, {0, 0, 4}});
    GameObject* stop = Zone(Tags::STOP);
    stop->transform()->set_position({0, 0, 6});
    stop->GetComponent<BoxCollider>()->set_size({4, 2, 0.5f});
    GameObject* attack = Zone(Tags::ATTACK);
    attack->transform()->set_position({0, 0, -2});
    attack->GetComponent<BoxCollider>()->set_size({4, 2, 0.5f});
    UnitMovement* m = MakeFigure({.enemy = true});
    m->gameObject()->AddComponent<SphereCollider>()->set_radius(0.3f);
    EnemyUnit* enemy = m->GetComponent<EnemyUnit>();
    m->path = path;
    m->speed = 4.0f;
    m->StartWalking();

    int frames = 0;
    // The zone's centre is 6 units away, about 90 frames at speed 4. The limit of 120 keeps a
    // missed contact from looping forever, and the assertion after the loop reports it.
    while (!m->GoByPhysics() && frames < 120) {
        Frames(1);
        ++frames;
        EXPECT_FALSE(enemy->IsAttacking);
    }
    ASSERT_TRUE(m->GoByPhysics());
    // Contact happens when the sphere's radius of 0.3 and half the zone's depth, 0.25, meet. The
    // extra 0.2 allows for three frames of travel at 4 / 60 units each.
    EXPECT_NEAR(m->transform()->position().z, 6.0f, 0.3f + 0.25f + 0.2f);
    const float xAtSwitch = m->transform()->position().x;

    while (!enemy->IsAttacking && frames < 600) {
        EXPECT_GT(m->transform()->position().z, -2.0f) << "attacks only once it reaches the zone";
        // One frame at this sideways speed would shift the enemy by about 0.017, far more than
        // kEps, so the later check on x fails unless the velocity is replaced before the body
        // moves.
        m->Rb()->velocity = glm::vec3(1, 0, 0);  // every physics step pushes it straight again
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(enemy->IsAttacking);
    EXPECT_NEAR(m->transform()->position().z, -2.0f, 0.3f + 0.25f + 0.2f);
    EXPECT_NEAR(m->transform()->position().x, xAtSwitch, kEps);
    EXPECT_EQ(castle_->NumberOfAttackers(), 1);
}

// ---- animations ----------------------------------------------------------------------------

struct AnimCase {
    const char* name;
    bool enemy;
    bool animator;
    float hp;
    // A pointer to member lets one loop run every operation on a fresh figure.
    void (UnitMovement::*op)();
    const char* trigger;  // the only trigger left pending, or nullptr for none
    bool stopsWalk;
    bool attacking;
};

// Rows with hp of 0 or below separate the animation from its effect: the trigger is set but no
// attacker is registered. Rows without an animator show the reverse, that stopping or attacking
// doesn't depend on having one. A soldier's attack isn't listed, as it enters its state directly
// instead of through a trigger.
const AnimCase kAnims[] = {
    {"walk", false, true, 10, &UnitMovement::StartWalkAnim, "Walk", false, false},
    {"enemy walk", true, true, 10, &UnitMovement::StartWalkAnim, "Walk", false, false},
    {"walk without animator", false, false, 10, &UnitMovement::StartWalkAnim, nullptr, false, false},
    {"die", false, true, 10, &UnitMovement::StartDieAnim, "Die", true, false},
    {"enemy die", true, true, 10, &UnitMovement::StartDieAnim, "Die", true, false},
    {"die without animator still stops", true, false, 10, &UnitMovement::StartDieAnim, nullptr, true, false},
    {"idle", false, true, 10, &UnitMovement::StartIdleAnim, "Idle", false, false},
    {"enemies have no idle", true, true, 10, &UnitMovement::StartIdleAnim, nullptr, false, false},
    {"enemy attack", true, true, 10, &UnitMovement::StartAttackAnim, "Attack", false, true},
    {"a dying enemy plays the attack but does not attack", true, true, 0, &UnitMovement::StartAttackAnim, "Attack",
     false, false},
    {"below zero hp", true, true, -2, &UnitMovement::StartAttackAnim, "Attack", false, false},
    {"enemy attack without animator", true, false, 10, &UnitMovement::StartAttackAnim, nullptr, false, true},
    {"enemies do not cheer", true, true, 10, &UnitMovement::StartHuzzahAnim, nullptr, false, false},
};

TEST_F(UnitMovementTest, AnimationOperations) {
    for (const AnimCase& c : kAnims) {
        SCOPED_TRACE(c.name);
        UnitMovement* m = MakeFigure({.enemy = c.enemy, .animator = c.animator, .hp = c.hp});
        // Switched on beforehand so that an operation that stops the walk can be told from one
        // that leaves it alone.
        m->enableMovement = true;
        (m->*c.op)();
        if (Animator* a = m->animator.get()) {
            // No frame has run since the operation, so its trigger is still pending. Each one is
            // compared, which also catches an extra trigger; a null expected trigger makes all
            // comparisons false before a string is built from it.
            for (const char* t : kTriggers) EXPECT_EQ(a->GetTrigger(t), c.trigger && std::string(t) == c.trigger) << t;
        }
        EXPECT_EQ(m->enableMovement, !c.stopsWalk);
        if (EnemyUnit* enemy = m->GetComponent<EnemyUnit>()) {
            EXPECT_EQ(enemy->IsAttacking, c.attacking);
        }
        EXPECT_EQ(castle_->NumberOfAttackers(), c.attacking ? 1 : 0);
        m->enableMovement = false;  // no path here: a walking figure would remove itself
        Frames(3);                  // the cheer is a delayed call: still nothing for an enemy
        if (Animator* a = m->animator.get()) {
            EXPECT_NE(a->CurrentState(), "Huzzah");
        }
        castle_->RemoveAllAttackers();
        GameObject::DestroyImmediate(m->gameObject());
    }
}

TEST_F(UnitMovementTest, TowerFiguresPunchOutOfStep) {
    std::vector<float> starts;
    for (int i = 0; i < 12; ++i) {
        UnitMovement* m = MakeFigure({});
        m->StartAttackAnim();
        const Animator* a = m->animator.get();
        // The state has changed within the call, without a frame and without a trigger. That makes
        // the normalized time read below the chosen starting point, not yet advanced by playing.
        EXPECT_EQ(a->CurrentState(), "metarig_Punch");
        EXPECT_FALSE(AnyTriggerPending(a));
        const float t = a->NormalizedTime();
        EXPECT_GE(t, 0.1f - 1e-6f);
        EXPECT_LE(t, 0.4f + 1e-6f);
        starts.push_back(t);
    }
    float spread = 0.0f;
    for (float t : starts) spread = std::max(spread, std::abs(t - starts[0]));
    // The start times may lie anywhere from 0.1 to 0.4, so some figure must differ from the first
    // by more than a tenth of that range.
    EXPECT_GT(spread, 0.03f);
}

// ---- the upgrade cheer ---------------------------------------------------------------------

struct CheerCase {
    const char* name;
    float x;
    float delay;  // seconds of real time; < 0: never
    bool enemy = false;
    bool disabled = false;
    bool animator = true;
};

// The delay grows by 0.2 s per unit of |x| and is capped at 1 s: 2.5 gives 0.5 on either side, and
// 8 would give 1.6 but waits 1. All figures stand at z = 3, and the centre one still cheers at
// once, so z plays no part.
const CheerCase kCheers[] = {
    {"centre cheers at once", 0.0f, 0.0f},
    {"x = 1", 1.0f, 0.2f},
    {"x = 2.5", 2.5f, 0.5f},
    {"x = -2.5", -2.5f, 0.5f},
    {"x = 5", 5.0f, 1.0f},
    {"x = -8 waits no longer than 1 s", -8.0f, 1.0f},
    {"enemies do not cheer", 0.0f, -1.0f, true},
    {"a disabled figure does not hear the purchase", 0.0f, -1.0f, false, true},
    {"no animator, no cheer", 0.0f, -1.0f, false, false, false},
};

TEST_F(UnitMovementTest, UpgradeCheerRipplesOutFromTheCentre) {
    // Both passes expect the same delays, so the cheer must be timed on real time and still show
    // while the game is paused.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale == 0.0f ? "game time stopped" : "game time running");
        std::vector<UnitMovement*> figures;
        for (const CheerCase& c : kCheers) {
            UnitMovement* m = MakeFigure({.enemy = c.enemy, .animator = c.animator, .position = {c.x, 0, 3}});
            // Disabled only after it went live, so the figure has to stop listening at that moment
            // and not merely fail to start.
            if (c.disabled) m->set_enabled(false);
            figures.push_back(m);
        }
        Time::set_timeScale(timeScale);
        Messenger<>::Broadcast(Message::OnUpdateBought);
        std::vector<int> cheeredAt(figures.size(), -1);
        // 90 frames are 1.5 s, past the longest delay of 1 s, so a figure that still shows -1
        // afterwards isn't just late.
        for (int frame = 1; frame <= 90; ++frame) {
            Frames(1);
            for (size_t i = 0; i < figures.size(); ++i) {
                const Animator* a = figures[i]->animator.get();
                // Keeps only the first frame in which the state is seen. Figures without an
                // animator are skipped and stay at -1.
                if (cheeredAt[i] < 0 && a && a->CurrentState() == "Huzzah") cheeredAt[i] = frame;
            }
        }
        Time::set_timeScale(1.0f);
        for (size_t i = 0; i < figures.size(); ++i) {
            const CheerCase& c = kCheers[i];
            SCOPED_TRACE(c.name);
            if (c.delay < 0.0f) {
                EXPECT_EQ(cheeredAt[i], -1);
            } else {
                ASSERT_GT(cheeredAt[i], 0);
                const double seconds = cheeredAt[i] * kFrame;
                // The cheer may not come early and may be at most one frame late, as it is seen
                // only at the end of a frame. For a delay of 0.5 s that means frame 30 or 31, and
                // for no delay frame 1.
                EXPECT_GE(seconds, c.delay - 1e-4);
                EXPECT_LE(seconds, c.delay + kFrame + 1e-4);
            }
            GameObject::DestroyImmediate(figures[i]->gameObject());
        }
    }
}

}  // namespace
}  // namespace tt
