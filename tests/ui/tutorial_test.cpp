/*
 * Steps the engine at a fixed 60 frames a second and checks the tutorial's demonstration hand and
 * a second hand that follows the pointer. For the tutorial, MakeScene builds a small level with
 * two towers, a spawner and the overlay; a test then broadcasts a game state, adds a soldier or
 * moves the hand itself, runs frames, and reads the hand, the text and the wave count. A loop that
 * needs a fresh scene resets the engine and calls MakeScene again. The pointer hand has its own
 * fixture without camera or level and is driven by injected input events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "core/configuration.h"
#include "core/game_state.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/input/input.h"
#include "platform/path/path_component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/process.h"
#include "towers/tower.h"
#include "ui/tutorial_manager.h"
#include "ui/ua_hand.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kNear = 0.5f;  // canvas units: how close two hand positions must be to count as equal

// The z turn of a rotation about z only, in degrees.
float ZDegrees(glm::quat q) { return glm::degrees(2.0f * std::atan2(q.z, q.w)); }

// Runs whole frames and rounds a part frame up: 0.1 s is 6 frames, 0.04 s is 3. The small margin
// keeps rounding in the running sum from adding a frame; a zero or negative duration runs none.
void Frames(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) Engine::Frame(kFrame);
}

// A camera on the -z side looking at the towers, the castle tower left of the view centre and
// the first tower right of it, a spawner whose one wave waits long before its first enemy (so a
// started wave shows as one wave in progress), and the tutorial overlay built under the level.
class TutorialTest : public ProcessTest {
protected:
    void SetUp() override {
        Templates::Register("TutorialTestEnemy", [] {
            GameObject* go = GameObject::Create("TutorialTestEnemy");
            go->AddComponent<EnemyUnit>();
            return go;
        });
    }

    // With liveRoot true the level is live before the overlay is built under it, otherwise both go
    // live together at the end. The overlay must work in either order.
    void MakeScene(bool startVisible = false, glm::vec2 posOffset = {0.0f, 0.0f}, bool liveRoot = true) {
        GameObject* cam = GameObject::CreateLive("MainCamera");
        cam->tag = Camera::kMainCameraTag;
        cam->transform()->set_position({0.0f, 0.0f, -10.0f});
        camera_ = cam->AddComponent<Camera>();

        GameObject* root = GameObject::Create("TutorialLevel");
        // The towers stand on either side of the camera's axis, so the castle's screen x is
        // smaller than the first tower's, and the drag checks depend on that.
        castleTower_ = MakeTower(root, "CastleTower", {-3.0f, 0.0f, 0.0f});
        firstTower_ = MakeTower(root, "FirstTower", {3.0f, 1.0f, 0.0f});
        GameObject* spawnerGo = GameObject::Create("EnemySpawner");
        spawnerGo->transform()->SetParent(root->transform());
        GameObject* spawnPoint = GameObject::Create("SpawnPoint");
        spawnPoint->transform()->SetParent(spawnerGo->transform());
        GameObject* pathGo = GameObject::Create("EnemyPath");
        pathGo->transform()->SetParent(spawnerGo->transform());
        auto* path = pathGo->AddComponent<BezierPathComponent>();
        path->SetAnchors({{0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 0.0f}});
        // The spawner stays disabled: it then ignores the state changes and only the tutorial
        // can start its waves.
        spawner_ = spawnerGo->AddComponent<EnemySpawner>();
        spawner_->set_enabled(false);
        spawner_->EnemySpawnPoint = spawnPoint->transform();
        auto wave = std::make_shared<EnemyWaveSO>();
        wave->EnemyPrefab = "TutorialTestEnemy";
        wave->NumberOfEnemies = 3;
        // Far longer than any test here runs, so a started wave stays in its delay and keeps
        // counting as in progress.
        wave->WaveDelay = 1000.0f;
        spawner_->AllWaves.push_back({wave, path});

        if (liveRoot) Engine::MakeLive(root);
        GameObject* overlay = BuildTutorialOverlay(root->transform(), castleTower_, firstTower_, spawner_);
        tutorial_ = overlay->GetComponent<TutorialManager>();
        tutorial_->startVisible = startVisible;
        tutorial_->posOffset = posOffset;
        if (!liveRoot) Engine::MakeLive(root);
        Engine::Frame(kFrame);  // first frame: the hand takes its resting tilt and visibility
    }

    static Tower* MakeTower(GameObject* root, const char* name, glm::vec3 position) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root->transform());
        go->transform()->set_position(position);
        return go->AddComponent<Tower>();
    }

    static void Broadcast(GameState newState, GameState oldState) {
        Messenger<GameState, GameState>::Broadcast(Message::PostGameStateChange, newState, oldState);
    }
    // Turns a screen point into a position relative to the centre, plus the offset. At 1080 by
    // 1920 with offset (10, 40), a tower seen at (700, 900) gives (170, -20).
    glm::vec2 Target(const Tower* tower) const {
        const glm::vec3 s = camera_->WorldToScreenPoint(tower->transform()->position());
        return glm::vec2(s.x, s.y) - glm::vec2(Screen::width, Screen::height) * 0.5f + tutorial_->posOffset;
    }
    glm::vec2 Hand() const { return tutorial_->handPositionHolder->anchoredPosition; }
    float HandAlpha() const { return tutorial_->handHolderCanvasGroup->alpha; }
    float Tilt() const { return ZDegrees(tutorial_->handRotationHolder->transform()->localRotation()); }
    Color TextColour() const { return tutorial_->TutorialTMP->color; }
    // Waves started so far: the spawner's one long-delayed wave each time it is started.
    int WavesStarted() const { return spawner_->SpawningInProgressCount(); }

    // Pointers to objects of the current scene, set by MakeScene; after an engine reset they must
    // be set again before use.
    Camera* camera_ = nullptr;
    Tower* castleTower_ = nullptr;
    Tower* firstTower_ = nullptr;
    EnemySpawner* spawner_ = nullptr;
    TutorialManager* tutorial_ = nullptr;
};

bool Near(glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < kNear; }

TEST_F(TutorialTest, OverlayIsBuiltUnderTheLevelAndWired) {
    for (bool liveRoot : {true, false}) {
        SCOPED_TRACE(liveRoot);
        Engine::ResetForTesting();
        MakeScene(false, {0.0f, 0.0f}, liveRoot);
        GameObject* go = tutorial_->gameObject();
        EXPECT_EQ(go->transform()->parent()->gameObject()->name, "TutorialLevel");
        EXPECT_TRUE(go->isLive());
        EXPECT_EQ(tutorial_->CastleTower.get(), castleTower_);
        EXPECT_EQ(tutorial_->FirstTower.get(), firstTower_);
        EXPECT_EQ(tutorial_->EnemySpawner.get(), spawner_);
        ASSERT_TRUE(tutorial_->TutorialTMP);
        EXPECT_EQ(tutorial_->TutorialTMP->text, "Drag from your castle to a tower");
        EXPECT_EQ(TextColour(), (Color{1.0f, 1.0f, 1.0f, 0.0f}));
        EXPECT_NE(tutorial_->TutorialTMP->GetComponentInParent<Canvas>(), nullptr);
        EXPECT_GT(tutorial_->TutorialTMP->GetComponent<RectTransform>()->anchoredPosition.y, 0.0f)
            << "the instruction sits in the upper half";
        ASSERT_TRUE(tutorial_->handRotationHolder && tutorial_->handPositionHolder);
        // The tilt turns a child of the moving holder, so turning the hand leaves its anchored
        // position alone.
        EXPECT_EQ(tutorial_->handRotationHolder->transform()->parent(), tutorial_->handPositionHolder->transform());
        const Image* hand = tutorial_->handRotationHolder->GetComponent<Image>();
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->sprite, "hand");
        // Both the group and the image must let touches pass, because the hand is shown over the
        // towers the player has to drag between.
        EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(hand->gameObject())) << "the hand must not take the drag";
        EXPECT_FALSE(hand->raycastTarget);
    }
}

TEST_F(TutorialTest, FirstFrameTakesRestingTiltAndStartVisibility) {
    const struct {
        bool startVisible;
        float alpha;
    } cases[] = {{true, 1.0f}, {false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startVisible);
        Engine::ResetForTesting();
        MakeScene(c.startVisible);
        EXPECT_EQ(tutorial_->IsHandVisible(), c.startVisible);
        EXPECT_FLOAT_EQ(HandAlpha(), c.alpha);
        EXPECT_NEAR(Tilt(), -5.0f, 1e-3f);
        EXPECT_EQ(tutorial_->halfScreenSize, glm::vec2(540.0f, 960.0f));
        // Nothing happens before play.
        Frames(1.0);
        EXPECT_FLOAT_EQ(HandAlpha(), c.alpha);
        EXPECT_EQ(Hand(), glm::vec2(0.0f));
    }
}

TEST_F(TutorialTest, MoveHandMapsWorldPointToCentreRelativePosition) {
    MakeScene(true, {20.0f, -30.0f});
    // A point on the camera's axis lies at the screen centre: only the offset remains.
    tutorial_->MoveHandToWorldPosition({0.0f, 0.0f, 5.0f}, 0.0f, Ease::InOutCubic);
    EXPECT_TRUE(Near(Hand(), {20.0f, -30.0f}));
    const struct {
        glm::vec3 world;
        float xSign, ySign;
    } cases[] = {
        {{2.0f, 0.0f, 0.0f}, 1.0f, 0.0f}, {{-2.0f, 3.0f, 0.0f}, -1.0f, 1.0f}, {{0.0f, -4.0f, 2.0f}, 0.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world.x + 10.0f * c.world.y);
        const glm::vec3 s = camera_->WorldToScreenPoint(c.world);
        const glm::vec2 expected{s.x - 540.0f + 20.0f, s.y - 960.0f - 30.0f};
        // A time of zero or less must place the hand within the call itself, which is why no frame
        // runs before the check.
        for (float time : {0.0f, -1.0f}) {
            tutorial_->MoveHandToWorldPosition(c.world, time, Ease::InOutCubic);
            EXPECT_TRUE(Near(Hand(), expected)) << "placed at once with time " << time;
            tutorial_->handPositionHolder->anchoredPosition = glm::vec2(0.0f);
        }
        const glm::vec2 rel = expected - glm::vec2(20.0f, -30.0f);
        // Reduces each axis to its sign, with anything within half a unit of zero counted as 0.
        // The point (0, -4, 2) lies straight below the camera's axis, so it must give 0 and -1.
        EXPECT_EQ(rel.x > kNear ? 1.0f : rel.x < -kNear ? -1.0f : 0.0f, c.xSign);
        EXPECT_EQ(rel.y > kNear ? 1.0f : rel.y < -kNear ? -1.0f : 0.0f, c.ySign);
        // With a time the hand travels there by a tween.
        tutorial_->MoveHandToWorldPosition(c.world, 0.5f, Ease::InOutCubic);
        // The tween moves the hand only as frames run, so directly after the call it is still at
        // the centre. After 0.25 s it is on its way, and after 0.55 s the 0.5 s trip is over.
        EXPECT_EQ(Hand(), glm::vec2(0.0f));
        Frames(0.25);
        EXPECT_FALSE(Near(Hand(), expected));
        Frames(0.3);
        EXPECT_TRUE(Near(Hand(), expected));
        tutorial_->handPositionHolder->anchoredPosition = glm::vec2(0.0f);
    }
}

TEST_F(TutorialTest, HandLandsOverTheTowerAtEveryWindowSize) {
    // The last size is narrower for its height than the others, 9:20 against 9:16, so a mapping
    // that suits only one shape would show up.
    for (const glm::ivec2 size : {glm::ivec2(1080, 1920), glm::ivec2(540, 960), glm::ivec2(720, 1600)}) {
        SCOPED_TRACE(size.x);
        Engine::ResetForTesting();
        Screen::SetSize(size.x, size.y);
        MakeScene(true, {20.0f, -30.0f});
        tutorial_->MoveHandToWorldPosition({2.0f, 1.0f, 0.0f}, 0.0f, Ease::InOutCubic);
        const glm::vec3 s = camera_->WorldToScreenPoint({2.0f, 1.0f, 0.0f});
        // Compared in screen pixels, since a canvas unit need not be one pixel at every size. The
        // offset is expected as 20 and -30 pixels whatever the window size.
        EXPECT_TRUE(Near(tutorial_->handPositionHolder->screenPosition(), glm::vec2(s.x + 20.0f, s.y - 30.0f)))
            << "the hand is off the point it shows";
    }
}

TEST_F(TutorialTest, DemonstrationCycleTiming) {
    MakeScene(false, {10.0f, 40.0f});
    Broadcast(GameState::PreGameplay, GameState::Menu);
    Frames(0.5);
    EXPECT_FALSE(tutorial_->IsHandVisible()) << "only Gameplay starts the demonstration";
    Broadcast(GameState::Gameplay, GameState::PreGameplay);
    const glm::vec2 castle = Target(castleTower_);
    const glm::vec2 first = Target(firstTower_);
    enum class At { Castle, Between, First };
    // In and Out both mean a partial alpha; they differ in the visibility flag, which turns when a
    // fade begins and not when it ends.
    enum class Fade { In, Shown, Out, Hidden };
    // Moments inside each step of the cycle (3.2 s), counted from entering Gameplay.
    const struct {
        // Times past 3.2 s fall in later cycles: 4.8 is 1.6 s into the second and 9.5 is 3.1 s
        // into the third, the same moments as the drag and hide rows.
        double time;
        const char* step;
        At at;
        Fade fade;
        // Bounds on the tilt in degrees: a narrow band at -5 for the resting hand or at 15 for the
        // pressed one, a wide one while it turns between them.
        float tiltLow, tiltHigh;
    } cases[] = {
        {0.1, "show", At::Castle, Fade::In, -5.1f, -4.9f},
        {0.4, "press", At::Castle, Fade::Shown, -4.9f, 14.9f},
        {1.6, "drag", At::Between, Fade::Shown, 14.9f, 15.1f},
        {2.8, "lift", At::First, Fade::Shown, -4.9f, 14.9f},
        {3.1, "hide", At::First, Fade::Out, -5.1f, -4.9f},
        {3.3, "second show", At::Castle, Fade::In, -5.1f, -4.9f},
        {4.8, "second drag", At::Between, Fade::Shown, 14.9f, 15.1f},
        {6.5, "third show", At::Castle, Fade::In, -5.1f, -4.9f},
        {9.5, "third hide", At::First, Fade::Out, -5.1f, -4.9f},
    };
    double now = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Only the time since the previous row is run, so the rows must stay in ascending order; a
        // smaller time would run no frames.
        Frames(c.time - now);
        now = c.time;
        switch (c.at) {
            case At::Castle: EXPECT_TRUE(Near(Hand(), castle)); break;
            case At::First: EXPECT_TRUE(Near(Hand(), first)); break;
            case At::Between:
                EXPECT_GT(Hand().x, castle.x + 1.0f);
                EXPECT_LT(Hand().x, first.x - 1.0f);
                break;
        }
        switch (c.fade) {
            case Fade::In:
                EXPECT_TRUE(tutorial_->IsHandVisible());
                EXPECT_GT(HandAlpha(), 0.0f);
                EXPECT_LT(HandAlpha(), 1.0f);
                break;
            case Fade::Shown:
                EXPECT_TRUE(tutorial_->IsHandVisible());
                EXPECT_FLOAT_EQ(HandAlpha(), 1.0f);
                break;
            case Fade::Out:
                EXPECT_FALSE(tutorial_->IsHandVisible());
                EXPECT_GT(HandAlpha(), 0.0f);
                EXPECT_LT(HandAlpha(), 1.0f);
                break;
            case Fade::Hidden: EXPECT_FLOAT_EQ(HandAlpha(), 0.0f); break;
        }
        EXPECT_GE(Tilt(), c.tiltLow);
        EXPECT_LE(Tilt(), c.tiltHigh);
    }
    EXPECT_EQ(TextColour(), (Color{1.0f, 1.0f, 1.0f, 1.0f})) << "the text faded in over the first second";
    EXPECT_EQ(WavesStarted(), 0) << "an empty first tower releases nothing";
}

// The first soldier in the first tower releases the wave once, in whichever state and step it
// arrives; the text and the hand fade out over 0.2 s and the demonstration ends at its loop head.
TEST_F(TutorialTest, FirstSoldierReleasesTheWaveOnceAndEndsTheDemonstration) {
    const struct {
        const char* name;
        bool enterGameplay;
        double arriveAfter;  // seconds after entering Gameplay (or after the first frame)
        // What IsHandVisible gives just before the soldier arrives. At 3.1 s the hand is fading
        // out and counts as hidden; at 3.25 s the second cycle, begun at 3.2 s, is showing it
        // again.
        bool handShownAtRelease;
    } cases[] = {
        {"in the menu", false, 0.5, false},
        {"while the hand shows", true, 0.1, true},
        {"mid drag", true, 1.0, true},
        {"while the hand hides", true, 3.1, false},
        {"between cycles' hide and show", true, 3.25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        MakeScene();
        if (c.enterGameplay) Broadcast(GameState::Gameplay, GameState::PreGameplay);
        Frames(c.arriveAfter);
        EXPECT_EQ(tutorial_->IsHandVisible(), c.handShownAtRelease);
        ASSERT_FALSE(tutorial_->WaveReleased());
        firstTower_->AddUnit();
        // One frame is enough for the new soldier to be noticed, the wave to start and the
        // visibility flag to drop; the fades then get 0.25 s to finish.
        Engine::Frame(kFrame);
        EXPECT_TRUE(tutorial_->WaveReleased());
        EXPECT_EQ(WavesStarted(), 1);
        EXPECT_EQ(spawner_->CurrentWave(), 0);
        EXPECT_FALSE(tutorial_->IsHandVisible());
        Frames(0.25);
        // The text fades to all zeros, not just to zero alpha, so its colour channels end at 0 as
        // well.
        EXPECT_EQ(TextColour(), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
        EXPECT_FLOAT_EQ(HandAlpha(), 0.0f);

        // More soldiers, later states and later cycles start nothing more and never show the hand.
        firstTower_->AddUnit();
        Broadcast(GameState::PostGameplay, GameState::Gameplay);
        // Four seconds outlast a full 3.2 s cycle, so a demonstration that went on looping would
        // show the hand again. Sampling every 0.1 s catches a brief appearance that a single look
        // at the end could miss.
        for (int i = 0; i < 40; ++i) {
            Frames(0.1);
            ASSERT_FLOAT_EQ(HandAlpha(), 0.0f) << "at " << 0.1 * (i + 1) << " s after the release";
        }
        EXPECT_EQ(WavesStarted(), 1);
        // The cycle in progress plays to its end at the first tower; no new one places the hand.
        EXPECT_TRUE(Near(Hand(), c.enterGameplay ? Target(firstTower_) : glm::vec2(0.0f)));
    }
}

TEST_F(TutorialTest, ReleaseWithoutSpawnerStillEndsTheDemonstration) {
    MakeScene();
    // Clears only the tutorial's reference; the fixture still holds the spawner, so its count can
    // be read and must stay at 0.
    tutorial_->EnemySpawner = nullptr;
    Broadcast(GameState::Gameplay, GameState::PreGameplay);
    firstTower_->AddUnit();
    Engine::Frame(kFrame);
    EXPECT_TRUE(tutorial_->WaveReleased());
    EXPECT_EQ(WavesStarted(), 0);
}

TEST_F(TutorialTest, ShowAndHideHandFadesOnlyOnChange) {
    MakeScene(false);
    // From hidden, the steps ask for hidden, shown, shown and hidden, so each kind of request
    // comes once as a change and once as a repeat.
    const struct {
        bool visible;
        float alphaAfter;
    } steps[] = {{false, 0.0f}, {true, 1.0f}, {true, 1.0f}, {false, 0.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.visible);
        const float before = HandAlpha();
        tutorial_->ShowAndHideHand(s.visible);
        EXPECT_EQ(tutorial_->IsHandVisible(), s.visible) << "the state changes at once";
        Frames(0.1);
        // Halfway through the 0.2 s fade a real change must show a partial alpha. A repeated
        // request starts from its final alpha, so there is no midpoint to check.
        if (before != s.alphaAfter) {
            EXPECT_GT(HandAlpha(), 0.0f);
            EXPECT_LT(HandAlpha(), 1.0f);
        }
        Frames(0.15);
        EXPECT_FLOAT_EQ(HandAlpha(), s.alphaAfter);
    }
}

// A pointer-following hand: position relative to the screen centre plus offset, tilt while
// pressed, and a key that toggles it.
class HandCursorTest : public ProcessTest {
protected:
    // The holders, the offset and the key are all set before the canvas goes live, so the hand
    // never runs a frame with them missing.
    void SetUp() override {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* position = GameObject::Create("HandPositionHolder");
        position->transform()->SetParent(canvas->transform(), false);
        GameObject* rotation = GameObject::Create("HandRotationHolder");
        rotation->transform()->SetParent(position->transform(), false);
        hand_ = canvas->AddComponent<UA_Hand>();
        hand_->handPositionHolder = position->AddComponent<RectTransform>();
        hand_->handRotationHolder = rotation->AddComponent<RectTransform>();
        hand_->handHolderCanvasGroup = position->AddComponent<CanvasGroup>();
        hand_->posOffset = {15.0f, -25.0f};
        hand_->showHideKey = KeyCode::F2;
        Engine::MakeLive(canvas);
    }
    float Tilt() const { return ZDegrees(hand_->handRotationHolder->transform()->localRotation()); }

    UA_Hand* hand_ = nullptr;
};

TEST_F(HandCursorTest, FollowsPointerTiltsWhilePressedAndTogglesByKey) {
    Engine::Frame(kFrame);
    EXPECT_FALSE(hand_->IsHandVisible());
    EXPECT_FLOAT_EQ(hand_->handHolderCanvasGroup->alpha, 0.0f);
    EXPECT_NEAR(Tilt(), -5.0f, 1e-3f);
    // The rows share one hand and run in order, each starting from the state the last one left.
    // Letting go of F2 and pressing F1 must not toggle the hand, and the final F2 must hide it
    // again.
    const struct {
        InputEvent event;
        double after;  // seconds run after the event
        // Pointer minus the screen centre plus the offset: down at (100, 1800) gives 100 - 540 +
        // 15 = -425 and 1800 - 960 - 25 = 815.
        glm::vec2 hand;
        float tilt;
        bool visible;
        float alpha;
    } steps[] = {
        {InputEvent::Move({540.0f, 960.0f}), 0.1, {15.0f, -25.0f}, -5.0f, false, 0.0f},
        {InputEvent::Down({100.0f, 1800.0f}), 0.5, {-425.0f, 815.0f}, 15.0f, false, 0.0f},
        {InputEvent::Move({1000.0f, 200.0f}), 0.1, {475.0f, -785.0f}, 15.0f, false, 0.0f},
        {InputEvent::Up({1000.0f, 200.0f}), 0.5, {475.0f, -785.0f}, -5.0f, false, 0.0f},
        {InputEvent::KeyDown(KeyCode::F2), 0.3, {475.0f, -785.0f}, -5.0f, true, 1.0f},
        {InputEvent::KeyUp(KeyCode::F2), 0.1, {475.0f, -785.0f}, -5.0f, true, 1.0f},
        {InputEvent::KeyDown(KeyCode::F1), 0.3, {475.0f, -785.0f}, -5.0f, true, 1.0f},
        {InputEvent::KeyDown(KeyCode::F2), 0.3, {475.0f, -785.0f}, -5.0f, false, 0.0f},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        Input::Inject(s.event);
        Frames(s.after);
        EXPECT_TRUE(Near(hand_->handPositionHolder->anchoredPosition, s.hand));
        EXPECT_NEAR(Tilt(), s.tilt, 1e-2f);
        EXPECT_EQ(hand_->IsHandVisible(), s.visible);
        EXPECT_FLOAT_EQ(hand_->handHolderCanvasGroup->alpha, s.alpha);
    }
}

}  // namespace
}  // namespace tt
