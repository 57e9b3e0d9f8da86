/*
 * Runs the analytics and social SDK managers inside a live engine and checks what they leave
 * behind. The typed tests put both managers through the same creation rules: the first component
 * holds the static `instance`, and a later one gets it only after the first is destroyed. The
 * remaining tests call the social SDK hooks directly and read the time scale, the game clock and
 * the captured log. The process fixture resets the engine around each test, so neither `instance`
 * nor the time scale carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "services/analytics_events_manager.h"
#include "services/social_sdk_manager.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Something else on the same scene object, which a removed duplicate must leave alone.
class Neighbour : public Component {};

template <class T>
class ServiceHookCreationTest : public ProcessTest {};

using HookTypes = ::testing::Types<AnalyticsEventsManager, SocialSdkManager>;
// A type added to this list needs a static `instance` with get(), because the test bodies read it
// directly.
TYPED_TEST_SUITE(ServiceHookCreationTest, HookTypes);

TYPED_TEST(ServiceHookCreationTest, ADuplicateRemovesOnlyItselfWhereverItSits) {
    GameObject* services = GameObject::CreateLive("Services");
    TypeParam* first = services->AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::instance.get(), first);

    // One duplicate on the first's own object, one on an object of its own with a neighbour.
    services->AddComponent<TypeParam>();
    GameObject* otherGo = GameObject::CreateLive("Other");
    Ref<Neighbour> neighbour = otherGo->AddComponent<Neighbour>();
    otherGo->AddComponent<TypeParam>();
    Ref<GameObject> other = otherGo;
    // Removals are checked only after a frame has run; the Refs can then be tested even if their
    // objects are gone.
    Engine::Frame(kFrame);

    EXPECT_EQ(TypeParam::instance.get(), first);
    EXPECT_EQ(services->GetComponents<TypeParam>().size(), 1u);
    // This has to be an ASSERT, since the last check dereferences `other`.
    ASSERT_TRUE(other) << "the duplicate's scene object stays";
    EXPECT_TRUE(neighbour);
    EXPECT_EQ(other->GetComponent<TypeParam>(), nullptr);
}

TYPED_TEST(ServiceHookCreationTest, ANewOneTakesOverOnceTheFirstIsGone) {
    GameObject* services = GameObject::CreateLive("Services");
    // The component is passed, not `services`, and the frame must run before `instance` is
    // expected to be empty.
    GameObject::Destroy(services->AddComponent<TypeParam>());
    Engine::Frame(kFrame);
    EXPECT_FALSE(TypeParam::instance);
    TypeParam* next = GameObject::CreateLive("Next")->AddComponent<TypeParam>();
    Engine::Frame(kFrame);
    EXPECT_EQ(TypeParam::instance.get(), next);
}

class SocialSdkManagerTest : public ProcessTest {
protected:
    void SetUp() override { sdk_ = GameObject::CreateLive("Services")->AddComponent<SocialSdkManager>(); }
    SocialSdkManager* sdk_ = nullptr;  // lives until TearDown
};

TEST_F(SocialSdkManagerTest, HidingTheGameStopsGameTimeAndShowingItRestartsIt) {
    const struct {
        bool shown;
        float scaleBefore;
        float scaleAfter;
        const char* line;
    } cases[] = {
        {false, 1.0f, 0.0f, "SocialSdkManager.OnHideHost: false"},
        {true, 0.0f, 1.0f, "SocialSdkManager.OnHideHost: true"},
        {false, 0.0f, 0.0f, "SocialSdkManager.OnHideHost: false"},
        {true, 0.5f, 1.0f, "SocialSdkManager.OnHideHost: true"},  // shown means normal speed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Time::set_timeScale(c.scaleBefore);
        // A fresh capture per row matters because rows share texts: the first row's line would
        // otherwise satisfy the third.
        LogCapture log;
        sdk_->OnHideHost(c.shown);
        EXPECT_EQ(Time::timeScale(), c.scaleAfter);
        EXPECT_TRUE(log.Contains(c.line));
        // Read after the hook, so only the next frame can move the clock; at scale 0 it adds
        // nothing and the comparison is false, matching `shown`.
        const double before = Time::timeAsDouble();
        Engine::Frame(kFrame);
        EXPECT_EQ(Time::timeAsDouble() > before, c.shown) << "game time runs only while shown";
    }
}

TEST_F(SocialSdkManagerTest, TutorialEventsLogTheirOwnLines) {
    const struct {
        std::function<void(SocialSdkManager&)> call;
        const char* line;
    } cases[] = {
        {[](SocialSdkManager& s) { s.TutorialDoneEvent(); }, "SocialSdkManager.TutorialDoneEvent"},
        {[](SocialSdkManager& s) { s.TutorialDoneEvent(4); }, "SocialSdkManager.LevelDoneEvent"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        c.call(*sdk_);
        // Comparing the whole list also fails on an extra line, not just a missing one.
        EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
        EXPECT_EQ(Time::timeScale(), 1.0f) << c.line;
    }
}

}  // namespace
}  // namespace tt
