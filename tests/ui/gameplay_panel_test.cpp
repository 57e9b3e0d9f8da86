// The Main scene's panels over a level: the gameplay display is the Gameplay panel, opened when
// play starts and closed by the result screen, and losing the application's focus in play
// brings up the Pause popup (game time stops, the pointer stays off the level).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_system.h"
#include "ui/hud_builder.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
using P = PanelNameID;

// Drives the real scene with taps and reads the panels back. The pointer to the panel system is
// borrowed from its instance, so it is valid as long as the scene loaded in SetUp is.
class GameplayPanelTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a scene that failed to load.
        if (HasFatalFailure()) return;
        // The first test reads the panel history straight after SetUp, so it sees the state that
        // this single frame leaves behind.
        Frames(1);
        system = GUISystem::instance.get();
        ASSERT_NE(system, nullptr);
    }
    // Finds the display from one of its texts: climbs from the coin text to the topmost parent and
    // asks for the view under that root. Null if there is no controller or it has no coin text.
    static GameObject* HudView() {
        GUIGameplayController* hud = Engine::FindObjectOfType<GUIGameplayController>();
        Transform* anyPart = hud && hud->CoinsText ? hud->CoinsText->transform() : nullptr;
        while (anyPart && anyPart->parent()) anyPart = anyPart->parent();
        return anyPart ? GameplayHudView(anyPart->gameObject()) : nullptr;
    }
    // Menu to play: the bot-free way a player starts, a tap once the menu has faded in.
    void StartPlay() {
        // The menu ignores a tap until it has been shown for its full time, so without this wait
        // the tap would be lost and the state check below would fail.
        Frames(kSettleFrames);
        Tap(kCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
    }
    // Projects the castle tower's world position to the pixel where a press would hit it and drops
    // the depth. It dereferences the current level unchecked, so call it once a level is loaded.
    static glm::vec2 CastleTowerOnScreen() {
        const Tower* home = GameManager::instance()->currentLevelManager->Castle->CastleTower.get();
        const glm::vec3 p = Camera::main()->WorldToScreenPoint(home->transform()->position());
        return {p.x, p.y};
    }

    GUISystem* system = nullptr;
};

TEST_F(GameplayPanelTest, HudIsTheGameplayPanelAndTheHistoryFollowsTheLevel) {
    GUIPanel* gameplay = Panel(P::Gameplay);
    ASSERT_NE(gameplay, nullptr) << "the display is registered before the first state change";
    EXPECT_EQ(gameplay->panelType, PanelType::Screen);
    EXPECT_EQ(gameplay->viewObject(), HudView());
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
    EXPECT_FALSE(HudView()->activeSelf()) << "no display over the menu";

    // The capture begins just before the tap, so its first two lines are the panel change itself:
    // the new panel opens before the old one closes.
    LogCapture log;
    StartPlay();
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay}));
    EXPECT_EQ(system->currentPanel, P::Gameplay);
    const std::vector<std::string> lines = log.Texts();
    // Fatal, because the next two checks index the lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Open Gameplay");
    EXPECT_EQ(lines[1], "Close Menu");
    // The history and the current panel change at once, while visibility and alpha are checked
    // after the fades have had time to finish.
    Frames(kSettleFrames);
    EXPECT_TRUE(gameplay->isPanelVisible);
    EXPECT_EQ(gameplay->view()->alpha, 1.0f);
    EXPECT_FALSE(Panel(P::Menu)->isPanelVisible);

    // Ends the level by a direct call. The history is checked with no frame in between, so the win
    // screen has to be entered within that call.
    GameManager::instance()->OnLevelWin();
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay, P::GameoverWin}));
    EXPECT_TRUE(log.Contains("Close Gameplay"));
    EXPECT_TRUE(log.Contains("GameoverWin shows Training"));
    Frames(kSettleFrames);
    EXPECT_FALSE(HudView()->activeSelf());
    Tap(kCentre);
    Frames(2);
    ASSERT_EQ(State(), GameState::Menu);
    // Going back to the menu cuts the history to its single first entry; it does not append a
    // fourth.
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
}

struct PauseCase {
    const char* name;
    GameState state;  // where the focus is lost
    bool pausePopup;  // the Pause popup comes up
};

class ApplicationPauseTest : public GameplayPanelTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ApplicationPauseTest, SavesAndPausesOnlyAGameInPlay) {
    const PauseCase& c = GetParam();
    // Each case is reached from the one before it: the menu needs no step, play needs a tap, and
    // the win screen needs play and then a win.
    if (c.state != GameState::Menu) StartPlay();
    if (c.state == GameState::GameOverWin) GameManager::instance()->OnLevelWin();
    ASSERT_EQ(State(), c.state);
    Frames(kSettleFrames);
    const std::filesystem::path save = PlayerProgressHelper::SaveFilePath();
    // Earlier steps may have saved already. With the file removed, finding it again proves that
    // losing the focus wrote it. Removing a file that does not exist is no error.
    std::filesystem::remove(save);

    Engine::SendApplicationPause(true);
    // Checked before any frame runs, so the save must be complete when the pause call returns.
    EXPECT_TRUE(std::filesystem::exists(save)) << "the progress is saved";
    EXPECT_GT(GameManager::instance()->Progress.appQuitTime, 0.0);
    Frames(kSettleFrames);
    EXPECT_EQ(Panel(P::Pause)->isPanelVisible, c.pausePopup);
    // Without the popup time keeps running at 1, even though the application is told it is paused.
    EXPECT_EQ(Time::timeScale(), c.pausePopup ? 0.0f : 1.0f);
    EXPECT_EQ(State(), c.state) << "pausing is not a state change";
    Engine::SendApplicationPause(false);
    Frames(kSettleFrames);
    EXPECT_EQ(Panel(P::Pause)->isPanelVisible, c.pausePopup) << "coming back does not resume by itself";
}

INSTANTIATE_TEST_SUITE_P(States, ApplicationPauseTest,
                         ::testing::Values(PauseCase{"menu", GameState::Menu, false},
                                           PauseCase{"gameplay", GameState::Gameplay, true},
                                           PauseCase{"win_screen", GameState::GameOverWin, false}),
                         [](const ::testing::TestParamInfo<PauseCase>& p) { return std::string(p.param.name); });

// While the popup is up a press on the castle's tower lands on the popup, not on the level; the
// resume button brings the display and game time back.
TEST_F(GameplayPanelTest, PausedGameKeepsThePointerOffTheLevelUntilResume) {
    StartPlay();
    Frames(kSettleFrames);
    Engine::SendApplicationPause(true);
    Frames(kSettleFrames);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    Tower* home = GameManager::instance()->currentLevelManager->Castle->CastleTower.get();
    const glm::vec2 castle = CastleTowerOnScreen();
    Input::Inject(InputEvent::Down(castle));
    // The press is held while the checks run, so they see what the pointer does when it is down;
    // the release comes after them.
    Frames(3);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject()) << "the popup covers the level";
    EXPECT_FALSE(home->TowerSelectedGO->activeSelf()) << "the press reached the castle's tower";
    // Releasing at the same pixel completes a whole click on the popup, away from its button,
    // which must not resume the game.
    Input::Inject(InputEvent::Up(castle));
    Frames(kSettleFrames);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a press beside the resume button does not resume";

    GameObject* resume = nullptr;
    for (Button* b : Panel(P::Pause)->gameObject()->GetComponentsInChildren<Button>(true))
        if (b->gameObject()->name == "ResumeButton") resume = b->gameObject();
    // The search leaves null if no button has the name; stop here before the tap dereferences it.
    ASSERT_NE(resume, nullptr);
    Tap(resume->GetComponent<RectTransform>()->screenRect().center());
    // Read before the settling frames: time runs again with the tap, without waiting for the popup
    // to fade out.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Frames(kSettleFrames);
    EXPECT_FALSE(Panel(P::Pause)->isPanelVisible);
    EXPECT_TRUE(Panel(P::Gameplay)->isPanelVisible);
    EXPECT_TRUE(HudView()->activeSelf());
    // Resuming opens the display again, which adds a second Gameplay entry, while the popup leaves
    // none of its own.
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay, P::Gameplay}));
}

}  // namespace
}  // namespace tt
