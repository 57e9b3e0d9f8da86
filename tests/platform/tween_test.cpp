/*
 * Checks tweens and delayed calls by running the engine in frames of 1/60 s and noting the exact
 * frame in which something ends. Most tests start a tween on a field of a Fader, which is also its
 * target, run a number of frames, and read the field or what the completion callback recorded.
 * Updates run before the tween phase within a frame, so a tween may start between frames, inside
 * an Update or inside another tween's callback, and the expected frame depends on which. Tests
 * that loop over cases reset the engine for each one, so the frame count starts again at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/tween/tweens.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Owner of the values the tweens write, as a canvas group or an image would be.
class Fader : public Component {
public:
    float alpha = 0.0f;
    Color color{};
    glm::vec2 anchored{0.0f};
};

// Runs its action in its first Update, so that a tween can be started inside a frame.
class RunInUpdate : public Component {
public:
    std::function<void()> action;
    void Update() override {
        if (!action) return;
        // The action is moved out and the member cleared before the call, so it runs once, and an
        // action that set a new one would not have it wiped afterwards. The explicit nullptr is
        // needed because a moved-from std::function is left in an unspecified state.
        auto a = std::move(action);
        action = nullptr;
        a();
    }
};

class TweenTest : public ProcessTest {
protected:
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    static Fader* NewFader(const char* name = "Fader") { return GameObject::CreateLive(name)->AddComponent<Fader>(); }
    // Runs `start` now (between frames) or in the Update of the next frame.
    static void StartNowOrInUpdate(bool inUpdate, std::function<void()> start) {
        // The two ways differ by a frame: a tween started between frames counts the whole next
        // frame, one started in an Update does not count the frame it starts in. Callers capture
        // locals by reference, so they must run the next frame before those go out of scope.
        if (!inUpdate) {
            start();
            return;
        }
        GameObject::CreateLive("starter")->AddComponent<RunInUpdate>()->action = std::move(start);
    }
};

// Turns the x axis and measures where it points. The result lies between -180 and 180, so 350
// degrees reads as -10; compare results with AngleDistance, not by subtraction.
float DegreesAboutZ(const glm::quat& q) {
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

// The distance the short way round, from 0 to 180. For 350 and 10 the difference is 340, which
// gives 20; for 350 and -10 it is 360, which fmod takes to 0.
float AngleDistance(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

TEST(EaseTest, MapsProgressAgainstHandValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375. InQuart is t^4, so 0.5 gives
    // 0.0625. InOutCubic is 4t^3 in the first half, 0.0625 at 0.25, and its mirror image in the
    // second, 0.9375 at 0.75. The last two cases show progress outside 0..1 being clamped.
    const Case cases[] = {
        {Ease::OutQuad, 0.0f, 0.0f},    {Ease::OutQuad, 0.25f, 0.4375f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 1.0f, 1.0f},    {Ease::InQuart, 0.0f, 0.0f},        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuart, 1.0f, 1.0f},    {Ease::InOutCubic, 0.0f, 0.0f},     {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.5f, 0.5f}, {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InOutCubic, 1.0f, 1.0f},
        {Ease::Linear, 0.5f, 0.5f},     {Ease::OutQuad, -1.0f, 0.0f},       {Ease::InQuart, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_FLOAT_EQ(EaseValue(c.ease, c.t), c.expected);
    }
}

TEST_F(TweenTest, EndsExactlyInTheFirstFrameItsDurationHasElapsed) {
    struct Case {
        const char* name;
        float duration;
        bool startInUpdate;  // otherwise between frames, before frame 1
        int endFrame;
    };
    // 0.2 s is 12 frames, or 13 when the start frame does not count; 0.21 s is 12.6 frames and so
    // ends in the 13th. The summed frame times may differ from the float duration in the last
    // bits, yet the end must not slip by a frame for that. A zero length started in an Update ends
    // in that same frame, because the tween phase is still to come.
    const Case cases[] = {
        {"zero", 0.0f, false, 1},
        {"zero, started inside a frame ends in that frame", 0.0f, true, 1},
        {"one frame", 1.0f / 60.0f, false, 1},
        {"one frame, the start frame is not counted", 1.0f / 60.0f, true, 2},
        {"whole frames", 0.2f, false, 12},
        {"whole frames from Update", 0.2f, true, 13},
        {"a part frame rounds up", 0.21f, false, 13},
        {"quarter second", 0.25f, false, 15},
        {"one second", 1.0f, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Fader* f = NewFader();
        // Every completion is stored with its frame, so a second one makes the vector longer and
        // fails the comparison.
        std::vector<int64_t> completedIn;
        StartNowOrInUpdate(c.startInUpdate, [&] {
            Tweens::Alpha(f, &f->alpha, 1.0f, c.duration).SetEase(Ease::Linear).OnComplete([&completedIn] {
                completedIn.push_back(Time::frameCount());
            });
        });
        // Runs three frames past the end to catch a tween that completes again or writes after its
        // end.
        for (int frame = 1; frame <= c.endFrame + 3; ++frame) {
            Frames(1);
            if (frame < c.endFrame) {
                ASSERT_TRUE(completedIn.empty()) << "completed early, in frame " << frame;
                ASSERT_LT(f->alpha, 1.0f) << "frame " << frame;
            }
        }
        EXPECT_EQ(completedIn, std::vector<int64_t>{c.endFrame});
        EXPECT_EQ(f->alpha, 1.0f) << "the end value is written exactly";
        EXPECT_EQ(Tweens::ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, FollowsItsEaseDefaultingToOutQuad) {
    struct Case {
        const char* name;
        bool setEase;
        Ease ease;
        float atQuarter;
    };
    // 15 frames of a one-second tween are a progress of 0.25. The field goes from 0 to 8, so the
    // default ease gives 8 * 0.4375 = 3.5 and in-quart 8 * 0.25^4 = 0.03125. In the default case
    // the ease field is not used.
    const Case cases[] = {
        {"default", false, Ease::Linear, 0.4375f},
        {"in-quart", true, Ease::InQuart, 0.00390625f},
        {"in-out-cubic", true, Ease::InOutCubic, 0.0625f},
        {"linear", true, Ease::Linear, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Fader* f = NewFader();
        const TweenHandle t = Tweens::Float(f, &f->alpha, 8.0f, 1.0f);
        if (c.setEase) t.SetEase(c.ease);
        Frames(15);
        EXPECT_NEAR(f->alpha, 8.0f * c.atQuarter, 1e-4f);
        Frames(45);
        EXPECT_EQ(f->alpha, 8.0f);
    }
}

TEST_F(TweenTest, CurveEaseSpansTheCurvesKeysAndEndsOnItsLastValue) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float atStart;
        float atHalf;
        float atEnd;
    };
    // The value is start + (target - start) * curve, here 10 + 10 * curve: 0.5, 1.5 and 1.0 give
    // 15, 25 and 20. The second curve ends on 0, so its tween finishes back at 10 and not at the
    // target of 20.
    const Case cases[] = {
        // Keys from time 2 to 4: progress 0..1 must map onto that span, not onto 0..1.
        {"overshoot", AnimationCurve({Keyframe{2, 0.5f, 0, 0}, Keyframe{3, 1.5f, 0, 0}, Keyframe{4, 1.0f, 0, 0}}),
         15.0f, 25.0f, 20.0f},
        {"there and back", AnimationCurve({Keyframe{0, 0, 0, 0}, Keyframe{0.5f, 1, 0, 0}, Keyframe{1, 0, 0, 0}}), 10.0f,
         20.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Fader* f = NewFader();
        f->alpha = 10.0f;
        bool completed = false;
        // Started from an Update so that the first tween phase runs at progress 0 and the curve's
        // first key can be seen. Started between frames, the tween would already be 1/60 s along
        // by then.
        StartNowOrInUpdate(true, [&] {
            Tweens::Float(f, &f->alpha, 20.0f, 1.0f).SetEase(c.curve).OnComplete([&completed] { completed = true; });
        });
        Frames(1);  // the start frame's tween phase: no time has elapsed yet
        EXPECT_NEAR(f->alpha, c.atStart, 1e-4f);
        Frames(30);
        EXPECT_NEAR(f->alpha, c.atHalf, 1e-3f);
        Frames(30);
        EXPECT_TRUE(completed);
        EXPECT_EQ(f->alpha, c.atEnd);
    }
}

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleAndRealTimeIgnoresIt) {
    struct Case {
        const char* name;
        bool delayedCall;  // otherwise a tween of the same length
        bool unscaled;
        float timeScale;
        int endFrame;  // 0: never
    };
    // All cases last 0.5 s, which is 30 frames of real time and 60 at half speed. With the time
    // scale at 0, game time stands still and endedIn keeps its initial 0.
    const Case cases[] = {
        {"game tween", false, false, 1.0f, 30},
        {"game tween, half speed", false, false, 0.5f, 60},
        {"game tween, frozen", false, false, 0.0f, 0},
        {"real tween, frozen", false, true, 0.0f, 30},
        {"real tween, half speed", false, true, 0.5f, 30},
        {"game call", true, false, 1.0f, 30},
        {"game call, half speed", true, false, 0.5f, 60},
        {"game call, frozen", true, false, 0.0f, 0},
        {"real call, frozen", true, true, 0.0f, 30},
        {"real call, half speed", true, true, 0.5f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Time::set_timeScale(c.timeScale);
        Fader* f = NewFader();
        int64_t endedIn = 0;
        auto note = [&endedIn] { endedIn = Time::frameCount(); };
        if (c.delayedCall) Tweens::DelayedCall(0.5f, note, c.unscaled, f);
        else Tweens::Float(f, &f->alpha, 1.0f, 0.5f).SetUpdate(c.unscaled).OnComplete(note);
        // Twice the longest expected time, so a tween that should be frozen gets every chance to
        // end.
        Frames(120);
        EXPECT_EQ(endedIn, c.endFrame);
        if (!c.delayedCall) {
            EXPECT_EQ(f->alpha, c.endFrame ? 1.0f : 0.0f);
        }
    }
}

TEST_F(TweenTest, KillEndsEveryTweenOfItsTargetOnlyAndCompletesThemWhenAsked) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "no completion");
        Engine::ResetForTesting();
        Fader* a = NewFader("A");
        Fader* b = NewFader("B");
        int aCompleted = 0, aCalled = 0, bCompleted = 0;
        // A has a tween and a delayed call, since Kill must find both through the target. B has
        // the same tween and shows that other targets are left alone.
        Tweens::Alpha(a, &a->alpha, 1.0f, 1.0f).OnComplete([&aCompleted] { ++aCompleted; });
        Tweens::DelayedCall(
            2.0f, [&aCalled] { ++aCalled; }, false, a);
        Tweens::Alpha(b, &b->alpha, 1.0f, 1.0f).OnComplete([&bCompleted] { ++bCompleted; });
        Frames(15);
        const float aBefore = a->alpha;

        // The result is the number of tweens ended, delayed calls included. With completion, the
        // end value is written and the callbacks run before Kill returns.
        EXPECT_EQ(Tweens::Kill(a, complete), 2);
        EXPECT_EQ(Tweens::ActiveCount(), 1u);
        EXPECT_EQ(a->alpha, complete ? 1.0f : aBefore);
        EXPECT_EQ(aCompleted, complete ? 1 : 0);
        EXPECT_EQ(aCalled, complete ? 1 : 0);

        // Set by hand to a value no tween aims for, so a single further write would show. The 150
        // frames are 2.5 s, longer than the delayed call's 2 s.
        a->alpha = 0.5f;
        Frames(150);
        EXPECT_EQ(a->alpha, 0.5f) << "a killed tween writes nothing more";
        EXPECT_EQ(aCompleted + aCalled, complete ? 2 : 0) << "nor completes again";
        EXPECT_EQ(b->alpha, 1.0f);
        EXPECT_EQ(bCompleted, 1);
    }
}

TEST_F(TweenTest, OwnerDestroyedMidTweenEndsItSilently) {
    enum class How { Immediately, AtEndOfFrame, ComponentOnly };
    struct Case {
        const char* name;
        How how;
    };
    const Case cases[] = {
        {"object destroyed now", How::Immediately},
        {"object destroyed at the end of the frame", How::AtEndOfFrame},
        {"component destroyed", How::ComponentOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Fader* f = NewFader();
        GameObject* go = f->gameObject();
        int callbacks = 0, updates = 0;
        auto count = [&callbacks] { ++callbacks; };
        Tweens::Alpha(f, &f->alpha, 1.0f, 1.0f).OnComplete(count);
        Tweens::Colour(f, &f->color, Color{1, 1, 1, 1}, 1.0f).OnComplete(count);
        Tweens::Value(
            0.0f, 1.0f, 1.0f, [&updates](float) { ++updates; }, f)
            .OnComplete(count);
        // On real time and due in frame 30, 20 frames after the destruction, so a call that
        // outlived its owner would still be counted.
        Tweens::DelayedCall(0.5f, count, true, f);
        // The target of this one is the Transform. When only the Fader is destroyed, the object
        // and its Transform live on and the tween would rightly complete, so it is left out there.
        if (c.how != How::ComponentOnly) Tweens::Position(go->transform(), glm::vec3(5, 0, 0), 1.0f).OnComplete(count);
        Frames(10);
        // One update per frame shows that the tweens were really running before the owner went.
        ASSERT_EQ(updates, 10);

        switch (c.how) {
            case How::Immediately: GameObject::DestroyImmediate(go); break;
            case How::AtEndOfFrame: GameObject::Destroy(go); break;
            case How::ComponentOnly: GameObject::DestroyImmediate(f); break;
        }
        const int updatesAtDestroy = updates;
        Frames(1);
        EXPECT_LE(updates, updatesAtDestroy + 1) << "a deferred destruction leaves the object for one more frame";
        const int updatesAfterFrame = updates;
        // Longer than the one second the tweens had, so a survivor would have reached its
        // completion.
        Frames(100);
        EXPECT_EQ(updates, updatesAfterFrame);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(Tweens::ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
    struct Case {
        const char* name;
        bool local;
        float from, to, middle;  // degrees about z
    };
    // Each turn spans 20 degrees the short way, so no point of it is more than 10 degrees from the
    // middle. The long way would pass through the opposite side, 180 degrees off.
    const Case cases[] = {
        {"world, across zero upwards", false, 350.0f, 10.0f, 0.0f},
        {"local, across zero downwards", true, 10.0f, 350.0f, 0.0f},
        {"world, across a half turn", false, 170.0f, 190.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        // A turned parent tells world and local rotation apart.
        GameObject* parent = GameObject::CreateLive("parent");
        // With the parent at 90 degrees, local and world angles of the child differ by 90, so a
        // tween working in the wrong space misses the middle by far.
        parent->transform()->set_rotation(AboutZ(90.0f));
        GameObject* child = GameObject::Create("child");
        Engine::MakeLive(child, parent->transform());
        Transform* t = child->transform();
        auto angle = [&] { return DegreesAboutZ(c.local ? t->localRotation() : t->rotation()); };
        if (c.local) {
            t->set_localRotation(AboutZ(c.from));
            Tweens::LocalRotation(t, AboutZ(c.to), 1.0f).SetEase(Ease::Linear);
        } else {
            t->set_rotation(AboutZ(c.from));
            Tweens::Rotation(t, AboutZ(c.to), 1.0f).SetEase(Ease::Linear);
        }
        for (int frame = 1; frame <= 60; ++frame) {
            Frames(1);
            // Checked in every frame, because a turn the wrong way round would still start and end
            // at the right angles.
            ASSERT_LE(AngleDistance(angle(), c.middle), 10.0f + 1e-3f) << "frame " << frame;
            if (frame == 30) {
                EXPECT_NEAR(AngleDistance(angle(), c.middle), 0.0f, 1e-3f);
            }
        }
        EXPECT_NEAR(AngleDistance(angle(), c.to), 0.0f, 1e-3f);
    }
}

TEST_F(TweenTest, EveryValueKindPassesItsMiddleAndLandsOnItsEnd) {
    struct Probe {
        Fader* fader;
        Transform* moved;  // at the origin of a parent at (1, 0, 0)
        // Written by the callback of the "value" case, the one kind that hands its value to a
        // function and not to a field or a transform.
        float lastValue;
    };
    struct Case {
        const char* name;
        std::function<TweenHandle(Probe&)> start;
        std::function<glm::vec4(const Probe&)> read;
        glm::vec4 middle, end;
    };
    // The parent stands at x = 1, so the world target (5, 2, 0) is (4, 2, 0) in local terms and
    // the middle is (2, 1, 0); the same numbers as a local target end at 5 and pass 2.5. The value
    // tween runs from -1 to 3, which puts its middle at 1.
    const Case cases[] = {
        {"float",
         [](Probe& p) { return Tweens::Float(p.fader, &p.fader->alpha, 4.0f, 1.0f); },
         [](const Probe& p) { return glm::vec4(p.fader->alpha, 0, 0, 0); },
         {2, 0, 0, 0},
         {4, 0, 0, 0}},
        {"colour",
         [](Probe& p) {
             return Tweens::Colour(p.fader, &p.fader->color, Color{1.0f, 0.5f, 0.25f, 1.0f}, 1.0f);
         },
         [](const Probe& p) {
             return glm::vec4(p.fader->color.r, p.fader->color.g, p.fader->color.b, p.fader->color.a);
         },
         {0.5f, 0.25f, 0.125f, 0.5f},
         {1.0f, 0.5f, 0.25f, 1.0f}},
        {"anchored position",
         [](Probe& p) {
             return Tweens::AnchoredPosition(p.fader, &p.fader->anchored, {-40, 80}, 1.0f);
         },
         [](const Probe& p) { return glm::vec4(p.fader->anchored, 0, 0); },
         {-20, 40, 0, 0},
         {-40, 80, 0, 0}},
        {"world position",
         [](Probe& p) {
             return Tweens::Position(p.moved, {5, 2, 0}, 1.0f);
         },
         [](const Probe& p) { return glm::vec4(p.moved->localPosition(), 0); },
         {2, 1, 0, 0},
         {4, 2, 0, 0}},
        {"local position",
         [](Probe& p) {
             return Tweens::LocalPosition(p.moved, {5, 2, 0}, 1.0f);
         },
         [](const Probe& p) { return glm::vec4(p.moved->localPosition(), 0); },
         {2.5f, 1, 0, 0},
         {5, 2, 0, 0}},
        {"value",
         [](Probe& p) {
             return Tweens::Value(
                 -1.0f, 3.0f, 1.0f, [&p](float v) { p.lastValue = v; }, p.fader);
         },
         [](const Probe& p) { return glm::vec4(p.lastValue, 0, 0, 0); },
         {1, 0, 0, 0},
         {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        GameObject* parent = GameObject::CreateLive("parent");
        parent->transform()->set_position({1, 0, 0});
        GameObject* child = GameObject::Create("child");
        Engine::MakeLive(child, parent->transform());
        child->transform()->set_localPosition({0, 0, 0});
        // The "value" case captures the probe by reference, so it has to outlive the tween. It
        // does: the 60 frames below finish the tween inside this scope.
        Probe probe{NewFader(), child->transform(), 0.0f};
        c.start(probe).SetEase(Ease::Linear);
        Frames(30);
        const glm::vec4 middle = c.read(probe);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(middle[k], c.middle[k], 1e-4f) << "component " << k;
        Frames(30);
        // The end is compared exactly, unlike the middle, as the last step must write the target
        // itself and not an interpolated value close to it.
        EXPECT_EQ(c.read(probe), c.end);
    }
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusesItsRecord) {
    Fader* a = NewFader("A");
    Fader* b = NewFader("B");
    const TweenHandle first = Tweens::Alpha(a, &a->alpha, 1.0f, 0.1f);
    // 0.1 s is 6 frames, so the first tween has just ended and its record is free for the next
    // start.
    Frames(6);
    ASSERT_FALSE(first.IsActive());
    int bCompleted = 0;
    const TweenHandle second = Tweens::Alpha(b, &b->alpha, 1.0f, 1.0f).OnComplete([&bCompleted] { ++bCompleted; });
    ASSERT_EQ(second.index(), first.index()) << "the record is reused, which this test relies on";

    // These calls must do nothing. If the index alone were trusted, they would end B's tween or
    // replace its ease and its completion.
    first.Kill(true);
    first.SetEase(Ease::InQuart).OnComplete([] { FAIL() << "stale completion"; });
    EXPECT_TRUE(second.IsActive());
    Frames(30);
    // Halfway, OutQuad gives 1 - 0.25 = 0.75, where the in-quart ease set through the stale handle
    // would give 0.0625.
    EXPECT_NEAR(b->alpha, 0.75f, 1e-4f) << "still its own default ease";
    Frames(30);
    EXPECT_EQ(bCompleted, 1);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheTweenPhase) {
    // A flying coin: up over 0.3 s, then on to the counter over 0.5 s, then counted.
    Fader* coin = NewFader("coin");
    Fader* other = NewFader("other");
    std::vector<std::string> log;
    auto at = [&log](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(Time::frameCount())); };
    Tweens::AnchoredPosition(coin, &coin->anchored, {0, 50}, 0.3f).OnComplete([&] {
        at("up");
        // Both tweens are due in frame 18, and the coin's completes first because it was started
        // first. The other must not complete although its time is up in the phase now running.
        Tweens::Kill(other);  // would complete later in this same phase
        Tweens::AnchoredPosition(coin, &coin->anchored, {300, 900}, 0.5f).SetEase(Ease::InQuart).OnComplete([&] {
            at("landed");
            // Zero length, started inside the phase: the next phase, so that chains of them
            // cannot hold the frame.
            Tweens::DelayedCall(0.0f, [&] { at("counted"); });
        });
    });
    Tweens::Alpha(other, &other->alpha, 1.0f, 0.3f).OnComplete([&] { at("other"); });
    Frames(60);
    // 0.3 s ends in frame 18. The second leg starts inside that phase and counts from the next
    // frame, so its 30 frames end in 48. The zero-length call waits for the phase of 49.
    EXPECT_EQ(log, (std::vector<std::string>{"up@18", "landed@48", "counted@49"}));
    EXPECT_EQ(coin->anchored, glm::vec2(300, 900));
}

TEST_F(TweenTest, KillWithCompletionKeepsWhatTheCompletionStarts) {
    Fader* coin = NewFader("coin");
    bool landed = false;
    Tweens::AnchoredPosition(coin, &coin->anchored, {0, 50}, 0.3f).OnComplete([&] {
        Tweens::AnchoredPosition(coin, &coin->anchored, {300, 900}, 0.5f).OnComplete([&landed] { landed = true; });
    });
    Frames(5);
    // The completion starts a second tween on the same target while Kill is still at work. That
    // one is neither counted nor killed; otherwise a chain would be cut at its first link, or run
    // to its end in one go.
    EXPECT_EQ(Tweens::Kill(coin, true), 1);
    // The second leg starts from here and has not had a tween phase yet, so the end value of the
    // first still stands.
    EXPECT_EQ(coin->anchored, glm::vec2(0, 50));
    EXPECT_EQ(Tweens::ActiveCount(), 1u) << "the second leg runs on";
    Frames(30);
    EXPECT_TRUE(landed);
}

TEST_F(TweenTest, TweensEndingInOnePhaseCompleteInStartOrder) {
    Fader* f = NewFader();
    std::string order;
    float sinkX = 0, sinkY = 0, sinkZ = 0;
    // Z and Y both end in frame 12, Y because its delay of 0.1 s comes before its 0.1 s of length,
    // and Z was started first. X ends alone in frame 6 although it was started last, so the order
    // is XZY. The sinks are plain locals; f serves only as the target.
    Tweens::Float(f, &sinkZ, 1.0f, 0.2f).OnComplete([&order] { order += "Z"; });
    Tweens::Float(f, &sinkY, 1.0f, 0.1f).SetDelay(0.1f).OnComplete([&order] { order += "Y"; });
    Tweens::Float(f, &sinkX, 1.0f, 0.1f).OnComplete([&order] { order += "X"; });
    Frames(12);
    EXPECT_EQ(order, "XZY");
}

TEST_F(TweenTest, DelayedCallFiresOnceWhenItsDelayHasElapsed) {
    struct Case {
        const char* name;
        float delay;
        int fireFrame;
    };
    // 0.51 s is 30.6 frames, so the call waits for frame 31. It never fires early.
    const Case cases[] = {
        {"zero: the next tween phase", 0.0f, 1}, {"whole frames", 0.5f, 30}, {"part frame", 0.51f, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        std::vector<int64_t> fired;
        Tweens::DelayedCall(c.delay, [&fired] { fired.push_back(Time::frameCount()); });
        // The 30 extra frames would reveal a call that fires again.
        Frames(c.fireFrame + 30);
        EXPECT_EQ(fired, std::vector<int64_t>{c.fireFrame});
    }
}

#if defined(__GLIBC__)
// Adds the bytes in use in the ordinary heap to those in blocks mapped separately, since malloc
// serves large requests by mapping and growth of a big pool would otherwise go unnoticed.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
#endif

TEST_F(TweenTest, StartsAllocateNothingOnceThePoolIsWarm) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "heap statistics need glibc";
#else
    constexpr int kCount = 3000;
    std::vector<Fader*> owners;
    for (int i = 0; i < kCount; ++i) owners.push_back(NewFader());
    // Built once, before any measurement. Each start then takes it through SetEase, and that must
    // not allocate either.
    const AnimationCurve curve({Keyframe{0, 0, 0, 0}, Keyframe{0.5f, 1.2f, 0, 0}, Keyframe{1, 1, 0, 0}});
    int done = 0;
    auto startAll = [&] {
        for (Fader* f : owners) {
            // The lambdas capture at most two pointers by value. A larger capture might need heap
            // space of its own and blur what is measured here.
            int* counter = &done;
            Tweens::Alpha(f, &f->alpha, 1.0f, 0.1f).SetEase(curve).OnComplete([counter, f] {
                *counter += f != nullptr;
            });
            Tweens::Value(
                0.0f, 1.0f, 0.1f, [f](float v) { f->anchored.x = v; }, f);
            Tweens::DelayedCall(
                0.05f, [counter] { ++*counter; }, true, f);
        }
    };
    // The warm-up round grows the pool to its full size. The longest tween takes 6 frames, so all
    // have ended after 10 and their records are free again. Only two of the three per owner add to
    // the counter, as the value tween has no completion.
    startAll();
    Frames(10);
    ASSERT_EQ(done, 2 * kCount);
    const size_t capacity = Tweens::PoolCapacity();

    // Nothing but the starts may stand between the two readings; even a failing EXPECT there could
    // allocate. The readings are compared only after both are taken.
    const size_t before = HeapInUse();
    startAll();
    const size_t after = HeapInUse();
    EXPECT_EQ(after, before);
    EXPECT_EQ(Tweens::ActiveCount(), static_cast<size_t>(3 * kCount));
    Frames(10);
    // The counter runs on from the first round, so two more for each owner make four.
    EXPECT_EQ(done, 4 * kCount);
    EXPECT_EQ(Tweens::PoolCapacity(), capacity);
#endif
}

}  // namespace
}  // namespace tt
