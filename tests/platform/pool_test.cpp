/*
 * Drives an ObjectPool through a running engine and checks which clones it hands out, takes back,
 * drops or refuses. The fixture registers a template, then makes a live pool holding two inactive
 * clones, so expected counts are worked out from a reserve of two. Component callbacks report into
 * a shared tally that SetUp clears. Tests with a case table call Engine::ResetForTesting and then
 * SetUp at the top of each pass, in that order, because the reset precedes the new pool and later
 * code must use the newly assigned pool pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/pool/object_pool.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// Step for one simulated frame in seconds, so waits are counted in frames: 20 frames are about
// 0.333 s.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kTemplate = "PoolTest.Floor";

// Totals over all clones together, not per clone; a test that expects exact numbers must know how
// many clones it has activated.
struct LifeCounts {
    int awake = 0;
    int enable = 0;
    int disable = 0;
};

// A function-level static, because Life components are created inside the template callback and
// have no route to the fixture.
LifeCounts& Counts() {
    static LifeCounts counts;
    return counts;
}

// Counts the creation and enable callbacks of every clone.
class Life : public Component {
public:
    void Awake() override { ++Counts().awake; }
    void OnEnable() override { ++Counts().enable; }
    void OnDisable() override { ++Counts().disable; }
};

class PoolTest : public ProcessTest {
protected:
    void SetUp() override {
        // Clears the tally before the pool exists, so anything counted afterwards belongs to this
        // pool's clones.
        Counts() = {};
        Templates::Register(kTemplate, [] {
            GameObject* root = GameObject::Create("Floor");
            root->AddComponent<Life>();
            // Deliberately not the unit scale: a spawn that reset the scale to (1, 1, 1) would be
            // caught by the reuse test.
            root->transform()->set_localScale({2, 1, 2});
            return root;
        });
        pool = MakePool("Pool", 2);
    }

    // Both fields are set while the object is not yet live, since the reserve is expected to be
    // filled once MakeLive has run, with no explicit Prewarm call.
    static ObjectPool* MakePool(const std::string& name, int initialSize) {
        GameObject* go = GameObject::Create(name);
        auto* p = go->AddComponent<ObjectPool>();
        p->templateName = kTemplate;
        p->initialSize = initialSize;
        Engine::MakeLive(go);
        return p;
    }
    // Spawns from whatever the pool member currently points to, with the identity rotation (w
    // first). A test that reassigns pool redirects this helper too.
    GameObject* SpawnAt(glm::vec3 pos, Transform* parent = nullptr) {
        return pool->Spawn(pos, glm::quat(1, 0, 0, 0), parent);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }

    ObjectPool* pool = nullptr;
};

TEST_F(PoolTest, PrewarmedClonesWaitInactiveUnderThePoolWithoutWaking) {
    EXPECT_EQ(pool->CountInactive(), 2);
    EXPECT_EQ(pool->CountSpawned(), 0);
    ASSERT_EQ(pool->transform()->childCount(), 2);
    for (Transform* t : pool->transform()->children()) {
        EXPECT_FALSE(t->gameObject()->activeSelf());
        EXPECT_TRUE(t->gameObject()->isLive());
    }
    EXPECT_EQ(Counts().awake, 0) << "creation callbacks wait for the first activation";
    // The reserve already holds initialSize clones, so a second call must top up by zero rather
    // than add two more.
    pool->Prewarm();
    EXPECT_EQ(pool->CountInactive(), 2) << "prewarming again builds nothing more";
}

TEST_F(PoolTest, DespawnedCloneIsInactiveAndReusedByTheNextSpawn) {
    GameObject* level = GameObject::CreateLive("Level");
    // The offset separates world from local placement: if (1, 2, 3) were applied as a local
    // position, the clone would end up at (1, 2, 13).
    level->transform()->set_position({0, 0, 10});
    GameObject* a = SpawnAt({1, 2, 3}, level->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform()->parent(), level->transform());
    EXPECT_NEAR(glm::distance(a->transform()->position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f) << "placed in world space";
    EXPECT_EQ(Counts().awake, 1);
    EXPECT_EQ(pool->CountSpawned(), 1);
    EXPECT_EQ(pool->CountInactive(), 1);

    // The reserve goes 2, 1, 2 over this spawn and return. The other clone has been waiting in it
    // all along, so getting the same pointer back below proves last in, first out order.
    pool->Despawn(a);
    EXPECT_FALSE(a->activeSelf()) << "deactivated at once";
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_EQ(Counts().disable, 1);
    EXPECT_EQ(pool->CountSpawned(), 0);
    EXPECT_EQ(pool->CountInactive(), 2);

    GameObject* again = SpawnAt({-4, 0, 0});
    EXPECT_EQ(again, a) << "the clone just returned goes out first";
    EXPECT_EQ(again->transform()->parent(), nullptr) << "no parent: a scene root";
    EXPECT_NEAR(again->transform()->position().x, -4.0f, 1e-5f);
    EXPECT_EQ(again->transform()->localScale(), glm::vec3(2, 1, 2)) << "the template's own scale survives";
    EXPECT_EQ(Counts().awake, 1) << "a reused clone does not wake twice";
    // One enable per activation: two spawns of the same clone give 2, while Awake stays at 1.
    EXPECT_EQ(Counts().enable, 2);
}

TEST_F(PoolTest, SpawningPastTheReserveBuildsNewClonesAndDespawnAllReturnsEveryOne) {
    std::set<GameObject*> out;
    // The first two spawns drain the reserve and the other three are built on demand.
    for (int i = 0; i < 5; ++i) out.insert(SpawnAt({float(i), 0, 0}));
    EXPECT_EQ(out.size(), 5u) << "every spawn hands out a distinct clone";
    EXPECT_EQ(pool->CountSpawned(), 5);
    EXPECT_EQ(pool->CountInactive(), 0);
    pool->DespawnAll();
    EXPECT_EQ(pool->CountSpawned(), 0);
    // The reserve keeps all five; it is not trimmed back to the initial size of two.
    EXPECT_EQ(pool->CountInactive(), 5);
    for (GameObject* go : out) {
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->transform()->parent(), pool->transform());
    }
}

// Clones parented under a level that goes away before they are taken back.
TEST_F(PoolTest, ClonesDestroyedWithTheirLevelAreDroppedAndNeverHandedOut) {
    struct Case {
        const char* name;
        bool frameBeforeDespawnAll;  // the level's destruction has taken effect
        int survivorsInReserve;      // clones the pool still owns after DespawnAll
    };
    const Case cases[] = {
        {"level gone, then despawn all", true, 1},
        {"despawn all before the level's destruction takes effect saves the clones", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* level = GameObject::CreateLive("Level");
        // Held as Ref because these objects may die with the level; a Ref then tests false, where
        // a raw pointer could not be checked.
        Ref<GameObject> a = SpawnAt({0, 0, 0}, level->transform());
        Ref<GameObject> b = SpawnAt({1, 0, 0}, level->transform());
        Ref<GameObject> c3 = SpawnAt({2, 0, 0}, level->transform());  // built fresh: past the reserve
        // Returning b moves it from the level to the pool before the level is destroyed, so it
        // survives in both cases.
        pool->Despawn(b.get());
        // Takes effect only when a frame runs. With a frame first, a and c3 die and only b is
        // left, giving 1. With DespawnAll first, a and c3 are moved out from under the level in
        // time, giving 3.
        GameObject::Destroy(level);
        if (c.frameBeforeDespawnAll) {
            Frames(1);
            EXPECT_FALSE(a);
            EXPECT_FALSE(c3);
            EXPECT_EQ(pool->CountSpawned(), 0) << "dead clones are not counted";
        }
        pool->DespawnAll();
        Frames(1);
        EXPECT_EQ(pool->CountSpawned(), 0);
        EXPECT_EQ(pool->CountInactive(), c.survivorsInReserve);
        // Whatever the pool hands out now is alive and new to this hand-out.
        std::set<GameObject*> out;
        // Four spawns exceed the survivors in both cases, so reserve clones and newly built ones
        // are mixed: 1 + 3 or 3 + 1.
        for (int i = 0; i < 4; ++i) {
            Ref<GameObject> g = SpawnAt({0, 0, 0});
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->activeInHierarchy());
            out.insert(g.get());
        }
        EXPECT_EQ(out.size(), 4u);
    }
}

TEST_F(PoolTest, ReserveCloneMarkedForDestructionIsNotHandedOut) {
    struct Case {
        const char* name;
        // The two ways of destroying differ in what the pool meets: an object still present but
        // marked, or one already gone.
        void (*destroy)(GameObject*);
    };
    const Case cases[] = {
        {"destroyed at the end of the frame", [](GameObject* go) { GameObject::Destroy(go); }},
        {"destroyed now", [](GameObject* go) { GameObject::DestroyImmediate(go); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* first = SpawnAt({0, 0, 0});
        GameObject* second = SpawnAt({0, 0, 0});
        pool->Despawn(second);
        pool->Despawn(first);  // `first` is now next in line
        // Taken before the destruction so that the handle remains available for comparison; the
        // raw pointer is not used after destroy.
        Ref<GameObject> doomed = first;
        c.destroy(first);
        Ref<GameObject> got = SpawnAt({0, 0, 0});
        ASSERT_TRUE(got);
        EXPECT_NE(got.handle(), doomed.handle());
        EXPECT_EQ(got.get(), second);
        // The spawn must take second and also discard the doomed entry; leaving it in the reserve
        // would give a count of 1.
        EXPECT_EQ(pool->CountInactive(), 0);
    }
}

TEST_F(PoolTest, DespawnOfAnObjectFromElsewhereWarnsAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<GameObject*(PoolTest&)> make;
    };
    const Case cases[] = {
        {"plain scene object", [](PoolTest&) { return GameObject::CreateLive("Stranger"); }},
        {"clone of another pool of the same template",
         [](PoolTest&) {
             // An initial size of 0 makes this clone freshly built by the other pool. Sharing a
             // template must not be enough to pass as this pool's own.
             return MakePool("OtherPool", 0)->Spawn({0, 0, 0}, glm::quat(1, 0, 0, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* parent = GameObject::CreateLive("Holder");
        GameObject* foreign = c.make(*this);
        // Gives the object a parent that is not null, so the check below would notice a despawn
        // that moved it under the pool or detached it.
        foreign->transform()->SetParent(parent->transform());
        // Capture begins after the setup, so the single expected line can only come from the
        // Despawn call.
        LogCapture log;
        pool->Despawn(foreign);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(log.ContainsSubstring(foreign->name));
        EXPECT_TRUE(foreign->activeSelf());
        EXPECT_EQ(foreign->transform()->parent(), parent->transform());
        EXPECT_EQ(pool->CountInactive(), 2);
    }
}

TEST_F(PoolTest, DespawningTwiceIsHarmlessAndTheCloneIsHandedOutOnce) {
    GameObject* a = SpawnAt({0, 0, 0});
    LogCapture log;
    pool->Despawn(a);
    pool->Despawn(a);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Counts().disable, 1);
    EXPECT_EQ(pool->CountInactive(), 2);
    std::set<GameObject*> out;
    // Two clones come from the reserve and one is built. Had the second Despawn queued a again,
    // the reserve would yield a twice and the set would hold only two.
    for (int i = 0; i < 3; ++i) out.insert(SpawnAt({0, 0, 0}));
    EXPECT_EQ(out.size(), 3u) << "a clone taken back twice must not sit in the reserve twice";
}

TEST_F(PoolTest, DelayedDespawnActsOnlyOnTheHandOutItWasAskedFor) {
    struct Case {
        const char* name;
        bool returnAndRespawnMeanwhile;
        bool activeAfterDelay;
    };
    const Case cases[] = {
        {"taken back after the delay", false, false},
        {"returned and spawned again meanwhile: the old request lapses", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* a = SpawnAt({0, 0, 0});
        // The request falls due at 0.5 s, between the two waits: 20 frames reach about 0.33 s and
        // 40 frames about 0.67 s.
        pool->Despawn(a, 0.5f);
        Frames(20);  // a third of a second
        EXPECT_TRUE(a->activeSelf()) << "still out before the delay";
        if (c.returnAndRespawnMeanwhile) {
            pool->Despawn(a);
            // Reuse of the same clone is required here, as the case is about an old request
            // meeting a new hand-out of the same object. The request must be tied to the hand-out,
            // not to the pointer.
            ASSERT_EQ(SpawnAt({0, 0, 0}), a);
        }
        Frames(20);
        EXPECT_EQ(a->activeSelf(), c.activeAfterDelay);
        EXPECT_EQ(pool->IsSpawned(a), c.activeAfterDelay);
    }
}

// Game code takes its own object back from its callbacks (a soldier returning when play ends).
class SelfReturner : public Component {
public:
    // Empty until a test assigns it, so the callbacks do nothing during the clone's first
    // activation.
    Ref<ObjectPool> pool;
    bool onEnable = false;   // takes itself back when enabled
    bool onDisable = false;  // takes itself back when disabled
    void OnEnable() override {
        if (pool && onEnable) pool->Despawn(gameObject());
    }
    void OnDisable() override {
        if (pool && onDisable) pool->Despawn(gameObject());
    }
};

TEST_F(PoolTest, CloneThatTakesItselfBackFromItsCallbacksEndsInReserveOnce) {
    struct Case {
        const char* name;
        bool onEnable, onDisable;
        bool viaDespawnAll;
    };
    const Case cases[] = {
        {"when enabled by a spawn", true, false, false},
        {"when disabled by a despawn", false, true, false},
        {"when disabled by despawn all", false, true, true},
    };
    // Registered once ahead of the loop, so the registration has to outlast each engine reset.
    Templates::Register("PoolTest.Returner", [] {
        GameObject* go = GameObject::Create("Returner");
        go->AddComponent<SelfReturner>();
        return go;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* holder = GameObject::Create("ReturnerPool");
        // Replaces the fixture's pool, so SpawnAt now uses this one. initialSize keeps its
        // default, and the final count of 1 holds only if that default reserves at most one clone.
        pool = holder->AddComponent<ObjectPool>();
        pool->templateName = "PoolTest.Returner";
        Engine::MakeLive(holder);
        GameObject* r = SpawnAt({0, 0, 0});
        ASSERT_NE(r, nullptr);
        auto* me = r->GetComponent<SelfReturner>();
        // The settings live on the clone's component and stay there through the reserve, so they
        // are still in force when the same clone is spawned again.
        me->pool = pool;
        me->onEnable = c.onEnable;
        me->onDisable = c.onDisable;
        LogCapture log;
        // With onDisable set, this already nests one Despawn of r inside another.
        pool->Despawn(r);
        if (c.onEnable) {
            // OnEnable returns the clone while Spawn is still running, yet Spawn still gives back
            // r, by then inactive and in the reserve.
            EXPECT_EQ(SpawnAt({0, 0, 0}), r);
        }
        if (c.onDisable) {
            ASSERT_EQ(SpawnAt({0, 0, 0}), r);
            // Here the nested Despawn arrives while DespawnAll is working through the clones that
            // are out, so the set of spawned clones may change under it.
            if (c.viaDespawnAll) pool->DespawnAll();
            else pool->Despawn(r);
        }
        EXPECT_TRUE(log.Lines().empty()) << "the pool knows the clone is its own throughout";
        EXPECT_FALSE(r->activeSelf());
        EXPECT_TRUE(pool->IsInReserve(r));
        EXPECT_EQ(pool->CountSpawned(), 0);
        EXPECT_EQ(pool->CountInactive(), 1);
    }
}

TEST_F(PoolTest, UnknownTemplateLogsAndSpawnsNothing) {
    // Clones already built do not need the template, so the two in reserve can still be spawned.
    // Only once the loop has emptied the reserve must the pool build one, and that is where the
    // unknown name matters.
    pool->templateName = "PoolTest.Missing";
    pool->DespawnAll();
    LogCapture log;
    while (pool->CountInactive() > 0) SpawnAt({0, 0, 0});  // empty the reserve
    EXPECT_EQ(SpawnAt({0, 0, 0}), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("PoolTest.Missing"));
}

}  // namespace
}  // namespace tt
