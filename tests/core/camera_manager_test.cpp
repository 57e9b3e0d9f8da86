// The menu and gameplay views per game state, the camera event mask, the island material and the
// scene-load hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/camera_event_mask.h"
#include "core/camera_manager.h"
#include "core/configuration.h"
#include "core/enviro_manager.h"
#include "core/game_manager.h"
#include "core/load_scene.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "tests/support/config_assets.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// One step of a 60 Hz frame. The tests call the engine by hand with it, so time moves on only
// where a test asks.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "CameraManagerTest.Level";
constexpr int kGameplayPriority = 10;

// Works on a real GameManager and a real message broadcast, so the camera manager is driven the
// way the game drives it. A test sets the level first, then calls BuildCameras, then runs a frame,
// because the first frame already reads the level.
class CameraManagerTest : public ProcessTest {
protected:
    // Installs the configuration assets in memory before the GameManager goes live, so that the
    // manager finds them in place when it starts. The level name in the lists must match the
    // template registered below. FirstFramePriorityFollowsTheLevel calls this again by hand after
    // an engine reset.
    void SetUp() override {
        Log::SetStderrEnabled(false);
        InstallDefaultAsset<GameplayConfiguration>();
        InstallDefaultAsset<AssetsConfiguration>();
        LevelsConfiguration* levels = InstallDefaultAsset<LevelsConfiguration>();
        levels->TutorialLevel = kLevel;
        levels->AllLevels = {kLevel};
        levels->LoopLevels = {kLevel};
        levels->LoopStartIndex = 0;
        InstallDefaultAsset<UpgradeConfiguration>();
        Templates::Register(kLevel, [] { return GameObject::Create("Level"); });
        GameObject::CreateLive("Managers")->AddComponent<GameManager>();
    }
    // The two views under a manager, the menu camera at its editor priority 100.
    void BuildCameras() {
        // The root is created without being live so that both camera fields are filled before the
        // manager starts. MakeLive comes last for that reason.
        GameObject* root = GameObject::Create("CameraManager");
        manager = root->AddComponent<CameraManager>();
        menu = View(root, "cam_Menu", CameraManager::kMenuLivePriority);
        gameplay = View(root, "cam_Gameplay", kGameplayPriority);
        manager->cam_Menu = menu;
        manager->cam_Gameplay = gameplay;
        Engine::MakeLive(root);
    }
    // Builds a child object carrying a virtual camera with the given priority. The child is not
    // made live here; it goes live together with the root in BuildCameras.
    static VirtualCamera* View(GameObject* parent, const char* name, int priority) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* cam = go->AddComponent<VirtualCamera>();
        cam->priority = priority;
        return cam;
    }
    static void SetLevel(int level) { GameManager::instance()->Progress.Level = level; }
    // Broadcasts the new state as the first argument. The second argument is Menu for whatever
    // state is entered, so these tests say nothing about a dependence on it.
    static void Enter(GameState s) {
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, s, GameState::Menu);
    }

    CameraManager* manager = nullptr;
    Ref<VirtualCamera> menu;
    Ref<VirtualCamera> gameplay;
};

// At its first frame the menu camera drops to 0 only while the tutorial level comes next.
TEST_F(CameraManagerTest, FirstFramePriorityFollowsTheLevel) {
    struct Case {
        int level;
        int priority;
    };
    // Level -1 stands for the tutorial still to be played and gives 0. Level 0 is the first level
    // after it and already keeps the menu view at 100.
    const Case cases[] = {{-1, 0}, {0, 100}, {4, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The rule applies at a manager's first frame, so each row needs a new manager in an
        // emptied engine. SetUp must follow the reset, since the GameManager that SetLevel writes
        // to has to exist again.
        Engine::ResetForTesting();
        SetUp();
        SetLevel(c.level);
        BuildCameras();
        EXPECT_EQ(menu->priority, 100);  // creation alone changes nothing
        Engine::Frame(kFrame);
        EXPECT_EQ(menu->priority, c.priority);
        EXPECT_EQ(gameplay->priority, kGameplayPriority);
    }
}

// Each state change, from a given menu priority and level, leaves the listed menu priority.
TEST_F(CameraManagerTest, StateChangesSetTheMenuPriority) {
    struct Case {
        GameState state;
        int level;
        int before;
        int after;
    };
    // A row where before and after differ shows that the state writes the priority. Gameplay at
    // 100 to 100 and PostGameplay at 0 to 0 show states that leave it alone, and GameOverLose is
    // tried from both values so that a fixed write of either one would be noticed.
    const Case cases[] = {
        {GameState::PreGameplay, 3, 100, 0},    {GameState::PreGameplay, -1, 0, 0}, {GameState::Menu, -1, 100, 0},
        {GameState::Menu, 0, 0, 100},           {GameState::Menu, 7, 0, 100},       {GameState::Gameplay, 3, 100, 100},
        {GameState::PostGameplay, 3, 0, 0},     {GameState::GameOverWin, 0, 0, 0},  {GameState::GameOverLose, 2, 0, 0},
        {GameState::GameOverLose, 2, 100, 100},
    };
    BuildCameras();
    // The first frame has its own rule for the priority. It is run before the loop so that it
    // cannot overwrite the value each row puts in.
    Engine::Frame(kFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " at level " + std::to_string(c.level));
        SetLevel(c.level);
        menu->priority = c.before;
        Enter(c.state);
        EXPECT_EQ(menu->priority, c.after);
        EXPECT_EQ(gameplay->priority, kGameplayPriority);
    }
}

// A fresh save plays the tutorial from the gameplay view with no move at its start, stays there
// through the win, and the next level waits in the menu view.
TEST_F(CameraManagerTest, TutorialRunKeepsTheGameplayViewUntilTheNextMenu) {
    // No level is set here: the run starts from the level a new GameManager holds, and the 0 after
    // the first frame shows that it counts as the tutorial.
    BuildCameras();
    Engine::Frame(kFrame);
    EXPECT_EQ(menu->priority, 0);
    // Menu is the state that could raise the priority, and at the tutorial level it must not. The
    // other three either write 0 or leave the 0 in place.
    for (GameState s : {GameState::Menu, GameState::PreGameplay, GameState::Gameplay, GameState::PostGameplay}) {
        Enter(s);
        EXPECT_EQ(menu->priority, 0);
    }
    SetLevel(0);  // the win raises the level
    // The level is already 0 here, yet the win leaves the view alone. The priority goes back to
    // 100 when Menu is entered and the level is looked at again.
    Enter(GameState::GameOverWin);
    EXPECT_EQ(menu->priority, 0);
    Enter(GameState::Menu);
    EXPECT_EQ(menu->priority, 100);
    Enter(GameState::PreGameplay);
    EXPECT_EQ(menu->priority, 0);
}

TEST_F(CameraManagerTest, DisabledManagerIgnoresStateChanges) {
    SetLevel(2);
    BuildCameras();
    Engine::Frame(kFrame);
    // The first frame has run by now, so the 100 checked below can only be changed by the
    // broadcast. Enabling the manager again must bring the reaction back, which the second
    // PreGameplay shows.
    manager->set_enabled(false);
    Enter(GameState::PreGameplay);
    EXPECT_EQ(menu->priority, 100);
    manager->set_enabled(true);
    Enter(GameState::PreGameplay);
    EXPECT_EQ(menu->priority, 0);
}

// The rig's brain moves the real camera to the live view: menu first, gameplay after the start.
TEST_F(CameraManagerTest, RigDrivesTheRealCamera) {
    // With the tutorial behind it, the first frame leaves the menu camera at 100, so the brain has
    // a reason to pick it first.
    SetLevel(1);
    GameObject* real = GameObject::CreateLive("MainCamera");
    real->AddComponent<Camera>();
    CameraManager* rig = BuildCameraRig(real);
    ASSERT_TRUE(rig->cam_Menu && rig->cam_Gameplay);
    // The gameplay priority has to lie strictly between the menu camera's two values: below 100 so
    // that the menu wins while it is raised, above 0 so that gameplay wins once it has dropped.
    EXPECT_GT(rig->cam_Gameplay->priority, 0);
    EXPECT_LT(rig->cam_Gameplay->priority, 100);
    auto* brain = real->GetComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    Engine::Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), rig->cam_Menu.get());
    Enter(GameState::PreGameplay);
    // The broadcast changes priorities only; the brain chooses its live camera during a frame, so
    // one must pass before it is asked.
    Engine::Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), rig->cam_Gameplay.get());
}

TEST_F(CameraManagerTest, EventMaskIsGivenToTheCameraOnTheSameObject) {
    // The layer constants are bit positions, so each is shifted into its own bit before the two
    // are joined.
    const uint32_t mask = (1u << Layers::TOWER_INPUT_INT) | (1u << Layers::UI_INT);
    GameObject* go = GameObject::Create("Camera");
    auto* cam = go->AddComponent<Camera>();
    // The mask is set before MakeLive because the component hands it to the camera as the object
    // goes live.
    go->AddComponent<CameraEventMask>()->cameraEventMask = mask;
    Engine::MakeLive(go);
    EXPECT_EQ(cam->eventMask, mask);
    // Without a camera there is nothing to set and nothing fails.
    GameObject* lone = GameObject::Create("NoCamera");
    lone->AddComponent<CameraEventMask>()->cameraEventMask = mask;
    Engine::MakeLive(lone);
    SUCCEED();
}

TEST_F(CameraManagerTest, IslandTakesTheLevelsGroundMaterial) {
    Material sand;
    sand.name = "CameraManagerTest.Sand";
    Materials::Register(sand);
    GameObject* island = GameObject::Create("Island");
    auto* ground = island->AddComponent<MeshRenderer>();
    // The ground starts with something other than the sand, so the later check can pass only if
    // ChangeIslandMaterial replaced it.
    ground->set_sharedMaterial(Materials::Get("CameraManagerTest.Other"));
    // The island goes live before the manager is built, and the manager must then hold this
    // renderer without the test assigning it.
    Engine::MakeLive(island);
    EnviroManager* enviro = BuildEnviroManager();
    EXPECT_EQ(EnviroManager::instance(), enviro);
    ASSERT_EQ(enviro->GroundMeshRenderer.get(), ground);
    enviro->ChangeIslandMaterial("CameraManagerTest.Sand");
    ASSERT_TRUE(ground->sharedMaterial());
    EXPECT_EQ(ground->sharedMaterial()->name, "CameraManagerTest.Sand");
    // An unknown name leaves the ground as it was.
    enviro->ChangeIslandMaterial("CameraManagerTest.Missing");
    EXPECT_EQ(ground->sharedMaterial()->name, "CameraManagerTest.Sand");
}

TEST_F(CameraManagerTest, LoadSceneHookLoadsItsSceneAtTheEndOfTheFrame) {
    int loads = 0;
    // The scene function counts its runs through a reference to the local counter, so it may run
    // only while this test does.
    Engine::RegisterScene("CameraManagerTest.Scene", [&loads] {
        ++loads;
        GameObject::CreateLive("Loaded");
    });
    auto* hook = GameObject::CreateLive("Button")->AddComponent<LoadScene>();
    hook->LoadScene_UI();  // empty name: nothing
    Engine::Frame(kFrame);
    EXPECT_EQ(loads, 0);
    hook->SceneName = "CameraManagerTest.Scene";
    hook->LoadScene_UI();
    // The call only asks for the load. The count stays 0 until the next frame, so code after the
    // call still runs in the old scene.
    EXPECT_EQ(loads, 0);
    Engine::Frame(kFrame);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Engine::ActiveSceneName(), "CameraManagerTest.Scene");
}

}  // namespace
}  // namespace tt
