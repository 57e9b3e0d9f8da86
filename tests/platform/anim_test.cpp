/*
 * Checks animators, particle systems, trails, lines and materials by building one live object per
 * component and stepping the engine in fixed frames of a sixtieth of a second. Make configures a
 * component and then brings its object to life, Frames moves time on, and the expectations read
 * the component's state back. Durations are therefore written as frame counts, with bounds that
 * leave room for a frame of rounding. Tables whose cases depend on the clock or on fresh objects
 * reset the engine before each case; the others reuse one component and set its state again.
 * Registered materials outlive a single object, so they are cleared after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class AnimTest : public ProcessTest {
protected:
    // The materials a test registers are its own.
    void TearDown() override { Materials::Clear(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    // A live object carrying one T, configured before it goes live.
    template <class T>
    static T* Make(const std::function<void(T*)>& configure = {}) {
        // The callback runs before MakeLive, so whatever happens at the start, such as a particle
        // burst, already sees the configured values. An empty callback leaves the defaults.
        GameObject* go = GameObject::Create(std::string(TypeNameOf<T>()));
        T* c = go->AddComponent<T>();
        if (configure) configure(c);
        Engine::MakeLive(go);
        return c;
    }
};

// ---- animator --------------------------------------------------------------------------------

TEST_F(AnimTest, TriggersMoveToTheStateOfTheirName) {
    // One inner list is one frame: its triggers are set in order and then a single frame evaluates
    // them. Walk and Attack in the same list compete within a frame, while in separate lists they
    // follow each other.
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> frames;  // triggers set before each frame
        const char* expected;
    };
    const Case cases[] = {
        {"walk", {{"Walk"}}, "Walk"},
        {"attack", {{"Attack"}}, "Attack"},
        {"idle after walking", {{"Walk"}, {"Idle"}}, "Idle"},
        {"the last trigger of a frame decides", {{"Walk", "Attack"}}, "Attack"},
        {"die is terminal", {{"Die"}, {"Walk"}, {"Huzzah"}, {"Idle"}}, "Die"},
        {"die also ends its own frame", {{"Die", "Walk"}}, "Die"},
        {"a trigger with no state changes nothing", {{"Walk"}, {"NoSuchState"}}, "Walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new animator in Idle; a state such as Die left by the previous case
        // would decide the next one.
        Engine::ResetForTesting();
        Animator* a = Make<Animator>();
        EXPECT_EQ(a->CurrentState(), "Idle");
        for (const auto& frame : c.frames) {
            for (const char* t : frame) a->SetTrigger(t);
            Frames(1);
            // Holds for triggers that cause no move as well, such as NoSuchState or a Walk set
            // after Die. None of them may stay waiting and fire later.
            for (const char* t : frame) EXPECT_FALSE(a->GetTrigger(t)) << t << " is consumed in its frame";
        }
        EXPECT_EQ(a->CurrentState(), c.expected);
    }
}

TEST_F(AnimTest, TriggersAreWaitingUntilTheFrameEvaluatesThemAndCanBeReset) {
    Animator* a = Make<Animator>();
    a->SetTrigger("Walk");
    a->SetTrigger("Attack");
    EXPECT_EQ(a->CurrentState(), "Idle") << "nothing moves before the evaluation";
    // Attack was set last and would have won the frame. Taking it back leaves Walk as the one
    // waiting trigger, which the next frame then follows.
    a->ResetTrigger("Attack");
    EXPECT_FALSE(a->GetTrigger("Attack"));
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Walk");
    Frames(10);
    // After ten more frames the time in Walk is well above one frame. A restart would drop it to
    // about zero, so a larger value after the repeated trigger proves that the loop ran on.
    const float walked = a->TimeInState();
    a->SetTrigger("Walk");
    Frames(1);
    EXPECT_GT(a->TimeInState(), walked) << "the trigger of the running loop does not restart it";
}

TEST_F(AnimTest, HuzzahReturnsToTheLoopingStateItInterrupted) {
    struct Case {
        const char* name;
        // Runs before the first frame and brings the animator into the state that Huzzah will
        // interrupt. The empty lambda keeps the initial Idle.
        std::function<void(Animator*)> before;
        const char* returnsTo;
    };
    const Case cases[] = {
        {"from idle", [](Animator*) {}, "Idle"},
        {"from walking", [](Animator* a) { a->SetTrigger("Walk"); }, "Walk"},
        {"from a punch started by Play", [](Animator* a) { a->Play("metarig_Punch", 0, 0.3f); }, "metarig_Punch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        // Replaces the Huzzah state with one of half a second, so that the frame counts below are
        // short and exact.
        Animator* a = Make<Animator>([](Animator* an) { an->SetState({"Huzzah", 0.5f, AnimatorStateKind::OneShot}); });
        c.before(a);
        Frames(1);
        a->SetTrigger("Huzzah");
        Frames(1);
        ASSERT_EQ(a->CurrentState(), "Huzzah");
        Frames(28);  // 28/60 s in: not done yet
        EXPECT_EQ(a->CurrentState(), "Huzzah");
        // 28/60 s of a 0.5 s state is about 0.93, close to the end but not past it.
        EXPECT_GT(a->NormalizedTime(), 0.9f);
        Frames(3);
        EXPECT_EQ(a->CurrentState(), c.returnsTo);
        // 31 frames make about 0.517 s, which is 1/60 s more than the length of Huzzah. That
        // remainder is carried into the returned state and stays under the bound of two frames.
        EXPECT_LT(a->TimeInState(), 2.0f / 60.0f) << "the returned state starts with the overshoot only";
    }
}

TEST_F(AnimTest, PlayJumpsToAStateAtANormalizedTime) {
    Animator* a = Make<Animator>();
    // The length is set here so that the times can be worked out: 0.25 of 0.6 s is 0.15 s.
    a->SetState({"metarig_Punch", 0.6f, AnimatorStateKind::Loop});
    a->Play("metarig_Punch", 0, 0.25f);
    EXPECT_EQ(a->CurrentState(0), "metarig_Punch") << "Play takes effect at once";
    EXPECT_NEAR(a->NormalizedTime(0), 0.25f, 1e-6f);
    EXPECT_NEAR(a->TimeInState(0), 0.15f, 1e-6f);

    struct Case {
        const char* state;
        float start;
        float advance;  // seconds
        float expected;
    };
    // Walk lasts 0.8 s. Starting at 0.75 means 0.6 s in; 0.4 s more gives 1.0 s, which wraps to
    // 0.2 s, or 0.25 of the loop. Die would run past its end and is held at 1.
    const Case cases[] = {
        {"Walk", 0.5f, 0.8f, 0.5f},  // a loop wraps: one whole length later, the same pose
        {"Walk", 0.75f, 0.4f, 0.25f},
        {"Die", 0.5f, 2.0f, 1.0f},      // a terminal state holds its last pose
        {"Huzzah", 0.0f, 0.3f, 0.25f},  // 1.2 s long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " from " + std::to_string(c.start));
        // The animator is shared by all cases. That works because Play sets both state and time
        // outright, even when the case before ended in Die.
        a->Play(c.state, 0, c.start);
        // Advances the animator directly by a number of seconds, without an engine frame, so one
        // large step can cross the end of a state.
        a->Evaluate(c.advance);
        EXPECT_EQ(a->CurrentState(), c.state);
        EXPECT_NEAR(a->NormalizedTime(), c.expected, 1e-4f);
    }

    a->Play("Die");
    a->Play("Walk", 0, 0.0f);
    EXPECT_EQ(a->CurrentState(), "Walk") << "Play leaves even a terminal state";
    // Playing on layer 1 creates that layer and leaves layer 0 in Walk.
    a->Play("Attack", 1, 0.5f);
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->CurrentState(1), "Attack");
    EXPECT_EQ(a->CurrentState(0), "Walk") << "layers are independent";

    // Capture begins after the valid Play calls, so the one expected line must come from the
    // unknown state. That call warns and keeps the current state.
    LogCapture log;
    a->Play("metarig_Kick");
    EXPECT_EQ(a->CurrentState(), "Walk");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.ContainsSubstring("metarig_Kick"));
}

TEST_F(AnimTest, DeactivationRewindsAnAnimatorUnlessItKeepsItsState) {
    struct Case {
        bool keep;
        const char* stateAfter;
    };
    for (const Case& c : {Case{false, "Idle"}, Case{true, "Walk"}}) {
        SCOPED_TRACE(c.keep ? "keeps its state" : "rewinds");
        Engine::ResetForTesting();
        Animator* a = Make<Animator>([&](Animator* an) { an->keepStateOnDisable = c.keep; });
        a->SetTrigger("Walk");
        Frames(1);
        a->SetBool("Idle", true);
        a->SetFloat("Speed", 2.0f);
        // No frame runs after this, so Attack is still waiting when the object is switched off.
        // Walk was evaluated above and is the current state by then.
        a->SetTrigger("Attack");
        a->gameObject()->SetActive(false);
        a->gameObject()->SetActive(true);
        EXPECT_EQ(a->CurrentState(), c.stateAfter);
        // The bool was set to true, so the expected value equals the keep flag: still true when
        // state is kept, back to false when it is rewound. The trigger check below works the same
        // way.
        EXPECT_EQ(a->GetBool("Idle"), c.keep);
        EXPECT_EQ(a->GetFloat("Speed"), c.keep ? 2.0f : 0.0f);
        EXPECT_EQ(a->GetTrigger("Attack"), c.keep);
    }
}

// ---- particles -------------------------------------------------------------------------------

ParticleSystem* Fountain(ParticleSystem* ps) {
    // At 60 frames a second this is one birth every second frame, on top of the five of the burst.
    // The fixed seed makes runs repeatable.
    ps->emissionRate = 30.0f;
    ps->burstCount = 5;
    ps->startLifetime = 1.0f;
    ps->randomSeed = 7;
    return ps;
}

TEST_F(AnimTest, StoppedEmissionLetsLiveParticlesAgeOut) {
    struct Case {
        const char* name;
        void (*stop)(ParticleSystem*);
        bool stillPlaying;
    };
    const Case cases[] = {
        {"Stop", [](ParticleSystem* ps) { ps->Stop(); }, false},
        {"emission switched off", [](ParticleSystem* ps) { ps->emitting = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        ParticleSystem* ps = Make<ParticleSystem>([](ParticleSystem* p) { Fountain(p); });
        EXPECT_EQ(ps->particleCount(), 5) << "the burst comes with the start";
        Frames(30);
        const int live = ps->particleCount();
        // 30 frames are half a second, so 15 births join the burst. None has reached the lifetime
        // of 1 s yet, and the tolerance of one covers a birth that falls on the frame boundary.
        EXPECT_NEAR(live, 5 + 15, 1);
        c.stop(ps);
        EXPECT_FALSE(ps->isEmitting());
        // Switching emission off leaves the system playing without births, whereas Stop ends
        // playing too. Both report that they are not emitting.
        EXPECT_EQ(ps->isPlaying(), c.stillPlaying);
        int previous = live;
        for (int i = 0; i < 50; ++i) {
            Frames(1);
            EXPECT_LE(ps->particleCount(), previous) << "no births after the stop";
            previous = ps->particleCount();
        }
        // 80 frames are about 1.33 s. The burst died at 1 s, but a particle born just before the
        // stop at 0.5 s lives until about 1.5 s. The next 20 frames reach 1.67 s, past the last of
        // them.
        EXPECT_GT(ps->particleCount(), 0) << "the youngest have not reached their lifetime";
        Frames(20);
        EXPECT_EQ(ps->particleCount(), 0);
        // Without particles, a system that still plays counts as alive, since emission could be
        // switched on again.
        EXPECT_EQ(ps->IsAlive(), c.stillPlaying);
    }
}

TEST_F(AnimTest, StopWithClearAndClearRemoveLiveParticlesAtOnce) {
    struct Case {
        const char* name;
        void (*act)(ParticleSystem*);
        bool playingAfter;
    };
    const Case cases[] = {
        {"stop and clear", [](ParticleSystem* ps) { ps->Stop(ParticleStop::StopEmittingAndClear); }, false},
        {"clear", [](ParticleSystem* ps) { ps->Clear(); }, true},
        {"object switched off", [](ParticleSystem* ps) { ps->gameObject()->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        ParticleSystem* ps = Make<ParticleSystem>([](ParticleSystem* p) { Fountain(p); });
        Frames(10);
        ASSERT_GT(ps->particleCount(), 0);
        c.act(ps);
        // No frame runs between the action and this check, so the particles must go in the call
        // itself and not at the next update.
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_EQ(ps->isPlaying(), c.playingAfter);
    }
}

TEST_F(AnimTest, SwitchedOnAgainAnEffectPlaysFromItsStart) {
    ParticleSystem* ps = Make<ParticleSystem>([](ParticleSystem* p) {
        // With no steady emission the burst is the sole source of particles. 40 frames are about
        // 0.67 s: past the duration of 0.5 s, yet within the particle lifetime of 1 s.
        Fountain(p)->emissionRate = 0.0f;
        p->looping = false;
        p->duration = 0.5f;
    });
    Frames(40);
    EXPECT_FALSE(ps->isPlaying()) << "one cycle only";
    EXPECT_EQ(ps->particleCount(), 5) << "a single burst, still alive";
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Five and not ten: switching off removed the old particles, and switching on gave one new
    // burst.
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(AnimTest, ParticlesAreReproducibleAndLeaveTheGameRandomAlone) {
    auto run = [](uint64_t seed) {
        Engine::ResetForTesting();
        ParticleSystem* ps = Make<ParticleSystem>([&](ParticleSystem* p) { Fountain(p)->randomSeed = seed; });
        Frames(20);
        // The lambda returns the particles by value, so each result survives the engine reset of
        // the next run.
        return ps->particles();
    };
    Random::InitState(42);
    const uint64_t before = Random::StateHash();
    const std::vector<Particle> a = run(7);
    // The compared span includes the engine reset inside run, so neither that nor the births may
    // touch the game's random state.
    EXPECT_EQ(Random::StateHash(), before) << "effects draw from their own generator";
    const std::vector<Particle> b = run(7);
    const std::vector<Particle> c = run(8);
    ASSERT_EQ(a.size(), b.size());
    // The number of births depends on rate and time, not on the seed. Equal sizes are also what
    // makes the shared index below valid.
    ASSERT_EQ(a.size(), c.size());
    bool anyDiffers = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        // Particles of equal seeds must match exactly, but for another seed a single different
        // position is enough.
        anyDiffers |= a[i].position != c[i].position;
    }
    EXPECT_TRUE(anyDiffers) << "another seed, other directions";
}

TEST_F(AnimTest, ParticlesFallInTheWorldAndStayBehindAMovingEmitter) {
    ParticleSystem* ps = Make<ParticleSystem>([](ParticleSystem* p) {
        Fountain(p)->emissionRate = 0.0f;
        p->startSpeed = 0.0f;
        p->gravityModifier = 1.0f;
    });
    // The burst was already born at the origin when Make brought the object to life, so this moves
    // the emitter away from its live particles.
    ps->transform()->set_position({10, 0, 0});
    Frames(6);
    ASSERT_EQ(ps->particleCount(), 5);
    for (const Particle& p : ps->particles()) {
        EXPECT_EQ(p.position.x, 0.0f) << "born where the emitter was";
        // Six frames are 0.1 s. With no start speed and full gravity the velocity is -0.981
        // downwards, and x stays exactly 0 because nothing pushes sideways.
        EXPECT_NEAR(p.velocity.y, -9.81f * 6.0f / 60.0f, 1e-4f);
        EXPECT_LT(p.position.y, 0.0f);
        EXPECT_NEAR(p.age, 6.0f / 60.0f, 1e-5f);
    }
}

// ---- trails ----------------------------------------------------------------------------------

TEST_F(AnimTest, TrailRecordsTheObjectAndDropsPointsOlderThanItsTime) {
    struct Case {
        const char* name;
        float step;  // world units moved per frame
        int minPoints, maxPoints;
    };
    const Case cases[] = {
        {"moving each frame", 1.0f, 30, 32},  // one point a frame over half a second
        {"moving less than the vertex distance", 0.01f, 1, 8},
        {"standing still", 0.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        TrailRenderer* trail = Make<TrailRenderer>([](TrailRenderer* t) { t->time = 0.5f; });
        // One second of recording is twice the time a point is kept, so old points have had to be
        // dropped by the end.
        for (int i = 0; i < 60; ++i) {
            trail->transform()->set_position({c.step * static_cast<float>(i), 0, 0});
            Frames(1);
        }
        const double now = Time::timeAsDouble();
        EXPECT_GE(trail->positionCount(), c.minPoints);
        EXPECT_LE(trail->positionCount(), c.maxPoints);
        for (const TrailPoint& p : trail->points()) EXPECT_LE(now - p.birthTime, 0.5 + 1e-6);
        if (c.step == 1.0f) {
            // The position is set before the frame runs, so the last index, 59, is also the last
            // recorded x.
            EXPECT_EQ(trail->points().back().position.x, 59.0f) << "the head is this frame's position";
        }

        trail->emitting = false;
        // 31 frames are about 0.517 s, just over the 0.5 s limit, so even the newest point has
        // expired.
        Frames(31);
        EXPECT_EQ(trail->positionCount(), 0) << "without emission every point ages out";
    }
}

TEST_F(AnimTest, TrailIsClearedOnRequestAndWhenSwitchedOff) {
    TrailRenderer* trail = Make<TrailRenderer>();
    for (int i = 0; i < 5; ++i) {
        trail->transform()->set_position({float(i), 0, 0});
        Frames(1);
    }
    ASSERT_EQ(trail->positionCount(), 5);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    // Clear does not stop the recording: the next frame adds one point at the current position,
    // with no link to the removed ones.
    Frames(1);
    ASSERT_EQ(trail->positionCount(), 1);
    trail->gameObject()->SetActive(false);
    EXPECT_EQ(trail->positionCount(), 0) << "a reused object must not draw a streak from its old place";
}

// ---- materials and lines ---------------------------------------------------------------------

Material Stone(Color color) {
    // The name is the key for Find and Register. The texture is filled in so that the test can see
    // it copied to an instance.
    Material m;
    m.name = "Stone";
    m.color = color;
    m.mainTexture = "stone";
    return m;
}

TEST_F(AnimTest, MaterialInstanceChangesOneRendererAndTheSharedMaterialChangesAll) {
    const Color grey{0.8f, 0.8f, 0.8f, 1.0f}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    Materials::Register(Stone(grey));
    auto* first = Make<MeshRenderer>();
    auto* second = Make<MeshRenderer>();
    auto* line = Make<LineRenderer>();
    for (Renderer* r : std::initializer_list<Renderer*>{first, second, line})
        r->set_sharedMaterial(Materials::Find("Stone"));

    // The first call to material gives this renderer its own copy and makes it draw with that.
    // Later calls return the same object, so the colour change stays with this renderer.
    std::shared_ptr<Material> instance = first->material();
    instance->color = red;
    EXPECT_EQ(first->material(), instance) << "one instance per renderer";
    EXPECT_EQ(first->sharedMaterial(), instance) << "the renderer now draws with its instance";
    EXPECT_EQ(instance->name, "Stone (Instance)");
    EXPECT_EQ(instance->mainTexture, "stone");
    EXPECT_EQ(second->sharedMaterial()->color, grey);
    EXPECT_EQ(Materials::Find("Stone")->color, grey);

    // Calling material gives the line its own instance too, so the offset is changed there and the
    // registered Stone keeps zero.
    line->material()->SetTextureOffset(Material::kMainTex, {0.5f, 0.0f});
    EXPECT_EQ(line->material()->mainTextureOffset, glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(Materials::Find("Stone")->GetTextureOffset("_MainTex"), glm::vec2(0.0f)) << "a line scrolls alone";

    // Registering the same name again updates the existing object, so the second renderer turns
    // blue without being assigned anything. The first keeps red because its copy is separate.
    Materials::Register(Stone(blue));
    EXPECT_EQ(second->sharedMaterial()->color, blue) << "a registered material changes in place";
    EXPECT_EQ(first->material()->color, red) << "an instance is a copy";

    // Assigning a shared material drops the renderer's instance, and its red with it.
    first->set_sharedMaterial(Materials::Find("Stone"));
    EXPECT_FALSE(first->hasMaterialInstance());
    EXPECT_EQ(first->sharedMaterial()->color, blue);

    LogCapture log;
    EXPECT_EQ(Materials::Get("Marble"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("Marble"));
}

TEST_F(AnimTest, LinePositionsResizeAndMapToTheWorld) {
    LineRenderer* line = Make<LineRenderer>();
    const std::vector<glm::vec3> three = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    struct Case {
        const char* name;
        int count;
        std::vector<glm::vec3> expected;
    };
    const Case cases[] = {
        {"shrinking keeps the first points", 2, {{1, 0, 0}, {2, 0, 0}}},
        {"growing adds points at the origin", 4, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}}},
        {"zero empties the line", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the three points before each case, so that no case starts from the resized
        // line of the one before.
        line->SetPositions(three);
        ASSERT_EQ(line->positionCount(), 3);
        line->set_positionCount(c.count);
        EXPECT_EQ(line->positions(), c.expected);
    }
    line->SetPositions(three);
    line->SetPosition(7, {9, 9, 9});
    EXPECT_EQ(line->positions(), three) << "an index past the end is ignored";

    // World space is the default here, so moving and turning the object leaves the points as they
    // are.
    line->transform()->SetPositionAndRotation({0, 0, 5}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_EQ(line->WorldPositions(), three) << "world-space points are drawn as they are";
    line->useWorldSpace = false;
    const std::vector<glm::vec3> world = line->WorldPositions();
    ASSERT_EQ(world.size(), 3u);
    // A quarter turn about y takes +x to -z. The local point (1, 0, 0) becomes (0, 0, -1), and the
    // object's offset of 5 puts it at z 4; the third point, 3 units out, lands at z 2.
    EXPECT_NEAR(glm::distance(world[0], glm::vec3(0, 0, 4)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(world[2], glm::vec3(0, 0, 2)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tt
