/*
 * Drives the engine frame by frame and checks the rules components rely on, from callback order,
 * fixed steps and deferred destruction to timed sequences, scene loads, the reset and the state
 * hash. A recording component writes its callbacks to one shared log, and tests compare that log
 * with an expected order or count. A typical test builds objects, steps frames of 1/60 s and looks
 * at the result; effects that must come at once are checked before the next frame, deferred ones
 * after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/component_extensions.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/singleton.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// One log shared by the recorders, in call order across objects. It outlives a test, so
// EngineTest::SetUp() empties it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records every callback it receives, prefixed with its object's name.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { Calls().push_back(gameObject()->name + "." + what); }
};

class EngineTest : public ProcessTest {
protected:
    void SetUp() override { Calls().clear(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    // Matches the whole entry, so "A.Update" counts neither "A.FixedUpdate" nor another object's
    // calls.
    static int Count(const std::string& call) {
        int n = 0;
        for (const auto& c : Calls()) n += c == call;
        return n;
    }
};

// Create() leaves the object outside the scene, so adding a component calls nothing. MakeLive()
// runs Awake and OnEnable at once, while Start waits for the next frame and comes ahead of the
// first Update.
TEST_F(EngineTest, CreationCallbacksRunWhenLiveAndStartPrecedesFirstUpdate) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_TRUE(Calls().empty()) << "nothing runs before the object is live";
    Engine::MakeLive(go);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    Calls().clear();
    Frames(1);
    ASSERT_GE(Calls().size(), 3u);
    EXPECT_EQ(Calls().front(), "A.Start");
    EXPECT_EQ(Count("A.Start"), 1);
    EXPECT_EQ(Count("A.Update"), 1);
    EXPECT_EQ(Count("A.LateUpdate"), 1);
    Frames(1);
    EXPECT_EQ(Count("A.Start"), 1) << "Start runs once";
}

// An object that goes live while inactive has not awoken yet. SetActive(true) then runs both
// callbacks before it returns, with no frame in between.
TEST_F(EngineTest, InactiveObjectAwakesOnFirstActivation) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Engine::MakeLive(go);
    Frames(2);
    EXPECT_TRUE(Calls().empty());
    go->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
}

// 60 frames of 1/60 s hold 50 steps of 0.02 s, so some frames run no step: steps are paid out of
// collected game time, not one per frame.
TEST_F(EngineTest, PhysicsStepsFollowGameTimeAtFiftyPerSecond) {
    GameObject::CreateLive("A")->AddComponent<Recorder>();
    Frames(60);  // one second
    EXPECT_EQ(Count("A.FixedUpdate"), 50);
    EXPECT_EQ(Count("A.Update"), 60);
}

TEST_F(EngineTest, TimeScaleZeroStopsGameTimeAndPhysics) {
    GameObject::CreateLive("A")->AddComponent<Recorder>();
    Frames(1);
    // Set after one ordinary frame, so that Start and the first Update are past. Real time goes
    // on: 31 frames come to about 0.517 s, just over the 0.5 checked below.
    Time::set_timeScale(0.0f);
    const float t = Time::time();
    Calls().clear();
    Frames(30);
    EXPECT_EQ(Time::time(), t);
    EXPECT_EQ(Count("A.FixedUpdate"), 0);
    EXPECT_EQ(Count("A.Update"), 30) << "frames still run";
    EXPECT_GT(Time::unscaledTime(), 0.5f);
}

TEST_F(EngineTest, StallRunsABoundedNumberOfSteps) {
    GameObject::CreateLive("A")->AddComponent<Recorder>();
    Frames(1);
    Calls().clear();
    Engine::Frame(0.5);
    const int steps = Count("A.FixedUpdate");
    // The stalled frame counts as maximumDeltaTime, so that many steps fit, plus one for time left
    // over from the frame before.
    EXPECT_LE(steps, static_cast<int>(Time::maximumDeltaTime() / Time::fixedDeltaTime()) + 1);
    EXPECT_GE(steps, 1);
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6);
}

// A faster time scale runs as many fixed steps as its game time holds, in steady frames and in a
// stall alike: the physics sees the same steps per game second at x1, x2 and x3.
TEST_F(EngineTest, PhysicsStepsKeepUpWithAFasterTimeScale) {
    for (const float scale : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        GameObject* go = GameObject::CreateLive("A");
        go->AddComponent<Recorder>();
        Frames(1);
        Time::set_timeScale(scale);
        Calls().clear();
        Frames(60);  // one second of real time
        // At x3 one real second holds 150 steps; one either way is allowed because the window may
        // begin partway through a step.
        EXPECT_NEAR(Count("A.FixedUpdate"), 50.0f * scale, 1.0f) << "steps in steady frames";
        Calls().clear();
        const double before = Time::timeAsDouble();
        Engine::Frame(0.5);  // a stall: capped at maximumDeltaTime of real time
        const double gameTime = Time::timeAsDouble() - before;
        // The cap applies to real time before scaling, so at x3 the frame still yields three times
        // maximumDeltaTime of game time.
        EXPECT_NEAR(gameTime, Time::maximumDeltaTime() * scale, 1e-5);
        EXPECT_NEAR(Count("A.FixedUpdate") * Time::fixedDeltaTime(), gameTime, Time::fixedDeltaTime() + 1e-6)
            << "every step the stalled frame's game time holds";
        Time::set_timeScale(1.0f);
        // Removes this round's recorder, since two objects named A would double the counts of the
        // next round. The extra frame carries out the deferred destruction.
        GameObject::Destroy(go);
        Frames(1);
    }
}

TEST_F(EngineTest, OnlyOverriddenCallbacksAreVisited) {
    struct UpdateOnly : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Idle : Component {};
    GameObject* go = GameObject::CreateLive("A");
    auto* u = go->AddComponent<UpdateOnly>();
    go->AddComponent<Idle>();
    Frames(3);
    EXPECT_EQ(u->updates, 3);
}

// OnDisable comes from within set_enabled(false), not on the next frame. Enabling again repeats
// OnEnable but not Start, which already ran in the first frame.
TEST_F(EngineTest, DisabledComponentSkipsUpdatesAndGetsOnDisable) {
    GameObject* go = GameObject::CreateLive("A");
    auto* r = go->AddComponent<Recorder>();
    Frames(1);
    r->set_enabled(false);
    EXPECT_EQ(Calls().back(), "A.OnDisable");
    Calls().clear();
    Frames(2);
    EXPECT_TRUE(Calls().empty());
    r->set_enabled(true);
    Frames(1);
    EXPECT_EQ(Count("A.OnEnable"), 1);
    EXPECT_EQ(Count("A.Start"), 0);
    EXPECT_EQ(Count("A.Update"), 1);
}

// Destroy() leaves parent and child in the scene until the next frame ends. The raw pointers are
// not used after that frame; the Ref values can still be asked whether their objects exist.
TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::CreateLive("A");
    GameObject* child = GameObject::Create("B");
    child->AddComponent<Recorder>();
    child->transform()->SetParent(go->transform());
    Engine::MakeLive(child);
    go->AddComponent<Recorder>();
    Ref<GameObject> ref = go;
    Ref<GameObject> childRef = child;
    Frames(1);
    GameObject::Destroy(go);
    EXPECT_TRUE(ref) << "present until the end of the frame";
    EXPECT_EQ(Engine::SceneObjectCount(), 2u);
    Calls().clear();
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(Engine::SceneObjectCount(), 0u);
    EXPECT_EQ(Count("A.OnDisable"), 1);
    EXPECT_EQ(Count("A.OnDestroy"), 1);
    EXPECT_EQ(Count("B.OnDestroy"), 1);
}

// Awake has already run, so OnDestroy is owed, but the pending destruction keeps the object from
// getting Start or Update in the frame that removes it.
TEST_F(EngineTest, ObjectDestroyedBeforeItsFirstFrameNeverStarts) {
    GameObject* go = GameObject::CreateLive("A");
    go->AddComponent<Recorder>();
    GameObject::Destroy(go);
    Frames(2);
    EXPECT_EQ(Count("A.Start"), 0);
    EXPECT_EQ(Count("A.Update"), 0);
    EXPECT_EQ(Count("A.OnDestroy"), 1);
}

TEST_F(EngineTest, ReferencesToDestroyedComponentsReadAsAbsent) {
    GameObject* go = GameObject::CreateLive("A");
    Ref<Recorder> r = go->AddComponent<Recorder>();
    Ref<Transform> t = go->transform();
    // Destroying a component leaves its object and Transform in place, so t must still read as
    // present after r has gone.
    GameObject::DestroyImmediate(r.get());
    EXPECT_FALSE(r);
    EXPECT_TRUE(t);
    // A new object may reuse the slot; the old reference must still read as absent.
    GameObject::DestroyImmediate(go);
    GameObject* other = GameObject::CreateLive("B");
    EXPECT_FALSE(t);
    EXPECT_EQ(Ref<GameObject>(other).get(), other);
}

TEST_F(EngineTest, ComponentLookupHonoursInactiveChildren) {
    struct Marker : Component {};
    GameObject* root = GameObject::CreateLive("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    Engine::MakeLive(child);
    auto* m = child->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    EXPECT_EQ(child->GetComponentInParent<Marker>(), m);
    // An inactive object is hidden from lookups unless true is passed; the component itself is
    // still there, as the same pointer shows.
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 0u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 1u);
    EXPECT_EQ(Engine::FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(Engine::FindObjectOfType<Marker>(true), m);
}

TEST_F(EngineTest, TransformsComposeWorldPoses) {
    GameObject* parent = GameObject::CreateLive("p");
    GameObject* child = GameObject::CreateLive("c");
    parent->transform()->set_position({1, 0, 0});
    parent->transform()->set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    parent->transform()->set_localScale({2, 2, 2});
    // With false the child keeps its local values and follows the parent: local (0, 0, 1) scales
    // to 2, turns onto +x and shifts by 1, giving x = 3. The later call with true keeps the world
    // pose instead, so the scale of 2 must move into the child itself.
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->set_localPosition({0, 0, 1});
    const glm::vec3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 3.0f, 1e-5);  // +z turned 90 degrees about y is +x, scaled by 2
    EXPECT_NEAR(p.z, 0.0f, 1e-5);
    child->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(child->transform()->position().x, 3.0f, 1e-5) << "world position stays";
    EXPECT_NEAR(child->transform()->lossyScale().x, 2.0f, 1e-5);
}

// ---- timed sequences -------------------------------------------------------------------------

class Sequencer : public Component {
public:
    std::vector<std::string> log;
    // Passes through three kinds of wait and leaves an entry after each one, so that a test can
    // see in which frame it was resumed.
    Sequence Steps() {
        log.push_back("start");
        co_await Wait::NextFrame();
        log.push_back("frame " + std::to_string(Time::frameCount()));
        co_await Wait::Seconds(0.2);
        log.push_back("after 0.2");
        co_await Wait::EndOfFrame();
        log.push_back("end of frame");
    }
    // Does not end by itself, so it shows whether its owner ends it. counter must outlive the
    // sequence, and its value tells how often the sequence was resumed.
    Sequence Forever(int* counter) {
        for (;;) {
            co_await Wait::NextFrame();
            ++*counter;
        }
    }
    void Unlock() { log.push_back("unlocked"); }
};

TEST_F(EngineTest, SequenceRunsToItsFirstWaitAtOnceThenResumesWhenDue) {
    auto* s = GameObject::CreateLive("A")->AddComponent<Sequencer>();
    // StartSequence() runs the body up to the first co_await before it returns, so "start" is
    // logged without a frame. The 0.2 s count from the frame that reached that wait, so the 12th
    // frame after it, at 12/60 s, is due.
    s->StartSequence(s->Steps());
    EXPECT_EQ(s->log, (std::vector<std::string>{"start"}));
    Frames(1);
    ASSERT_EQ(s->log.size(), 2u);
    EXPECT_EQ(s->log[1], "frame 1");
    Frames(11);  // 0.183 s after the wait began: not yet
    EXPECT_EQ(s->log.size(), 2u);
    Frames(1);  // 0.2 s
    ASSERT_EQ(s->log.size(), 4u);
    EXPECT_EQ(s->log[2], "after 0.2");
    EXPECT_EQ(s->log[3], "end of frame") << "end-of-frame wait resumes in the same frame";
}

TEST_F(EngineTest, SequenceEndsWithoutResumingWhenItsOwnerGoes) {
    struct Case {
        const char* name;
        void (*act)(GameObject*, Sequencer*);
        int finalCount;  // a deferred destruction lets the sequence run until the frame ends
    };
    // The sequence has counted to 2 when the action runs. Destroy() waits for the end of the next
    // frame, so one more resumption makes 3; the other actions end the sequence at once.
    const Case cases[] = {
        {"destroyed", [](GameObject* go, Sequencer*) { GameObject::Destroy(go); }, 3},
        {"destroyed now", [](GameObject* go, Sequencer*) { GameObject::DestroyImmediate(go); }, 2},
        {"deactivated", [](GameObject* go, Sequencer*) { go->SetActive(false); }, 2},
        {"stopped", [](GameObject*, Sequencer* s) { s->StopAllSequences(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        GameObject* go = GameObject::CreateLive("A");
        auto* s = go->AddComponent<Sequencer>();
        int counter = 0;
        s->StartSequence(s->Forever(&counter));
        Frames(2);
        EXPECT_EQ(counter, 2);
        c.act(go, s);
        Frames(3);
        EXPECT_EQ(counter, c.finalCount);
        EXPECT_EQ(SequenceScheduler::TotalCount(), 0u);
    }
}

TEST_F(EngineTest, SequenceMayDestroyItsOwnObjectWhileRunning) {
    struct SelfDestroyer : Component {
        Sequence Go() {
            co_await Wait::NextFrame();
            // The owner goes away while its own sequence is running, so the scheduler must neither
            // resume that sequence nor touch its owner afterwards. The test does not use c after
            // this either.
            GameObject::DestroyImmediate(gameObject());
        }
    };
    auto* c = GameObject::CreateLive("A")->AddComponent<SelfDestroyer>();
    c->StartSequence(c->Go());
    Frames(3);
    EXPECT_EQ(Engine::SceneObjectCount(), 0u);
    EXPECT_EQ(SequenceScheduler::TotalCount(), 0u);
}

TEST_F(EngineTest, SequenceWaitsRunOnGameOrRealTime) {
    struct Waiter : Component {
        bool game = false, real = false;
        Sequence G() {
            co_await Wait::Seconds(0.5);
            game = true;
        }
        Sequence R() {
            co_await Wait::RealSeconds(0.5);
            real = true;
        }
    };
    auto* w = GameObject::CreateLive("A")->AddComponent<Waiter>();
    // Both waits begin here, before the pause. 31 frames are one more than the 30 that make 0.5 s,
    // which leaves room for rounding; the game wait needs its own 31 once time moves again.
    w->StartSequence(w->G());
    w->StartSequence(w->R());
    Time::set_timeScale(0.0f);
    Frames(31);
    EXPECT_FALSE(w->game) << "game time stands still";
    EXPECT_TRUE(w->real);
    Time::set_timeScale(1.0f);
    Frames(31);
    EXPECT_TRUE(w->game);
}

TEST_F(EngineTest, InvokeByNameCanBeCancelled) {
    auto* s = GameObject::CreateLive("A")->AddComponent<Sequencer>();
    // 0.1 s is 6 frames, so 7 are enough to fire the call, and once fired it no longer counts as
    // pending. The later call is cancelled, and the 10 frames after it are long enough to expose
    // one that still fires.
    s->Invoke("Unlock", &Sequencer::Unlock, 0.1);
    EXPECT_TRUE(s->IsInvoking("Unlock"));
    Frames(7);
    EXPECT_EQ(s->log, (std::vector<std::string>{"unlocked"}));
    EXPECT_FALSE(s->IsInvoking("Unlock"));
    s->Invoke("Unlock", &Sequencer::Unlock, 0.1);
    s->CancelInvoke("Unlock");
    Frames(10);
    EXPECT_EQ(s->log.size(), 1u);
}

TEST_F(EngineTest, ComponentExtensionsInvokeIsOwnedByTheComponent) {
    GameObject* go = GameObject::CreateLive("A");
    auto* s = go->AddComponent<Sequencer>();
    int calls = 0;
    ComponentExtensions::Invoke(
        s, [&] { ++calls; }, 0.25f);
    Frames(16);
    EXPECT_EQ(calls, 1);
    ComponentExtensions::Invoke(
        s, [&] { ++calls; }, 0.25f);
    // Turning the object off and on within one frame is enough to lose the pending call;
    // activation does not restart it, although 20 frames exceed the 15 it needed.
    go->SetActive(false);
    go->SetActive(true);
    Frames(20);
    EXPECT_EQ(calls, 1) << "deactivation ends the wait without the call";
}

TEST_F(EngineTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    LogCapture capture;
    GameObject* go = GameObject::CreateLive("A");
    // Added ahead of the recorder on the same object, so that the recorder's Update is proof that
    // the throw did not end the frame.
    go->AddComponent<Thrower>();
    go->AddComponent<Recorder>();
    Frames(1);
    EXPECT_TRUE(capture.ContainsSubstring("boom"));
    EXPECT_EQ(Count("A.Update"), 1);
}

// ---- singletons ------------------------------------------------------------------------------

class SomeManager : public SingletonBehaviour<SomeManager> {};

TEST_F(EngineTest, SingletonFindsTheSceneComponentOrCreatesAnEmergencyOne) {
    SomeManager* placed = GameObject::CreateLive("placed")->AddComponent<SomeManager>();
    EXPECT_EQ(SomeManager::instance(), placed);
    // The instance found before is now gone, so the next request must notice that and create a
    // replacement instead of returning the old pointer.
    GameObject::DestroyImmediate(placed->gameObject());
    SomeManager* made = SomeManager::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name, "SomeManager_EMERGENCY_SINGLETON");
    EXPECT_EQ(SomeManager::instance(), made) << "later requests return the same component";
}

// ---- templates and scenes --------------------------------------------------------------------

TEST_F(EngineTest, TemplatesInstantiateLiveHierarchiesAtAPose) {
    // The builder returns a root that is not live; Instantiate() places it and makes the hierarchy
    // live, which is why Awake runs once, at that point. The part's local (0, 1, 0) ends up at x =
    // 5 with its root.
    Templates::Register("TestThing", [] {
        GameObject* root = GameObject::Create("Thing");
        root->AddComponent<Recorder>();
        GameObject* child = GameObject::Create("Part");
        child->transform()->SetParent(root->transform(), false);
        child->transform()->set_localPosition({0, 1, 0});
        return root;
    });
    ASSERT_TRUE(Templates::Exists("TestThing"));
    GameObject* t = Templates::Instantiate("TestThing", {5, 0, 0});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Thing.Awake", "Thing.OnEnable"}));
    EXPECT_NEAR(t->transform()->Find("Part")->position().x, 5.0f, 1e-6);
    LogCapture capture;
    EXPECT_EQ(Templates::Instantiate("NoSuchThing"), nullptr);
    EXPECT_TRUE(capture.ContainsSubstring("NoSuchThing"));
}

TEST_F(EngineTest, SceneLoadKeepsObjectsMarkedToSurvive) {
    int builds = 0;
    Engine::RegisterScene("TestScene", [&] {
        ++builds;
        GameObject::CreateLive("scene object");
    });
    ASSERT_TRUE(Engine::LoadSceneNow("TestScene"));
    GameObject* kept = GameObject::CreateLive("kept");
    GameObject::DontDestroyOnLoad(kept);
    Engine::LoadScene("TestScene");
    EXPECT_EQ(builds, 1) << "a requested load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(builds, 2);
    // The kept object plus the one from the second build; if the object from the first build had
    // stayed, the count would be 3.
    EXPECT_EQ(Engine::SceneObjectCount(), 2u);
    EXPECT_EQ(Engine::Roots().front(), kept);
}

// ---- the process reset -----------------------------------------------------------------------

// What the hooks of the reset test saw. Reset hooks stay for the life of the process, so they
// write here rather than into a test's locals, and each test compares against what it found.
struct ResetProbe {
    bool installed = false;        // the outer hook has been added
    bool innerAdded = false;       // the outer hook has added the inner one
    int outerRuns = 0;             // resets that ran the outer hook
    int innerRuns = 0;             // resets that ran the inner hook
    size_t objectsAtOuterRun = 0;  // live scene objects when the outer hook last ran
};

ResetProbe& Probe() {
    static ResetProbe probe;
    return probe;
}

TEST_F(EngineTest, ResetRunsEveryHookAfterTheSceneIsGoneIncludingOnesAddedDuringIt) {
    ResetProbe& p = Probe();
    // Keeps a repeated run in the same process from adding a second copy of the hook, which would
    // raise outerRuns by 2 per reset.
    if (!p.installed) {
        p.installed = true;
        Engine::AddResetHook([] {
            ResetProbe& q = Probe();
            ++q.outerRuns;
            q.objectsAtOuterRun = Engine::SceneObjectCount();
            // A service first used from inside a reset registers while the hooks are walked.
            if (!q.innerAdded) {
                q.innerAdded = true;
                Engine::AddResetHook([] { ++Probe().innerRuns; });
            }
        });
    }
    GameObject::CreateLive("A");
    GameObject::CreateLive("B")->AddComponent<Recorder>();
    // Other resets may have run the hooks earlier in the process, so the checks compare
    // differences. The inner hook gains one in the next reset whether it was there before or is
    // added during it.
    const int outerBefore = p.outerRuns;
    const int innerBefore = p.innerRuns;
    Engine::ResetForTesting();
    EXPECT_EQ(p.outerRuns, outerBefore + 1);
    EXPECT_EQ(p.objectsAtOuterRun, 0u) << "services forget their state only once the scene is gone";
    EXPECT_EQ(p.innerRuns, innerBefore + 1) << "a hook added during a reset runs in that reset";
    Engine::ResetForTesting();
    EXPECT_EQ(p.outerRuns, outerBefore + 2) << "hooks stay through the reset";
    EXPECT_EQ(p.innerRuns, innerBefore + 2);
}

TEST_F(EngineTest, ResetReturnsTimeAndTheApplicationToTheirStart) {
    // Moves these values off their defaults first, frame count included, so the checks after the
    // reset cannot pass by accident.
    Time::set_timeScale(0.25f);
    Application::set_targetFrameRate(60);
    Application::Quit();
    Frames(3);
    Engine::ResetForTesting();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_FALSE(Application::quitRequested());
}

// ---- random and state hash -------------------------------------------------------------------

TEST_F(EngineTest, RandomRangesAndSeeding) {
    Random::InitState(7);
    bool sawMin = false, sawTop = false;
    // The int range leaves out its top, while the float range may return it. In 10000 draws from
    // three values, missing 0 or 2 is practically impossible, so the two flags do not make the
    // test flaky.
    for (int i = 0; i < 10000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the top is excluded";
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        sawMin |= v == 0;
        sawTop |= v == 2;
    }
    EXPECT_TRUE(sawMin && sawTop);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    const uint32_t a = Random::NextU32();
    Random::InitState(7);
    EXPECT_EQ(Random::NextU32(), a);
}

// The hash reflects the present state and not its history: switching the object off and on returns
// to the same value, and asking for the hash changes nothing.
TEST_F(EngineTest, StateHashFollowsNamesActivityPositionsAndRandomState) {
    Random::InitState(1);
    GameObject* go = GameObject::CreateLive("A");
    const uint64_t base = Engine::StateHash();
    EXPECT_EQ(Engine::StateHash(), base);
    // 0.0001 is a tenth of the counted step and falls to 0, while 0.002 below is two steps and
    // must show.
    go->transform()->set_position({0.0001f, 0, 0});
    EXPECT_EQ(Engine::StateHash(), base) << "positions count to 0.001";
    go->transform()->set_position({0.002f, 0, 0});
    const uint64_t moved = Engine::StateHash();
    EXPECT_NE(moved, base);
    go->SetActive(false);
    EXPECT_NE(Engine::StateHash(), moved);
    go->SetActive(true);
    EXPECT_EQ(Engine::StateHash(), moved);
    Random::NextU32();
    EXPECT_NE(Engine::StateHash(), moved);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(EngineTest, ParentAwakeFindsTheComponentsOfItsActiveChildren) {
    struct Part : Component {};
    struct Whole : Component {
        Part* found = nullptr;
        void Awake() override { found = GetComponentInChildren<Part>(); }
    };
    // The root gets its component before the part exists. Its Awake still finds the part, because
    // nothing awakes until the builder has returned and the finished hierarchy is made live.
    Templates::Register("TestWhole", [] {
        GameObject* root = GameObject::Create("whole");
        root->AddComponent<Whole>();
        GameObject* child = GameObject::Create("part");
        child->transform()->SetParent(root->transform(), false);
        child->AddComponent<Part>();
        return root;
    });
    GameObject* w = Templates::Instantiate("TestWhole");
    EXPECT_NE(w->GetComponent<Whole>()->found, nullptr);
}

}  // namespace
}  // namespace tt
