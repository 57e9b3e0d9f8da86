// The start and continue controls: each full-screen control is on screen only in its game state,
// and a tap on it runs its operation there and nowhere else.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scene/game_setup.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_system.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "ui/panels/panel_scene.h"

namespace tt {
namespace {

constexpr const char* kLevel = "ControlsTest.Level";
constexpr glm::vec2 kCentre{540.0f, 960.0f};
// Longer than a panel's fade and its show time.
constexpr int kPanelFadeFrames = 60;

GameState State() { return GameManager::instance()->gameState(); }

class ControlsTest : public ProcessTest {
protected:
    // The game manager with an empty level, and the three panels, each wired its own way: the
    // menu's button found below the controller, the others named on the controller.
    // With `panels` the panel system is built over the three controls as the Main scene does.
    void BuildScene(bool panels = false) {
        auto levels = std::make_unique<LevelsConfiguration>();
        levels->TutorialLevel = kLevel;
        levels->AllLevels = {kLevel};
        LevelsConfiguration::set_instance(std::move(levels));
        Templates::Register(kLevel, [] { return GameObject::Create("Level"); });
        GameObject* gm = GameObject::Create("GameManager");
        gm->AddComponent<GameManager>();
        Engine::MakeLive(gm);

        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        menu = Panel<GUIMenuController>(canvas, "Menu", false);
        win = Panel<GUIWinController>(canvas, "Win", true);
        lose = Panel<GUILoseController>(canvas, "Lose", true);
        win->GreatButton = winButton;
        lose->RestartButton = loseButton;
        if (panels) BuildMenuPanels(canvas, es);
        Engine::MakeLive(es);
        Engine::MakeLive(canvas);
    }
    template <class C>
    C* Panel(GameObject* canvas, const std::string& name, bool nameButton) {
        GameObject* panel = GameObject::Create(name);
        panel->transform()->SetParent(canvas->transform(), false);
        GameObject* view = GameObject::Create("View");
        view->transform()->SetParent(panel->transform(), false);
        view->AddComponent<RectTransform>()->sizeDelta = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
        Button* button = view->AddComponent<Button>();
        if (nameButton) (name == "Win" ? winButton : loseButton) = button;
        C* c = panel->AddComponent<C>();
        c->PanelViewGO = view;
        return c;
    }

    // Drives the game into `state` the way play does.
    static void Enter(GameState state) {
        Frames(1);  // first frame: Menu
        if (state == GameState::Menu) return;
        GameManager::instance()->StartLevel();
        Frames(1);
        if (state == GameState::GameOverWin) GameManager::instance()->OnLevelWin();
        if (state == GameState::GameOverLose) GameManager::instance()->OnLevelLose();
    }

    Ref<GUIMenuController> menu;
    Ref<GUIWinController> win;
    Ref<GUILoseController> lose;
    Ref<Button> winButton;
    Ref<Button> loseButton;
};

struct StateCase {
    const char* name;
    GameState state;
    bool menuShown, winShown, loseShown;
    GameState afterTap;  // a few frames after the tap
    int levelAfterTap;
    int levelStartsAfterTap;
};

class ControlsStateTest : public ControlsTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void Run(const StateCase& c, bool panels);
};

void ControlsStateTest::Run(const StateCase& c, bool panels) {
    BuildScene(panels);
    Enter(c.state);
    ASSERT_EQ(State(), c.state);
    // Panels fade in and out, and take taps only once their show time has passed.
    if (panels) Frames(kPanelFadeFrames);
    EXPECT_EQ(menu->PanelViewGO->activeSelf(), c.menuShown);
    EXPECT_EQ(win->PanelViewGO->activeSelf(), c.winShown);
    EXPECT_EQ(lose->PanelViewGO->activeSelf(), c.loseShown);

    Tap(kCentre);
    Frames(2);
    EXPECT_EQ(State(), c.afterTap);
    EXPECT_EQ(GameManager::instance()->Progress.Level, c.levelAfterTap);
    EXPECT_EQ(GameManager::instance()->Progress.globalLevelDoneCount, c.levelStartsAfterTap);
}

TEST_P(ControlsStateTest, OnlyTheControlOfTheStateIsShownAndTapped) { Run(GetParam(), false); }

// The panel system on top changes nothing for the player: each control still takes the tap.
TEST_P(ControlsStateTest, SameWithThePanelSystem) { Run(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(States, ControlsStateTest,
                         ::testing::Values(
                             // The menu's tap starts the loaded level.
                             StateCase{"menu", GameState::Menu, true, false, false, GameState::Gameplay, -1, 1},
                             // In play no control is on screen: the tap goes to the world.
                             StateCase{"gameplay", GameState::Gameplay, false, false, false, GameState::Gameplay, -1,
                                       1},
                             // The result screens go back to the menu; a win has moved on to the next level.
                             StateCase{"win", GameState::GameOverWin, false, true, false, GameState::Menu, 0, 1},
                             StateCase{"lose", GameState::GameOverLose, false, false, true, GameState::Menu, -1, 1}),
                         [](const ::testing::TestParamInfo<StateCase>& p) { return std::string(p.param.name); });

TEST_F(ControlsTest, AfterGoingBackTheMenuTapStartsAgain) {
    BuildScene();
    Enter(GameState::GameOverLose);
    Tap(kCentre);
    Frames(2);
    ASSERT_EQ(State(), GameState::Menu);
    EXPECT_TRUE(menu->PanelViewGO->activeSelf());
    EXPECT_FALSE(lose->PanelViewGO->activeSelf());
    Tap(kCentre);
    EXPECT_EQ(State(), GameState::Gameplay);
    EXPECT_EQ(GameManager::instance()->Progress.globalLevelDoneCount, 2);
}

// Over one level the history goes [Menu], then the result screen on top, then [Menu] again.
TEST_F(ControlsTest, PanelHistoryOverOneLevel) {
    BuildScene(true);
    Frames(1);
    GUISystem* system = GUISystem::instance.get();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->panelHistory, std::vector<PanelNameID>{PanelNameID::Menu});
    Frames(60);
    EXPECT_EQ(menu->PanelViewGO->GetComponent<CanvasGroup>()->alpha, 1.0f);
    ASSERT_EQ(menu->UpgradeButtons.size(), 4u);
    EXPECT_FALSE(menu->UpgradesButtonHolderGO->activeSelf()) << "hidden before the tutorial is done";
    EXPECT_EQ(menu->UpgradeButtons[0]->PriceText->text.find(" <sprite=0>") != std::string::npos, true);
    Tap(kCentre);
    Frames(1);
    GameManager::instance()->OnLevelWin();
    EXPECT_EQ(system->panelHistory, (std::vector<PanelNameID>{PanelNameID::Menu, PanelNameID::GameoverWin}));
    EXPECT_EQ(system->currentPanel, PanelNameID::GameoverWin);
    Frames(60);
    Tap(kCentre);
    Frames(2);
    EXPECT_EQ(system->panelHistory, std::vector<PanelNameID>{PanelNameID::Menu});
    Frames(kPanelFadeFrames);
    EXPECT_TRUE(menu->PanelViewGO->activeSelf());
    EXPECT_FALSE(win->PanelViewGO->activeSelf());
}

TEST_F(ControlsTest, ControlCreatedInItsStateIsShownAtOnce) {
    BuildScene();
    Enter(GameState::GameOverWin);
    GameObject* late = GameObject::Create("LateWin");
    GameObject* view = GameObject::Create("View");
    view->transform()->SetParent(late->transform(), false);
    view->AddComponent<Button>();
    late->AddComponent<GUIWinController>();  // no view named: the button's object is the view
    Engine::MakeLive(late);
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(late->GetComponent<GUIWinController>()->PanelViewGO.get(), view);
}

// The Main scene: a camera tagged "MainCamera" framing the island and the menu's control,
// which starts the first level.
TEST_F(ControlsTest, MainSceneHasTheCameraAndTheStartControl) {
    RegisterGame();
    ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    Frames(2);
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->gameObject()->CompareTag(Tags::MAIN_CAMERA));
    struct Corner {
        glm::vec3 world;
    };
    for (const Corner& c : {Corner{{-7, 0, -11}}, Corner{{7, 0, -11}}, Corner{{-7, 0, 13}}, Corner{{7, 0, 13}}}) {
        const glm::vec3 p = cam->WorldToScreenPoint(c.world);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, static_cast<float>(Screen::width));
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, static_cast<float>(Screen::height));
    }
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -8}).y, Screen::height * 0.35f) << "the castle sits low";
    ASSERT_EQ(State(), GameState::Menu);
    Frames(kPanelFadeFrames);  // the menu takes taps once its show time has passed
    Tap(kCentre);
    Frames(1);
    EXPECT_EQ(State(), GameState::Gameplay);
}

}  // namespace
}  // namespace tt
