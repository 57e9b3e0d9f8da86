/*
 * Checks the gameplay display in isolation: the wave bar, the wave alerts at path starts, the
 * flying coins and the level text. Each test calls the display's controller directly, steps the
 * engine by fixed frames and then reads back rectangles, alphas, texts and the coin count.
 * Expected positions come from pixels turned into world points by the fixture's camera, so the
 * camera and the screen size must be set before a point is computed. Two tests also resize the
 * window after building, to prove that the layout follows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/process.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/hud_builder.h"
#include "ui/wave_progress_indicator.h"
#include "ui/world_to_ui_panel.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

// One step of game time at 60 frames a second. The waits below are sums of this step, so the
// timing does not depend on the speed of the machine.
constexpr double kFrame = 1.0 / 60.0;

// The run's game manager (fresh progress in a temporary folder), a main camera at the origin
// looking along its forward axis, and the gameplay display built and wired as in the game.
class HudTest : public ProcessTest {
protected:
    void SetUp() override {
        // No level template loads at the first frame.
        LevelsConfiguration::instance()->TutorialLevel = "HudTestNoLevel";
        // The level name above is replaced before the manager exists, so the manager cannot pick
        // up the real one.
        GameObject::CreateLive("GameManager")->AddComponent<GameManager>();
        GameObject* cam = GameObject::CreateLive("Main Camera");
        cam->tag = Camera::kMainCameraTag;
        camera_ = cam->AddComponent<Camera>();
        RegisterHudTemplates();
        gui_ = GameObject::CreateLive("GUIGameplayController")->AddComponent<GUIGameplayController>();
        BuildGameplayHud(gui_);
        // Every test starts after one frame has run with all the objects in place.
        Engine::Frame(kFrame);
    }
    // Takes seconds, not a number of frames, and rounds up to whole frames: 0.1 s runs 6 frames
    // and 0.11 s runs 7. The 1e-9 absorbs the rounding error of the summed steps, which could
    // otherwise add a frame when the time is a whole number of frames.
    static void Frames(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) Engine::Frame(kFrame);
    }
    // A reference to the manager's own record, so a test can write coins or the level through it.
    // The texts do not change with such a write until the display is told to update.
    static PlayerProgress& Progress() { return GameManager::instance()->Progress; }

    // The world point `distance` in front of the camera that shows at pixel (x, y).
    glm::vec3 WorldAtPixel(float x, float y, float distance = 10.0f) const {
        // The third component is the depth in front of the camera, not a world coordinate.
        return camera_->ScreenToWorldPoint({x, y, distance});
    }
    // A path whose first point is `start`.
    Ref<BezierPathComponent> PathFrom(glm::vec3 start) {
        auto* path = GameObject::CreateLive("EnemyPath")->AddComponent<BezierPathComponent>();
        // The alerts are checked against the first anchor alone; the other two just give the path
        // some length.
        path->SetAnchors({start, start + glm::vec3(1.0f, 0.0f, 0.0f), start + glm::vec3(2.0f, 0.0f, 0.0f)});
        return path;
    }
    // One wave per entry, in order, with its boss flag set from the entry and the rest of the path
    // data left empty.
    static std::vector<WavePathData> Waves(const std::vector<bool>& boss) {
        std::vector<WavePathData> waves;
        for (bool b : boss) {
            auto wave = std::make_shared<EnemyWaveSO>();
            wave->BossWave = b;
            waves.push_back(WavePathData{wave, {}});
        }
        return waves;
    }

    // Both pointers are borrowed: the engine's live objects own the components, and SetUp fills
    // them in before a test body runs.
    Camera* camera_ = nullptr;
    GUIGameplayController* gui_ = nullptr;
};

TEST_F(HudTest, WaveBarHasOneCellPerWaveAndMarksTheWaveInProgress) {
    const struct {
        const char* name;
        std::vector<bool> boss;
        // The bar grows by 60 units a wave from 50 for a single one: 3 waves give 50 + 2 * 60 =
        // 170 and 5 give 290.
        float width;
    } cases[] = {
        {"five waves, the last a boss", {false, false, false, false, true}, 290.0f},
        {"three waves", {false, false, false}, 170.0f},
        {"one boss wave", {true}, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same controller is used for all cases, so each new bar also has to replace the cells
        // of the one before.
        gui_->CreateWavesProgressBar(Waves(c.boss));
        Engine::Frame(kFrame);  // the previous level's cells go at the end of the frame
        const size_t n = c.boss.size();
        ASSERT_EQ(gui_->AllWPI().size(), n);
        EXPECT_EQ(gui_->waveIndicatorHolder->transform()->childCount(), static_cast<int>(n)) << "old cells are gone";
        EXPECT_EQ(gui_->WaveIndicatorsScaler->sizeDelta, glm::vec2(c.width, 50.0f));
        float lastX = -1e9f;
        for (size_t i = 0; i < n; ++i) {
            const WaveProgressIndicator* cell = gui_->AllWPI()[i].get();
            ASSERT_NE(cell, nullptr);
            // A search limited to position 0 is a prefix test, so the cell may carry a suffix
            // after its template name.
            EXPECT_EQ(cell->gameObject()->name.rfind(c.boss[i] ? "WaveCellBoss" : "WaveCell", 0), 0u) << i;
            EXPECT_FALSE(cell->Frame->activeSelf()) << "a new bar marks no cell";
            const UiRect r = cell->GetComponent<RectTransform>()->canvasRect();
            const UiRect bar = gui_->WaveIndicatorsScaler->canvasRect();
            EXPECT_GE(r.min.x, bar.min.x - 1e-3f) << i;
            EXPECT_LE(r.max.x, bar.max.x + 1e-3f) << i;
            // Compared with the right edge of the cell before, so this rules out overlap as well
            // as a wrong order.
            EXPECT_GT(r.min.x, lastX) << "cells run left to right in wave order";
            lastX = r.max.x;
        }
        // Runs one call more than there are waves. With 3 waves, calls 0, 1 and 2 each mark the
        // cell of the same number and clear the previous one; call 3 matches no cell, so the whole
        // bar must be unmarked.
        for (size_t call = 0; call <= n; ++call) {
            gui_->StartNextWave();
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(gui_->AllWPI()[i]->Frame->activeSelf(), i == call) << "call " << call << " cell " << i;
        }
    }
}

TEST_F(HudTest, WaveAlertShowsAtThePathStartForAtLeastTwoSeconds) {
    // Two points well inside the screen, so the border does not move the alerts and they can be
    // compared with these exact pixels.
    const glm::vec3 starts[] = {WorldAtPixel(300.0f, 900.0f), WorldAtPixel(700.0f, 1200.0f)};
    std::vector<Ref<BezierPathComponent>> paths{PathFrom(starts[0]), PathFrom(starts[1])};
    gui_->CreateWavePointers(paths);
    Engine::Frame(kFrame);
    ASSERT_EQ(gui_->AllUIPanels().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(gui_->IsAlertVisible(i)) << "alerts start off";
        EXPECT_NEAR(glm::distance(gui_->AllUIPanels()[static_cast<size_t>(i)]->TargetPos, starts[i]), 0.0f, 1e-3f);
    }

    const struct {
        float visibleTime;
        double shownFor;
    } cases[] = {{0.5f, 2.0}, {0.0f, 2.0}, {6.0f, 6.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibleTime);
        gui_->StartWaveAlert(paths[1], c.visibleTime);
        // Stops 0.1 s before the expected end, and the 0.2 s further down go 0.1 s past it. For
        // the 2 s cases the alert must therefore go off between 1.9 and 2.1 s.
        Frames(c.shownFor - 0.1);
        EXPECT_TRUE(gui_->IsAlertVisible(1));
        EXPECT_FALSE(gui_->IsAlertVisible(0)) << "only the wave's own path";
        const glm::vec2 at = gui_->AllUIPanels()[1]->GetComponent<RectTransform>()->screenPosition();
        EXPECT_NEAR(at.x, 700.0f, 0.5f);
        EXPECT_NEAR(at.y, 1200.0f, 0.5f);
        const Transform* tip = gui_->AllUIPanels()[1]->transform()->Find("Arrow")->Find("Tip");
        ASSERT_NE(tip, nullptr);
        const glm::vec2 drawn = tip->gameObject()->GetComponent<RectTransform>()->anchoredPosition;
        // (160, 240) is the path's pixel (700, 1200) less the screen centre (540, 960). The dot
        // product of two unit vectors is 1 when they point the same way, so the length of the
        // tip's offset does not matter.
        EXPECT_NEAR(glm::dot(glm::normalize(drawn), glm::normalize(glm::vec2(160.0f, 240.0f))), 1.0f, 1e-3f)
            << "the tip is drawn on the side away from the screen centre";
        Frames(0.2);
        EXPECT_FALSE(gui_->IsAlertVisible(1));
        EXPECT_EQ(gui_->AllUIPanels()[1]->cg->alpha, 0.0f);
    }

    // A second start while showing restarts the timer.
    gui_->StartWaveAlert(paths[0], 2.0f);
    // The restart comes at 1.5 s, so the alert should end at 3.5 s. It is still up at 3.0 s, past
    // the first timer's end at 2.0 s, and gone at 3.6 s.
    Frames(1.5);
    gui_->StartWaveAlert(paths[0], 2.0f);
    Frames(1.5);
    EXPECT_TRUE(gui_->IsAlertVisible(0));
    Frames(0.6);
    EXPECT_FALSE(gui_->IsAlertVisible(0));

    // This path starts at the same point as a listed one, so the display must match the path
    // object and not its position.
    gui_->StartWaveAlert(PathFrom(starts[0]), 5.0f);
    Engine::Frame(kFrame);
    EXPECT_FALSE(gui_->IsAlertVisible(0) || gui_->IsAlertVisible(1)) << "an unlisted path shows nothing";
}

// Window sizes the display must work at: the default window, the phone it is laid out for,
// a wide desktop window and a tall phone.
struct WindowSize {
    const char* name;
    int width;
    int height;
};
constexpr WindowSize kWindowSizes[] = {
    {"540x960", 540, 960},
    {"1080x1920", 1080, 1920},
    {"1280x720", 1280, 720},
    {"720x1600", 720, 1600},
};

// Reads the size at the moment of the call, so it follows a resize; a value kept from before
// Screen::SetSize is stale.
glm::vec2 ScreenSize() { return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

// The slack of a hundredth of a pixel lets a rectangle that sits exactly on the edge pass despite
// rounding.
bool InsideScreen(const UiRect& r) {
    constexpr float kSlack = 0.01f;
    return r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= ScreenSize().x + kSlack &&
           r.max.y <= ScreenSize().y + kSlack;
}

// Two rectangles share area (touching edges do not count).
bool Overlapping(const UiRect& a, const UiRect& b) {
    // The comparisons are strict: spans 0 to 50 and 50 to 100 do not overlap, since 50 < 50 is
    // false.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The alert's pivot stays in the border ((100, 100) on a 1080 x 1920 screen, scaled per axis to
// the window), its art points away from the screen centre, and on the scaled canvas it keeps
// that at every window size, resized after the alert was made.
TEST_F(HudTest, AlertStaysInsideTheBorderAndPointsOutwards) {
    GameObject* go = GameObject::Create("Alert");
    go->AddComponent<RectTransform>();
    go->AddComponent<CanvasGroup>();
    auto* alert = go->AddComponent<WorldToUIPanel>();
    alert->clampBorderSizeFullHD = {100.0f, 100.0f};
    alert->RotateRTToTargetOffScreen = true;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    go->transform()->SetParent(canvas->transform(), false);
    // The hierarchy goes live as a whole, after the border, the rotation flag and the canvas
    // scaling are set.
    Engine::MakeLive(canvas);

    for (const WindowSize& size : kWindowSizes) {
        SCOPED_TRACE(size.name);
        Screen::SetSize(size.width, size.height);
        const glm::vec2 screen = ScreenSize();
        // Scaled separately on each axis: 540 x 960 gives (50, 50), while 1280 x 720 gives about
        // (118.5, 37.5).
        const glm::vec2 border = 100.0f * screen / glm::vec2(1080.0f, 1920.0f);
        // Built inside the loop because the world points depend on the current screen size. They
        // cover points past the border on different sides, one a single pixel inside the border,
        // one well on screen, and one behind the camera, which has no pixel of its own.
        const struct {
            const char* name;
            glm::vec3 world;
        } cases[] = {
            {"far right", WorldAtPixel(screen.x * 5.0f, screen.y * 0.5f)},
            {"far left and low", WorldAtPixel(-screen.x * 3.0f, -screen.y * 0.4f)},
            {"above the top", WorldAtPixel(screen.x * 0.5f, screen.y * 5.0f)},
            {"just inside the corner", WorldAtPixel(screen.x - border.x - 1.0f, screen.y - border.y - 1.0f)},
            {"on screen", WorldAtPixel(screen.x * 0.37f, screen.y * 0.36f)},
            {"behind the camera", glm::vec3(3.0f, -2.0f, -10.0f)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            alert->TargetPos = c.world;
            // Each case turns the alert on again for 10 s and uses a single frame, so it cannot
            // run out before it is measured.
            alert->TurnOnOffWithTime(true, 10.0f);
            Engine::Frame(kFrame);
            const glm::vec2 p = go->GetComponent<RectTransform>()->screenPosition();
            EXPECT_GE(p.x, border.x - 1e-2f);
            EXPECT_LE(p.x, screen.x - border.x + 1e-2f);
            EXPECT_GE(p.y, border.y - 1e-2f);
            EXPECT_LE(p.y, screen.y - border.y + 1e-2f);
            const glm::vec2 outwards = p - screen * 0.5f;
            // Close to the centre the direction means little, and normalizing a zero vector would
            // give NaN, so only the position is checked there.
            if (glm::length(outwards) < 1.0f) continue;
            // The art is drawn pointing down, so turning the down vector by the alert's rotation
            // gives the direction it points on screen.
            const glm::vec3 art = go->transform()->rotation() * glm::vec3(0.0f, -1.0f, 0.0f);
            EXPECT_NEAR(glm::dot(glm::normalize(glm::vec2(art)), glm::normalize(outwards)), 1.0f, 1e-3f)
                << "the downward art points away from the centre";
        }
    }
}

// The display is laid out on the reference canvas, so at any window size (here changed after it
// was built, as a resize does) its texts and bar keep apart and on screen, a coin starts over the
// pixel of its world point and lands on the counter's coin, and a wave alert for a point off
// screen is drawn whole on screen with its arrow outwards.
TEST_F(HudTest, DisplayFitsTheWindowAtEverySize) {
    // Twelve waves make a long bar, more than twice the cells of the longest one in the wave bar
    // test, to press on the space around it.
    gui_->CreateWavesProgressBar(Waves(std::vector<bool>(12, false)));
    // Computed once, at the size the test starts with: to the right, to the lower left and above.
    // The window sizes below then view the same world points.
    const glm::vec3 offScreenStarts[] = {WorldAtPixel(9000.0f, 900.0f), WorldAtPixel(-4000.0f, -3000.0f),
                                         WorldAtPixel(540.0f, 12000.0f)};
    std::vector<Ref<BezierPathComponent>> paths;
    for (glm::vec3 start : offScreenStarts) paths.push_back(PathFrom(start));
    gui_->CreateWavePointers(paths);
    Engine::Frame(kFrame);
    // The parts with no field used here are looked up by name under the coin text's parent, so
    // renaming one of them stops the test at its assertion.
    const Transform* view = gui_->CoinsText->transform()->parent();
    ASSERT_NE(view, nullptr);
    const Transform* icon = view->Find("CoinIcon");
    ASSERT_NE(icon, nullptr);
    const Transform* pause = view->Find("PauseButton");
    ASSERT_NE(pause, nullptr);
    const Transform* speed = view->Find("SpeedButton");
    ASSERT_NE(speed, nullptr);
    const Transform* tipBanner = view->Find("TipBanner");
    ASSERT_NE(tipBanner, nullptr);
    // Works on a copy of the configuration and installs that, which leaves the original object
    // unedited. The fixed flight time lets the wait below be computed.
    auto gui = std::make_unique<GUIConfiguration>(*GUIConfiguration::instance());
    gui->CoinAnimTime = 0.5f;
    GUIConfiguration::set_instance(std::move(gui));

    for (const WindowSize& size : kWindowSizes) {
        SCOPED_TRACE(size.name);
        Screen::SetSize(size.width, size.height);
        // The new size needs a frame to reach the layout before any rectangle is read.
        Engine::Frame(kFrame);

        // The order counts: the checks further down use index 1 for the coin counter and index 2
        // for its coin.
        const struct {
            const char* name;
            UiRect rect;
        } parts[] = {
            {"level text", gui_->LevelNumberText->GetComponent<RectTransform>()->screenRect()},
            {"coin counter", gui_->CoinsText->GetComponent<RectTransform>()->screenRect()},
            {"counter's coin", icon->gameObject()->GetComponent<RectTransform>()->screenRect()},
            {"wave bar", gui_->WaveIndicatorsScaler->screenRect()},
            {"pause button", pause->gameObject()->GetComponent<RectTransform>()->screenRect()},
            {"speed button", speed->gameObject()->GetComponent<RectTransform>()->screenRect()},
            {"tip banner", tipBanner->gameObject()->GetComponent<RectTransform>()->screenRect()},
        };
        for (size_t i = 0; i < std::size(parts); ++i) {
            EXPECT_TRUE(InsideScreen(parts[i].rect)) << parts[i].name << " leaves the screen";
            // Starting after i tests each pair once; the 7 parts make 21 pairs.
            for (size_t k = i + 1; k < std::size(parts); ++k)
                EXPECT_FALSE(Overlapping(parts[i].rect, parts[k].rect))
                    << parts[i].name << " runs into " << parts[k].name;
        }
        EXPECT_GT(parts[1].rect.center().x, ScreenSize().x * 0.5f) << "the coin counter sits on the right";

        // A coin from the lower left of the window.
        const glm::vec2 from = ScreenSize() * glm::vec2(0.3f, 0.4f);
        // Coins add up from one window size to the next, so the gain is measured from here.
        const int coins = Progress().coins;
        gui_->AddCoinOnPosition(WorldAtPixel(from.x, from.y));
        const Transform* holder = gui_->CoinsHolderPanel->transform();
        ASSERT_GE(holder->childCount(), 1);
        // The newest coin is the last child; earlier ones may still be in the holder. The pointer
        // is read again after the landing, so the coin must outlast its flight by the two spare
        // frames.
        const RectTransform* coin = holder->children().back()->gameObject()->GetComponent<RectTransform>();
        EXPECT_NEAR(glm::distance(coin->screenPosition(), from), 0.0f, 0.5f) << "the coin starts over its point";
        // The hop, the half second of flight set above, and two frames so that rounding cannot
        // leave the coin just short of landing.
        Frames(GUIGameplayController::kCoinHopTime + 0.5 + 2 * kFrame);
        EXPECT_EQ(Progress().coins, coins + GUIGameplayController::kCoinValue);
        EXPECT_NEAR(glm::distance(coin->screenPosition(), parts[2].rect.center()), 0.0f, 0.5f)
            << "the coin lands on the counter's coin";

        // Every alert shows whole on screen, its tip outside its badge, away from the centre.
        for (const Ref<BezierPathComponent>& path : paths) gui_->StartWaveAlert(path, 3.0f);
        Engine::Frame(kFrame);
        Engine::Frame(kFrame);  // the tip follows the turn in the frame after it
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(i);
            const Transform* alert = gui_->AllUIPanels()[i]->transform();
            ASSERT_TRUE(gui_->IsAlertVisible(static_cast<int>(i)));
            const UiRect badge = alert->Find("Badge")->gameObject()->GetComponent<RectTransform>()->screenRect();
            const UiRect tip =
                alert->Find("Arrow")->Find("Tip")->gameObject()->GetComponent<RectTransform>()->screenRect();
            EXPECT_TRUE(InsideScreen(badge)) << "the badge leaves the screen";
            EXPECT_TRUE(InsideScreen(tip)) << "the arrow's tip leaves the screen";
            const glm::vec2 centre = ScreenSize() * 0.5f;
            // Comparing distances from the centre works for an alert at any edge, with no
            // direction to list for each start.
            EXPECT_GT(glm::distance(tip.center(), centre), glm::distance(badge.center(), centre))
                << "the arrow points outwards";
        }
        // Longer than the 3 s the alerts were given, so the next size starts with none showing.
        Frames(3.1);  // the alerts go off before the next size
    }
}

TEST_F(HudTest, CoinHopsFliesToTheCounterAndCountsOnlyOnLanding) {
    // The position is measured from the canvas centre: half of 1080 x 1920 is (540, 960), less 150
    // on each axis.
    EXPECT_EQ(gui_->CoinEndPos, glm::vec2(390.0f, 810.0f)) << "150 units in from the canvas's top right corner";
    auto gui = std::make_unique<GUIConfiguration>(*GUIConfiguration::instance());
    gui->CoinAnimTime = 1.0f;
    GUIConfiguration::set_instance(std::move(gui));
    Progress().coins = 7;
    // The coins were written straight into the record, so the text has to be refreshed for the
    // steps below to read "7" before the landing.
    gui_->UpdateCoinsCounter();

    gui_->AddCoinOnPosition(WorldAtPixel(540.0f, 960.0f));
    const Transform* holder = gui_->CoinsHolderPanel->transform();
    ASSERT_EQ(holder->childCount(), 1);
    const RectTransform* coin = holder->children()[0]->gameObject()->GetComponent<RectTransform>();
    ASSERT_NE(coin, nullptr);
    EXPECT_NEAR(glm::length(coin->anchoredPosition), 0.0f, 0.05f) << "starts over the screen centre";

    const struct {
        double after;  // seconds since the previous step
        glm::vec2 at;
        bool landed;
    } steps[] = {
        {0.3, {0.0f, 50.0f}, false},   // the hop, straight up
        {0.5, {24.4f, 97.5f}, false},  // slow start of the flight: 1/16 of the way
        {0.5 + kFrame, {390.0f, 810.0f}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        Frames(s.after);
        EXPECT_NEAR(coin->anchoredPosition.x, s.at.x, 5.0f);
        EXPECT_NEAR(coin->anchoredPosition.y, s.at.y, 8.0f);
        // The count and its text stay at 7 through the hop and the flight and gain 10 together at
        // the landing.
        EXPECT_EQ(Progress().coins, s.landed ? 17 : 7);
        EXPECT_EQ(gui_->CoinsText->text, s.landed ? "17" : "7");
    }
}

TEST_F(HudTest, LevelTextFollowsTheProgressOnEnteringPlay) {
    // The order matters: the last case expects the text left by the one before it, although its
    // own level would read differently. Levels count from 0 while the text counts from 1, and -1
    // is the training level.
    const struct {
        int level;
        GameState state;
        const char* expected;
    } cases[] = {
        {-1, GameState::Gameplay, "Training"},
        {0, GameState::Gameplay, "Level 1"},
        {4, GameState::Gameplay, "Level 5"},
        {9, GameState::Menu, "Level 5"},  // other states leave the text alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Progress().Level = c.level;
        // Calls the handler directly, so only the display reacts and the manager's own state stays
        // as it was.
        gui_->OnGameStateChanged(c.state, GameState::PreGameplay);
        EXPECT_EQ(gui_->LevelNumberText->text, c.expected);
    }
}

TEST_F(HudTest, WithoutDisplayObjectsCoinsCountAtOnce) {
    // This controller skips BuildGameplayHud and so has nowhere to fly a coin. The coin must be
    // counted within the call itself, as no frame runs before the check.
    GUIGameplayController* bare = GameObject::CreateLive("Bare")->AddComponent<GUIGameplayController>();
    Progress().coins = 0;
    bare->AddCoinOnPosition(glm::vec3(0.0f));
    EXPECT_EQ(Progress().coins, GUIGameplayController::kCoinValue);
}

}  // namespace
}  // namespace tt
