/*
 * Checks the collision world on its own, without game objects: contact events, filters, shape
 * placement, overlap, ray casts and body integration. Most event tests go through StepAndDrain,
 * which steps a World once and turns its events into short strings, so a whole sequence compares
 * in one line. Table-driven cases pin numbers worked out by hand, while the random tests compare
 * results with a slow search over all candidates or with independent geometry. A test that needs a
 * World builds its own, so no state passes between tests. The random generators have fixed seeds,
 * so a failing case number can be run again.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/log.h"
#include "platform/physics/geometry.h"
#include "platform/physics/world.h"

namespace tt::physics {
namespace {

using Events = std::vector<std::string>;

// The constructor takes w first, so this is w = 1 with no vector part: no rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Takes degrees, and an axis of any length but zero: angleAxis needs a unit axis, and normalising
// a zero vector gives NaN.
glm::quat AxisAngle(glm::vec3 axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// "+3:7" for an Enter between the colliders whose user values are 3 and 7, "-3:7" for an Exit.
std::string Describe(const ContactEvent& e) {
    // This is the string constructor that takes a count and a character, so the text starts with
    // exactly one sign.
    std::string text(1, e.kind == ContactKind::Enter ? '+' : '-');
    text += std::to_string(e.userA);
    text += ':';
    text += std::to_string(e.userB);
    return text;
}

// Draining empties the queue, so the result holds the events of this one step as long as the queue
// was empty before. Events whose collider is no longer live at delivery are dropped and do not
// show up here.
Events StepAndDrain(World& world) {
    world.Step();
    Events out;
    world.DrainEvents([&](const ContactEvent& e) { out.push_back(Describe(e)); });
    return out;
}

// The sphere's local centre is zero, so `position` is also its centre in the world. Rotation and
// scale keep the defaults of ColliderDesc.
ColliderDesc SphereDesc(glm::vec3 position, float radius, bool trigger, uint64_t user, int layer = 0) {
    ColliderDesc desc;
    desc.shape = Sphere{glm::vec3(0.0f), radius};
    desc.position = position;
    desc.isTrigger = trigger;
    desc.user = user;
    desc.layer = layer;
    return desc;
}

// Also sets rotation to identity and scale to one, so it suits only colliders that are neither
// turned nor scaled. On a stale id it has no effect.
void MoveTo(World& world, ColliderId id, glm::vec3 position) {
    world.SetPose(id, position, kIdentity, glm::vec3(1.0f));
}

// --- Contacts of moving colliders ------------------------------------------------------------

// Collider 1 is a trigger, collider 2 a solid; both follow straight lines, one pose per step.
struct MotionCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char* name;
    Shape shape1;
    glm::vec3 start1;
    glm::vec3 step1;
    Shape shape2;
    glm::vec3 start2;
    glm::vec3 step2;
    bool create2First;  // the solid takes the lower slot (changes which side owns the pair)
    int steps;
    // Written as if the trigger were the older collider. The test rewrites the texts when
    // create2First is set, so the table keeps one form for both creation orders.
    std::vector<std::pair<int, std::string>> expected;  // (step, event) in order
};

class PhysicsMotion : public ::testing::TestWithParam<MotionCase> {};

// Replays both straight lines and records every event with the step it came in. Comparing the
// complete list catches late, doubled and missing events alike, which a check of the final state
// would not.
TEST_P(PhysicsMotion, ReportsEachEnterAndExitOnce) {
    const MotionCase& c = GetParam();
    World world;
    ColliderDesc d1;
    d1.shape = c.shape1;
    d1.position = c.start1;
    d1.isTrigger = true;
    d1.user = 1;
    ColliderDesc d2;
    d2.shape = c.shape2;
    d2.position = c.start2;
    d2.user = 2;
    ColliderId id1;
    ColliderId id2;
    // Creation order decides which collider is `a` in an event, so the same motion is run with
    // either one older.
    if (c.create2First) {
        id2 = world.CreateCollider(d2);
        id1 = world.CreateCollider(d1);
    } else {
        id1 = world.CreateCollider(d1);
        id2 = world.CreateCollider(d2);
    }
    std::vector<std::pair<int, std::string>> seen;
    // Runs steps + 1 times. Step 0 uses the start poses, so a pair that overlaps from the
    // beginning is expected to enter at step 0.
    for (int k = 0; k <= c.steps; ++k) {
        // Worked out from the start each time rather than added up, so rounding errors do not grow
        // with the number of steps and the exact touching distances in the table hold.
        MoveTo(world, id1, c.start1 + c.step1 * float(k));
        MoveTo(world, id2, c.start2 + c.step2 * float(k));
        for (const std::string& e : StepAndDrain(world)) seen.emplace_back(k, e);
    }
    // The older collider is always `a` in an event.
    std::vector<std::pair<int, std::string>> expected = c.expected;
    if (c.create2First) {
        // Keeps the sign and swaps the users: "+1:2" becomes "+2:1". This works because users 1
        // and 2 are the only two in this world.
        for (auto& [step, text] : expected) text = text.substr(0, 1) + "2:1";
    }
    EXPECT_EQ(seen, expected);
}

// Two of these touch at a centre distance of 1, and touching counts as contact. In
// SolidWalksIntoStillTrigger the solid is at 3 - 0.5 * 4 = 1 on step 4, which enters; on step 8 it
// is at -1, still in contact; on step 9 it is at -1.5, which exits.
const Shape kBall = Sphere{glm::vec3(0.0f), 0.5f};
// Against kWalker the lowest point of the capsule's segment is 0.3 above the sphere's centre
// plane, so contact needs a horizontal distance d with d * d + 0.09 <= 3.3 * 3.3, or d up to about
// 3.29. The walker moves 0.5 per step: d is 3.5 on step 13 and 3 on step 14, where it enters; d is
// 3 on step 26 and 3.5 on step 27, where it exits.
const Shape kRange = Sphere{glm::vec3(0.0f), 3.0f};
// Only 1 thick, so its top is 0.5 above its position. At y = -0.5 the top is at 0, and a walker
// whose feet are at -2 + 0.3k gets clear on step 7, at 0.1; on step 6 its feet are still at -0.2.
const Shape kGround = Box{glm::vec3(0.0f), glm::vec3(4000.0f, 1.0f, 4000.0f)};
// Centre, radius, full height including the round ends, and direction, where 1 is y. The centre at
// half the height puts the feet at the object's origin; the inner segment runs from y = 0.3 to
// 1.3.
const Shape kWalker = Capsule{glm::vec3(0.0f, 0.8f, 0.0f), 0.3f, 1.6f, 1};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsMotion,
    ::testing::Values(
        MotionCase{"SolidWalksIntoStillTrigger", kBall, {0, 0, 0}, {0, 0, 0}, kBall, {3, 0, 0},
                   {-0.5f, 0, 0}, false, 12, {{4, "+1:2"}, {9, "-1:2"}}},
        MotionCase{"BothMoveTowardEachOther", kBall, {-3, 0, 0}, {0.5f, 0, 0}, kBall, {3, 0, 0},
                   {-0.5f, 0, 0}, false, 10, {{5, "+1:2"}, {8, "-1:2"}}},
        MotionCase{"BothMoveTowardEachOtherSolidOlder", kBall, {-3, 0, 0}, {0.5f, 0, 0}, kBall,
                   {3, 0, 0}, {-0.5f, 0, 0}, true, 10, {{5, "+1:2"}, {8, "-1:2"}}},
        MotionCase{"MoveTogetherAcrossCells", kBall, {-9, 0, -9}, {0.7f, 0, 0.45f}, kBall,
                   {-8.5f, 0, -9}, {0.7f, 0, 0.45f}, false, 30, {{0, "+1:2"}}},
        MotionCase{"MoveTogetherAcrossCellsSolidOlder", kBall, {-9, 0, -9}, {0.7f, 0, 0.45f},
                   kBall, {-8.5f, 0, -9}, {0.7f, 0, 0.45f}, true, 30, {{0, "+1:2"}}},
        MotionCase{"LeaveInOneStepBothMoving", kBall, {0, 0, 0}, {-2, 0, 0}, kBall,
                   {0.5f, 0, 0}, {2, 0, 0}, false, 2, {{0, "+1:2"}, {1, "-1:2"}}},
        MotionCase{"WalkerThroughRangeSphere", kRange, {10, 0, 10}, {0, 0, 0}, kWalker,
                   {10, 0, 0}, {0, 0, 0.5f}, false, 40, {{14, "+1:2"}, {27, "-1:2"}}},
        MotionCase{"WalkerPassesAboveOversizeGround", kGround, {0, -0.5f, 0}, {0, 0, 0},
                   kWalker, {5, -2, 5}, {0.3f, 0.3f, 0.3f}, false, 20,
                   {{0, "+1:2"}, {7, "-1:2"}}},
        MotionCase{"OversizeGroundMovesUnderStillWalker", kGround, {0, -3, 0}, {3, 0.5f, -3},
                   kWalker, {5, -0.1f, 5}, {0, 0, 0}, false, 10, {{5, "+1:2"}}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// --- Against brute force --------------------------------------------------------------------

// A random world where every step moves, teleports, reshapes, re-layers, disables, destroys and
// creates colliders. The contact set rebuilt from the events must equal the overlapping pairs
// found by testing every pair, and no event may repeat a state the pair is already in.
struct FuzzCase {
    const char* name;
    // The settings may change how candidate pairs are found, but not which contacts are reported,
    // so one and the same check serves all cases.
    WorldSettings settings;
    unsigned movingPercent;  // share of colliders moved each step (most or few: two pass modes)
};

class PhysicsAgainstBruteForce : public ::testing::TestWithParam<FuzzCase> {};

// The local centre is shifted by up to 0.5 on each axis, so rotation and scale must move the shape
// as well as turn it. A capsule's height may come out below twice its radius, which covers the
// case where no straight part is left.
Shape RandomShape(std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.1f, 2.5f);
    std::uniform_real_distribution<float> offset(-0.5f, 0.5f);
    // The order in which these constructor arguments are evaluated is left to the compiler, so a
    // seed repeats the same shapes with one toolchain but not across all of them.
    const glm::vec3 center(offset(rng), offset(rng), offset(rng));
    switch (rng() % 3) {
        case 0: return Sphere{center, size(rng)};
        case 1: return Box{center, glm::vec3(size(rng), size(rng), size(rng))};
        default: return Capsule{center, size(rng) * 0.5f, size(rng) * 2.0f, int(rng() % 3)};
    }
}

// The angle covers a full turn, from -pi to pi. The 0.01 added to z keeps three zero draws from
// giving an axis that cannot be normalised.
glm::quat RandomRotation(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const glm::vec3 axis(unit(rng), unit(rng), unit(rng) + 0.01f);
    return glm::angleAxis(unit(rng) * glm::pi<float>(), glm::normalize(axis));
}

glm::vec3 RandomScale(std::mt19937& rng) {
    std::uniform_real_distribution<float> s(0.5f, 1.5f);
    glm::vec3 scale(s(rng), s(rng), s(rng));
    // About one scale in eight is mirrored along x, so sizes must come from the absolute scale
    // while the local centre follows the sign. No part is ever zero.
    if (rng() % 8 == 0) scale.x = -scale.x;
    return scale;
}

// The pose as this test last worked it out. SetPose takes position, rotation and scale together,
// so all three are kept even when only one changes. Shape, layer and trigger flag are not kept but
// read back from the world.
struct FuzzBody {
    ColliderId id;
    glm::vec3 position;
    glm::vec3 velocity;
    glm::quat rotation;
    glm::vec3 scale;
};

// Keeps two contact sets side by side: `tracked` is built up from the events across the whole run,
// and `truth` is found afresh after each step by trying every pair. A missed, repeated or wrong
// event makes them differ.
TEST_P(PhysicsAgainstBruteForce, ContactSetMatchesAllPairs) {
    World world(GetParam().settings);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> place(-12.0f, 12.0f);
    std::uniform_real_distribution<float> speed(-0.6f, 0.6f);
    const int layers[] = {0, 5, 9, 31};
    // One pair of different layers and one layer against itself start switched off, so both forms
    // of the rule take part from the first step.
    world.SetLayerCollision(5, 9, false);
    world.SetLayerCollision(31, 31, false);
    std::vector<FuzzBody> bodies;
    uint64_t nextUser = 1;
    auto create = [&] {
        ColliderDesc desc;
        desc.shape = RandomShape(rng);
        desc.isTrigger = rng() % 2 == 0;
        desc.layer = layers[rng() % 4];
        // User values count up and are not given out twice, so they identify a collider in
        // `tracked` even after its slot has been taken by another one.
        desc.user = nextUser++;
        // Braces fix the order of the random draws from left to right. Height and vertical speed
        // are cut to a fifth, which keeps the crowd flat and its contacts frequent.
        FuzzBody body{{},
                      {place(rng), place(rng) * 0.2f, place(rng)},
                      {speed(rng), speed(rng) * 0.2f, speed(rng)},
                      RandomRotation(rng),
                      RandomScale(rng)};
        desc.position = body.position;
        desc.rotation = body.rotation;
        desc.scale = body.scale;
        body.id = world.CreateCollider(desc);
        bodies.push_back(body);
    };
    for (int i = 0; i < 160; ++i) create();
    // A ground far larger than a cell, and one far away from the rest.
    ColliderDesc ground;
    ground.shape = Box{glm::vec3(0.0f), glm::vec3(200.0f, 0.5f, 200.0f)};
    ground.position = {0.0f, -1.0f, 0.0f};
    ground.user = nextUser++;
    // The ground joins the other bodies, so the random rolls can teleport, reshape, disable or
    // destroy it too. Its velocity is zero, so an ordinary move leaves it in place.
    bodies.push_back({world.CreateCollider(ground), ground.position, {}, kIdentity, glm::vec3(1)});

    using Pair = std::pair<uint64_t, uint64_t>;
    std::set<Pair> tracked;
    // Puts the smaller user first, so a pair has the same key whether it comes from an event,
    // where the older collider is `a`, or from the loop over bodies. Both ids must still be valid,
    // since the users are read from the world.
    auto key = [&](ColliderId a, ColliderId b) {
        const uint64_t ua = world.GetUser(a);
        const uint64_t ub = world.GetUser(b);
        return Pair{std::min(ua, ub), std::max(ua, ub)};
    };
    // Disabling and destroying end contacts without an Exit, so the test has to forget those pairs
    // itself. Call it before DestroyCollider, while the user can still be read through the id.
    auto dropTracked = [&](ColliderId id) {
        const uint64_t user = world.GetUser(id);
        std::erase_if(tracked, [&](const Pair& p) { return p.first == user || p.second == user; });
    };
    for (int step = 0; step < 120; ++step) {
        for (FuzzBody& body : bodies) {
            // Destroyed bodies stay in the list and are skipped here, so their ids go on being
            // tested as stale.
            if (!world.IsValid(body.id)) continue;
            // One roll picks both the change and whether the body moves: 0 and 1 destroy, 2 to 4
            // switch on or off, 5 and 6 teleport, 7 reshapes, 8 changes layer, 9 flips the trigger
            // flag, 10 and 11 turn. From 12 up nothing but the position can change.
            const unsigned roll = rng() % 100;
            if (roll < 2) {
                dropTracked(body.id);
                world.DestroyCollider(body.id);
                continue;
            }
            if (roll < 5) {
                // Must come before the switch, as it asks for the old state. A body that is
                // already disabled has no tracked pairs left to drop.
                if (world.IsEnabled(body.id)) dropTracked(body.id);
                world.SetEnabled(body.id, !world.IsEnabled(body.id));
            } else if (roll < 7) {
                // Only the test's copy changes here; the world learns of it from SetPose below.
                // Turning works the same way.
                body.position = {place(rng), place(rng) * 0.2f, place(rng)};
            } else if (roll < 8) {
                world.SetShape(body.id, RandomShape(rng));
            } else if (roll < 9) {
                world.SetLayer(body.id, layers[rng() % 4]);
            } else if (roll < 10) {
                world.SetTrigger(body.id, !world.IsTrigger(body.id));
            } else if (roll < 12) {
                body.rotation = RandomRotation(rng);
            }
            // The shares in the table are 30 or more, so rolls below 12 get past this line and a
            // new position or rotation reaches the world in the same step. Disabled bodies are
            // given their poses as well.
            if (roll >= GetParam().movingPercent) continue;  // the rest stand still this step
            body.position += body.velocity;
            world.SetPose(body.id, body.position, body.rotation, body.scale);
        }
        // Runs on steps 5, 15, 25 and so on, switching the pair on at 5, off at 15 and on again at
        // 25. Step 5 changes nothing, since the pair is on from the start.
        if (step % 10 == 5) world.SetLayerCollision(0, 9, step % 20 == 5);
        // Three newcomers per step can take slots freed a moment ago in the loop above, so old and
        // new owners of a slot meet within one step.
        for (int i = 0; i < 3; ++i) create();

        world.Step();
        // The queue is read in place before anything else can be destroyed, so both ids of an
        // event still resolve to their users.
        for (const ContactEvent& e : world.Events()) {
            const Pair p = key(e.a, e.b);
            if (e.kind == ContactKind::Enter) {
                // insert reports false when the pair is already in the set, which here means an
                // Enter for a contact that has not ended.
                EXPECT_TRUE(tracked.insert(p).second) << "repeated enter " << Describe(e);
            } else {
                // erase returns 0 when the pair is not there, which means an Exit for a contact
                // that had not begun or was already dropped.
                EXPECT_EQ(tracked.erase(p), 1u) << "exit without enter " << Describe(e);
            }
        }
        // Empties the queue before the next round, in which colliders named by these events may be
        // destroyed.
        world.DrainEvents([](const ContactEvent&) {});

        // Tries every pair, destroyed bodies included until the check below drops them. With 161
        // bodies at the start and 3 more per step, the last step looks at about 135,000 pairs.
        std::set<Pair> truth;
        for (size_t i = 0; i < bodies.size(); ++i) {
            for (size_t j = i + 1; j < bodies.size(); ++j) {
                const ColliderId a = bodies[i].id;
                const ColliderId b = bodies[j].id;
                // Live means neither destroyed nor disabled. This check has to come first, because
                // the shapes are dereferenced further down.
                if (!world.IsLive(a) || !world.IsLive(b)) continue;
                // Two solids do not report contacts, however deeply they overlap.
                if (!world.IsTrigger(a) && !world.IsTrigger(b)) continue;
                if (!world.GetLayerCollision(world.GetLayer(a), world.GetLayer(b))) continue;
                // Overlap is the judge here, so this test covers the search for pairs and not the
                // geometry. Overlap itself is compared with slower methods further down.
                if (Overlap(*world.GetWorldShape(a), *world.GetWorldShape(b))) truth.insert(key(a, b));
            }
        }
        // Stops at the first step that differs. One wrong pair would stay in `tracked` and make
        // the following steps fail as well.
        ASSERT_EQ(tracked, truth) << "after step " << step;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsAgainstBruteForce,
    ::testing::Values(FuzzCase{"DefaultGridFewMove", WorldSettings{}, 30},
                      FuzzCase{"DefaultGridMostMove", WorldSettings{}, 95},
                      FuzzCase{"FineCells", WorldSettings{0.3f, 1024, {0, -9.81f, 0}}, 60},
                      FuzzCase{"CoarseCells", WorldSettings{40.0f, 1024, {0, -9.81f, 0}}, 40},
                      FuzzCase{"MostlyOversize", WorldSettings{1.0f, 4, {0, -9.81f, 0}}, 40}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// --- Disabling, destroying and callbacks ------------------------------------------------------

enum class Change { DisableTrigger, DisableOther, DestroyTrigger, DestroyOther, DisableAndEnable };

// The events are given for two moments only; what happens between them and at the very end is
// worked out in the test body.
struct EndCase {
    const char* name;
    Change change;
    Events afterChange;  // events of the step right after the change
    Events afterReturn;  // after moving the other collider out and back in
};

class PhysicsEnd : public ::testing::TestWithParam<EndCase> {};

// An overlap is begun, then ended by something other than movement. The step after the change must
// not contain an Exit, and a later return into the range shows whether the old contact left
// anything behind.
TEST_P(PhysicsEnd, EndsContactsSilently) {
    const EndCase& c = GetParam();
    World world;
    const ColliderId trigger = world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f, true, 1));
    const ColliderId other = world.CreateCollider(SphereDesc({0.5f, 0, 0}, 0.5f, false, 2));
    ASSERT_EQ(StepAndDrain(world), (Events{"+1:2"}));
    switch (c.change) {
        case Change::DisableTrigger: world.SetEnabled(trigger, false); break;
        case Change::DisableOther: world.SetEnabled(other, false); break;
        case Change::DestroyTrigger: world.DestroyCollider(trigger); break;
        case Change::DestroyOther: world.DestroyCollider(other); break;
        case Change::DisableAndEnable:
            world.SetEnabled(other, false);
            world.SetEnabled(other, true);
            break;
    }
    EXPECT_EQ(StepAndDrain(world), c.afterChange);
    // The id may be stale or disabled by now. A disabled collider still takes the pose, which the
    // last step of this test needs once it is enabled again.
    MoveTo(world, other, {5, 0, 0});
    // The result is left unchecked because it differs between cases: an Exit comes only when both
    // colliders are live and in contact, as in DisableAndEnable.
    StepAndDrain(world);
    MoveTo(world, other, {0.5f, 0, 0});
    EXPECT_EQ(StepAndDrain(world), c.afterReturn);
    // Enabling a destroyed id must not bring it back, and enabling a collider that is already
    // enabled must not restart its contact.
    world.SetEnabled(trigger, true);
    world.SetEnabled(other, true);
    // An Enter is due only if both colliders survived and were not yet in contact. In
    // DisableAndEnable the contact has already begun again, so afterReturn is not empty and
    // nothing more is expected.
    EXPECT_EQ(StepAndDrain(world),
              (world.IsValid(trigger) && world.IsValid(other) && c.afterReturn.empty()) ? Events{"+1:2"} : Events{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsEnd,
    ::testing::Values(EndCase{"DisableTrigger", Change::DisableTrigger, {}, {}},
                      EndCase{"DisableOther", Change::DisableOther, {}, {}},
                      EndCase{"DestroyTrigger", Change::DestroyTrigger, {}, {}},
                      EndCase{"DestroyOther", Change::DestroyOther, {}, {}},
                      // The contact is dropped, so it begins again.
                      EndCase{"DisableAndEnableBeforeStep", Change::DisableAndEnable, {"+1:2"},
                              {"+1:2"}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// Three soldiers enter one range in the same step. While the first event is delivered, the
// callback changes something; events that name a collider no longer live are dropped and no
// Exit ever follows for it.
struct CallbackCase {
    const char* name;
    // `second` is the middle soldier, user 3. When this runs its Enter is queued but not yet
    // delivered, so the change hits an event that is still waiting.
    std::function<void(World&, ColliderId range, ColliderId second)> act;
    Events delivered;
    Events nextStep;  // after everything has moved far apart
};

class PhysicsCallback : public ::testing::TestWithParam<CallbackCase> {};

// The change is made from inside DrainEvents, while the queue is being walked. Two things are
// checked: which of the waiting events still arrive, and what the next step reports once the
// soldiers have left.
TEST_P(PhysicsCallback, MutationWhileDeliveringIsSafe) {
    const CallbackCase& c = GetParam();
    World world;
    const ColliderId range = world.CreateCollider(SphereDesc({0, 0, 0}, 3.0f, true, 1));
    std::vector<ColliderId> soldiers;
    // At x = 0, 1 and 2 they are all inside the range of 3, so one step queues "+1:2", "+1:3" and
    // "+1:4".
    for (uint64_t i = 0; i < 3; ++i) {
        soldiers.push_back(world.CreateCollider(SphereDesc({float(i), 0, 0}, 0.2f, false, 2 + i)));
    }
    // Step and drain are kept apart here, as StepAndDrain gives no chance to act in the middle of
    // delivery.
    world.Step();
    Events delivered;
    bool acted = false;
    world.DrainEvents([&](const ContactEvent& e) {
        delivered.push_back(Describe(e));
        // Acts once, during "+1:2". In DestroyNextOther user 3 is then gone, so "+1:3" is dropped
        // and "+1:4" comes next; the following step brings exits for users 2 and 4 alone.
        if (!acted) c.act(world, range, soldiers[1]);
        acted = true;
    });
    EXPECT_EQ(delivered, c.delivered);
    // Dropped events must leave the queue as well, not wait for the next drain.
    EXPECT_TRUE(world.Events().empty());
    // They go to x = 50, 55 and 60, far outside the range and clear of each other. For a destroyed
    // soldier the call has no effect.
    for (size_t i = 0; i < soldiers.size(); ++i) MoveTo(world, soldiers[i], {50.0f + 5 * i, 0, 0});
    EXPECT_EQ(StepAndDrain(world), c.nextStep);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsCallback,
    ::testing::Values(
        CallbackCase{"NothingChanged", [](World&, ColliderId, ColliderId) {},
                     {"+1:2", "+1:3", "+1:4"}, {"-1:2", "-1:3", "-1:4"}},
        CallbackCase{"DestroyNextOther",
                     [](World& w, ColliderId, ColliderId s) { w.DestroyCollider(s); },
                     {"+1:2", "+1:4"}, {"-1:2", "-1:4"}},
        CallbackCase{"DisableNextOther",
                     [](World& w, ColliderId, ColliderId s) { w.SetEnabled(s, false); },
                     {"+1:2", "+1:4"}, {"-1:2", "-1:4"}},
        CallbackCase{"DestroyRange", [](World& w, ColliderId r, ColliderId) { w.DestroyCollider(r); },
                     {"+1:2"}, {}},
        CallbackCase{"DestroyAndReuseSlot",
                     [](World& w, ColliderId, ColliderId s) {
                         // The new collider stays in range and so enters on the next step. Its
                         // event comes after the Exit of user 4 although it sits in a lower slot,
                         // because events follow the order of creation and not the slot.
                         w.DestroyCollider(s);
                         // Takes the freed slot; the pending event of the old id is still dropped.
                         w.CreateCollider(SphereDesc({1, 0, 0}, 0.2f, false, 9));
                     },
                     {"+1:2", "+1:4"}, {"-1:2", "-1:4", "+1:9"}},
        CallbackCase{"StepInsideCallbackIsRefused",
                     [](World& w, ColliderId, ColliderId) {
                         // Catches the message of the refused call so that it can be counted. The
                         // refusal must leave the queue alone: all three events are still
                         // delivered.
                         LogCapture capture;
                         w.Step();
                         EXPECT_EQ(capture.Lines().size(), 1u);
                     },
                     {"+1:2", "+1:3", "+1:4"}, {"-1:2", "-1:3", "-1:4"}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PhysicsHandles, StaleIdsAreIgnoredAfterSlotReuse) {
    World world;
    const ColliderId old = world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f, true, 1));
    world.DestroyCollider(old);
    const ColliderId fresh = world.CreateCollider(SphereDesc({10, 0, 0}, 1.0f, true, 2));
    // The test proves something only if the slot really is used again, so this is asserted before
    // the stale id is tried out.
    ASSERT_EQ(fresh.index, old.index);
    // Had this reached the new collider, it would now sit at the origin, in the path of the ray
    // cast at the end.
    world.SetPose(old, {0, 0, 0}, kIdentity, glm::vec3(1));
    world.SetEnabled(old, false);
    world.SetUser(old, 77);
    world.DestroyCollider(old);
    // An id that was never given out is ignored in the same way as a stale one.
    world.DestroyCollider(ColliderId{});
    EXPECT_TRUE(world.IsLive(fresh));
    EXPECT_EQ(world.GetUser(fresh), 2u);
    // Valid layers start at 0, so -1 cannot be mistaken for the layer of a real collider.
    EXPECT_EQ(world.GetLayer(old), -1);
    EXPECT_FALSE(world.GetShape(old).has_value());
    // Runs along z through the origin, 10 away from the new collider of radius 1, so a hit can
    // only mean that the stale pose was applied.
    const auto hit = world.Raycast({0, 0, -5}, {0, 0, 1}, 20.0f);
    EXPECT_FALSE(hit.has_value()) << "the stale pose must not have moved the new collider";
}

// --- Layers and kinds -------------------------------------------------------------------------

struct FilterCase {
    const char* name;
    bool trigger1, trigger2;
    int layer1, layer2;
    std::vector<std::pair<int, int>> offPairs;  // layer pairs switched off before the step
    // Whether a pair that surely overlaps is reported, given its trigger flags and layers.
    bool reports;
};

class PhysicsFilter : public ::testing::TestWithParam<FilterCase> {};

// The spheres are 1 apart with radii adding up to 2, so geometry is out of the question and the
// filter alone decides. A pair reports when at least one side is a trigger and the two layers may
// meet, in whichever order the layers were named.
TEST_P(PhysicsFilter, DecidesWhichPairsReport) {
    const FilterCase& c = GetParam();
    World world;
    // Set before the colliders exist. That the rules also apply when they change later is left to
    // the rule change cases below.
    for (auto [a, b] : c.offPairs) world.SetLayerCollision(a, b, false);
    world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f, c.trigger1, 1, c.layer1));
    world.CreateCollider(SphereDesc({1, 0, 0}, 1.0f, c.trigger2, 2, c.layer2));
    EXPECT_EQ(StepAndDrain(world), c.reports ? Events{"+1:2"} : Events{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsFilter,
    ::testing::Values(FilterCase{"TriggerAndSolid", true, false, 0, 0, {}, true},
                      FilterCase{"SolidAndTrigger", false, true, 0, 0, {}, true},
                      FilterCase{"TwoTriggers", true, true, 0, 0, {}, true},
                      FilterCase{"TwoSolids", false, false, 0, 0, {}, false},
                      FilterCase{"PairOff", true, false, 9, 7, {{9, 7}}, false},
                      FilterCase{"PairOffGivenTheOtherWayRound", true, false, 9, 7, {{7, 9}}, false},
                      FilterCase{"OtherPairOff", true, false, 9, 7, {{9, 8}, {6, 7}}, true},
                      FilterCase{"SameLayerOff", true, false, 31, 31, {{31, 31}}, false},
                      FilterCase{"SameLayerOffOthersOn", true, false, 31, 30, {{31, 31}}, true}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// Changes that end or begin a contact without anything moving.
struct RuleChangeCase {
    const char* name;
    // Called between two steps with a trigger on layer 9 and a solid on layer 7 that are already
    // in contact.
    std::function<void(World&, ColliderId trigger, ColliderId solid)> change;
    Events expected;
};

class PhysicsRuleChange : public ::testing::TestWithParam<RuleChangeCase> {};

// Nothing has moved when the second step runs, so the world has to look again at standing contacts
// after a rule or shape change, not just at colliders with new poses. Unlike disabling, these
// changes end a contact with an Exit.
TEST_P(PhysicsRuleChange, ReportsOnTheNextStep) {
    World world;
    const ColliderId trigger = world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f, true, 1, 9));
    const ColliderId solid = world.CreateCollider(SphereDesc({1, 0, 0}, 1.0f, false, 2, 7));
    ASSERT_EQ(StepAndDrain(world), (Events{"+1:2"}));
    GetParam().change(world, trigger, solid);
    EXPECT_EQ(StepAndDrain(world), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRuleChange,
    ::testing::Values(
        RuleChangeCase{"MatrixOff", [](World& w, ColliderId, ColliderId) { w.SetLayerCollision(7, 9, false); },
                       {"-1:2"}},
        RuleChangeCase{"MatrixOffAndOnAgain",
                       [](World& w, ColliderId, ColliderId) {
                           // The rules are looked at when the step runs, not when they are set, so
                           // off and on again leaves no trace. Disabling and enabling a collider
                           // differs: that drops the contact and brings a second Enter.
                           w.SetLayerCollision(7, 9, false);
                           w.SetLayerCollision(9, 7, true);
                       },
                       {}},
        RuleChangeCase{"UnrelatedPairOff",
                       [](World& w, ColliderId, ColliderId) { w.SetLayerCollision(7, 8, false); },
                       {}},
        RuleChangeCase{"TriggerBecomesSolid",
                       [](World& w, ColliderId trig, ColliderId) { w.SetTrigger(trig, false); },
                       {"-1:2"}},
        RuleChangeCase{"SolidMovesToLayerOff",
                       [](World& w, ColliderId, ColliderId s) {
                           // Switching 9 and 4 apart does nothing to this pair yet; the contact
                           // ends because the solid then moves from layer 7 to layer 4.
                           w.SetLayerCollision(9, 4, false);
                           w.SetLayer(s, 4);
                       },
                       {"-1:2"}},
        RuleChangeCase{"ShapeShrinks",
                       [](World& w, ColliderId trig, ColliderId) {
                           // The local centre moves to z = -3, which is about 3.16 from the solid
                           // at x = 1, while the radii add up to just 1.1. The collider's own pose
                           // stays as it was.
                           w.SetShape(trig, Sphere{glm::vec3(0, 0, -3), 0.1f});
                       },
                       {"-1:2"}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PhysicsLayers, RejectsLayersOutsideTheRangeWithAWarning) {
    World world;
    // Has to exist before the first bad call, as one message is expected from each of the three
    // calls below.
    LogCapture capture;
    // Layer 40 is replaced by 0 and the collider is still created.
    const ColliderId id = world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f, true, 1, 40));
    EXPECT_EQ(world.GetLayer(id), 0);
    world.SetLayer(id, -1);
    EXPECT_EQ(world.GetLayer(id), 0);
    world.SetLayerCollision(32, 0, false);
    // Cutting 32 down to five bits would give 0 and switch off the pair (0, 0), so that pair is
    // the one looked at.
    EXPECT_TRUE(world.GetLayerCollision(0, 0));
    EXPECT_EQ(capture.Lines().size(), 3u);
}

// --- Event order ----------------------------------------------------------------------------

// Runs a crowd of walkers through a few ranges; `reversed` sets the poses in the opposite order.
std::vector<Events> RunCrowd(bool reversed) {
    // Each call builds the same world from nothing, so two runs can differ only through the order
    // of the SetPose calls.
    World world;
    std::vector<ColliderId> walkers;
    for (uint64_t i = 0; i < 4; ++i) {
        // Centres at x = -6, -2, 2 and 6 with radius 2 cover the whole stretch from -8 to 8 that
        // the walkers swing across.
        world.CreateCollider(SphereDesc({float(i) * 4.0f - 6.0f, 0, 0}, 2.0f, true, 100 + i));
    }
    for (uint64_t i = 0; i < 40; ++i) {
        // Walkers with an even user are triggers, so walkers also report contacts with each other
        // and the order check sees more than pairs of range and walker.
        walkers.push_back(world.CreateCollider(SphereDesc({0, 0, 0}, 0.3f, i % 2 == 0, i)));
    }
    std::vector<Events> steps;
    for (int step = 0; step < 60; ++step) {
        for (size_t n = 0; n < walkers.size(); ++n) {
            // Only the order of the calls is turned round. The phase below depends on i, so a
            // given walker gets the same pose in both runs.
            const size_t i = reversed ? walkers.size() - 1 - n : n;
            const float phase = float(i) * 0.7f + float(step) * 0.13f;
            MoveTo(world, walkers[i], {8.0f * std::sin(phase), 0, 3.0f * std::cos(phase * 1.3f)});
        }
        world.Step();
        Events events;
        uint64_t lastA = 0;
        uint64_t lastB = 0;
        // The events are read in place and not drained, so the order check also relies on Step
        // starting a new list for its own events.
        for (const ContactEvent& e : world.Events()) {
            events.push_back(Describe(e));
            // Creation order is user order for the walkers; ranges (100+) came first.
            const uint64_t a = e.userA >= 100 ? e.userA - 100 : e.userA + 4;
            // Turns a user into an age, counted from 0 for the oldest: range 102 becomes 2 and
            // walker 5 becomes 9. The ranges' users are higher although they were created first,
            // so the users cannot be compared directly.
            const uint64_t b = e.userB >= 100 ? e.userB - 100 : e.userB + 4;
            EXPECT_LT(a, b) << "a must be the older collider";
            // Pairs are compared by `a` first and then by `b`, so events must be sorted by their
            // older collider, and by the younger one where that is equal.
            EXPECT_TRUE(std::pair(lastA, lastB) <= std::pair(a, b)) << "events out of order";
            lastA = a;
            lastB = b;
        }
        steps.push_back(events);
    }
    return steps;
}

TEST(PhysicsOrder, SameInputsGiveTheSameEventsWhateverThePoseOrder) {
    const std::vector<Events> forward = RunCrowd(false);
    const std::vector<Events> backward = RunCrowd(true);
    // Compares the events step by step in their exact order, so a result that depends on which
    // collider was touched first fails here.
    EXPECT_EQ(forward, backward);
    size_t total = 0;
    for (const Events& e : forward) total += e.size();
    // Two empty lists would be equal too, so this makes sure there was something to compare.
    EXPECT_GT(total, 50u) << "the crowd must actually meet the ranges";
}

// --- Shapes, scale and overlap ---------------------------------------------------------------

struct PlaceCase {
    const char* name;
    Shape shape;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    WorldShape expected;  // kind, center, radius, half and halfSegment are compared
    // Kept apart from `expected` because Expect leaves the axes alone. For a capsule the first
    // axis is the direction of its length, whichever local axis it lies along.
    glm::vec3 expectedAxis0;
};

class PhysicsPlacement : public ::testing::TestWithParam<PlaceCase> {};

// Works on MakeWorldShape alone. For SphereTakesLargestAbsScale with scale (1, -3, 2), the local
// centre y of 0.2 becomes -0.6, so the centre is at 2 - 0.6 = 1.4, and the radius is 0.2 times the
// largest absolute scale, 0.6.
TEST_P(PhysicsPlacement, FollowsPoseAndScale) {
    const PlaceCase& c = GetParam();
    const WorldShape s = MakeWorldShape(c.shape, c.position, c.rotation, c.scale);
    const WorldShape& e = c.expected;
    EXPECT_EQ(s.kind, e.kind);
    // For a box `half` is half the size times the absolute scale: 4 * 2 / 2 = 4 and 6 * 1 / 2 = 3
    // in BoxScalesPerAxis, where the mirrored z leaves no minus sign.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s.center[i], e.center[i], 1e-5f) << "center " << i;
        EXPECT_NEAR(s.half[i], e.half[i], 1e-5f) << "half " << i;
        EXPECT_NEAR(s.axis[0][i], c.expectedAxis0[i], 1e-5f) << "axis " << i;
    }
    EXPECT_NEAR(s.radius, e.radius, 1e-5f);
    // Half of what is left of the height after both round ends, and not below 0. With radius 1 and
    // height 1.5 nothing is left, so the capsule acts as a sphere of radius 1.
    EXPECT_NEAR(s.halfSegment, e.halfSegment, 1e-5f);
}

// Gathers the compared fields for the table. For CapsuleAlongXTakesLargerOtherAxis they come from
// scale (2, 3, 1): the radius takes the larger of the two cross scales, 0.5 * 3 = 1.5, and the
// half segment is 3 * 2 / 2 - 1.5 = 1.5.
WorldShape Expect(ShapeKind kind, glm::vec3 center, float radius, glm::vec3 half, float halfSegment) {
    WorldShape s;
    s.kind = kind;
    s.center = center;
    s.radius = radius;
    s.half = half;
    s.halfSegment = halfSegment;
    return s;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsPlacement,
    ::testing::Values(
        PlaceCase{"SphereTakesLargestAbsScale", Sphere{{0, 0.2f, 0}, 0.2f}, {1, 2, 3}, kIdentity,
                  {1, -3, 2}, Expect(ShapeKind::Sphere, {1, 1.4f, 3}, 0.6f, {}, 0), {1, 0, 0}},
        PlaceCase{"SphereCentreTurnsWithObject", Sphere{{0, 0, 1}, 1}, {0, 0, 0},
                  AxisAngle({0, 1, 0}, 90), {2, 2, 2},
                  Expect(ShapeKind::Sphere, {2, 0, 0}, 2, {}, 0), {0, 0, -1}},
        PlaceCase{"BoxScalesPerAxis", Box{{1, 0, 0}, {2, 4, 6}}, {0, 0, 0}, kIdentity,
                  {0.5f, 2, -1}, Expect(ShapeKind::Box, {0.5f, 0, 0}, 0, {0.5f, 4, 3}, 0),
                  {1, 0, 0}},
        PlaceCase{"CapsuleAlongXTakesLargerOtherAxis", Capsule{{0, 0, 0}, 0.5f, 3, 0}, {0, 1, 0},
                  kIdentity, {2, 3, 1},
                  Expect(ShapeKind::Capsule, {0, 1, 0}, 1.5f, {}, 1.5f), {1, 0, 0}},
        PlaceCase{"CapsuleAlongZTurned", Capsule{{0, 0, 0}, 0.5f, 4, 2}, {0, 0, 0},
                  AxisAngle({0, 1, 0}, 90), {1, 1, 1},
                  Expect(ShapeKind::Capsule, {0, 0, 0}, 0.5f, {}, 1.5f), {1, 0, 0}},
        PlaceCase{"ShortCapsuleIsASphere", Capsule{{0, 0, 0}, 1, 1.5f, 1}, {0, 0, 0}, kIdentity,
                  {1, 1, 1}, Expect(ShapeKind::Capsule, {0, 0, 0}, 1, {}, 0), {0, 1, 0}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

struct OverlapCase {
    const char* name;
    Shape a;
    glm::vec3 pa;
    glm::quat ra;
    Shape b;
    glm::vec3 pb;
    glm::quat rb;
    bool overlap;
};

class PhysicsOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Asked both ways round, because the answer must not depend on which shape comes first even when
// the two are of different kinds.
TEST_P(PhysicsOverlap, MatchesTheExactShapes) {
    const OverlapCase& c = GetParam();
    const WorldShape a = MakeWorldShape(c.a, c.pa, c.ra, glm::vec3(1));
    const WorldShape b = MakeWorldShape(c.b, c.pb, c.rb, glm::vec3(1));
    EXPECT_EQ(Overlap(a, b), c.overlap);
    EXPECT_EQ(Overlap(b, a), c.overlap);
}

// Two of these meet at a distance of 2, so the cases at 2.01 and 1.99 sit just outside and just
// inside.
const Shape kUnitBall = Sphere{glm::vec3(0.0f), 1.0f};
// Takes the full size, so its faces are 1 from the centre. A unit ball at 1.6 on all axes is 0.6 *
// 1.73 = 1.04 from the corner and misses; at 1.5 it is 0.87 away and overlaps, though the boxes
// around the two shapes overlap in both cases.
const Shape kCube2 = Box{glm::vec3(0.0f), glm::vec3(2.0f)};
// Height 3 with radius 0.5 leaves a segment from y = -1 to 1. A unit ball beside it meets it at
// 1.5 from the axis; straight above, contact starts at a centre height of 2.5, so 2.55 misses.
const Shape kUpCapsule = Capsule{glm::vec3(0.0f), 0.5f, 3.0f, 1};
// A cube of half size 1 turned by 45 degrees reaches this far along the x axis, with an edge
// pointing there. The cases add or take 0.05 around the touching distance.
const float kSqrt2 = std::sqrt(2.0f);
const float kSqrt3 = std::sqrt(3.0f);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsOverlap,
    ::testing::Values(
        OverlapCase{"BallsApart", kUnitBall, {0, 0, 0}, kIdentity, kUnitBall, {2.01f, 0, 0}, kIdentity, false},
        OverlapCase{"BallsTouch", kUnitBall, {0, 0, 0}, kIdentity, kUnitBall, {1.99f, 0, 0}, kIdentity, true},
        OverlapCase{"BallNearCubeCornerApart", kUnitBall, {1.6f, 1.6f, 1.6f}, kIdentity, kCube2,
                    {0, 0, 0}, kIdentity, false},
        OverlapCase{"BallNearCubeCornerIn", kUnitBall, {1.5f, 1.5f, 1.5f}, kIdentity, kCube2,
                    {0, 0, 0}, kIdentity, true},
        OverlapCase{"BallAtTurnedCubeCornerIn", kUnitBall, {kSqrt2 + 0.95f, 0, 0}, kIdentity,
                    kCube2, {0, 0, 0}, AxisAngle({0, 1, 0}, 45), true},
        OverlapCase{"BallAtTurnedCubeCornerApart", kUnitBall, {kSqrt2 + 1.05f, 0, 0}, kIdentity,
                    kCube2, {0, 0, 0}, AxisAngle({0, 1, 0}, 45), false},
        OverlapCase{"BallInsideCube", kUnitBall, {0.2f, 0, 0}, kIdentity, kCube2, {0, 0, 0}, kIdentity, true},
        OverlapCase{"BallByCapsuleSide", kUnitBall, {1.45f, 0.9f, 0}, kIdentity, kUpCapsule,
                    {0, 0, 0}, kIdentity, true},
        OverlapCase{"BallAboveCapsuleEnd", kUnitBall, {0, 2.55f, 0}, kIdentity, kUpCapsule,
                    {0, 0, 0}, kIdentity, false},
        OverlapCase{"CubesFaceApart", kCube2, {0, 0, 0}, kIdentity, kCube2, {2.01f, 0, 0}, kIdentity, false},
        OverlapCase{"TurnedCubesCornerToFaceIn", kCube2, {0, 0, 0}, kIdentity, kCube2,
                    {1 + kSqrt2 - 0.05f, 0, 0}, AxisAngle({0, 1, 0}, 45), true},
        OverlapCase{"TurnedCubesCornerToFaceApart", kCube2, {0, 0, 0}, kIdentity, kCube2,
                    {1 + kSqrt2 + 0.05f, 0, 0}, AxisAngle({0, 1, 0}, 45), false},
        // Two cubes turned 45 degrees about crossing axes, placed along the diagonal: no face
        // normal separates them, only the cross product of two edges does.
        OverlapCase{"CubesSeparatedOnlyByEdgeAxis", kCube2, {0, 0, 0}, AxisAngle({1, 0, 0}, 45),
                    kCube2, {0, 2 * kSqrt2 + 0.05f, 0}, AxisAngle({0, 0, 1}, 45), false},
        OverlapCase{"CubesCrossedEdgesTouch", kCube2, {0, 0, 0}, AxisAngle({1, 0, 0}, 45),
                    kCube2, {0, 2 * kSqrt2 - 0.05f, 0}, AxisAngle({0, 0, 1}, 45), true},
        OverlapCase{"CapsuleCrossesCubeEdge", kUpCapsule, {1.3f, 0, 1.3f}, kIdentity, kCube2,
                    {0, 0, 0}, kIdentity, true},
        OverlapCase{"CapsulePassesCubeEdge", kUpCapsule, {1.4f, 0, 1.4f}, kIdentity, kCube2,
                    {0, 0, 0}, kIdentity, false},
        // The segment runs from (3, 1.5, 0) to (1.5, 3, 0): nearest the cube's edge (1, 1, z) at its
        // middle, 1.77 away, while both ends are 2.06 away.
        OverlapCase{"CapsulePassesCubeEdgeDiagonallyIn", Capsule{{0, 0, 0}, 1.9f, 5.9214f, 0},
                    {2.25f, 2.25f, 0}, AxisAngle({0, 0, 1}, 135), kCube2, {0, 0, 0}, kIdentity, true},
        OverlapCase{"CapsulePassesCubeEdgeDiagonallyApart", Capsule{{0, 0, 0}, 1.7f, 5.5214f, 0},
                    {2.25f, 2.25f, 0}, AxisAngle({0, 0, 1}, 135), kCube2, {0, 0, 0}, kIdentity, false},
        OverlapCase{"LyingCapsuleAboveCube", Capsule{{0, 0, 0}, 0.5f, 6, 0}, {0, 1.45f, 0},
                    AxisAngle({0, 1, 0}, 30), kCube2, {0, 0, 0}, kIdentity, true},
        // The capsule's axis runs across the cube's corner diagonal, 0.6 or 0.4 away from it.
        OverlapCase{"TiltedCapsuleMissesCubeCorner", kUpCapsule, glm::vec3(1 + 0.6f / kSqrt3),
                    glm::quat(glm::vec3(0, 1, 0), glm::normalize(glm::vec3(1, 1, -2))),
                    kCube2, {0, 0, 0}, kIdentity, false},
        OverlapCase{"TiltedCapsuleTouchesCubeCorner", kUpCapsule, glm::vec3(1 + 0.4f / kSqrt3),
                    glm::quat(glm::vec3(0, 1, 0), glm::normalize(glm::vec3(1, 1, -2))),
                    kCube2, {0, 0, 0}, kIdentity, true},
        // A tall upright capsule beside an upright box, 1.9 from it at the middle of its segment
        // while both ends are far above and below: only the middle can touch.
        OverlapCase{"UprightCapsuleTouchesBoxAtMiddle", Capsule{{0, 0, 0}, 2.0f, 10.0f, 1}, {0, 0, 0},
                    AxisAngle({0, 1, 0}, 20), kCube2, {2.9f, 0, 0}, AxisAngle({0, 1, 0}, 90), true},
        OverlapCase{"UprightCapsuleMissesBoxAtMiddle", Capsule{{0, 0, 0}, 1.8f, 9.6f, 1}, {0, 0, 0},
                    AxisAngle({0, 1, 0}, 20), kCube2, {2.9f, 0, 0}, AxisAngle({0, 1, 0}, 90), false},
        OverlapCase{"CrossedCapsules", kUpCapsule, {0, 0, 0}, kIdentity,
                    Capsule{{0, 0, 0}, 0.5f, 3, 0}, {0, 0, 0.99f}, kIdentity, true},
        OverlapCase{"CrossedCapsulesApart", kUpCapsule, {0, 0, 0}, kIdentity,
                    Capsule{{0, 0, 0}, 0.5f, 3, 0}, {0, 0, 1.01f}, kIdentity, false},
        OverlapCase{"ParallelCapsules", kUpCapsule, {0, 0, 0}, kIdentity, kUpCapsule, {0.99f, 1, 0},
                    kIdentity, true}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// Box against box and capsule against box, checked against slow independent methods: the
// separating-axis test by projecting all corners, and the capsule distance by dense sampling.
std::vector<glm::vec3> Corners(const WorldShape& b) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p = b.center;
        // Bit k of i picks the side along axis k. For i = 5, binary 101, the corner lies on the
        // plus side of axes 0 and 2 and on the minus side of axis 1.
        for (int k = 0; k < 3; ++k) p += b.axis[k] * (b.half[k] * ((i >> k) & 1 ? 1.0f : -1.0f));
        out.push_back(p);
    }
    return out;
}

// Signed gap between the two corner sets along `axis` (> 0: separated along it).
float Gap(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b, glm::vec3 axis) {
    const float length = glm::length(axis);
    // The cross product of two parallel edges is close to zero and gives no direction. The very
    // low value lets the other axes decide when the maximum is taken.
    if (length < 1e-4f) return -1e9f;
    axis /= length;
    float minA = 1e9f, maxA = -1e9f, minB = 1e9f, maxB = -1e9f;
    for (glm::vec3 p : a) minA = std::min(minA, glm::dot(p, axis)), maxA = std::max(maxA, glm::dot(p, axis));
    for (glm::vec3 p : b) minB = std::min(minB, glm::dot(p, axis)), maxB = std::max(maxB, glm::dot(p, axis));
    // The positive one of the two, if there is one, tells that the sets are apart. With a on [0,
    // 2] and b on [3, 5] it is max(3 - 2, 0 - 5) = 1; with b on [1, 3] it is max(1 - 2, 0 - 3) =
    // -1, an overlap.
    return std::max(minB - maxA, minA - maxB);
}

// Tries the 15 axes that suffice for two boxes: three face normals from each and the nine cross
// products of their edges. The boxes are apart when the gap is positive on at least one axis, so
// the largest gap is kept and its sign is the answer.
float SlowBoxGap(const WorldShape& a, const WorldShape& b) {
    const auto ca = Corners(a);
    const auto cb = Corners(b);
    float gap = -1e9f;
    for (int i = 0; i < 3; ++i) {
        gap = std::max({gap, Gap(ca, cb, a.axis[i]), Gap(ca, cb, b.axis[i])});
        for (int j = 0; j < 3; ++j) gap = std::max(gap, Gap(ca, cb, glm::cross(a.axis[i], b.axis[j])));
    }
    return gap;
}

// Distance from the capsule's middle segment to the box, without the radius, which the caller
// takes off. Samples can only overstate the true distance, by at most half their spacing. Random
// capsules are no taller than 5, so that is under 0.0007.
float SlowCapsuleBoxDistance(const WorldShape& c, const WorldShape& box) {
    float best = 1e9f;
    const int samples = 4000;
    for (int i = 0; i <= samples; ++i) {
        const float t = float(i) / samples * 2.0f - 1.0f;
        const glm::vec3 p = c.center + c.axis[0] * (c.halfSegment * t) - box.center;
        glm::vec3 local(glm::dot(p, box.axis[0]), glm::dot(p, box.axis[1]), glm::dot(p, box.axis[2]));
        // The part of the point that sticks out of the box on each of its axes. It is zero on an
        // axis where the point is within the box's extent, so a point inside gives a distance of
        // 0.
        const glm::vec3 excess = glm::max(glm::abs(local) - box.half, glm::vec3(0.0f));
        best = std::min(best, glm::length(excess));
    }
    return best;
}

// Sets a random shape against a random box and compares Overlap with the sign of the slow gap.
// Spheres are drawn too but not compared here; the table above covers them.
TEST(PhysicsOverlapAgainstSlowMethods, BoxesAndCapsules) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> place(-3.0f, 3.0f);
    int separated = 0;
    int overlapping = 0;
    for (int n = 0; n < 3000; ++n) {
        // Every third case is upright: both turned about y only, as figures and zones are.
        const bool upright = n % 3 == 0;
        // place * 60 gives a turn of up to 180 degrees either way about y.
        const glm::quat ra = upright ? AxisAngle({0, 1, 0}, place(rng) * 60) : RandomRotation(rng);
        const glm::quat rb = upright ? AxisAngle({0, 1, 0}, place(rng) * 60) : RandomRotation(rng);
        Shape shape = RandomShape(rng);
        // A turn about y keeps a capsule upright only if it lies along y, so its direction is set
        // to match.
        if (auto* capsule = std::get_if<Capsule>(&shape); capsule && upright) capsule->direction = 1;
        const WorldShape a = MakeWorldShape(shape, {}, ra, glm::vec3(1));
        const WorldShape b = MakeWorldShape(Box{{}, {place(rng) + 3.5f, place(rng) + 3.5f, place(rng) + 3.5f}},
                                            {place(rng), place(rng), place(rng)}, rb, glm::vec3(1));
        if (a.kind == ShapeKind::Box) {
            const float gap = SlowBoxGap(a, b);
            // Rounding may tip a gap this near zero to either side, so such cases are left out.
            // The limit for capsules below is twice as wide because of the sampling error.
            if (std::abs(gap) < 1e-3f) continue;
            EXPECT_EQ(Overlap(a, b), gap < 0.0f) << "case " << n << " gap " << gap;
            (gap < 0.0f ? overlapping : separated)++;
        } else if (a.kind == ShapeKind::Capsule) {
            const float gap = SlowCapsuleBoxDistance(a, b) - a.radius;
            if (std::abs(gap) < 2e-3f) continue;
            EXPECT_EQ(Overlap(a, b), gap < 0.0f) << "case " << n << " gap " << gap;
            (gap < 0.0f ? overlapping : separated)++;
        }
    }
    // Both outcomes must turn up often, or the comparison would say little about one of them.
    EXPECT_GT(separated, 200);
    EXPECT_GT(overlapping, 200);
}

// --- Ray casts ------------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Shape shape;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    glm::vec3 origin;
    // Need not have length 1. SphereScaled uses (2, 0, 0), and its distance is still in world
    // units: the largest scale, 2, makes the radius 2, so 5 - 2 = 3.
    glm::vec3 direction;
    float maxDistance;
    bool hits;
    // Distance and normal are looked at only when `hits` is set; misses fill them with zeros.
    float distance;
    glm::vec3 normal;
};

class PhysicsRay : public ::testing::TestWithParam<RayCase> {};

TEST_P(PhysicsRay, FindsTheFirstSurface) {
    const RayCase& c = GetParam();
    World world;
    ColliderDesc desc;
    desc.shape = c.shape;
    desc.position = c.position;
    desc.rotation = c.rotation;
    desc.scale = c.scale;
    desc.user = 5;
    const ColliderId id = world.CreateCollider(desc);
    const auto hit = world.Raycast(c.origin, c.direction, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.hits);
    // An expected miss ends here; there is no hit to read below.
    if (!hit) return;
    EXPECT_EQ(hit->collider, id);
    EXPECT_EQ(hit->user, 5u);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    // The direction is normalised first, since the distance counts world units along it and not
    // multiples of the given vector.
    const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(hit->point[i], expectedPoint[i], 1e-4f) << "point " << i;
        EXPECT_NEAR(hit->normal[i], c.normal[i], 1e-4f) << "normal " << i;
    }
}

// Scale for the cases that are not about scaling. The table below also fixes the edges of the
// rule: a ray that starts inside a shape does not hit it, and neither a zero direction nor a zero
// length hits anything.
const glm::vec3 kOne(1.0f);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRay,
    ::testing::Values(
        RayCase{"Sphere", kUnitBall, {5, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 100, true, 4, {-1, 0, 0}},
        RayCase{"SphereScaled", kUnitBall, {5, 0, 0}, kIdentity, {0.5f, 2, 1}, {0, 0, 0}, {2, 0, 0}, 100, true, 3, {-1, 0, 0}},
        RayCase{"SphereBeyondMaxDistance", kUnitBall, {5, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 3.9f, false, 0, {}},
        RayCase{"SphereMissedBeside", kUnitBall, {5, 1.01f, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"SphereBehind", kUnitBall, {-5, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"FromInsideSphere", kUnitBall, {0.5f, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"Box", kCube2, {0, 0, 5}, kIdentity, kOne, {0, 0, 0}, {0, 0, 1}, 100, true, 4, {0, 0, -1}},
        RayCase{"BoxFromBelow", kCube2, {0, 5, 0}, kIdentity, kOne, {0.9f, 0, -0.9f}, {0, 1, 0}, 100, true, 4, {0, -1, 0}},
        RayCase{"BoxTurnedNearCorner", kCube2, {5, 0, 0}, AxisAngle({0, 1, 0}, 45), kOne, {0, 0, 0.1f}, {1, 0, 0},
                100, true, 5.1f - kSqrt2, {-1 / kSqrt2, 0, 1 / kSqrt2}},
        RayCase{"BoxTurnedFace", kCube2, {5, 0, 0}, AxisAngle({0, 0, 1}, 90), {3, 1, 1}, {0, 0, 0}, {1, 0, 0}, 100,
                true, 4, {-1, 0, 0}},
        RayCase{"BoxScaledLong", kCube2, {5, 0, 0}, kIdentity, {3, 1, 1}, {0, 0, 0}, {1, 0, 0}, 100, true, 2, {-1, 0, 0}},
        RayCase{"BoxScaledThinMissed", kCube2, {5, 0, 0}, kIdentity, {1, 0.4f, 1}, {0, 0.5f, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"FromInsideBox", kCube2, {0, 0, 0}, kIdentity, kOne, {0.5f, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"CapsuleSide", kUpCapsule, {5, 0, 0}, kIdentity, kOne, {0, 0.7f, 0}, {1, 0, 0}, 100, true, 4.5f, {-1, 0, 0}},
        RayCase{"CapsuleEndFromAbove", kUpCapsule, {0, 0, 0}, kIdentity, kOne, {0, 10, 0}, {0, -1, 0}, 100, true, 8.5f, {0, 1, 0}},
        RayCase{"CapsuleAlongXEnd", Capsule{{0, 0, 0}, 0.5f, 3, 0}, {5, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0},
                100, true, 3.5f, {-1, 0, 0}},
        RayCase{"CapsuleRadiusFromOtherAxes", Capsule{{0, 0, 0}, 0.5f, 3, 0}, {0, 0, 5}, kIdentity, {1, 1, 3},
                {0, 0, 0}, {0, 0, 1}, 100, true, 3.5f, {0, 0, -1}},
        RayCase{"CapsuleCapEdge", kUpCapsule, {0, 0, 0}, kIdentity, kOne, {-5, 1.0f + 0.3f, 0}, {1, 0, 0}, 100, true,
                5 - 0.4f, {-0.8f, 0.6f, 0}},
        RayCase{"CapsuleMissedAboveCap", kUpCapsule, {0, 0, 0}, kIdentity, kOne, {-5, 1.51f, 0}, {1, 0, 0}, 100,
                false, 0, {}},
        RayCase{"FromInsideCapsule", kUpCapsule, {0, 0, 0}, kIdentity, kOne, {0, 1.2f, 0}, {1, 0, 0}, 100, false, 0, {}},
        RayCase{"FarAcrossManyCells", kUnitBall, {-300, 0, 180}, kIdentity, kOne, {300, 0, -180}, {-600, 0, 360}, 1000,
                true, std::sqrt(600.0f * 600 + 360 * 360) - 1, glm::normalize(glm::vec3(600, 0, -360))},
        RayCase{"ZeroDirection", kUnitBall, {0, 0, 0}, kIdentity, kOne, {5, 0, 0}, {0, 0, 0}, 100, false, 0, {}},
        RayCase{"ZeroLength", kUnitBall, {2, 0, 0}, kIdentity, kOne, {0, 0, 0}, {1, 0, 0}, 0, false, 0, {}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// Three colliders in a row along +x; which one a ray hits depends on the mask and trigger rule.
struct MaskCase {
    const char* name;
    uint32_t mask;
    QueryTriggers triggers;
    // The colliders' users start at 1, which leaves 0 free for this.
    uint64_t expectedUser;  // 0: no hit
};

class PhysicsRayMask : public ::testing::TestWithParam<MaskCase> {};

// Users rise with distance, so the expected one tells how far the ray got. In TriggersIgnored it
// passes layer 2 because of the mask and the trigger on layer 6 because of the query rule, and
// stops at user 3.
TEST_P(PhysicsRayMask, SkipsMaskedLayersAndTriggersWhenAsked) {
    World world;
    world.CreateCollider(SphereDesc({3, 0, 0}, 0.5f, false, 1, 2));   // "Ignore Raycast"-like
    world.CreateCollider(SphereDesc({6, 0, 0}, 0.5f, true, 2, 6));    // a trigger touch box
    world.CreateCollider(SphereDesc({9, 0, 0}, 0.5f, false, 3, 10));  // the ground
    const auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 200.0f, GetParam().mask, GetParam().triggers);
    EXPECT_EQ(hit ? hit->user : 0u, GetParam().expectedUser);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRayMask,
    ::testing::Values(MaskCase{"Everything", kAllLayers, QueryTriggers::Include, 1},
                      MaskCase{"NearLayerMaskedOut", ~(1u << 2), QueryTriggers::Include, 2},
                      MaskCase{"TriggersIgnored", ~(1u << 2), QueryTriggers::Ignore, 3},
                      MaskCase{"OnlyFarLayer", 1u << 10, QueryTriggers::Include, 3},
                      MaskCase{"OnlyTriggerLayerIgnored", 1u << 6, QueryTriggers::Ignore, 0},
                      MaskCase{"EmptyMask", 0u, QueryTriggers::Include, 0}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PhysicsRayState, SeesCurrentPosesAndOnlyLiveColliders) {
    // Step is not called in this test. A ray must see creation, movement, switching and
    // destruction at once, unlike contacts, which are reported by a step.
    World world;
    const ColliderId ball = world.CreateCollider(SphereDesc({5, 0, 0}, 1.0f, false, 1));
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f).has_value()) << "no step needed";
    MoveTo(world, ball, {0, 0, 8});
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f).has_value()) << "moved away";
    // The ball's centre is at z = 8 with radius 1, so its near side is at 7.
    EXPECT_NEAR(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f)->distance, 7.0f, 1e-5f);
    world.SetEnabled(ball, false);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f).has_value()) << "disabled";
    world.SetEnabled(ball, true);
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f).has_value()) << "enabled again";
    world.DestroyCollider(ball);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f).has_value()) << "destroyed";
}

// Inside-or-on test written from the shape definitions alone, for the marching check below.
bool Contains(const WorldShape& s, glm::vec3 p) {
    const glm::vec3 d = p - s.center;
    switch (s.kind) {
        case ShapeKind::Sphere: return glm::length(d) <= s.radius;
        case ShapeKind::Box:
            // The point is inside when its offset along each of the box's own axes is within the
            // half size. One axis beyond it is enough to rule the point out.
            for (int i = 0; i < 3; ++i) {
                if (std::abs(glm::dot(d, s.axis[i])) > s.half[i]) return false;
            }
            return true;
        case ShapeKind::Capsule: {
            // Finds the nearest point of the middle segment. The clamp makes the round ends work:
            // past an end the distance is measured from that end. With a half segment of 0 this is
            // the sphere test.
            const float along = std::clamp(glm::dot(d, s.axis[0]), -s.halfSegment, s.halfSegment);
            return glm::length(d - s.axis[0] * along) <= s.radius;
        }
    }
    // Reached only for a kind outside the three above.
    return false;
}

// Rays aimed near random turned, scaled shapes: the exact distance must match the first inside
// point found by marching in small steps and bisecting. Grazing rays that stay inside for less
// than a few steps are skipped, as marching may step over them.
TEST(PhysicsRayAgainstMarching, TurnedAndScaledShapes) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    constexpr float kStep = 0.002f;
    int hits = 0;
    int misses = 0;
    for (int n = 0; n < 1500; ++n) {
        const WorldShape s =
            MakeWorldShape(RandomShape(rng), {unit(rng), unit(rng), unit(rng)}, RandomRotation(rng), RandomScale(rng));
        // Starts lie on a sphere of radius 8 around the origin, and the aim points fall within 1.5
        // of it on each axis, near the shapes. This gives many hits and still some misses.
        const glm::vec3 origin = glm::normalize(glm::vec3(unit(rng), unit(rng), unit(rng))) * 8.0f;
        const glm::vec3 aim(unit(rng) * 1.5f, unit(rng) * 1.5f, unit(rng) * 1.5f);
        const Ray ray{origin, glm::normalize(aim - origin)};
        // Starting inside is a separate rule with its own cases above. It also guarantees that the
        // march begins outside, which the bisection relies on.
        if (Contains(s, origin)) continue;
        float entry = -1.0f;
        int insideSteps = 0;
        // Goes up to 16, about as far beyond the middle of the scene as the start is before it.
        for (float t = 0.0f; t < 16.0f; t += kStep) {
            if (!Contains(s, ray.origin + ray.direction * t)) {
                // The shapes are convex, so a ray is inside for one stretch only and the march can
                // stop when it leaves.
                if (entry >= 0.0f) break;
                continue;
            }
            if (entry < 0.0f) {
                // The previous point was outside and this one is inside, so the surface lies
                // between them. The loop keeps `lo` outside and `hi` inside while halving the
                // distance 30 times, which brings 0.002 down to the limit of a float.
                float lo = t - kStep;
                float hi = t;
                for (int k = 0; k < 30; ++k) {
                    const float mid = 0.5f * (lo + hi);
                    (Contains(s, ray.origin + ray.direction * mid) ? hi : lo) = mid;
                }
                entry = hi;
            }
            ++insideSteps;
        }
        RayShapeHit hit;
        const bool found = RayShape(ray, s, 100.0f, hit);
        if (entry < 0.0f) {
            // A hit beyond 15 is let through, because the march ends at 16 and cannot speak for
            // what lies further out.
            EXPECT_FALSE(found && hit.distance < 15.0f) << "case " << n;
            ++misses;
            continue;
        }
        // Fewer than five steps inside means a stretch of about 0.01 or less, where the surface is
        // met too flatly for the checks below.
        if (insideSteps < 5) continue;
        ASSERT_TRUE(found) << "case " << n;
        EXPECT_NEAR(hit.distance, entry, 1e-3f) << "case " << n;
        const glm::vec3 inward = ray.origin + ray.direction * hit.distance - hit.normal * 0.01f;
        const glm::vec3 outward = ray.origin + ray.direction * hit.distance + hit.normal * 0.01f;
        // A step of 0.01 against the normal must land inside the shape and a step along it
        // outside. A normal that is flipped or belongs to another face tends to fail one of the
        // two.
        EXPECT_TRUE(Contains(s, inward) && !Contains(s, outward)) << "normal, case " << n;
        ++hits;
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 100);
}

// Random rays through a random crowd (with a ground too large for the grid) must find exactly
// the nearest hit that testing every collider finds.
TEST(PhysicsRayAgainstBruteForce, NearestOfAll) {
    // With this cell limit the ground below cannot be held in the grid, so the cast has to find it
    // by another route than the rest of the crowd.
    WorldSettings settings;
    settings.maxCellsPerCollider = 64;
    World world(settings);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-15.0f, 15.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<ColliderId> ids;
    for (uint64_t i = 0; i < 300; ++i) {
        ColliderDesc desc;
        desc.shape = RandomShape(rng);
        desc.position = {place(rng), place(rng) * 0.1f, place(rng)};
        desc.rotation = RandomRotation(rng);
        desc.scale = RandomScale(rng);
        // Spreads the crowd evenly over layers 0, 1 and 2, so that the mask used below hides a
        // third of it.
        desc.layer = int(i % 3);
        desc.user = i;
        ids.push_back(world.CreateCollider(desc));
    }
    ColliderDesc ground;
    ground.shape = Box{glm::vec3(0.0f), glm::vec3(60.0f, 0.2f, 60.0f)};
    ground.position = {0, -2, 0};
    ground.layer = 1;
    ids.push_back(world.CreateCollider(ground));
    int hits = 0;
    for (int n = 0; n < 2000; ++n) {
        // Reaches to 22.5 across, past the crowd's 15, so rays start both among the colliders and
        // outside them.
        const glm::vec3 origin(place(rng) * 1.5f, place(rng) * 0.3f, place(rng) * 1.5f);
        const glm::vec3 direction = glm::normalize(glm::vec3(unit(rng), unit(rng) * 0.3f, unit(rng)));
        // Odd rays end at 40 and even ones have no limit, so the search also has to come to an end
        // when the length is infinite.
        const float maxDistance = n % 2 ? 40.0f : std::numeric_limits<float>::infinity();
        // Two rays out of three see layers 0 and 1 only. Because the length goes by twos and the
        // mask by threes, all four combinations occur.
        const uint32_t mask = n % 3 ? 0b011u : kAllLayers;
        float best = maxDistance;
        // The largest 64-bit value stands for no hit. It cannot be a collider's user in the crowd,
        // where users go up to 299.
        uint64_t bestUser = ~0ull;
        for (ColliderId id : ids) {
            if (!((mask >> world.GetLayer(id)) & 1u)) continue;
            RayShapeHit h;
            // The best distance so far is passed as the limit, which rules out farther shapes
            // early. The strict comparison keeps the first of two equal hits.
            if (RayShape({origin, direction}, *world.GetWorldShape(id), best, h) && h.distance < best) {
                best = h.distance;
                bestUser = world.GetUser(id);
            }
        }
        const auto hit = world.Raycast(origin, direction, maxDistance, mask);
        // Compares whether there is a hit, and the distance below, but not which collider was hit:
        // two surfaces at nearly the same distance may swap places.
        ASSERT_EQ(hit.has_value(), bestUser != ~0ull) << "ray " << n;
        if (!hit) continue;
        ++hits;
        // Raycast normalises the direction again, which moves grazing hits by a hair.
        EXPECT_NEAR(hit->distance, best, 1e-5f * (1.0f + best)) << "ray " << n;
    }
    EXPECT_GT(hits, 500);
}

// --- Rigid bodies ---------------------------------------------------------------------------

struct BodyCase {
    const char* name;
    BodyDesc desc;
    int steps;
    glm::vec3 position;
    glm::vec3 forward;  // the body's local +z after the steps
};

class PhysicsBody : public ::testing::TestWithParam<BodyCase> {};

// Calls Integrate directly, without a step and without colliders, so the result is movement alone.
TEST_P(PhysicsBody, IntegratesAtTheFixedStep) {
    const BodyCase& c = GetParam();
    World world;
    const BodyId id = world.CreateBody(c.desc);
    // With gravity the velocity changes before the position does, so ten steps add up 1 + 2 + ...
    // + 10 = 55 parts of g * 0.02 * 0.02. That is the 55 in GravityOnlyWhenAsked.
    for (int i = 0; i < c.steps; ++i) world.Integrate(kFixedTimeStep);
    const BodyDesc body = world.GetBody(id);
    // The turned z axis is compared instead of the quaternion, because a quaternion and its
    // negative describe the same rotation.
    const glm::vec3 forward = body.rotation * glm::vec3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(body.position[i], c.position[i], 1e-4f) << "position " << i;
        EXPECT_NEAR(forward[i], c.forward[i], 1e-4f) << "forward " << i;
    }
}

// The start at (1, 0, 2) is away from the origin, so a position that is reset instead of moved
// shows up. `freeze` is a set of kFreezeRotation bits, and 0 leaves the body free to turn.
BodyDesc MakeBody(glm::vec3 velocity, glm::vec3 spin, bool kinematic, bool gravity, uint8_t freeze) {
    BodyDesc d;
    d.position = {1, 0, 2};
    d.velocity = velocity;
    d.angularVelocity = spin;
    d.kinematic = kinematic;
    d.useGravity = gravity;
    d.freezeRotation = freeze;
    return d;
}

// As a spin it is in radians per second, so 50 steps, one second, turn the body by 90 degrees and
// its forward from +z to +x.
const float kHalfPi = glm::half_pi<float>();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBody,
    ::testing::Values(
        // An enemy under physics: 50 steps at 5 m/s toward -z is one second, five metres.
        BodyCase{"MovesByVelocity", MakeBody({0, 0, -5}, {}, false, false, 0), 50, {1, 0, -3}, {0, 0, 1}},
        BodyCase{"KinematicStays", MakeBody({0, 0, -5}, {0, kHalfPi, 0}, true, true, 0), 50, {1, 0, 2}, {0, 0, 1}},
        BodyCase{"GravityOnlyWhenAsked", MakeBody({}, {}, false, true, 0), 10,
                 {1, -9.81f * 0.02f * 0.02f * 55.0f, 2}, {0, 0, 1}},
        BodyCase{"NoGravityByDefault", MakeBody({}, {}, false, false, 0), 10, {1, 0, 2}, {0, 0, 1}},
        BodyCase{"TurnsAboutFreeAxis", MakeBody({}, {0, kHalfPi, 0}, false, false, kFreezeRotationX), 50,
                 {1, 0, 2}, {1, 0, 0}},
        BodyCase{"FrozenAxisDoesNotTurn", MakeBody({}, {0, kHalfPi, 0}, false, false, kFreezeRotationY), 50,
                 {1, 0, 2}, {0, 0, 1}},
        BodyCase{"AllFrozen", MakeBody({}, {kHalfPi, kHalfPi, 1}, false, false, kFreezeRotationAll), 50,
                 {1, 0, 2}, {0, 0, 1}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PhysicsBodyHandles, StaleBodyIsIgnored) {
    World world;
    const BodyId old = world.CreateBody(MakeBody({0, 0, 1}, {}, false, false, 0));
    world.DestroyBody(old);
    // Given no velocity and no gravity, so if it moves, the cause must be one of the writes
    // through the old id below.
    const BodyId fresh = world.CreateBody(MakeBody({0, 0, 0}, {}, false, false, 0));
    world.SetVelocity(old, {100, 0, 0});
    world.SetBodyPose(old, {50, 50, 50}, kIdentity);
    // One whole second at once: the stale velocity, had it been taken, would carry the body 100
    // along x.
    world.Integrate(1.0f);
    EXPECT_FALSE(world.IsValid(old));
    // An exact comparison is fine here, since adding a zero velocity leaves the position unchanged
    // to the last bit.
    EXPECT_EQ(world.GetBodyPosition(fresh), glm::vec3(1, 0, 2));
    // Reading through a stale id gives a description at rest, not the velocity written a few lines
    // above.
    EXPECT_EQ(world.GetBody(old).velocity, glm::vec3(0.0f));
}

}  // namespace
}  // namespace tt::physics
